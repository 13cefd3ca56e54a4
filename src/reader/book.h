#pragma once

#include "platform/filesystem.h"

#include "reader/condition.h"
#include "reader/textindex.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QTimer;
struct sqlite3;

namespace tessavel {

// One row of tblMain, as Book::record() hands it out: a copy, made when asked for.
struct BookRecord
{
    qint64 id = 0;
    qint64 rowid = 0; // SQLite's own key of the row, whatever the ID field holds
    // The section's text as the file holds it, in UTF-8: half the memory of the form shown.
    QByteArray bodyUtf8;
    QString note;
    bool noteIsNull = true;
    QString roman;
    std::optional<qint64> page;

    QString body() const { return QString::fromUtf8(bodyUtf8); }
};

// What a note write came to: Changed when another program changed the note in the file since
// this one read it; the file then keeps the other note.
enum class NoteWriteResult
{
    Written,
    Changed,
    Failed
};

struct BookOpenError
{
    // Locked: another program holds the file locked, so it can be neither read nor judged now.
    enum class Kind
    {
        Missing,
        NotABook,
        Unreadable,
        Locked
    };
    Kind kind = Kind::Unreadable;
    QString detail; // what is wrong, in words for the user
};

// The book file: one shared, read-write connection and the records of tblMain in the table's
// own order. Finds and queries run on the copy in memory; only notes are written back.
//
// Opening reads only the first rows, enough for the first page; the rest is read in short
// slices from the event loop (when there is one), or at once by whatever needs a row not yet
// read: a find, a query or the record count always see the whole book.
class Book
{
public:
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // Opens an existing book file; never creates one and never changes it.
    static std::unique_ptr<Book> open(const QString& localPath, BookOpenError* error = nullptr);

    const QString& path() const { return m_path; }
    // The number of rows; reads the rest of the book first.
    int rowCount() const
    {
        if (!m_rows.complete)
            readAll();
        return m_rows.size();
    }
    // Whether the row exists, reading only as far as it.
    bool hasRow(int row) const { return row >= 0 && (row < m_rows.size() || readUpTo(row)); }
    // Rows read so far, and whether that is all of them.
    int rowsRead() const { return m_rows.size(); }
    bool isFullyRead() const { return m_rows.complete; }
    void readAll() const;
    // Reads on for about the given time; false once the whole book is read.
    bool readFor(int milliseconds) const;
    // Holds and resumes the reading from the event loop that opening starts; rows still come
    // whenever something asks for them.
    void pauseBackgroundRead();
    void resumeBackgroundRead();

    // A copy of one row; the row must exist (hasRow).
    BookRecord record(int row) const;
    qint64 id(int row) const;
    qint64 rowid(int row) const;
    QString roman(int row) const;
    std::optional<qint64> page(int row) const;
    QByteArray bodyUtf8(int row) const;
    QString body(int row) const { return QString::fromUtf8(bodyUtf8(row)); }
    QString note(int row) const;
    bool noteIsNull(int row) const;
    // The longest section number of the rows read so far, in bytes of UTF-8 (so no fewer than
    // its characters).
    int longestRoman() const { return m_rows.longestRoman; }
    bool isReadOnly() const;

    // Called after rows [first, last] were read, and with first = -1 when the book was read
    // again from the start (after another program changed the file).
    void setRowsReadHandler(std::function<void(int first, int last)> handler);

    // Writes the note of one record in its own transaction, only while the file still holds
    // `read` (the note the edit started from; nullopt for Null). On Changed the file is left as
    // it is, `stored` receives the note it holds and the record in memory takes it. On Failed
    // `error` says why, in words. waitMs bounds the wait for another writer (-1: the usual,
    // which is none: the connection serves the window).
    NoteWriteResult writeNote(int row, const QString& note, const std::optional<QString>& read,
                              QString* error, std::optional<QString>* stored = nullptr,
                              int waitMs = -1);
    // Whether the last failed write met another program's lock (worth trying again soon).
    bool lastWriteMetLock() const { return m_writeMetLock; }
    // The same, from the note as it was read into memory; Changed counts as a failure.
    bool writeNote(int row, const QString& note, QString* error = nullptr);
    // Reads one record's note from the file again (nullopt for Null) and keeps it in memory;
    // false when it cannot be read.
    bool rereadNote(int row, std::optional<QString>* note);

    // Drops every trigger the file holds; used on the user's own copy of a book, which is
    // theirs to keep and open elsewhere.
    bool removeTriggers(QString* error = nullptr);

    // Rereads the table when another connection has changed the file since it was read.
    bool reloadIfChanged();

    // Which rows a condition holds for, one flag per row.
    std::vector<char> evaluate(const Condition& condition);
    // The first (forward) or last (backward) row in [from, to) for which the condition holds
    // and that accept() takes; -1 when there is none. `to` may lie beyond the rows read (INT_MAX:
    // to the end of the book): a forward find reads on only until its hit.
    int find(const Condition& condition, int from, int to, bool forward,
             const std::function<bool(int)>& accept);

    // The folded copy of every body, grown as the rows are read.
    const TextIndex& bodyIndex();

private:
    // The rows read so far, held column by column, each column in the least room that holds
    // the book as it usually is (numbered 1, 2, 3, ..., each section's number its ID): a few
    // bytes per row beyond the text, which is held once.
    struct Rows
    {
        // Row r's rowid is firstRowid + r, and its ID its rowid, until a row breaks that run;
        // from then on the column is held in full.
        qint64 firstRowid = 0;
        std::vector<qint64> rowids;
        std::vector<qint64> ids;
        // Pages that fit in 16 bits; kPageElsewhere sends to otherPages, where a row without
        // a page has no entry.
        std::vector<qint16> pages;
        std::unordered_map<int, qint64> otherPages;
        // A body whose only changes under folding are ASCII capitals is its folded copy in the
        // index, with the places of its capitals here: for each row a count, then the gap
        // before each place, every number in 7-bit groups. Prose has a capital in dozens of
        // letters, so this takes a small part of a bit a byte. capitalBlocks[k] is where the
        // entry of row 64 k begins. Any other body is kept as stored in `bodies`, one after the
        // other, its row and end in storedBodies (its entry here counts no capitals).
        std::vector<quint8> capitals;
        std::vector<quint32> capitalBlocks;
        QByteArray bodies;
        std::vector<std::pair<int, qsizetype>> storedBodies;
        // The section numbers, held only from the first that is not its ID in decimal.
        QByteArray romans;
        std::vector<quint32> romanEnds;
        int longestRoman = 0;
        std::unordered_map<int, QString> notes; // only the rows whose note is not NULL
        TextIndex index;
        int count = 0;
        bool complete = false;
        int size() const { return count; }
        qint64 rowidAt(int row) const
        {
            return rowids.empty() ? qint64(quint64(firstRowid) + quint64(row))
                                  : rowids[std::size_t(row)];
        }
        qint64 idAt(int row) const { return ids.empty() ? rowidAt(row) : ids[std::size_t(row)]; }
        qint64 pageAt(int row) const;
        void append(qint64 rowid, qint64 id, QByteArrayView roman, std::optional<qint64> page);
    };

    // Rows read on a helper thread, to be put after the rows read.
    struct Chunk;

    Book() = default;
    // Reads the first rows, enough for the first page.
    bool load(BookOpenError* error);
    // Reads up to `limit` further rows (or until the deadline), appending to rows.
    bool readRows(Rows& rows, int limit, qint64 deadlineNs, QString* why) const;
    void finish(Rows& rows) const;
    // Reads on until the row is read, at least `atLeast` rows at a time.
    bool readUpTo(int row, int atLeast = 4096) const;
    bool isBusy() const; // the last failure was another connection's lock
    void startBackgroundRead();
    void notifyRead(int first, int last) const;
    qint64 dataVersion() const;
    std::size_t expectedRows() const;
    bool atomMatches(int row, const Condition& c);
    // find() within rows already read.
    int findIn(const Condition& c, int from, int to, bool forward,
               const std::function<bool(int)>& accept);
    const QByteArray& foldedNeedle(const QString& text);
    // A forward find far ahead of the reading: helper threads, each on a connection of its
    // own, read the rows in runs of rowids, and the runs are put after the rows read in order
    // and searched, until the hit. The row found, -1 when there is none before `to`, or
    // kNotAhead when the rows are to be read here (a small rest, a book whose rowids do not run
    // 1, 2, 3..., one processor, a failure on the way); `scanned` follows the rows searched.
    int findReadingAhead(const Condition& c, int& scanned, int to,
                         const std::function<bool(int)>& accept);
    static bool readChunk(sqlite3* db, qint64 after, qint64 upTo, const std::atomic<bool>& stop,
                          Chunk& out);
    void appendChunk(Chunk& chunk);

    bool stillTheOpenedFile() const;
    bool isView() const; // tblMain is a stored query, not a table

    QString m_path;
    sqlite3* m_db = nullptr;
    // Which file was opened, to notice it being replaced or deleted.
    std::optional<FileIdentity> m_identity;
    // Filled lazily behind a const interface: reading on changes nothing the caller sees.
    mutable Rows m_rows;
    mutable bool m_readFailed = false;
    mutable bool m_withoutRowid = false;
    bool m_writeMetLock = false;
    std::unique_ptr<QTimer> m_readTimer;
    std::function<void(int, int)> m_onRowsRead;
    qint64 m_dataVersion = 0;
    QString m_needle;
    QByteArray m_needleFolded;
};

} // namespace tessavel

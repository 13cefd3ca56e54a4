#pragma once

#include "reader/condition.h"
#include "reader/textindex.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace tessavel {

// One row of tblMain as the program holds it.
struct BookRecord
{
    qint64 rowid = 0; // SQLite's own key: the one a note write addresses, whatever ID holds
    qint64 id = 0;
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
class Book
{
public:
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // Opens an existing book file; never creates one and never changes it.
    static std::unique_ptr<Book> open(const QString& localPath, BookOpenError* error = nullptr);

    const QString& path() const { return m_path; }
    int rowCount() const { return int(m_records.size()); }
    const BookRecord& record(int row) const { return m_records[std::size_t(row)]; }
    bool isReadOnly() const;

    // Writes the note of one record in its own transaction, only while the file still holds
    // `read` (the note the edit started from; nullopt for Null). On Changed the file is left as
    // it is, `stored` receives the note it holds and the record in memory takes it. On Failed
    // `error` says why, in words. waitMs bounds the wait for another writer (-1: the usual).
    NoteWriteResult writeNote(int row, const QString& note, const std::optional<QString>& read,
                              QString* error, std::optional<QString>* stored = nullptr,
                              int waitMs = -1);
    // The same, from the note as it was read into memory; Changed counts as a failure.
    bool writeNote(int row, const QString& note, QString* error = nullptr);
    // Reads one record's note from the file again (nullopt for Null) and keeps it in memory;
    // false when it cannot be read.
    bool rereadNote(int row, std::optional<QString>* note);

    // Rereads the table when another connection has changed the file since it was read.
    bool reloadIfChanged();

    // Which rows a condition holds for, one flag per row.
    std::vector<char> evaluate(const Condition& condition);
    // The first (forward) or last (backward) row in [from, to) for which the condition holds
    // and that accept() takes; -1 when there is none.
    int find(const Condition& condition, int from, int to, bool forward,
             const std::function<bool(int)>& accept);

    // The folded copy of every body, built when a find first needs it.
    const TextIndex& bodyIndex();

private:
    Book() = default;
    bool load(BookOpenError* error);
    qint64 dataVersion() const;
    std::size_t expectedRows() const;
    bool atomMatches(int row, const Condition& c);

    bool stillTheOpenedFile() const;

    QString m_path;
    sqlite3* m_db = nullptr;
    quint64 m_device = 0; // which file was opened, to notice it being replaced or deleted
    quint64 m_inode = 0;
    bool m_withoutRowid = false; // a table made WITHOUT ROWID: notes are addressed by ID
    std::vector<BookRecord> m_records;
    TextIndex m_bodyIndex;
    qint64 m_dataVersion = 0;
};

} // namespace tessavel

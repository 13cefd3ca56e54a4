#pragma once

#include "reader/book.h"
#include "reader/condition.h"

#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace tessavel {

class RecordSet;

// Told about every repositioning, synchronously and nested inside the call that moved:
// validate() before the current record may change, reposition() after it has.
class RecordSetListener
{
public:
    virtual ~RecordSetListener() = default;
    virtual void validate(RecordSet&) {}
    virtual void reposition(RecordSet&) {}
};

// An opaque token for one record; setting it makes that record current again.
struct Bookmark
{
    int row = -1;
    bool operator==(const Bookmark&) const = default;
};

// The records of a record source in the table's own order, with a current position that may
// stand before the first record (BOF) or after the last (EOF).
class RecordSet
{
public:
    explicit RecordSet(Book* book);
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    Book* book() const { return m_book; }
    void setBook(Book* book);

    // The source takes effect at the next refresh, as a data control's property does.
    void setRecordSource(RecordSource source) { m_source = std::move(source); }
    const RecordSource& recordSource() const { return m_source; }
    // Reopens the record set from the record source and makes its first record current.
    void refresh();
    bool isOpen() const { return m_open; }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    void findFirst(const Condition& c);
    void findLast(const Condition& c);
    void findNext(const Condition& c);
    void findPrevious(const Condition& c);

    // Whether the most recent find found nothing; false inside a notification raised by a move.
    bool noMatch() const { return m_noMatch; }
    bool bof() const { return m_pos < 0 || !has(0); }
    bool eof() const { return !has(0) || (m_pos >= 0 && !has(m_pos)); }
    bool hasCurrent() const { return has(m_pos); }

    Bookmark bookmark() const { return {currentRow()}; }
    // False (and no move) when the record is not in this record set.
    bool setBookmark(Bookmark bookmark);

    int recordCount() const { return count(); }
    // 0-based position in the record set: -1 before the first record, recordCount() after the last.
    int position() const { return m_pos; }
    // The book row of the current record, or -1.
    int currentRow() const { return hasCurrent() ? rowAt(m_pos) : -1; }
    // Whether a book row is one of this record set's records.
    bool containsRow(int row) const { return contains(row); }
    // A copy of the current record; none before the first or after the last.
    std::optional<BookRecord> current() const;
    // ID, body, note, roman or page of the current record (names compare without letter case);
    // a null value where the field is empty in the book or there is no current record.
    QVariant field(QStringView name) const;

    // Inside a reposition notification: whether the move is a step to the next or previous
    // record (a reader paging on) rather than a jump.
    bool movingByStep() const { return m_movingByStep; }

    void addListener(RecordSetListener* listener);
    void removeListener(RecordSetListener* listener);
    // The number of repositionings so far, for tests and benchmarks.
    quint64 repositionCount() const { return m_repositions; }

private:
    // Whether position pos holds a record: in the whole book, without reading it all.
    bool has(int pos) const
    {
        if (pos < 0 || !m_book)
            return false;
        return m_source.isTable() ? m_book->hasRow(pos) : pos < int(m_rows.size());
    }
    int count() const
    {
        return m_source.isTable() ? (m_book ? m_book->rowCount() : 0) : int(m_rows.size());
    }
    int rowAt(int pos) const { return m_source.isTable() ? pos : m_rows[std::size_t(pos)]; }
    int positionOfRow(int row) const;
    bool contains(int row) const;
    void validate();
    void moveTo(int pos, bool fromFind, bool matched, bool step = false);
    void find(const Condition& c, int fromPos, int toPos, bool forward);

    Book* m_book;
    RecordSource m_source = RecordSource::table();
    bool m_open = false;
    std::vector<int> m_rows;    // book rows of a query, ascending
    std::vector<char> m_member; // per book row: in this query
    int m_pos = -1;
    bool m_noMatch = false;
    bool m_movingByStep = false;
    quint64 m_repositions = 0;
    std::vector<RecordSetListener*> m_listeners;
};

} // namespace tessavel

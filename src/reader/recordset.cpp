#include "reader/recordset.h"

#include <algorithm>
#include <limits>

namespace tessavel {

namespace {
constexpr int kToEnd = std::numeric_limits<int>::max();
}

RecordSet::RecordSet(Book* book) : m_book(book) {}

void RecordSet::setBook(Book* book)
{
    validate();
    m_book = book;
    m_open = false;
    m_rows.clear();
    m_member.clear();
    m_pos = -1;
}

void RecordSet::addListener(RecordSetListener* listener)
{
    m_listeners.push_back(listener);
}

void RecordSet::removeListener(RecordSetListener* listener)
{
    std::erase(m_listeners, listener);
}

void RecordSet::validate()
{
    // A copy: a listener may add or remove listeners while it is told.
    const auto listeners = m_listeners;
    for (RecordSetListener* l : listeners)
        l->validate(*this);
}

void RecordSet::moveTo(int pos, bool fromFind, bool matched, bool step)
{
    const bool outerStep = m_movingByStep;
    m_movingByStep = step;
    // Only a move past the last record needs to know how many there are.
    m_pos = pos < 0 ? -1 : (has(pos) ? pos : count());
    // A notification raised by a move carries no-match as false, but the indicator tells the
    // outcome of the most recent find: the moves nested in a find's notification (the page
    // view's walk) must not erase it before the find returns to its caller.
    const bool lastFind = m_noMatch;
    m_noMatch = fromFind && !matched;
    ++m_repositions;
    const auto listeners = m_listeners;
    for (RecordSetListener* l : listeners)
        l->reposition(*this);
    m_movingByStep = outerStep;
    if (!fromFind)
        m_noMatch = lastFind;
}

void RecordSet::refresh()
{
    validate();
    if (m_book) {
        m_book->reloadIfChanged();
        if (m_source.isTable()) {
            m_rows.clear();
            m_member.clear();
        } else {
            m_member = m_book->evaluate(m_source.condition());
            m_rows.clear();
            for (std::size_t i = 0; i < m_member.size(); ++i)
                if (m_member[i])
                    m_rows.push_back(int(i));
        }
    }
    m_open = true;
    moveTo(has(0) ? 0 : -1, false, false);
}

int RecordSet::positionOfRow(int row) const
{
    if (m_source.isTable())
        return row;
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    return int(it - m_rows.begin());
}

bool RecordSet::contains(int row) const
{
    if (!m_book || !m_book->hasRow(row))
        return false;
    return m_source.isTable() || m_member[std::size_t(row)];
}

std::optional<BookRecord> RecordSet::current() const
{
    if (!hasCurrent())
        return std::nullopt;
    return m_book->record(rowAt(m_pos));
}

QVariant RecordSet::field(QStringView name) const
{
    if (!hasCurrent())
        return {};
    // One field, not a copy of the whole record: the headers list asks for thousands.
    const int row = rowAt(m_pos);
    if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
        return m_book->id(row);
    if (name.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0)
        return m_book->body(row);
    if (name.compare(QLatin1String("note"), Qt::CaseInsensitive) == 0)
        return m_book->noteIsNull(row) ? QVariant() : QVariant(m_book->note(row));
    if (name.compare(QLatin1String("roman"), Qt::CaseInsensitive) == 0)
        return m_book->roman(row);
    if (name.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0) {
        const std::optional<qint64> page = m_book->page(row);
        return page ? QVariant(*page) : QVariant();
    }
    return {};
}

void RecordSet::moveFirst()
{
    validate();
    moveTo(has(0) ? 0 : -1, false, false);
}

void RecordSet::moveLast()
{
    validate();
    moveTo(count() > 0 ? count() - 1 : -1, false, false);
}

void RecordSet::moveNext()
{
    validate();
    moveTo(m_pos < 0 || has(m_pos) ? m_pos + 1 : m_pos, false, false, true);
}

void RecordSet::movePrevious()
{
    validate();
    moveTo(m_pos >= 0 ? m_pos - 1 : -1, false, false, true);
}

bool RecordSet::setBookmark(Bookmark bookmark)
{
    if (!contains(bookmark.row))
        return false;
    validate();
    moveTo(positionOfRow(bookmark.row), false, false);
    return true;
}

void RecordSet::find(const Condition& c, int fromPos, int toPos, bool forward)
{
    validate();
    int found = -1;
    // A find to the end of the whole book leaves the reading to the book: it reads on only
    // as far as the hit.
    const bool toEnd = toPos == kToEnd && m_source.isTable();
    if (!toEnd && toPos == kToEnd)
        toPos = count();
    if (m_book && fromPos < toPos && has(fromPos)) {
        const int fromRow = rowAt(fromPos);
        const int toRow = toEnd ? kToEnd : toPos >= count() ? m_book->rowCount() : rowAt(toPos);
        std::function<bool(int)> accept;
        if (!m_source.isTable())
            accept = [this](int row) { return m_member[std::size_t(row)] != 0; };
        const int row = m_book->find(c, fromRow, toRow, forward, accept);
        if (row >= 0)
            found = positionOfRow(row);
    }
    if (found >= 0)
        moveTo(found, true, true);
    else
        moveTo(m_pos, true, false); // no match: the current record stays
}

void RecordSet::findFirst(const Condition& c)
{
    find(c, 0, kToEnd, true);
}

void RecordSet::findLast(const Condition& c)
{
    find(c, 0, kToEnd, false);
}

void RecordSet::findNext(const Condition& c)
{
    find(c, std::max(m_pos + 1, 0), kToEnd, true);
}

void RecordSet::findPrevious(const Condition& c)
{
    find(c, 0, std::min(m_pos, count()), false);
}

} // namespace tessavel

/*
 * Tidies what was typed into the search box, then looks for it on two levels: further on in the
 * text of the current page, and across the records of a RecordSet. The text steps work on plain
 * strings and keep no state. The record step moves the caller's own record set, so its position is
 * part of the result.
 */
#include "search/find.h"
#include "reader/condition.h"
#include "reader/recordset.h"

#include <algorithm>

namespace tessavel {

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString searchTextFor(const QString& boxText, bool wholeWord)
{
    const QString trimmed = trimBlanks(boxText);
    return wholeWord ? QLatin1Char(' ') + trimmed + QLatin1Char(' ') : trimmed;
}

bool isBlankSearch(const QString& searchText)
{
    return trimBlanks(searchText).isEmpty();
}

qsizetype findInPageIndex(const QString& pageText, qsizetype selStart, const QString& searchText)
{
    // With the selection at 5, "abc" is looked for from 7 and "a" from 6.
    if (selStart == 0 || searchText.isEmpty())
        return -1;
    // At least one past the start, or a one-character text would find itself for ever.
    const qsizetype from = std::max(selStart + searchText.size() - 1, selStart + 1);
    if (from >= pageText.size())
        return -1;
    return pageText.indexOf(searchText, from, Qt::CaseInsensitive);
}

bool findOrStay(RecordSet& records, const Condition& condition, FindMove move)
{
    const Bookmark start = records.bookmark();
    switch (move) {
    case FindMove::First:
        records.findFirst(condition);
        break;
    case FindMove::Next:
        records.findNext(condition);
        break;
    case FindMove::Previous:
        records.findPrevious(condition);
        break;
    case FindMove::Last:
        records.findLast(condition);
        break;
    }
    if (!records.noMatch())
        return true;
    // A failed find may have moved the record set, so the bookmark taken before it brings the old
    // record back.
    records.setBookmark(start);
    return false;
}

} // namespace tessavel

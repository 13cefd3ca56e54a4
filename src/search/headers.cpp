/*
 * Builds the headers index by walking the record set itself, one entry and one key per record. The
 * current record moves during the walk and is put back from a bookmark, while two flags in
 * AppState are raised for its duration. The caption is chosen last, since it needs the final
 * count.
 */
#include "search/headers.h"

#include "app/appstate.h"
#include "reader/page.h"
#include "reader/recordset.h"
#include "search/find.h"

namespace tessavel {

namespace {
constexpr qsizetype kExcerptLength = 70;
}

QString headerEntry(const QVariant& page, const QString& body)
{
    // Trimming comes before the cut, so leading blanks take none of the 70 characters.
    return QStringLiteral(" Page: ") + fieldText(page) + QStringLiteral("  ") +
           trimBlanks(body).left(kExcerptLength) + QStringLiteral("...");
}

QString headersCaption(int count, bool limitReached, bool inQuery)
{
    // The limit outranks the query: a cut list shows neither its count nor where it came from.
    if (limitReached)
        return kHeaderLimitCaption;
    if (inQuery)
        return QStringLiteral("Headers from your 'Query' (") + QString::number(count) +
               QStringLiteral(" displayed)");
    return QStringLiteral("All headers from current page onward (") + QString::number(count) +
           QStringLiteral(" displayed)");
}

HeaderList BuildHeaderList(RecordSet& records, AppState& state)
{
    HeaderList list;
    state.gBuildingIndex = true;
    const Bookmark start = records.bookmark();
    state.gInhibitGoto = true;
    if (state.gInQuery)
        records.moveFirst();
    int count = 0;
    do {
        // Can be true only on the first pass, when there is no record to list; the list then keeps
        // its default caption, and both flags are lowered here too.
        if (records.eof()) {
            records.setBookmark(start);
            state.gInhibitGoto = false;
            state.gBuildingIndex = false;
            return list;
        }
        list.entries.append(headerEntry(records.field(u"page"), records.field(u"body").toString()));
        // count is both the index of the entry just appended and the slot of its key; stopping at
        // kHeaderLimit keeps it inside the array.
        list.ids[std::size_t(count)] = records.field(u"ID").toLongLong();
        records.moveNext();
        ++count;
        // Tested before the end of the records: exactly the limit still says so.
        if (count == kHeaderLimit) {
            list.limitReached = true;
            break;
        }
    } while (!records.eof());
    state.gInhibitGoto = false;
    records.moveFirst();
    records.setBookmark(start);
    list.caption = headersCaption(count, list.limitReached, state.gInQuery);
    state.gBuildingIndex = false;
    return list;
}

} // namespace tessavel

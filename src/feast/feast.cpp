/*
 * Picks the Feast to offer, finds sections on a topic and composes the texts shown and saved for
 * the chosen writings. Feast names and dates come from tables in the application state that are
 * used from index 1, while list positions start at 0. The topic query changes the record set it is
 * given, and a writing can then be composed from whichever record is current.
 */
#include "feast/feast.h"

#include "platform/platform.h"
#include "reader/page.h"
#include "reader/recordset.h"

namespace tessavel {

namespace {

// A number joined into a text with one leading blank, as the messages write numbers.
QString withBlank(int n)
{
    return QLatin1Char(' ') + QString::number(n);
}

} // namespace

QDate feastDateIn(const QString& monthAndDay, int year)
{
    // English names whatever the user's locale: the calendar table is written in English.
    static const char* const months[12] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    // Empty parts are dropped, so extra blanks between month and day do no harm; anything but two
    // parts gives an invalid date.
    const QStringList parts = monthAndDay.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    bool ok = false;
    const int day = parts[1].toInt(&ok);
    if (!ok)
        return {};
    for (int m = 0; m < 12; ++m) {
        // A day the month does not have, such as "February 30", also gives an invalid date,
        // because QDate checks its arguments.
        if (parts[0].compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0)
            return QDate(year, m + 1, day);
    }
    return {};
}

int preselectFeast(const AppState& state, QDate today)
{
    int selected = -1;
    for (int i = 1; i <= kFeasts; ++i) {
        const QDate feast = feastDateIn(state.gFeastDate[std::size_t(i)], today.year());
        if (!feast.isValid())
            continue;
        const qint64 days = today.daysTo(feast);
        // Both ends count: on March 3 a Feast on March 21 is 18 days away and qualifies, on March
        // 2 it does not. Subtracting 1 turns the table index into a list position.
        if (days >= 0 && days <= 18)
            selected = i - 1; // a later row that also qualifies wins
    }
    return selected >= 0 ? selected : kFeasts - 1;
}

// Takes a table index, so a list position such as preselectFeast returns needs 1 added first.
QString feastEntry(const AppState& state, int index)
{
    return state.gFeastName[std::size_t(index)] + QStringLiteral(" (") +
           state.gFeastDate[std::size_t(index)] + QLatin1Char(')');
}

// The section number is trimmed, but the body keeps its own blanks and line breaks.
QString composeWriting(const QString& community, const QString& feast, const QVariant& roman,
                       const QVariant& body, const QVariant& page)
{
    return community + QStringLiteral("  -  The Feast of ") + feast + kCrLf + kCrLf +
           fieldText(roman).trimmed() + QStringLiteral("  ") + fieldText(body) + kCrLf + kCrLf +
           kTitle + QStringLiteral(" p.") + fieldText(page);
}

QString composeWriting(const QString& community, const QString& feast, const RecordSet& records)
{
    return composeWriting(community, feast, records.field(u"roman"), records.field(u"body"),
                          records.field(u"page"));
}

QString feastDocument(const QStringList& writings)
{
    QString out;
    // The marker follows the last writing as well, and an empty list gives an empty text.
    for (const QString& w : writings)
        out += w + kCrLf + kCrLf + kPageBreakMarker + kCrLf + kCrLf;
    return out;
}

int RunTopicQuery(RecordSet& records, const QString& topic)
{
    records.setRecordSource(RecordSource::where(Condition::bodyContains(topic.trimmed())));
    records.refresh();
    // Being before the first and after the last record at once means the query found nothing. The
    // whole table is then restored, so the caller is not left with an empty record set.
    if (records.bof() && records.eof()) {
        records.setRecordSource(RecordSource::table());
        records.refresh();
        return 0;
    }
    // The move comes before the count and leaves the last match current, so a caller that wants
    // the first one must move there itself.
    records.moveLast();
    return records.recordCount();
}

QString fewerWritingsQuestion(int found, int requested)
{
    return QStringLiteral("Only") + withBlank(found) +
           QStringLiteral(" Writtings were found, while you requested ") + withBlank(requested) +
           kCrLf + kCrLf + QStringLiteral("Continue on?");
}

QString feastListEntry(const QVariant& page, const QVariant& body)
{
    // Trimmed before cutting, so leading blanks do not use up the 70 characters. The dots are
    // added to shorter texts too.
    return QStringLiteral("Page: ") + fieldText(page).trimmed() + QStringLiteral("    ") +
           fieldText(body).trimmed().left(70) + QStringLiteral("...");
}

} // namespace tessavel

/*
 * Composes the text of a page from consecutive records and words the caption and spoken place for
 * it. composePage moves the record set itself, so listeners hear each step, and then goes back to
 * the record it started from. It passes the joined bodies through limitPageText and returns them
 * with the section offsets, which sectionAt uses to map a text offset back to its section.
 */
#include "reader/page.h"

#include "platform/platform.h"

#include <QStringList>

namespace tessavel {

namespace {
const QString kWarning = QStringLiteral(
    "\r\n\r\n-----------------\r\nWARNING: You requested more than 32,000 characters, which is "
    "more than can be displayed. This output has been truncated to 31500 characters.");
} // namespace

QString fieldText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

ComposedPage composePage(RecordSet& records, int sections)
{
    ComposedPage page;
    const Bookmark start = records.bookmark();
    page.firstPage = fieldText(records.field(u"page"));
    QString text;
    for (int i = 0; i < sections && records.hasCurrent(); ++i) {
        // The start is taken before the body is added: after a first body of 10 characters and its
        // 4 of line ends, the second section starts at 14. Starts stay as they are when the text
        // is cut, so some may lie beyond it.
        page.sections.append({text.size(), fieldText(records.field(u"roman")),
                              fieldText(records.field(u"page")), records.currentRow()});
        text += records.current()->body();
        text += kCrLf + kCrLf;
        records.moveNext();
        // Past the last record there is no page to read, so step back before lastPage is taken.
        if (records.eof()) {
            records.movePrevious();
            break;
        }
    }
    // Unless the walk met the end, this is the record after the last section taken: one section on
    // page 5 with the next on 6 gives 6.
    page.lastPage = fieldText(records.field(u"page"));
    records.setBookmark(start);
    page.text = limitPageText(text, &page.truncated);
    return page;
}

const PageSection* sectionAt(const QList<PageSection>& sections, qsizetype offset)
{
    const PageSection* found = sections.isEmpty() ? nullptr : &sections.front();
    for (const PageSection& s : sections) {
        // Relies on ascending starts: with 0 and 14, offset 13 gives the first section and 14 the
        // second.
        if (s.start > offset)
            break;
        found = &s;
    }
    return found;
}

QString limitPageText(const QString& text, bool* truncated)
{
    const bool cut = text.size() > kPageTextLimit;
    if (truncated)
        *truncated = cut;
    return cut ? text.left(kPageTextLimit) + kWarning : text;
}

QString pageCaption(const QString& roman, const QString& firstPage, const QString& lastPage,
                    bool inQuery)
{
    QString caption = kTitle;
    if (!roman.isEmpty())
        caption += QStringLiteral(" - Section: ") + roman;
    // In a query a differing last page is left out: 5 and 9 give "p.5".
    if (lastPage == firstPage || inQuery)
        caption += QStringLiteral("  p.") + firstPage;
    else
        caption += QStringLiteral("  pp.") + firstPage + QLatin1Char('-') + lastPage;
    return caption;
}

QString spokenPlace(const QString& roman, const QString& firstPage, const QString& lastPage,
                    bool inQuery)
{
    QStringList words;
    if (!roman.isEmpty())
        words << QStringLiteral("Section ") + roman;
    if (lastPage == firstPage || inQuery)
        words << QStringLiteral("page ") + firstPage;
    else
        words << QStringLiteral("pages ") + firstPage + QStringLiteral(" to ") + lastPage;
    return words.join(QStringLiteral(", "));
}

qsizetype selectionStartIn(const QString& pageText, const QString& text)
{
    if (text.isEmpty())
        return -1;
    const qsizetype at = pageText.indexOf(text, 0, Qt::CaseInsensitive);
    return at > 0 ? at : -1;
}

qsizetype pageSelectionStart(const QString& pageText, const QString& searchText)
{
    return searchText.size() <= 1 ? -1 : selectionStartIn(pageText, searchText);
}

} // namespace tessavel

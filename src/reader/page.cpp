#include "reader/page.h"

namespace tessavel {

namespace {
const QString kCrLf2 = QStringLiteral("\r\n\r\n");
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
        text += records.current()->body();
        text += kCrLf2;
        records.moveNext();
        if (records.eof()) {
            records.movePrevious();
            break;
        }
    }
    page.lastPage = fieldText(records.field(u"page"));
    records.setBookmark(start);
    page.text = limitPageText(text, &page.truncated);
    return page;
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
    QString caption = QStringLiteral("Tessavel");
    if (!roman.isEmpty())
        caption += QStringLiteral(" - Section: ") + roman;
    if (lastPage == firstPage || inQuery)
        caption += QStringLiteral("  p.") + firstPage;
    else
        caption += QStringLiteral("  pp.") + firstPage + QLatin1Char('-') + lastPage;
    return caption;
}

qsizetype pageSelectionStart(const QString& pageText, const QString& searchText)
{
    if (searchText.size() <= 1)
        return -1;
    const qsizetype at = pageText.indexOf(searchText, 0, Qt::CaseInsensitive);
    return at > 0 ? at : -1;
}

} // namespace tessavel

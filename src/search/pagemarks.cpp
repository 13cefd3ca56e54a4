#include "search/pagemarks.h"

#include "search/find.h"

namespace tessavel {

QList<qsizetype> occurrenceStarts(const QString& pageText, const QString& searchText)
{
    QList<qsizetype> starts;
    if (isBlankSearch(searchText))
        return starts;
    for (qsizetype at = pageText.indexOf(searchText, 0, Qt::CaseInsensitive); at >= 0;
         at = pageText.indexOf(searchText, at + 1, Qt::CaseInsensitive))
        starts.append(at);
    return starts;
}

QList<DocumentRange> documentRanges(const QString& text, const QList<qsizetype>& starts,
                                    qsizetype length)
{
    // One walk over the text for all the starts: each CR LF passed so far is one character less.
    QList<DocumentRange> ranges;
    ranges.reserve(starts.size());
    qsizetype index = 0;
    qsizetype doc = 0;
    auto advanceTo = [&](qsizetype target) {
        while (index < target && index < text.size()) {
            const bool crlf = text.at(index) == QLatin1Char('\r') && index + 1 < text.size() &&
                              text.at(index + 1) == QLatin1Char('\n');
            if (crlf && index + 1 == target)
                break; // a position between CR and LF is the line break itself
            index += crlf ? 2 : 1;
            ++doc;
        }
        return doc;
    };
    for (const qsizetype s : starts) {
        const qsizetype begin = advanceTo(s);
        const qsizetype savedIndex = index;
        const qsizetype savedDoc = doc;
        const qsizetype end = advanceTo(s + length);
        ranges.append({begin, end - begin});
        // The next start may lie inside this run (overlapping occurrences): walk on from the start.
        index = savedIndex;
        doc = savedDoc;
    }
    return ranges;
}

} // namespace tessavel

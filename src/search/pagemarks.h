#pragma once

#include <QList>
#include <QString>

namespace tessavel {

// Where every occurrence of the search box's text stands in the page text: the start of each,
// ignoring case as the page view's own selection does, overlapping ones included, counted as
// the page box counts (a line break is the two characters CR LF). Nothing when the text holds
// only blanks: marking every blank of the page would mark nothing useful.
QList<qsizetype> occurrenceStarts(const QString& pageText, const QString& searchText);

// A run of characters in a text box's document, where a line break is one character.
struct DocumentRange
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const DocumentRange&) const = default;
};

// The document ranges of runs of `length` characters at the given starts (ascending) of a text
// in which every line break is CR LF, as the page box's text() gives it.
QList<DocumentRange> documentRanges(const QString& text, const QList<qsizetype>& starts,
                                    qsizetype length);

} // namespace tessavel

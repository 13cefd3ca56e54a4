#pragma once

#include "reader/recordset.h"

#include <QList>
#include <QString>

namespace tessavel {

// Where one section of a composed page begins in its text.
struct PageSection
{
    qsizetype start = 0;
    QString roman;
    QString page;
    int row = -1; // the book row
};

// What the page view composes from the current record onward.
struct ComposedPage
{
    QString text;      // the sections' bodies, each followed by CR LF CR LF, cut to the limit
    QString firstPage; // page of the first section, as text
    QString lastPage;  // page of the record current after the walk, as text
    bool truncated = false;
    QList<PageSection> sections; // in the order of the text
};

// The section of a page in which the text at `offset` lies (the first for offsets before it);
// null when the page has no section.
const PageSection* sectionAt(const QList<PageSection>& sections, qsizetype offset);

inline constexpr int kPageTextLimit = 31500;

// Walks `sections` records from the current one, then makes the first current again. Every
// step is a repositioning of the record set, as the page view's own walk is.
ComposedPage composePage(RecordSet& records, int sections);

// Cuts a page text longer than the limit and appends the warning.
QString limitPageText(const QString& text, bool* truncated = nullptr);

// "Tessavel - Section: 12  p.5" or "Tessavel - Section: 12  pp.5-6".
QString pageCaption(const QString& roman, const QString& firstPage, const QString& lastPage,
                    bool inQuery);

// The caption's facts in words, as a screen reader says them: "Section 12, pages 5 to 6" or
// "Section 12, page 5".
QString spokenPlace(const QString& roman, const QString& firstPage, const QString& lastPage,
                    bool inQuery);

// Where a text found in the page is selected: its first occurrence, ignoring case, unless it
// starts at the very first character (or is missing, or the text is empty): then -1.
qsizetype selectionStartIn(const QString& pageText, const QString& text);

// Where the page view selects the search text: as selectionStartIn, for a text longer than one
// character; else -1.
qsizetype pageSelectionStart(const QString& pageText, const QString& searchText);

// A field value as the page view writes it into text ("" for an empty field).
QString fieldText(const QVariant& value);

} // namespace tessavel

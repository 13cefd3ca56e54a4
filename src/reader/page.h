#pragma once

#include "reader/recordset.h"

#include <QString>

namespace tessavel {

// What the page view composes from the current record onward.
struct ComposedPage
{
    QString text;      // the sections' bodies, each followed by CR LF CR LF, cut to the limit
    QString firstPage; // page of the first section, as text
    QString lastPage;  // page of the record current after the walk, as text
    bool truncated = false;
};

inline constexpr int kPageTextLimit = 31500;

// Walks `sections` records from the current one, then makes the first current again. Every
// step is a repositioning of the record set, as the page view's own walk is.
ComposedPage composePage(RecordSet& records, int sections);

// Cuts a page text longer than the limit and appends the warning.
QString limitPageText(const QString& text, bool* truncated = nullptr);

// "Tessavel - Section: 12  p.5" or "Tessavel - Section: 12  pp.5-6".
QString pageCaption(const QString& roman, const QString& firstPage, const QString& lastPage,
                    bool inQuery);

// Where the page view selects the search text: the first occurrence (ignoring case) when the
// text is longer than one character and the occurrence is not at the very start; else -1.
qsizetype pageSelectionStart(const QString& pageText, const QString& searchText);

// A field value as the page view writes it into text ("" for an empty field).
QString fieldText(const QVariant& value);

} // namespace tessavel

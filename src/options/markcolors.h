#pragma once

#include <QtGlobal>

namespace tessavel {

// Colours here are 32-bit values with red in the lowest byte, as the settings hold them.

// The contrast ratio of two colours, from 1 (the same lightness) to 21 (black on white), by
// the relative luminance of each.
double contrastRatio(qint32 a, qint32 b);

// How the occurrences of the search text are marked on the page: a light background with dark
// text, whatever the user's text colour, and of all the light backgrounds the one that stands
// out most from the user's page background.
struct MarkColors
{
    qint32 back = 0;
    qint32 text = 0;
};
MarkColors markColorsFor(qint32 pageBack);

} // namespace tessavel

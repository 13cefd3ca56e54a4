#pragma once

#include <QtGlobal>

namespace tessavel {

// Positions and sizes are kept in twips (1/1440 inch) and turned into device-independent
// pixels in one place: Qt keeps 96 logical dots per inch, so one pixel is 15 twips.
inline constexpr int kTwipsPerPixel = 15;

inline int px(double twips)
{
    return qRound(twips / kTwipsPerPixel);
}

inline int twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace tessavel

#pragma once

#include "platform/platform.h"

#include <QtGlobal>

namespace tessavel {

// Twips (kTwipsPerPixel to the device-independent pixel) become pixels in one place.

inline int px(double twips)
{
    return qRound(twips / kTwipsPerPixel);
}

inline int twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace tessavel

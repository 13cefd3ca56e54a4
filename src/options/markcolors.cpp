/*
 * Picks the mark background farthest from the page colour and measures the contrast of two
 * colours. The pick goes by distance in red, green and blue; contrastRatio works on luminance and
 * takes no part in it.
 */
#include "options/markcolors.h"

#include "platform/platform.h"

#include <array>
#include <cmath>

namespace tessavel {

namespace {

double linear(int c)
{
    const double s = c / 255.0;
    // Undoes the sRGB curve, since luminance is a sum of linear light; channels up to 10 fall on
    // its straight part.
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(qint32 c)
{
    return 0.2126 * linear(colorChannel(c, 0)) + 0.7152 * linear(colorChannel(c, 1)) +
           0.0722 * linear(colorChannel(c, 2));
}

int distanceSquared(qint32 a, qint32 b)
{
    int sum = 0;
    for (const int channel : {0, 1, 2}) {
        const int d = colorChannel(a, channel) - colorChannel(b, channel);
        sum += d * d;
    }
    return sum;
}

// Light, clearly different hues: on any page background one of them is far from it.
constexpr std::array<qint32, 4> kMarkBacks{colorValue(255, 236, 110), colorValue(150, 228, 255),
                                           colorValue(255, 182, 222), colorValue(176, 250, 160)};
constexpr qint32 kMarkText = colorValue(0, 0, 0);

} // namespace

double contrastRatio(qint32 a, qint32 b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21. The order of
    // the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

MarkColors markColorsFor(qint32 pageBack)
{
    qint32 best = kMarkBacks.front();
    // On a tie the earlier entry stays. A white page gets the first colour (distance 21386), a
    // black one the third (147433).
    for (const qint32 c : kMarkBacks)
        if (distanceSquared(c, pageBack) > distanceSquared(best, pageBack))
            best = c;
    return {best, kMarkText};
}

} // namespace tessavel

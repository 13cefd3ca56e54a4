#include "options/markcolors.h"

#include <array>
#include <cmath>

namespace tessavel {

namespace {

constexpr qint32 rgb(int r, int g, int b)
{
    return qint32(quint32(r) | (quint32(g) << 8) | (quint32(b) << 16));
}

int channel(qint32 c, int shift)
{
    return int((quint32(c) >> shift) & 0xff);
}

double linear(int c)
{
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(qint32 c)
{
    return 0.2126 * linear(channel(c, 0)) + 0.7152 * linear(channel(c, 8)) +
           0.0722 * linear(channel(c, 16));
}

int distanceSquared(qint32 a, qint32 b)
{
    int sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// Light, clearly different hues: on any page background one of them is far from it.
constexpr std::array<qint32, 4> kMarkBacks{rgb(255, 236, 110), rgb(150, 228, 255),
                                           rgb(255, 182, 222), rgb(176, 250, 160)};
constexpr qint32 kMarkText = rgb(0, 0, 0);

} // namespace

double contrastRatio(qint32 a, qint32 b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

MarkColors markColorsFor(qint32 pageBack)
{
    qint32 best = kMarkBacks.front();
    for (const qint32 c : kMarkBacks)
        if (distanceSquared(c, pageBack) > distanceSquared(best, pageBack))
            best = c;
    return {best, kMarkText};
}

} // namespace tessavel

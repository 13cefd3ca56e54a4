/*
 * Works out the font size after a zoom step and turns wheel movement into whole steps, the
 * remainder staying in the caller's `pending` between calls.
 */
#include "options/zoom.h"

#include <algorithm>

namespace tessavel {

namespace {
constexpr int kNotch = 120; // one notch of a standard wheel
}

qint16 zoomedFontSize(qint16 current, ZoomStep step)
{
    switch (step) {
    case ZoomStep::Reset:
        return kZoomResetPoints;
    case ZoomStep::In:
        // From 80 the clamp gives 72 and max keeps 80; from 3 it gives 6.
        return std::max(current,
                        std::clamp<qint16>(qint16(current + 1), kZoomMinPoints, kZoomMaxPoints));
    case ZoomStep::Out:
        return std::min(current,
                        std::clamp<qint16>(qint16(current - 1), kZoomMinPoints, kZoomMaxPoints));
    }
    return current;
}

int takeWheelSteps(int& pending, int angleDelta)
{
    if ((pending > 0 && angleDelta < 0) || (pending < 0 && angleDelta > 0))
        pending = 0;
    pending += angleDelta;
    // Division truncates towards zero, so both directions behave alike: -150 gives -1 step and
    // leaves -30.
    const int steps = pending / kNotch;
    pending -= steps * kNotch;
    return steps;
}

} // namespace tessavel

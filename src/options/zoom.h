#pragma once

#include <QtGlobal>

namespace tessavel {

// The zoom keys and the wheel change the display font by one point within these sizes; the
// reset goes back to the size a fresh install starts with.
inline constexpr qint16 kZoomMinPoints = 6;
inline constexpr qint16 kZoomMaxPoints = 72;
inline constexpr qint16 kZoomResetPoints = 12;

enum class ZoomStep
{
    In,
    Out,
    Reset
};

// The font size after one zoom step. A size outside the zoom range (set in the Options dialog
// or by hand in the settings file) is never moved further out: a step towards the range lands
// on its nearest end, a step away from it keeps the size.
qint16 zoomedFontSize(qint16 current, ZoomStep step);

// Whole zoom steps in a turn of the wheel (positive: larger), given its angle delta in eighths
// of a degree. Fine-grained wheels and touchpads send parts of a notch: they are kept in
// `pending` until they add up to one, and dropped when the direction turns.
int takeWheelSteps(int& pending, int angleDelta);

} // namespace tessavel

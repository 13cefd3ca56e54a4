#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace tessavel {

// A font of a fractional point size (the designs use sizes such as 9.75 and 15.75).
QFont fontOf(const QString& family, double points);

// The font of every window's controls (not of the page and note boxes, which take the display
// settings): the windows are laid out in twips for a small sans-serif face, and this one fills
// the same room, whatever font the desktop gives the program. Set on each window, so that a
// larger desktop font does not push the captions out of their fixed places.
// `designPoints` is a size of the designs' face; the same room in this one is a little smaller.
QFont controlFont(double designPoints = 8.25);
void useControlFont(QWidget* window);

} // namespace tessavel

#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace tessavel {

class Platform;

// Places a widget at a position and size given in twips (relative to its parent).
void placeTwips(QWidget* widget, int left, int top, int width, int height);
void moveTwips(QWidget* widget, int left, int top);
void resizeTwips(QWidget* widget, int width, int height);

// A named push button at a place given in twips.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top, int width, int height);

// Centres a window on the screen.
void CenterForm(QWidget* form, const Platform& platform);

} // namespace tessavel

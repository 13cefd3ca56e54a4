#pragma once

#include <QPointer>
#include <QString>
#include <Qt>

class QDialog;
class QWidget;

namespace tessavel {

enum class CloseBox
{
    Hidden,
    Shown
};

// The frame of a dialog that cannot be resized: a title bar, and a close box where it has one.
Qt::WindowFlags fixedDialogFlags(CloseBox closeBox);

// What every fixed dialog does before it makes its controls: its name, the control font, its
// caption and its size in twips; it is deleted once closed.
void initFixedDialog(QDialog* dialog, const char* name, const QString& caption, int widthTwips,
                     int heightTwips);

// Shows a window above the others of the program, with the activation.
void bringToFront(QWidget* window);

// Brings the window `slot` holds to the front, made by `make` first when there is none: one
// window of a kind, reused while it is open.
template <class Window, class Make> Window* showOrCreate(QPointer<Window>& slot, Make&& make)
{
    if (!slot)
        slot = make();
    bringToFront(slot.data());
    return slot.data();
}

} // namespace tessavel

#pragma once

#include <QObject>
#include <functional>

class QWidget;
class QWindow;

namespace tessavel {

// Calls back when another window of the program becomes active while `window` is shown: the
// way a dialog learns that the user left it. Message boxes, common dialogs and pop-ups do not
// count, and neither do focus moves the program makes while suspended.
//
// A menu that closes hands the activation back to the window it belongs to, just after the
// entry chosen in it has opened its dialog: that activation is not the user leaving, so for a
// short while after a menu closed the watched window takes the activation back instead.
class LeaveWatcher final : public QObject
{
    Q_OBJECT
public:
    LeaveWatcher(QWidget* window, std::function<void()> onLeft);
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool isSuspended() const { return m_suspended; }

    // Starts noting when menus close. Call it before the first menu can open (the main window
    // does); a watcher calls it too, for windows opened without a main window.
    static void trackMenus();
    // True while an activation may still be the hand-back of a menu that has just closed.
    static bool menuJustClosed();

private:
    void focusWindowChanged(QWindow* window);

    QWidget* m_window;
    std::function<void()> m_onLeft;
    bool m_suspended = false;
    bool m_pending = false;
};

} // namespace tessavel

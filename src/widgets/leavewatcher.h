#pragma once

#include <QObject>
#include <functional>

class QDialog;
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
    // The dialog is on its way out: nothing from here on (the work it does on the page before
    // it closes, its closing) is the user leaving it.
    void leaving() { m_suspended = true; }

    // Suspends the watcher for as long as it lives: the program's own dialogs and focus moves
    // are not the user leaving.
    class Suspended final
    {
    public:
        explicit Suspended(LeaveWatcher* watcher) : m_watcher(watcher)
        {
            m_watcher->setSuspended(true);
        }
        ~Suspended() { m_watcher->setSuspended(false); }
        Suspended(const Suspended&) = delete;
        Suspended& operator=(const Suspended&) = delete;

    private:
        LeaveWatcher* m_watcher;
    };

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

// Closes a watched dialog with `result` (QDialog::Accepted or Rejected): its own closing is
// not the user leaving it. A dialog that does work before it closes calls watcher->leaving()
// first.
void leaveDialog(QDialog* dialog, LeaveWatcher* watcher, int result);

} // namespace tessavel

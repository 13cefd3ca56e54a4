#include "widgets/leavewatcher.h"

#include "widgets/controls.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tessavel {

namespace {

// Long enough for the window system to deliver the hand-back (a few ms under a window manager,
// more on a loaded machine), short enough that no person clicks another window within it.
constexpr qint64 kMenuHandBackMs = 600;

class MenuTracker final : public QObject
{
public:
    QElapsedTimer sinceClosed; // invalid until the first menu closes

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && qobject_cast<QMenu*>(watched))
            sinceClosed.start();
        else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
                 !qobject_cast<QMenu*>(watched))
            sinceClosed.invalidate(); // a click after the menu closed is the user's own
        return false;
    }
};

MenuTracker* g_tracker = nullptr;

} // namespace

void LeaveWatcher::trackMenus()
{
    if (g_tracker || !qApp)
        return;
    g_tracker = new MenuTracker;
    g_tracker->setParent(qApp);
    qApp->installEventFilter(g_tracker);
}

bool LeaveWatcher::menuJustClosed()
{
    return g_tracker && g_tracker->sinceClosed.isValid() &&
           g_tracker->sinceClosed.elapsed() < kMenuHandBackMs;
}

LeaveWatcher::LeaveWatcher(QWidget* window, std::function<void()> onLeft)
    : QObject(window), m_window(window), m_onLeft(std::move(onLeft))
{
    trackMenus();
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &LeaveWatcher::focusWindowChanged);
}

void LeaveWatcher::focusWindowChanged(QWindow* window)
{
    if (!window || m_suspended || m_pending || !m_window->isVisible())
        return;
    if (window == m_window->windowHandle())
        return;
    QWidget* other = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window) {
            other = w;
            break;
        }
    }
    if (!other || isCommonDialog(other) || other->windowType() == Qt::Popup ||
        other->windowType() == Qt::ToolTip)
        return;
    // Also ignore windows that belong to this one (its own pop-ups and child dialogs).
    for (QWidget* p = other->parentWidget(); p; p = p->parentWidget())
        if (p == m_window)
            return;
    QPointer<QWidget> guard(m_window);
    if (menuJustClosed()) {
        // The menu's hand-back: the window opened from the menu keeps the activation.
        QTimer::singleShot(0, this, [guard] {
            if (guard && guard->isVisible()) {
                guard->raise();
                guard->activateWindow();
            }
        });
        return;
    }
    m_pending = true;
    QTimer::singleShot(0, this, [this, guard] {
        m_pending = false;
        if (guard && guard->isVisible() && !m_suspended)
            m_onLeft();
    });
}

void leaveDialog(QDialog* dialog, LeaveWatcher* watcher, int result)
{
    watcher->leaving();
    dialog->done(result);
}

} // namespace tessavel

/*
 * An event filter on the whole application catches Alt+key shortcut events sent to buttons,
 * labels, group boxes and menu bars and passes the key to pressAccessKey. That tries the menu
 * titles first, then walks the window's focus chain, collects the controls whose caption carries
 * the key and acts on one of them. g_last keeps the window, control and key of the previous press,
 * which is how a repeated press moves on to the next control.
 */
#include "forms/accesskeys.h"

#include "forms/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>
#include <QTimer>

namespace tessavel {

namespace {

QString captionOf(const QWidget* w)
{
    // A label counts only when it has a buddy to pass the focus to. An empty caption gives an
    // empty key sequence, which matches no real key.
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->buddy() ? l->text() : QString();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

bool reachable(const QWidget* w)
{
    return w->isVisible() && w->isEnabled();
}

QMenuBar* menuBarOf(QWidget* window)
{
    // Asks menuWidget(), because menuBar() would create an empty bar in a main window that has
    // none.
    auto* main = qobject_cast<QMainWindow*>(window);
    QMenuBar* bar = main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
    return bar && reachable(bar) ? bar : nullptr;
}

bool openMenu(QMenuBar* bar, const QKeySequence& key)
{
    for (QAction* title : bar->actions()) {
        if (!title->isVisible() || !title->isEnabled() || !title->menu() ||
            QKeySequence::mnemonic(title->text()) != key)
            continue;
        bar->setActiveAction(title);
        // As a keyboard opening does: the first entry is highlighted, ready for Enter.
        for (QAction* entry : title->menu()->actions()) {
            if (!entry->isSeparator() && entry->isVisible() && entry->isEnabled()) {
                title->menu()->setActiveAction(entry);
                break;
            }
        }
        return true;
    }
    return false;
}

struct LastPress
{
    // The pointers turn null when their widget is destroyed, so an old press cannot match a window
    // or control that is gone.
    QPointer<QWidget> window;
    QPointer<QWidget> target;
    QKeySequence key;
};
LastPress g_last;

void act(QWidget* target)
{
    if (auto* label = qobject_cast<QLabel*>(target)) {
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(target)) {
        // The walk ends at the first widget outside the box, so the focus cannot land on a control
        // beyond it.
        for (QWidget* w = box->nextInFocusChain(); w && box->isAncestorOf(w);
             w = w->nextInFocusChain()) {
            if (reachable(w) && w->focusPolicy() & Qt::TabFocus) {
                w->setFocus(Qt::ShortcutFocusReason);
                break;
            }
        }
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (button->focusPolicy() != Qt::NoFocus)
        button->setFocus(Qt::ShortcutFocusReason);
    // By the time the queued click runs, the button may be gone, hidden or disabled, so both are
    // tested again.
    QPointer<QAbstractButton> guard(button);
    QTimer::singleShot(0, button, [guard] {
        if (guard && reachable(guard))
            guard->click();
    });
}

class AccessKeyFilter final : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows the event, and the control's own shortcut handling then does not
        // run. False leaves the key to Qt.
        if (event->type() != QEvent::Shortcut || !watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        if (!qobject_cast<QAbstractButton*>(receiver) && !qobject_cast<QLabel*>(receiver) &&
            !qobject_cast<QGroupBox*>(receiver) && !qobject_cast<QMenuBar*>(receiver))
            return false;
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        if (key.count() != 1 || key[0].keyboardModifiers() != Qt::AltModifier)
            return false;
        // The common dialogs (print, file, font, colour) and message boxes keep Qt's own ways.
        if (isCommonDialog(receiver->window()))
            return false;
        return pressAccessKey(receiver->window(), key);
    }
};

} // namespace

bool pressAccessKey(QWidget* window, const QKeySequence& key)
{
    if (QMenuBar* bar = menuBarOf(window); bar && openMenu(bar, key))
        return true;
    QList<QWidget*> candidates;
    // The focus chain is a ring in Tab order, so coming back to the window ends the walk.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (reachable(w) && !qobject_cast<QMenuBar*>(w) &&
            QKeySequence::mnemonic(captionOf(w)) == key)
            candidates << w;
    }
    if (candidates.isEmpty())
        return false;
    qsizetype next = 0;
    QWidget* focus = window->focusWidget();
    // A label never holds the focus itself. Its buddy having the focus counts as the focus having
    // stayed.
    const auto* lastLabel = qobject_cast<const QLabel*>(g_last.target.data());
    const bool focusStayed =
        g_last.target && (g_last.target == focus || (lastLabel && lastLabel->buddy() == focus));
    if (g_last.window == window && g_last.key == key && focusStayed) {
        // With two controls on one letter, the first press takes index 0, the next (0 + 1) % 2 =
        // 1, and a third wraps round to 0.
        const qsizetype at = candidates.indexOf(g_last.target.data());
        if (at >= 0)
            next = (at + 1) % candidates.size();
    }
    QWidget* target = candidates[next];
    g_last = {window, target, key};
    act(target);
    return true;
}

void installAccessKeys()
{
    // The filter is the application's child, so this pointer turns null with it and a later
    // application can install a new one.
    static QPointer<AccessKeyFilter> installed;
    if (installed || !qApp)
        return;
    installed = new AccessKeyFilter;
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}

} // namespace tessavel

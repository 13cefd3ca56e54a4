#include "widgets/accesskeys.h"

#include "widgets/controls.h"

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

// Where the focus goes when the access key moves it to `w`: a label hands it to its buddy, a
// frame to its first control that takes it. Nothing when `w` cannot take it.
QWidget* focusTargetOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->buddy();
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        for (QWidget* c = box->nextInFocusChain(); c && box->isAncestorOf(c);
             c = c->nextInFocusChain()) {
            if (reachable(c) && c->focusPolicy() & Qt::TabFocus)
                return c;
        }
        return nullptr;
    }
    return w->focusPolicy() != Qt::NoFocus ? w : nullptr;
}

void moveFocusTo(QWidget* target)
{
    target->setFocus(Qt::ShortcutFocusReason);
    // The focus frame shows, as after Tab.
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

// The one control that carries the letter: a button is pressed (the click is queued), a
// label or frame moves the focus to its control.
void act(QWidget* target)
{
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (!button) {
        if (QWidget* to = focusTargetOf(target))
            moveFocusTo(to);
        return;
    }
    if (button->focusPolicy() != Qt::NoFocus)
        button->setFocus(Qt::ShortcutFocusReason);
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
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (reachable(w) && !qobject_cast<QMenuBar*>(w) &&
            QKeySequence::mnemonic(captionOf(w)) == key)
            candidates << w;
    }
    if (candidates.isEmpty())
        return false;
    if (candidates.size() == 1) {
        act(candidates.constFirst());
        return true;
    }
    // Shared by several controls: the focus moves to the next of them after the control that
    // has it, in Tab order and round again, and nothing is pressed; Enter or Space then does.
    QWidget* focus = window->focusWidget();
    QWidget* target = nullptr;
    if (focus && window->isAncestorOf(focus)) {
        for (QWidget* w = focus->nextInFocusChain(); w && w != focus; w = w->nextInFocusChain()) {
            if (candidates.contains(w)) {
                QWidget* to = focusTargetOf(w);
                if (to && to != focus) {
                    target = to;
                    break;
                }
            }
        }
    }
    for (qsizetype i = 0; !target && i < candidates.size(); ++i)
        target = focusTargetOf(candidates[i]);
    if (target)
        moveFocusTo(target);
    return true;
}

void installAccessKeys()
{
    static QPointer<AccessKeyFilter> installed;
    if (installed || !qApp)
        return;
    installed = new AccessKeyFilter;
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}

} // namespace tessavel

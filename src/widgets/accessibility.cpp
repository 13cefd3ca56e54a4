#include "widgets/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace tessavel {

namespace {

const QString kPopupWatch = QStringLiteral("popupWatch");

// Notes when a combo box's list closes, so that a choice made in the list, which the screen
// reader has just read there, is not said a second time.
class PopupWatch final : public QObject
{
public:
    using QObject::QObject;
    bool justClosed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            justClosed = true;
            QTimer::singleShot(0, this, [this] { justClosed = false; });
        }
        return QObject::eventFilter(watched, event);
    }
};

class ComboBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        // One watch per box, however often its interface is made.
        auto* watch = dynamic_cast<PopupWatch*>(
            box->findChild<QObject*>(kPopupWatch, Qt::FindDirectChildrenOnly));
        if (!watch) {
            watch = new PopupWatch(box);
            watch->setObjectName(kPopupWatch);
            box->view()->window()->installEventFilter(watch);
        }
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, watch] {
            selectChosen(box);
            // A value stepped with the arrows in the closed box is heard nowhere else; what
            // is typed into an editable one is heard as it is typed.
            if (box->hasFocus() && !box->isEditable() && !box->view()->isVisible() &&
                !watch->justClosed)
                announce(box->window(), box->currentText());
        });
        selectChosen(box);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return value();
        const QString own = QAccessibleWidget::text(t);
        // Without a name of its own the entry stands in, as it always did.
        if (t == QAccessible::Name && own.isEmpty())
            return value();
        return own;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    // The drop-down list, and the typing field of an editable box.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0) {
            selectChosen(box()); // also after a choice made with the box's signals blocked
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The value as read-only text: where screen readers read a combo box's value.
    QString text(int start, int end) const override { return value().mid(start, end - start); }
    int characterCount() const override { return int(value().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = *end = 0;
        return {};
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    // The chosen entry is also the selected item of the list, where assistive technology
    // looks for the value of a combo box whose name is not its value.
    static void selectChosen(QComboBox* box)
    {
        QItemSelectionModel* selection = box->view()->selectionModel();
        if (!selection)
            return;
        const QModelIndex chosen =
            box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
        if (!selection->isSelected(chosen) || selection->selectedIndexes().size() != 1)
            selection->select(chosen, QItemSelectionModel::ClearAndSelect);
    }

    QString value() const
    {
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                        : box()->currentText();
    }
};

// A line edit as Qt offers it, but with text attribute runs that cover their characters: Qt
// 6.4 reports every run as empty (from the offset to itself), and screen readers that build a
// line from the runs then drop its last character ("watchma selected").
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value && !edit()->isReadOnly())
            edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

    // Text
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *start = edit()->selectionStart();
        *end = *start + edit()->selectionLength();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        return start > end ? QString() : shown().mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int offset) const override
    {
        const QString t = shown();
        if (offset < 0 || offset >= t.size())
            return {};
        const QFontMetrics metrics = edit()->fontMetrics();
        const QRect area = edit()->contentsRect().marginsRemoved(edit()->textMargins());
        const int x = area.x() + metrics.horizontalAdvance(t.left(offset));
        const QRect local(x, area.y(), metrics.horizontalAdvance(t.at(offset)), area.height());
        return local.translated(edit()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { edit()->setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override
    {
        // One run of plain text: the box has a single font.
        const int count = characterCount();
        if (offset < 0 || offset >= count) {
            *start = *end = std::clamp(offset, 0, count);
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }

    // Editable text
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        if (edit()->isReadOnly())
            return;
        QString t = edit()->text();
        t.replace(start, end - start, text);
        edit()->setText(t);
        edit()->setCursorPosition(start + int(text.size()));
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // What the box shows: a password box gives its mask, never the text.
    QString shown() const
    {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }
};

QAccessibleInterface* widgetFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QComboBox"))
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    if (className == QLatin1String("QLineEdit"))
        return new LineEditAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

// A message for assistive technology: a notification, read out once when it appears.
class MessageAccessible final : public QAccessibleObject
{
public:
    MessageAccessible(QObject* holder, QAccessibleInterface* bar, const QString& message)
        : QAccessibleObject(holder), m_bar(bar), m_message(message)
    {
    }

    QAccessibleInterface* parent() const override { return m_bar; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_message : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QAccessibleInterface* m_bar;
    QString m_message;
};

// The status bar the messages belong to: readers leave out the role of a notification inside
// one. It stands in the window that was last given, without being one of its children, so
// that nothing in the window's own tree changes.
class MessageBarAccessible final : public QAccessibleObject
{
public:
    explicit MessageBarAccessible(QObject* holder) : QAccessibleObject(holder) {}

    QPointer<QWidget> window;

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(window ? window.data() : nullptr);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }
};

class Announcer final : public QObject
{
public:
    explicit Announcer(QObject* parent) : QObject(parent)
    {
        auto* holder = new QObject(this);
        m_bar = new MessageBarAccessible(holder);
        QAccessible::registerAccessibleInterface(m_bar);
    }

    void say(QWidget* window, const QString& message)
    {
        m_bar->window = window;
        // A reader fetches the text after the event: every message keeps an object of its
        // own for a while, so that one said just after cannot take its place.
        auto* holder = new QObject(this);
        auto* iface = new MessageAccessible(holder, m_bar, message);
        QAccessible::registerAccessibleInterface(iface);
        m_recent.push_back(holder);
        if (m_recent.size() > 16) {
            delete m_recent.front(); // its interface goes with it
            m_recent.pop_front();
        }
        QAccessibleEvent shown(iface, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

private:
    MessageBarAccessible* m_bar;
    std::deque<QObject*> m_recent;
};

} // namespace

void announce(QWidget* window, const QString& message)
{
    if (!QAccessible::isActive() || message.trimmed().isEmpty() || !qApp)
        return;
    static QPointer<Announcer> announcer;
    if (!announcer)
        announcer = new Announcer(qApp);
    announcer->say(window, message);
}

void tabToCheckedRadio(const QList<QRadioButton*>& group)
{
    const auto update = [group] {
        bool anyChecked = false;
        for (QRadioButton* b : group)
            anyChecked = anyChecked || b->isChecked();
        for (QRadioButton* b : group) {
            const bool stop = b->isChecked() || (!anyChecked && b == group.front());
            b->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    for (QRadioButton* b : group)
        QObject::connect(b, &QAbstractButton::toggled, b, update);
    update();
}

void installAccessibleNames()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Factories installed later are asked first, so this one comes before Qt's own.
    QAccessible::installFactory(widgetFactory);
}

} // namespace tessavel

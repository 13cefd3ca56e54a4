#include "forms/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace tessavel {

namespace {

class ComboBoxAccessible final : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { selectChosen(box); });
        selectChosen(box);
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

QAccessibleInterface* comboBoxFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox") || !object || !object->isWidgetType())
        return nullptr;
    return new ComboBoxAccessible(static_cast<QComboBox*>(object));
}

} // namespace

void installAccessibleNames()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Factories installed later are asked first, so this one comes before Qt's own.
    QAccessible::installFactory(comboBoxFactory);
}

} // namespace tessavel

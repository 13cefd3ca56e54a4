/*
 * Puts the page text it is handed into a text box with buttons to copy, select all and close. The
 * constructor builds the controls, installs the key filter and fills the box. Button clicks, plain
 * Enter in the box and Esc all end in cmdTemp_Click, which acts on the button's index; only index
 * 0 closes the window.
 */
#include "forms/frmTempWindow.h"

#include "app/appstate.h"
#include "platform/platform.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/displayfont.h"
#include "widgets/placement.h"

#include <QKeyEvent>
#include <QPushButton>

namespace tessavel {

frmTempWindow::frmTempWindow(const ViewSettings& settings, const QString& pageText,
                             Platform& platform, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Hidden)), m_platform(platform)
{
    initFixedDialog(this, "frmTempWindow", QStringLiteral("Temporary Window"), 7905, 5100);

    txtTempWindow = new TextBox(this);
    txtTempWindow->setAccessibleName(QStringLiteral("Copy of the page"));
    txtTempWindow->setObjectName(QStringLiteral("txtTempWindow"));
    placeTwips(txtTempWindow, 0, 0, 7815, 4575);

    // Screen order Copy, Select All, Close; the indices are the program's own.
    const struct
    {
        int index;
        const char* caption;
        int left;
    } buttons[] = {{1, "&Copy", 120}, {2, "Select &All", 1440}, {0, "Cl&ose", 6600}};
    // Each button is stored under its index, not its place on the screen: Select All is second
    // from the left but becomes cmdTemp[2], the case that selects all in cmdTemp_Click.
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QStringLiteral("cmdTemp(%1)").arg(b.index));
        placeTwips(button, b.left, 4635, 1215, 375);
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { cmdTemp_Click(index); });
        cmdTemp[std::size_t(b.index)] = button;
    }
    cmdTemp[1]->setDefault(true);
    cmdTemp[1]->setAutoDefault(true);
    // The text box would take Enter as a line break; here it presses the default button.
    txtTempWindow->installEventFilter(this);

    // Load
    CenterForm(this, m_platform);
    FillTempWindow(settings, pageText);
}

void frmTempWindow::FillTempWindow(const ViewSettings& settings, const QString& pageText)
{
    // The display font, but the standard window colours: the box is for reading and copying.
    applyDisplayFont(txtTempWindow, settings);
    txtTempWindow->setText(pageText);
}

bool frmTempWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtTempWindow && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the number pad comes with KeypadModifier, so that one bit is masked
        // out; Enter with Shift, Ctrl or Alt goes on to the text box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            cmdTemp[1]->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTempWindow::reject()
{
    cmdTemp_Click(0); // Esc closes as "Close" does
}

void frmTempWindow::cmdTemp_Click(int index)
{
    switch (index) {
    case 0:
        // The base class must be named: a bare reject() would call the override above, which calls
        // back here without end.
        QDialog::reject();
        break;
    case 1:
        // A selection of one character is turned down like an empty one; two is the least that
        // reaches the clipboard.
        if (txtTempWindow->selLength() < 2) {
            m_platform.showMessage(QStringLiteral("Please highlight some test first"), kAppTitle,
                                   MsgIcon::Information);
            return;
        }
        m_platform.setClipboardText(txtTempWindow->selText());
        break;
    case 2:
        txtTempWindow->setFocus();
        txtTempWindow->setSel(0, txtTempWindow->text().size());
        break;
    default:
        break;
    }
}

} // namespace tessavel

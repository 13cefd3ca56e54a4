#include "forms/frmGoto.h"

#include "app/appstate.h"
#include "app/navigation.h"
#include "platform/platform.h"
#include "reader/recordset.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/leavewatcher.h"
#include "widgets/placement.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tessavel {

frmGoto::frmGoto(AppState& state, Platform& platform, RecordSet& records, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Shown)), m_state(state), m_platform(platform),
      m_records(records)
{
    // 420 wider than designed, the controls moved by half of it: a window manager's title bar
    // holds the whole caption then, beside its buttons.
    initFixedDialog(this, "frmGoto", QStringLiteral("Go to page..."), 3000, 1230);

    cmbPage = new QComboBox(this);
    cmbPage->setAccessibleName(QStringLiteral("Go to page"));
    cmbPage->setObjectName(QStringLiteral("cmbPage"));
    cmbPage->setEditable(true);
    cmbPage->setInsertPolicy(QComboBox::NoInsert);
    placeTwips(cmbPage, 840, 210, 1275, 315);
    const char* captions[2] = {"&Go!", "&Cancel"};
    const int lefts[2] = {420, 1575};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdGoto(%1)").arg(i));
        placeTwips(b, lefts[i], 735, 1065, 435);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdGoto_Click(i); });
        cmdGoto[std::size_t(i)] = b;
    }
    cmdGoto[0]->setDefault(true);
    cmdGoto[0]->setAutoDefault(true);

    // Load
    CenterForm(this, m_platform);
    QStringList pages;
    for (int p = 1; p <= kPages; ++p)
        pages << QString::number(p);
    cmbPage->addItems(pages);
    cmbPage->setCurrentIndex(0);
    // Selected, so that what the user types replaces it: 100 goes to page 100, not 1100.
    cmbPage->lineEdit()->selectAll();

    m_watcher = new LeaveWatcher(this, [this] { Form_Deactivate(); });
}

void frmGoto::Form_Deactivate()
{
    m_platform.beep();
    bringToFront(this);
}

void frmGoto::reject()
{
    cmdGoto_Click(1); // Esc and the close box leave as Cancel does
}

void frmGoto::leave(bool accepted)
{
    leaveDialog(this, m_watcher, accepted ? QDialog::Accepted : QDialog::Rejected);
}

void frmGoto::cmdGoto_Click(int index)
{
    if (index == 1) {
        m_state.gSeekingPage = false;
        leave(false);
        return;
    }
    const qint64 value = pageNumberValue(cmbPage->currentText());
    if (value < 1 || value > kPages) {
        {
            const LeaveWatcher::Suspended suspend(m_watcher);
            m_platform.showMessage(QStringLiteral("Please enter or choose a number between ") +
                                       QStringLiteral("1") + QStringLiteral(" and ") +
                                       QString::number(kPages),
                                   kTitle, MsgIcon::Information);
        }
        cmbPage->setFocus();
        return;
    }
    m_watcher->leaving(); // the page view may take the focus while it shows the page
    m_state.gSeekingPage = true;
    {
        const WaitCursor wait;
        seekPage(m_records, m_state, value);
    }
    m_state.gSeekingPage = false;
    leave(true);
}

} // namespace tessavel

#include "forms/frmGoto.h"

#include "app/appstate.h"
#include "app/navigation.h"
#include "forms/controls.h"
#include "reader/recordset.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace tessavel {

frmGoto::frmGoto(AppState& state, Platform& platform, RecordSet& records, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_state(state), m_platform(platform), m_records(records)
{
    setObjectName(QStringLiteral("frmGoto"));
    useControlFont(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Go to page..."));
    // 420 wider than designed, the controls moved by half of it: a window manager's title bar
    // holds the whole caption then, beside its buttons.
    resizeTwips(this, 3000, 1230);
    setFixedSize(size());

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

    m_watcher = new LeaveWatcher(this, [this] { Form_Deactivate(); });
}

void frmGoto::Form_Deactivate()
{
    m_platform.beep();
    show();
    raise();
    activateWindow();
}

void frmGoto::reject()
{
    cmdGoto_Click(1); // Esc and the close box leave as Cancel does
}

void frmGoto::leave(bool accepted)
{
    m_watcher->setSuspended(true); // its own closing is not the user leaving it
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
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
        m_watcher->setSuspended(true);
        m_platform.showMessage(QStringLiteral("Please enter or choose a number between ") +
                                   QStringLiteral("1") + QStringLiteral(" and ") +
                                   QStringLiteral("320"),
                               kTitle, MsgIcon::Information);
        m_watcher->setSuspended(false);
        cmbPage->setFocus();
        return;
    }
    m_watcher->setSuspended(true); // the page view may take the focus while it shows the page
    m_state.gSeekingPage = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    seekPage(m_records, m_state, value);
    QApplication::restoreOverrideCursor();
    m_state.gSeekingPage = false;
    leave(true);
}

} // namespace tessavel

#include "forms/frmHeaders.h"

#include "app/appstate.h"
#include "platform/platform.h"
#include "reader/recordset.h"
#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/leavewatcher.h"
#include "widgets/placement.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace tessavel {

frmHeaders::frmHeaders(AppState& state, Platform& platform, RecordSet& records, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Shown)), m_state(state), m_platform(platform),
      m_records(records)
{
    initFixedDialog(this, "frmHeaders", kHeadersCaption, 7020, 5340);

    famList = new QGroupBox(QStringLiteral("Double-Click the Paragraph to View"), this);
    famList->setObjectName(QStringLiteral("famList"));
    placeTwips(famList, 120, 60, 6780, 4500);
    lstAll = new QListWidget(famList);
    lstAll->setAccessibleName(famList->title());
    lstAll->setObjectName(QStringLiteral("lstAll"));
    lstAll->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAll->setSortingEnabled(false);
    placeTwips(lstAll, 120, 270, 6540, 4110);
    lstAll->installEventFilter(this);

    cmdOk = new QPushButton(QStringLiteral("&Go to this text"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    placeTwips(cmdOk, 1560, 4680, 1800, 435);
    cmdOk->setDefault(true);
    cmdAll = new QPushButton(QStringLiteral("&Close"), this);
    cmdAll->setObjectName(QStringLiteral("cmdAll"));
    placeTwips(cmdAll, 3660, 4680, 1800, 435);

    connect(cmdOk, &QPushButton::clicked, this, &frmHeaders::goToSelected);
    connect(cmdAll, &QPushButton::clicked, this, &frmHeaders::unload);
    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { goToSelected(); });

    // Load: the list is built before the window is shown.
    {
        const WaitCursor wait;
        CenterForm(this, m_platform);
        m_list = BuildHeaderList(m_records, m_state);
        // A line break inside an excerpt would make a line of the list two lines high.
        for (QString entry : std::as_const(m_list.entries))
            lstAll->addItem(oneLine(entry));
        setWindowTitle(m_list.caption);
        if (lstAll->count() > 0)
            lstAll->setCurrentRow(0);
    }

    m_watcher = new LeaveWatcher(this, [this] { Form_Deactivate(); });
    // A screen reader names the list as the window opens, not the entry chosen in it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && lstAll->currentItem())
            announce(this, QStringLiteral("%1, %2 of %3")
                               .arg(lstAll->currentItem()->text())
                               .arg(lstAll->currentRow() + 1)
                               .arg(lstAll->count()));
    });
}

void frmHeaders::Form_Deactivate()
{
    m_platform.beep();
    bringToFront(this);
}

void frmHeaders::goToSelected()
{
    if (m_unloaded)
        return;
    const int index = lstAll->currentRow();
    if (index < 0 || !lstAll->currentItem() || !lstAll->currentItem()->isSelected())
        return;
    m_watcher->leaving(); // the page view may give the page text the focus
    m_records.findFirst(Condition::idEquals(m_list.ids[std::size_t(index)]));
    unload();
}

void frmHeaders::reject()
{
    unload(); // Esc and the close box close it like Close
}

void frmHeaders::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    leaveDialog(this, m_watcher, QDialog::Rejected);
}

bool frmHeaders::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstAll &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Only the release of an Enter pressed here: the Enter that chose "Headers Index"
            // in a menu is released in this list as the window opens.
            if (event->type() == QEvent::KeyPress)
                m_enterPressed = !e->isAutoRepeat() || m_enterPressed;
            else if (!e->isAutoRepeat() && std::exchange(m_enterPressed, false))
                goToSelected();
            if (event->type() == QEvent::KeyRelease || !m_enterPressed)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tessavel

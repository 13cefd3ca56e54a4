/*
 * Shows a list of records to tick and turns the ticked ones into the texts in
 * `m_state.gFeastWritings`. The constructor builds the controls and calls `FillFeastList`, which
 * walks the record set and keeps each ID at the index of its row. Ok goes through the rows again,
 * seeks each ticked ID and gives the record then current to `m_compose`. Both passes move the
 * current record of the shared record set. The caller reads the outcome from the dialog's result
 * code and the shared state.
 */
#include "forms/frmFeastSelect.h"

#include "app/appstate.h"
#include "feast/feast.h"
#include "platform/platform.h"
#include "reader/recordset.h"
#include "search/headers.h"
#include "widgets/accessibility.h"
#include "widgets/controlfont.h"
#include "widgets/controls.h"
#include "widgets/placement.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace tessavel {

frmFeastSelect::frmFeastSelect(AppState& state, Platform& platform, RecordSet& records,
                               Compose compose, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state),
      m_platform(platform), m_records(records), m_compose(std::move(compose))
{
    setObjectName(QStringLiteral("frmFeastSelect"));
    useControlFont(this);
    setWindowTitle(QStringLiteral("Select those Writtings for your Feast"));
    setSizeGripEnabled(true);
    resizeTwips(this, 7800, 5010);

    // The controls keep their places when the window is resized.
    famFeast = new QGroupBox(QStringLiteral("Click on those Writings you would like."), this);
    famFeast->setObjectName(QStringLiteral("famFeast"));
    placeTwips(famFeast, 0, 105, 7770, 4335);
    lstFeast = new QListWidget(famFeast);
    lstFeast->setAccessibleName(famFeast->title());
    lstFeast->setObjectName(QStringLiteral("lstFeast"));
    lstFeast->setSelectionMode(QAbstractItemView::MultiSelection);
    placeTwips(lstFeast, 120, 240, 7560, 3960);
    // A screen reader is told nothing when Space (or a click) chooses an entry or lets it go.
    connect(lstFeast->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Speaks only of the current entry and only while the list has the focus, so a selection
        // cleared by code during loading stays silent.
        const QListWidgetItem* item = lstFeast->currentItem();
        if (item && lstFeast->hasFocus())
            announce(this, item->isSelected() ? QStringLiteral("selected")
                                              : QStringLiteral("not selected"));
    });

    // The array index is also the argument of the click handler: 0 cancels, 1 accepts. Ok stands
    // left of Cancel, at 5250 against 6510.
    const char* captions[2] = {"&Cancel", "&Ok"};
    const int lefts[2] = {6510, 5250};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdFeastSelect(%1)").arg(i));
        placeTwips(b, lefts[i], 4515, 1170, 435);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdFeastSelect_Click(i); });
        cmdFeastSelect[std::size_t(i)] = b;
    }
    cmdFeastSelect[1]->setDefault(true);
    // Cancel is created first, so without these two calls Tab would reach it before Ok.
    setTabOrder(lstFeast, cmdFeastSelect[1]);
    setTabOrder(cmdFeastSelect[1], cmdFeastSelect[0]);

    // Load
    CenterForm(this, m_platform);
    // Comes last because it needs the list box and may replace the window title set above.
    FillFeastList();
}

void frmFeastSelect::FillFeastList()
{
    lstFeast->clear();
    m_records.moveFirst();
    int p = 0;
    while (!m_records.eof()) {
        lstFeast->addItem(
            oneLine(feastListEntry(m_records.field(u"page"), m_records.field(u"body"))));
        // `p` is both the row and the slot, and Ok relies on that match: sorting the list or
        // skipping a record here would pair rows with wrong IDs.
        FeastIDs[std::size_t(p)] = m_records.field(u"ID").toLongLong();
        m_records.moveNext();
        ++p;
        // Tested after the increment, so the row that reaches the limit is kept and nothing more
        // is written to `FeastIDs`.
        if (p == kFeastListLimit) {
            setWindowTitle(kHeaderLimitCaption);
            break;
        }
    }
    lstFeast->clearSelection();
    // `NoUpdate` gives the arrow keys a starting row without ticking it.
    if (lstFeast->count() > 0)
        lstFeast->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void frmFeastSelect::cmdFeastSelect_Click(int index)
{
    // Emptied before the index is looked at, so Cancel leaves no writings and a repeated Ok does
    // not add to an earlier result.
    m_state.gFeastWritings.clear();
    if (index == 0) {
        reject();
        return;
    }
    if (lstFeast->selectedItems().isEmpty()) {
        m_platform.showMessage(QStringLiteral("Please select at least one item please."), kTitle,
                               MsgIcon::Information);
        return;
    }
    for (int i = 0; i < lstFeast->count(); ++i) {
        if (!lstFeast->item(i)->isSelected())
            continue;
        // With rows 0 and 2 ticked, this seeks `FeastIDs[0]`, then `FeastIDs[2]`. An ID no longer
        // found is skipped, so there can be fewer writings than ticks.
        m_records.findFirst(Condition::idEquals(FeastIDs[std::size_t(i)]));
        if (m_records.noMatch())
            continue;
        m_state.gFeastWritings.append(m_compose(m_records));
    }
    accept();
}

void frmFeastSelect::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button; the close box only closes (QDialog::reject) and leaves the
    // writings as they were.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdFeastSelect_Click(0);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tessavel

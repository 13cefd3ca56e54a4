/*
 * Lets the user enter up to kQueryTerms terms joined by connectors and binds the shared record set
 * to the matching sections. RunQuery builds the condition, refreshes the records, reports the
 * result and leaves the dialog. The terms live in AppState between openings: Form_Load fills the
 * boxes from it and Form_Unload writes them back. A LeaveWatcher calls Form_Deactivate, so
 * RunQuery must tell it first when the dialog is about to give way to other windows.
 */
#include "forms/frmQuery.h"

#include "app/appstate.h"
#include "platform/platform.h"
#include "reader/recordset.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/leavewatcher.h"
#include "widgets/placement.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace tessavel {

namespace {

// Row positions in twips: term i stands at 600 + 420 * i. Connector k shares the row of term k +
// 1, so connector 0 is at 1020, beside the second term.
constexpr int kRowTop = 600;
constexpr int kRowStep = 420;

} // namespace

frmQuery::frmQuery(AppState& state, Platform& platform, RecordSet& records, QLineEdit& findBox,
                   QueryActions actions, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Hidden)), m_state(state), m_platform(platform),
      m_records(records), m_findBox(findBox), m_actions(std::move(actions))
{
    // 240 wider than designed, and the frame with it: a window manager's title bar holds the
    // whole caption then, beside its buttons.
    initFixedDialog(this, "frmQuery", QStringLiteral("Query to view only certain paragraphs"), 5460,
                    4560);

    famQuery = new QGroupBox(QStringLiteral("Enter text(s) to search for"), this);
    famQuery->setObjectName(QStringLiteral("famQuery"));
    placeTwips(famQuery, 120, 60, 5220, 4380);
    chkHeader =
        new QCheckBox(QStringLiteral("View results in a header index (Like a list)"), famQuery);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    placeTwips(chkHeader, 120, 270, 4740, 255);
    for (int i = 0; i < kQueryTerms; ++i) {
        auto* box = new QLineEdit(famQuery);
        box->setAccessibleName(QStringLiteral("Query term %1").arg(i + 1));
        box->setObjectName(QStringLiteral("txtQuery(%1)").arg(i));
        placeTwips(box, 1080, kRowTop + i * kRowStep, 3780, 315);
        box->installEventFilter(this);
        txtQuery[std::size_t(i)] = box;
    }
    for (int k = 0; k < kQueryTerms - 1; ++k) {
        auto* list = new QComboBox(famQuery);
        list->setAccessibleName(QStringLiteral("Connector after term %1").arg(k + 1));
        list->setObjectName(QStringLiteral("cboAndOr(%1)").arg(k));
        list->setEditable(false);
        list->addItems({kConnectorAnd, kConnectorOr});
        placeTwips(list, 120, kRowTop + (k + 1) * kRowStep, 900, 315);
        cboAndOr[std::size_t(k)] = list;
    }
    // Tab goes down the rows: each connector before the term it joins.
    for (int k = 0; k < kQueryTerms - 1; ++k) {
        setTabOrder(txtQuery[std::size_t(k)], cboAndOr[std::size_t(k)]);
        setTabOrder(cboAndOr[std::size_t(k)], txtQuery[std::size_t(k + 1)]);
    }
    const char* captions[3] = {"&OK", "Clear &Form", "&Cancel"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), famQuery);
        b->setObjectName(QStringLiteral("cmdQuery(%1)").arg(i));
        placeTwips(b, 300 + i * 1560, 3660, 1260, 435);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdQuery_Click(i); });
        cmdQuery[std::size_t(i)] = b;
    }
    setTabOrder(txtQuery[kQueryTerms - 1], cmdQuery[0]);
    cmdQuery[0]->setDefault(true);

    Form_Load();
    // Created last, so its callback cannot run before the boxes and lists that it reads and resets
    // exist.
    m_watcher = new LeaveWatcher(this, [this] { Form_Deactivate(); });
}

// Runs from the constructor and again from Form_Deactivate. Connectors go back to the first entry,
// kConnectorAnd, and the header check box is cleared; only the terms come from the state.
void frmQuery::Form_Load()
{
    CenterForm(this, m_platform);
    for (QComboBox* list : cboAndOr)
        list->setCurrentIndex(0);
    const AppState& state = m_state;
    for (int i = 0; i < kQueryTerms; ++i)
        txtQuery[std::size_t(i)]->setText(state.gQueryTerms[std::size_t(i)]);
    chkHeader->setChecked(false);
    txtQuery[0]->setFocus();
}

// Keeps the terms alone. Connectors and the check box are not stored, so they start afresh at each
// opening.
void frmQuery::Form_Unload()
{
    AppState& state = m_state;
    for (int i = 0; i < kQueryTerms; ++i)
        state.gQueryTerms[std::size_t(i)] = txtQuery[std::size_t(i)]->text();
}

void frmQuery::Form_Deactivate()
{
    // The user cannot leave the dialog but through OK or Cancel: it comes back as if opened
    // anew, keeping only the terms.
    Form_Unload();
    // Must follow Form_Unload: the other way round, the terms last stored would overwrite what the
    // user has just typed.
    Form_Load();
    bringToFront(this);
}

void frmQuery::reject()
{
    cmdQuery_Click(2); // Esc leaves as Cancel does
}

void frmQuery::leave()
{
    // Makes leaving a one-time step: a second call neither stores the terms nor closes the dialog
    // again.
    if (m_unloaded)
        return;
    m_unloaded = true;
    Form_Unload();
    // Rejected is passed even after a query that ran, so the dialog's result does not tell the
    // outcome; the record source and gInQuery do.
    leaveDialog(this, m_watcher, QDialog::Rejected);
}

void frmQuery::cmdQuery_Click(int index)
{
    switch (index) {
    case 0:
        RunQuery();
        break;
    case 1:
        // Only the boxes are emptied here; the terms in the state follow at the next Form_Unload.
        // The header check box keeps its setting.
        for (QLineEdit* box : txtQuery)
            box->clear();
        // Entry 1 is kConnectorOr, whereas Form_Load selects entry 0, kConnectorAnd.
        for (QComboBox* list : cboAndOr)
            list->setCurrentIndex(1);
        break;
    case 2:
        leave();
        m_actions.backToMain();
        break;
    default:
        break;
    }
}

// Collects the inputs by position for BuildQueryText: connectors[k] is the one shown between terms
// k and k + 1, so there is one fewer connector than terms.
std::optional<Condition> frmQuery::buildQuery() const
{
    std::array<QString, kQueryTerms> terms;
    std::array<QString, kQueryTerms - 1> connectors;
    for (std::size_t i = 0; i < terms.size(); ++i)
        terms[i] = txtQuery[i]->text();
    for (std::size_t k = 0; k < connectors.size(); ++k)
        connectors[k] = cboAndOr[k]->currentText();
    return BuildQueryText(terms, connectors);
}

void frmQuery::RunQuery()
{
    Platform& platform = m_platform;
    // Only the first box is required. This return comes before the watcher and the state are
    // touched, so the dialog simply stays open.
    if (txtQuery[0]->text().isEmpty()) {
        platform.showMessage(
            QStringLiteral("Please enter some text to look for in at least the first text box."),
            kAppTitle, MsgIcon::Information);
        txtQuery[0]->setFocus();
        return;
    }
    AppState& state = m_state;
    RecordSet& records = m_records;
    // The windows this opens and the page view's focus moves are not the user leaving.
    m_watcher->leaving();
    // Set before the refresh, so that whatever reads it while the records change sees a query; it
    // is taken back below if the table is bound again.
    state.gInQuery = true;
    WaitCursor wait;
    const std::optional<Condition> condition = buildQuery();
    records.setRecordSource(RecordSource::where(*condition));
    records.refresh();
    if (records.recordSource().isTable())
        state.gInQuery = false; // nothing was found: the whole book is bound again
    const QString first = txtQuery[0]->text();
    m_findBox.setText(first);
    // With the header index asked for, "Clear" keeps ShowQueryResult silent and the list opens
    // instead of a count.
    if (chkHeader->isChecked()) {
        ShowQueryResult(QStringLiteral("Clear"));
        m_actions.showHeaders();
    } else {
        records.moveLast(); // the count is complete only at the last record
        ShowQueryResult(QString());
    }
    if (records.recordSource().isTable()) {
        m_findBox.setText(first);
        m_actions.showPage();
    }
    // Undoes the moveLast made for the count, so the reader starts at the first section of the
    // result.
    records.moveFirst();
    leave();
}

// Says how many sections were found, and nothing when the whole table is bound or the mode is
// "Clear". The caller must have moved to the last record for the count to be complete.
void frmQuery::ShowQueryResult(const QString& mode)
{
    if (m_records.recordSource().isTable() || mode == QLatin1String("Clear"))
        return;
    m_platform.showMessage(queryResultMessage(m_records.recordCount()), kTitle,
                           MsgIcon::Information);
}

bool frmQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit* box : txtQuery) {
            // Selects the whole term when its box gets the focus, so typing replaces it. The event
            // still goes on to the base class, and the box as the timer's context drops the call
            // if the box is gone by then.
            if (watched == box) {
                // After the click that gave the focus has placed the caret.
                QTimer::singleShot(0, box,
                                   [box] { box->setSelection(0, int(box->text().size())); });
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tessavel

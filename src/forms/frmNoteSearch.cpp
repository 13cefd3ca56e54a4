/*
 * Searches the notes through a record set shared with the owner and selects the text found in the
 * owner's note box. Each button passes its index to cmdNoteSearch_Click, which turns it into a
 * move for findOrStay, then either shows a message or emits noteFound and goes on to the
 * selection. The platform, record set and note box are held by reference, so they must outlive the
 * dialog.
 */
#include "forms/frmNoteSearch.h"

#include "app/twips.h"
#include "platform/platform.h"
#include "reader/condition.h"
#include "reader/recordset.h"
#include "search/find.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/placement.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace tessavel {

namespace {

} // namespace

frmNoteSearch::frmNoteSearch(Platform& platform, RecordSet& records, TextBox& noteBox,
                             std::function<bool()> noteBoxCanTakeFocus, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Hidden)), m_platform(platform), m_records(records),
      m_noteBox(noteBox), m_noteBoxCanTakeFocus(std::move(noteBoxCanTakeFocus))
{
    initFixedDialog(this, "frmNoteSearch", QStringLiteral("Search Notes"), 5370, 1125);

    const struct
    {
        int index;
        const char* caption;
        int left;
        int top;
    } buttons[] = {{0, "Find &First", 1170, 120},
                   {2, "Find &Next", 2520, 120},
                   {3, "Find &Previous", 3870, 120},
                   {1, "&Close", 3870, 615}};
    // The index, not the position in this table, ties a button to its slot, its object name and
    // its case in cmdNoteSearch_Click.
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QStringLiteral("cmdNoteSearch(%1)").arg(b.index));
        placeTwips(button, b.left, b.top, 1290, 375);
        // A focused button does not take over the Enter key this way; it stays with Find First,
        // the default set below.
        button->setAutoDefault(false);
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { cmdNoteSearch_Click(index); });
        cmdNoteSearch[std::size_t(b.index)] = button;
    }
    cmdNoteSearch[0]->setDefault(true);

    lblNoteSearch = new QLabel(QStringLiteral("Find what:"), this);
    lblNoteSearch->setObjectName(QStringLiteral("lblNoteSearch"));
    placeTwips(lblNoteSearch, 120, 660, 990, 255);
    txtNoteSearch = new QLineEdit(this);
    lblNoteSearch->setBuddy(txtNoteSearch);
    txtNoteSearch->setAccessibleName(QStringLiteral("Find what"));
    txtNoteSearch->setObjectName(QStringLiteral("txtNoteSearch"));
    placeTwips(txtNoteSearch, 1170, 645, 2610, 315);
    // The buttons were created before the text box, so Find First is moved behind it. Tab then
    // goes from the text to First, Next, Previous and Close.
    setTabOrder(txtNoteSearch, cmdNoteSearch[0]);

    placeAtTopRight();
}

void frmNoteSearch::placeAtTopRight()
{
    const QSize screen = m_platform.screenSizeTwips();
    const QSize size = frameGeometry().size().isEmpty() ? this->size() : frameGeometry().size();
    // On a screen 19200 twips wide, a frame of 5400 gets its left edge at 13800.
    moveTwips(this, screen.width() - twips(size.width()), 0);
}

void frmNoteSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_placedShown) {
        m_placedShown = true;
        placeAtTopRight(); // the frame's width is known only once the window is shown
        txtNoteSearch->setFocus();
    }
}

void frmNoteSearch::reject()
{
    cmdNoteSearch_Click(1); // Esc presses Close
}

void frmNoteSearch::cmdNoteSearch_Click(int index)
{
    if (index == 1) {
        // The base class is called by name: this class's reject() comes back here with index 1 and
        // would recurse without end.
        QDialog::reject();
        return;
    }
    const QString text = txtNoteSearch->text();
    if (text.isEmpty()) {
        m_platform.showMessage(QStringLiteral("Please enter text to search for."), kTitle,
                               MsgIcon::Information);
        txtNoteSearch->setFocus();
        return;
    }
    // First stands for index 0. An index outside 0 to 3 returns below before the record set is
    // touched.
    FindMove move = FindMove::First;
    if (index == 2)
        move = FindMove::Next;
    else if (index == 3)
        move = FindMove::Previous;
    else if (index != 0)
        return;
    bool found = false;
    {
        // The hourglass for the find only: the messages after it show the normal pointer.
        const WaitCursor wait;
        found = findOrStay(m_records, Condition::noteContains(text), move);
    }
    if (!found) {
        m_platform.showMessage(QStringLiteral("No more notes contain the text: ") +
                                   QStringLiteral("\n\n") + text,
                               kTitle, MsgIcon::Information);
        return;
    }
    // Emitted before the focus check, so the hit is reported even when the dialog then closes
    // without selecting it.
    Q_EMIT noteFound(text);
    TextBox* note = &m_noteBox;
    if (!m_noteBoxCanTakeFocus()) {
        QDialog::reject(); // the find stands; only the selection in the note cannot be shown
        return;
    }
    note->setFocus();
    // The find ignores letter case, the selection does not: without an exact match the
    // selection starts at the beginning of the note.
    const qsizetype at = note->text().indexOf(text, 0, Qt::CaseSensitive);
    // Searching "light" in the note "The Light" gives at = -1, so the five characters "The L" are
    // selected.
    note->setSel(at < 0 ? 0 : at, text.size());
}

} // namespace tessavel

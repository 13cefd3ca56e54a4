/*
 * Asks for a description and stores a bookmark to the current record in the lowest free slot. Both
 * buttons, Esc and the close box end in cmdAddBookMark_Click, where 0 is OK and 1 is Cancel. OK
 * closes the dialog only after a bookmark has been stored; each failed check leaves it open. The
 * state, platform and record set are held by reference and must outlive the dialog.
 */
#include "forms/frmAddBookMark.h"

#include "app/appstate.h"
#include "notes/bookmarks.h"
#include "platform/platform.h"
#include "reader/page.h"
#include "reader/recordset.h"
#include "widgets/dialogs.h"
#include "widgets/placement.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace tessavel {

frmAddBookMark::frmAddBookMark(AppState& state, Platform& platform, RecordSet& records,
                               std::function<void()> added, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Shown)), m_state(state), m_platform(platform),
      m_records(records), m_added(std::move(added))
{
    initFixedDialog(this, "frmAddBookMark", QStringLiteral("Add Bookmark"), 5970, 1545);

    famAddBookMark = new QGroupBox(QStringLiteral("Describe your bookmark"), this);
    famAddBookMark->setObjectName(QStringLiteral("famAddBookMark"));
    placeTwips(famAddBookMark, 120, 120, 4455, 1215);
    txtAddBookMark = new QLineEdit(famAddBookMark);
    // The edit field has no label of its own, so it takes the group's title as its name for
    // assistive technology.
    txtAddBookMark->setAccessibleName(famAddBookMark->title());
    txtAddBookMark->setObjectName(QStringLiteral("txtAddBookMark"));
    placeTwips(txtAddBookMark, 150, 480, 4155, 330);

    const char* captions[2] = {"&Ok", "&Cancel"};
    const int tops[2] = {240, 840};
    // The index is the contract with the click handler, so the order of the captions must not
    // change.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdAddBookMark(%1)").arg(i));
        placeTwips(b, 4710, tops[i], 1095, 405);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdAddBookMark_Click(i); });
        cmdAddBookMark[std::size_t(i)] = b;
    }
    cmdAddBookMark[0]->setDefault(true);
    cmdAddBookMark[0]->setAutoDefault(true);
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it instead of OK.
    cmdAddBookMark[1]->setAutoDefault(false);

    // Load: the caption names the section current now; the bookmark takes the one current at OK.
    CenterForm(this, m_platform);
    setWindowTitle(QStringLiteral("Add BookMark to Section: ") +
                   fieldText(m_records.field(u"roman")).trimmed() + QStringLiteral(", page ") +
                   fieldText(m_records.field(u"page")).trimmed());
    txtAddBookMark->setFocus();
}

void frmAddBookMark::reject()
{
    cmdAddBookMark_Click(1); // Esc and the close box leave as Cancel does
}

void frmAddBookMark::cmdAddBookMark_Click(int index)
{
    if (index == 1) {
        // Calls the base class by name; the dialog's own reject() would come back here without
        // end.
        QDialog::reject();
        return;
    }
    // Blanks alone count as empty, but the text is passed on below as typed, without trimming.
    if (txtAddBookMark->text().trimmed().isEmpty()) {
        m_platform.showMessage(
            QStringLiteral("Please enter a description for this section's bookmark."), kTitle,
            MsgIcon::Information);
        txtAddBookMark->setFocus();
        return;
    }
    const int slot = lowestFreeBookmarkSlot(m_state);
    // A negative slot means that all are taken.
    if (slot < 0) {
        m_platform.showMessage(QStringLiteral("There are no more free spaces for your bookmarks. "
                                              "Use the BOOKMARK menu to delete one."),
                               kAppTitle, MsgIcon::Information);
        return;
    }
    const std::optional<BookRecord> record = m_records.current();
    if (!record)
        return; // no current record to point at: nothing is added
    fillBookmark(m_state, slot, txtAddBookMark->text(), *record);
    // Runs once the bookmark is stored and before the dialog closes, so the callback already finds
    // it in the state. Calling an empty std::function would throw, hence the test.
    if (m_added)
        m_added();
    QDialog::accept();
}

} // namespace tessavel

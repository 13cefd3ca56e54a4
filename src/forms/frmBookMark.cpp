/*
 * Edits the bookmark table on copies held in the widgets. FillBookmarkRows() copies the slots of
 * the application state into rows, hides the rows of slots whose key value is not above zero, and
 * sets aside those of them that still have a text. Clearing a row changes only its widgets. OK
 * gathers the rows and the ones set aside, has applyBookmarkRows() bring them into the state and
 * then calls the changed callback; Cancel, Esc and the close box skip all of that.
 */
#include "forms/frmBookMark.h"

#include "app/appstate.h"
#include "platform/colorvalue.h"
#include "platform/platform.h"
#include "widgets/controlfont.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/placement.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessavel {

namespace {

constexpr int kRowTop = 600;
constexpr int kRowPitch = 420;
constexpr qint32 kFrameGrey = 0x00C0C0C0;
constexpr qint32 kSectionRed = 0x000000FF;

} // namespace

frmBookMark::frmBookMark(AppState& state, Platform& platform, std::function<void()> changed,
                         QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Shown)), m_state(state), m_platform(platform),
      m_changed(std::move(changed))
{
    initFixedDialog(this, "frmBookMark", QStringLiteral("Bookmarks"), 7740, 5130);

    famBookMark = new QGroupBox(QStringLiteral("Edit/Remove your bookmark"), this);
    famBookMark->setObjectName(QStringLiteral("famBookMark"));
    placeTwips(famBookMark, 120, 60, 7500, 4380);
    famBookMark->setAutoFillBackground(true);
    QPalette grey = famBookMark->palette();
    grey.setColor(QPalette::Window, colorFromValue(kFrameGrey));
    famBookMark->setPalette(grey);

    const char* headings[3] = {"Section", "Page", "Description:"};
    // Each heading as wide as its column, so that they do not lie over each other.
    const int headingLefts[3] = {150, 1050, 1800};
    // Each column ends before the next begins: 150 + 855 = 1005 against 1050, and 1050 + 700 =
    // 1750 against 1800. The labels in the rows below use the same lefts and widths, so change
    // both together.
    const int headingWidths[3] = {855, 700, 1200};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(headings[i]), famBookMark);
        l->setObjectName(QStringLiteral("lblTitleSection(%1)").arg(i));
        placeTwips(l, headingLefts[i], 300, headingWidths[i], 255);
        lblTitleSection[std::size_t(i)] = l;
    }

    QFont red = controlFont(8.25);
    red.setBold(true);
    for (int k = 0; k < kBookmarks; ++k) {
        const auto i = std::size_t(k);
        // Row 0 starts at 600, row 1 at 1020. The box and the button start 30 higher and are 315
        // high, so those of row 0 span 570 to 885 and leave 105 free before row 1's at 990.
        const int top = kRowTop + k * kRowPitch;
        lblSection[i] = new QLabel(famBookMark);
        lblSection[i]->setObjectName(QStringLiteral("lblSection(%1)").arg(k));
        lblSection[i]->setFont(red);
        QPalette p = lblSection[i]->palette();
        p.setColor(QPalette::WindowText, colorFromValue(kSectionRed));
        lblSection[i]->setPalette(p);
        placeTwips(lblSection[i], 150, top, 855, 285);
        Label1[i] = new QLabel(famBookMark);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        placeTwips(Label1[i], 1050, top, 700, 285);
        txtBookmark[i] = new QLineEdit(famBookMark);
        txtBookmark[i]->setAccessibleName(QStringLiteral("Description of bookmark %1").arg(k + 1));
        txtBookmark[i]->setObjectName(QStringLiteral("txtBookmark(%1)").arg(k));
        placeTwips(txtBookmark[i], 1800, top - 30, 4500, 315);
        cmdClear[i] = new QPushButton(QStringLiteral("Clear"), famBookMark);
        cmdClear[i]->setAccessibleName(QStringLiteral("Clear bookmark %1").arg(k + 1));
        cmdClear[i]->setObjectName(QStringLiteral("cmdClear(%1)").arg(k));
        // Without this a Clear button that has the focus would become the default button, and
        // Enter would clear the row instead of pressing OK.
        cmdClear[i]->setAutoDefault(false);
        placeTwips(cmdClear[i], 6420, top - 30, 900, 315);
        connect(cmdClear[i], &QPushButton::clicked, this, [this, k] { cmdClear_Click(k); });
        // Never shown: this label carries the bookmark's key as text from the fill to OK, so that
        // an edited description goes back with the key it came with.
        txtID[i] = new QLabel(famBookMark);
        txtID[i]->setObjectName(QStringLiteral("txtID(%1)").arg(k));
        txtID[i]->setVisible(false);
    }

    const char* captions[2] = {"&Cancel", "&Ok"};
    const int lefts[2] = {6300, 4920};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdBookmark(%1)").arg(i));
        placeTwips(b, lefts[i], 4590, 1215, 405);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
        cmdBookmark[std::size_t(i)] = b;
    }
    cmdBookmark[1]->setDefault(true);

    // Load
    CenterForm(this, m_platform);
    // Needs all the row widgets in place. As it runs in the constructor, the message about an
    // empty table comes up before the dialog itself is shown.
    FillBookmarkRows();
}

void frmBookMark::FillBookmarkRows()
{
    bool any = false;
    for (int k = 0; k < kBookmarks; ++k) {
        const auto i = std::size_t(k);
        // Show the whole row first, because an earlier fill or a click on Clear may have hidden
        // parts of it.
        for (QWidget* w :
             {static_cast<QWidget*>(txtBookmark[i]), static_cast<QWidget*>(lblSection[i]),
              static_cast<QWidget*>(Label1[i]), static_cast<QWidget*>(cmdClear[i])})
            w->setVisible(true);
        if (bookmarkKeyValue(m_state.gBookmarkID[i]) > 0) {
            txtBookmark[i]->setText(m_state.gBookmarkText[i]);
            lblSection[i]->setText(m_state.gBookmarkSection[i]);
            Label1[i]->setText(m_state.gBookmarkPage[i]);
            txtID[i]->setText(bookmarkKeyText(m_state.gBookmarkID[i]));
            // The section and page stand beside the box, where a screen reader does not look.
            txtBookmark[i]->setAccessibleDescription(
                QStringLiteral("Section %1, page %2")
                    .arg(m_state.gBookmarkSection[i].trimmed(), m_state.gBookmarkPage[i]));
            any = true;
        } else {
            // Emptied first, so that a slot whose text has gone since the last fill leaves nothing
            // behind. A slot with a text but no key value above zero is kept whole here, its
            // original key included, because its row is hidden and the user can't decide about it.
            m_unlisted[i].reset();
            if (!m_state.gBookmarkText[i].isEmpty())
                m_unlisted[i] = BookmarkRow{m_state.gBookmarkText[i],
                                            m_state.gBookmarkSection[i],
                                            m_state.gBookmarkPage[i],
                                            bookmarkKeyText(m_state.gBookmarkID[i]),
                                            true,
                                            m_state.gBookmarkID[i]};
            for (QWidget* w :
                 {static_cast<QWidget*>(txtBookmark[i]), static_cast<QWidget*>(lblSection[i]),
                  static_cast<QWidget*>(Label1[i]), static_cast<QWidget*>(cmdClear[i])})
                w->setVisible(false);
        }
    }
    // Slots set aside do not count: with nothing but those, there is no row to edit and the
    // message appears too.
    if (!any) {
        m_platform.showMessage(QStringLiteral(" There are no Bookmarks to edit/remove. Please add "
                                              "at least one."),
                               kAppTitle, MsgIcon::Information);
    }
}

// Blanks the row's widgets and leaves the state alone, so Cancel still brings the bookmark back.
// On OK the row is passed on with four empty strings, the key among them. The two labels need no
// hiding, since an empty label shows nothing.
void frmBookMark::cmdClear_Click(int index)
{
    const auto i = std::size_t(index);
    txtBookmark[i]->clear();
    txtBookmark[i]->setVisible(false);
    cmdClear[i]->setVisible(false);
    lblSection[i]->clear();
    Label1[i]->clear();
    txtID[i]->clear();
}

void frmBookMark::reject()
{
    cmdBookmark_Click(0); // Esc and the close box leave as Cancel does
}

void frmBookMark::cmdBookmark_Click(int index)
{
    if (index == 0) {
        // Names the base class on purpose: a plain reject() would call the override above, which
        // calls this method again without end.
        QDialog::reject();
        return;
    }
    std::array<BookmarkRow, kBookmarks> rows;
    for (int k = 0; k < kBookmarks; ++k) {
        const auto i = std::size_t(k);
        // A bookmark set aside takes precedence over the widgets of its hidden row, which do not
        // show it. Rows read from the widgets carry false and an empty key in the last two fields;
        // the key as text is all they have.
        rows[i] = m_unlisted[i] ? *m_unlisted[i] : BookmarkRow{txtBookmark[i]->text(),
                                                               lblSection[i]->text(),
                                                               Label1[i]->text(),
                                                               txtID[i]->text(),
                                                               false,
                                                               {}};
    }
    applyBookmarkRows(m_state, rows);
    // Only after the state has been rewritten, so that the callback sees the new table.
    if (m_changed)
        m_changed();
    QDialog::accept();
}

} // namespace tessavel

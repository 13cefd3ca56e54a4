/*
 * Lets the user change sections per page, font and colours in m_work, a copy of the shared
 * settings taken when the dialog is built. The handlers write to that copy, and a new font or
 * colour redraws the sample from it. Only cmdOptions_Click with index 0 writes the copy back to
 * m_state and then calls the callback. Ok, Cancel, Esc and a switch to another window all end in
 * leave().
 */
#include "forms/frmoptions.h"

#include "options/displayoptions.h"
#include "platform/platform.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/displayfont.h"
#include "widgets/leavewatcher.h"
#include "widgets/placement.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessavel {

frmoptions::frmoptions(AppState& state, Platform& platform, std::function<void()> applied,
                       QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Hidden)), m_state(state), m_platform(platform),
      m_applied(std::move(applied))
{
    initFixedDialog(this, "frmoptions", QStringLiteral("Options"), 5475, 2310);

    famGeneral = new QGroupBox(QStringLiteral("General settings"), this);
    famGeneral->setObjectName(QStringLiteral("famGeneral"));
    placeTwips(famGeneral, 120, 60, 2415, 1575);
    Label1 = new QLabel(QStringLiteral("# of sections to display per page"), famGeneral);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    placeTwips(Label1, 120, 300, 2175, 435);
    cboParagraphsPerPage = new QComboBox(famGeneral);
    Label1->setBuddy(cboParagraphsPerPage);
    cboParagraphsPerPage->setAccessibleName(Label1->text());
    cboParagraphsPerPage->setObjectName(QStringLiteral("cboParagraphsPerPage"));
    cboParagraphsPerPage->setEditable(false);
    // The entries run from 1 without gaps, so an entry's position is its number less one;
    // LoadOptions and cboParagraphsPerPage_Click convert by that rule.
    for (int n = 1; n <= kMaxSectionsPerPage; ++n)
        cboParagraphsPerPage->addItem(QString::number(n));
    placeTwips(cboParagraphsPerPage, 120, 840, 975, 315);

    famFont = new QGroupBox(QStringLiteral("Display font"), this);
    famFont->setObjectName(QStringLiteral("famFont"));
    placeTwips(famFont, 2640, 60, 2715, 1575);
    txtSample = new QLineEdit(QStringLiteral("Sample"), famFont);
    txtSample->setAccessibleName(QStringLiteral("Sample"));
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setAlignment(Qt::AlignCenter);
    placeTwips(txtSample, 120, 270, 1455, 555);
    cmdChangeFont = makeButton(famFont, QStringLiteral("cmdChangeFont"), QStringLiteral("&Font"),
                               1650, 300, 945, 495);
    cmdColor = makeButton(famFont, QStringLiteral("cmdColor"), QStringLiteral("Text C&olor"), 120,
                          990, 1215, 435);
    cmdBackColor = makeButton(famFont, QStringLiteral("cmdBackColor"),
                              QStringLiteral("Back C&olor"), 1380, 990, 1215, 435);

    cmdOptions[0] = makeButton(this, QStringLiteral("cmdOptions(0)"), QStringLiteral("&Ok"), 2955,
                               1755, 1095, 375);
    cmdOptions[1] = makeButton(this, QStringLiteral("cmdOptions(1)"), QStringLiteral("&Cancel"),
                               4260, 1755, 1095, 375);
    cmdOptions[0]->setDefault(true);
    cmdOptions[0]->setAutoDefault(true);

    // activated is sent only for a choice the user makes, so the setCurrentIndex in LoadOptions
    // does not run the handler.
    connect(cboParagraphsPerPage, &QComboBox::activated, this,
            [this] { cboParagraphsPerPage_Click(); });
    connect(cmdChangeFont, &QPushButton::clicked, this, [this] { cmdChangeFont_Click(); });
    connect(cmdColor, &QPushButton::clicked, this, [this] { cmdColor_Click(); });
    connect(cmdBackColor, &QPushButton::clicked, this, [this] { cmdBackColor_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(cmdOptions[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdOptions_Click(i); });

    // Load
    CenterForm(this, m_platform);
    LoadOptions();
    // Made last, once the dialog is filled: m_watcher has no value before this, and the font,
    // colour and button handlers use it.
    m_watcher = new LeaveWatcher(this, [this] { Form_Deactivate(); });
}

void frmoptions::LoadOptions()
{
    m_work = m_state.gSettings;
    // A setting of 1 selects position 0; a setting of 0 would give -1, which leaves the box with
    // no entry selected.
    cboParagraphsPerPage->setCurrentIndex(m_work.ParagraphsPerPage - 1);
    UpdateSample();
}

void frmoptions::UpdateSample()
{
    applyDisplayLook(txtSample, m_work);
}

void frmoptions::cboParagraphsPerPage_Click()
{
    setSectionsPerPage(m_work, cboParagraphsPerPage->currentIndex() + 1);
}

void frmoptions::cmdChangeFont_Click()
{
    // Declared outside the block so that the choice outlives it, while the suspension ends with
    // the block, before the sample is updated.
    std::optional<FontChoice> chosen;
    {
        const LeaveWatcher::Suspended suspend(m_watcher); // its own common dialog
        chosen = m_platform.chooseFont(fontChoiceOf(m_work));
    }
    if (!chosen)
        return;
    takeFontChoice(m_work, *chosen);
    UpdateSample();
}

// The field is a reference to a colour inside m_work, so the choice lands in the working copy
// directly; when no colour comes back, the old value stays.
void frmoptions::chooseColor(qint32& field)
{
    std::optional<quint32> chosen;
    {
        const LeaveWatcher::Suspended suspend(m_watcher); // its own common dialog
        chosen = m_platform.chooseColor(quint32(field));
    }
    if (!chosen)
        return;
    // Only the low 24 bits are kept: 0xFF102030 is stored as 0x00102030, so the signed field does
    // not turn negative.
    field = qint32(*chosen & 0x00FFFFFFu);
    UpdateSample();
}

void frmoptions::cmdColor_Click()
{
    chooseColor(m_work.ForeColor);
}

void frmoptions::cmdBackColor_Click()
{
    chooseColor(m_work.BackColor);
}

void frmoptions::cmdOptions_Click(int index)
{
    m_watcher->leaving(); // the page view may take the focus while it recomposes
    if (index == 0) {
        // The shared settings are replaced before the callback runs; in the other order, a
        // callback that reads them would still find the old ones.
        m_state.gSettings = m_work;
        if (m_applied)
            m_applied();
    }
    leave();
}

void frmoptions::reject()
{
    cmdOptions_Click(1); // Esc and the close box leave as Cancel does
}

void frmoptions::Form_Deactivate()
{
    leave(); // left for another window of the program: nothing is applied
}

void frmoptions::leave()
{
    // Rejected is passed on every way out, Ok included, so the sign that settings were applied is
    // the callback, not this code.
    leaveDialog(this, m_watcher, QDialog::Rejected);
}

} // namespace tessavel

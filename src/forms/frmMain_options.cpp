/*
 * Opens the display options dialog and handles the font and paragraph menus. The dialog's callback
 * and both menu handlers redraw the page through ApplyDisplayFont before settingsChanged stores
 * m_state.gSettings.
 */
#include "forms/frmMain.h"

#include "app/settings.h"
#include "forms/frmoptions.h"
#include "options/displayoptions.h"
#include "widgets/dialogs.h"

#include <QAction>

namespace tessavel {

// Display options and the view menus

void frmMain::showOptions()
{
    // Opening again starts from the settings in force, never from a half-edited copy.
    if (m_options) {
        m_options->close();
        delete m_options.data();
    }
    m_options = new frmoptions(
        m_state, m_platform,
        [this] {
            ApplyDisplayFont();
            const int per = m_state.gSettings.ParagraphsPerPage;
            // Entries are numbered from 1, so slot 0 is left alone here; with ParagraphsPerPage at
            // 2, mnuPara[2] is the one left checked.
            for (int n = 1; n <= kMaxSectionsPerPage; ++n)
                mnuPara[std::size_t(n)]->setChecked(n == per);
            settingsChanged();
        },
        this);
    bringToFront(m_options);
}

frmoptions* frmMain::optionsDialog() const
{
    return m_options.data();
}

void frmMain::ApplyDisplayFont()
{
    applyDisplaySettingsToBoxes();
    ShowPage();
}

void frmMain::mnuFont_Click(int index)
{
    for (QAction* a : mnuFont)
        a->setChecked(false);
    applyFontPreset(m_state.gSettings, index);
    mnuFont[std::size_t(index)]->setChecked(true);
    ApplyDisplayFont();
    settingsChanged();
}

void frmMain::settingsChanged()
{
    storeSettings(m_state, m_platform, this);
}

void frmMain::mnuPara_Click(int index)
{
    // The flag stays up through the redraw in ApplyDisplayFont and comes down before the settings
    // are stored. A return added in between would leave it set.
    m_state.gInhibitGoto = true;
    for (int n = 1; n <= kMaxSectionsPerPage; ++n)
        mnuPara[std::size_t(n)]->setChecked(false);
    setSectionsPerPage(m_state.gSettings, index);
    mnuPara[std::size_t(index)]->setChecked(true);
    ApplyDisplayFont();
    m_state.gInhibitGoto = false;
    settingsChanged();
}

} // namespace tessavel

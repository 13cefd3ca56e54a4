/*
 * Opens the note search and bookmark dialogs and keeps the bookmark menu in step with the stored
 * bookmarks. The dialogs go through showOrCreate with a member pointer each. The bookmark dialogs
 * receive a callback that rebuilds the menu and reports the changed settings.
 */
#include "forms/frmMain.h"

#include "forms/frmAddBookMark.h"
#include "forms/frmBookMark.h"
#include "forms/frmNoteSearch.h"
#include "notes/bookmarks.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"

#include <QAction>

namespace tessavel {

// Notes, bookmarks and the note search

void frmMain::showNoteSearch()
{
    showOrCreate(m_noteSearch, [this] {
        auto* dialog = new frmNoteSearch(
            m_platform, m_records, *txtNote, [this] { return noteBoxCanTakeFocus(); }, this);
        connect(dialog, &frmNoteSearch::noteFound, this, [this](const QString& text) {
            // The found section leads the page.
            if (m_pageSections.empty())
                return;
            const PageSection& s = m_pageSections.front();
            sayLater(text + QStringLiteral(", in the note on ") +
                     tessavel::spokenPlace(s.roman.trimmed(), s.page, s.page, m_state.gInQuery));
        });
        return dialog;
    });
}

// goToNoteSection and the note search both ask this before they move the focus. The setting alone
// is not enough, since the box may be hidden or disabled while the option is on.
bool frmMain::noteBoxCanTakeFocus() const
{
    return isTrue(m_state.gSettings.ViewNote) && txtNote->isVisible() && txtNote->isEnabled();
}

frmNoteSearch* frmMain::noteSearchDialog() const
{
    return m_noteSearch.data();
}

frmAddBookMark* frmMain::addBookmarkDialog() const
{
    return m_addBookmark.data();
}

frmBookMark* frmMain::bookmarkDialog() const
{
    return m_bookmarks.data();
}

// All slots are reset first, so a bookmark that was removed disappears from the menu. Then each
// stored one is shown at its own slot without closing gaps: if only k = 2 is filled, the entry at
// BookMarkFirstSlot + 2 appears alone.
void frmMain::BuildBookmarkMenu()
{
    for (int i = BookMarkFirstSlot; i <= BookMarkLastSlot; ++i) {
        // Hidden, but still listed to assistive technology: never a nameless entry.
        mnuBookMark[std::size_t(i)]->setText(
            QStringLiteral("Bookmark %1 (free)").arg(i - BookMarkFirstSlot + 1));
        mnuBookMark[std::size_t(i)]->setVisible(false);
    }
    for (int k = 0; k < kBookmarks; ++k) {
        if (m_state.gBookmarkText[std::size_t(k)].isEmpty())
            continue;
        QAction* entry = mnuBookMark[std::size_t(k + BookMarkFirstSlot)];
        entry->setText(bookmarkMenuCaption(m_state, k));
        entry->setVisible(true);
    }
}

void frmMain::mnuBookMark_Click(int index)
{
    // It captures only this, so it does not depend on locals of this method when a dialog calls it
    // later.
    const auto changed = [this] {
        BuildBookmarkMenu();
        settingsChanged();
    };
    if (index == BookMarkAdd) {
        showOrCreate(m_addBookmark, [&] {
            return new frmAddBookMark(m_state, m_platform, m_records, changed, this);
        });
    } else if (index == BookMarkEdit) {
        showOrCreate(m_bookmarks,
                     [&] { return new frmBookMark(m_state, m_platform, changed, this); });
    } else if (index >= BookMarkFirstSlot && index <= BookMarkLastSlot) {
        // A key that is not a number selects nothing, and the failed find is reported as any is.
        m_records.findFirst(
            bookmarkJumpCondition(m_state.gBookmarkID[std::size_t(index - BookMarkFirstSlot)]));
    }
}

} // namespace tessavel

#include "forms/frmMain.h"

#include "forms/frmHeaders.h"
#include "forms/frmQuery.h"
#include "platform/platform.h"
#include "reader/page.h"
#include "search/find.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace tessavel {

// Text search, query and headers index

QString frmMain::takeSearchText()
{
    const bool wholeWord = optFind[0]->isChecked();
    txtFind->setText(trimBlanks(txtFind->text()));
    const QString search = searchTextFor(txtFind->text(), wholeWord);
    if (wholeWord)
        txtFind->setText(search);
    return search;
}

void frmMain::cmdFind_Click(int index)
{
    const QString search = takeSearchText();
    if (isBlankSearch(search)) {
        m_platform.showMessage(QStringLiteral("Please enter some text to first look for."), kTitle,
                               MsgIcon::Information);
        return;
    }
    txtMain->setFocus();
    const Condition condition = Condition::bodyContains(search);
    FindMove move = FindMove::Next;
    switch (index) {
    case FindNext:
        if (FindInPage(search))
            return;
        break;
    case FindPrevious:
        move = FindMove::Previous;
        break;
    case FindFirst:
        move = FindMove::First;
        break;
    case FindLast:
        move = FindMove::Last;
        break;
    default:
        return;
    }
    if (!findOrStay(m_records, condition, move)) {
        m_platform.showMessage(
            QStringLiteral("There were no more paragraphs found containing your search text."),
            kAppTitle, MsgIcon::Information);
        return;
    }
    // The text before the cut: the warning after it holds no hit.
    const QString shown = txtMain->text().left(kPageTextLimit);
    const qsizetype at = selectionStartIn(shown, search);
    if (at > 0) {
        txtMain->setFocus();
        txtMain->setSel(at, search.size());
    }
    // A hit at the very first character is not selected but is still the one found.
    const bool atStart = shown.startsWith(search, Qt::CaseInsensitive);
    sayHit(at > 0 ? at : atStart ? 0 : -1, search.size());
}

bool frmMain::FindInPage(const QString& searchText)
{
    const qsizetype at =
        findInPageIndex(txtMain->text().left(kPageTextLimit), txtMain->selStart(), searchText);
    if (at < 0)
        return false;
    txtMain->setSel(at, searchText.size());
    txtMain->setFocus();
    sayHit(at, searchText.size());
    return true;
}

void frmMain::sayHit(qsizetype at, qsizetype length)
{
    // A hit the page does not show (past the cut, or not found in it at all) has no words to
    // say: the place is said alone, that of the section found, which leads the page.
    const qsizetype shown = std::min<qsizetype>(txtMain->text().size(), kPageTextLimit);
    const bool onPage = at >= 0 && at + length <= shown;
    const PageSection* section = sectionAt(m_pageSections, onPage ? at : 0);
    if (!section)
        return;
    const QString place =
        tessavel::spokenPlace(section->roman, section->page, section->page, m_state.gInQuery);
    sayLater(onPage ? txtMain->text().mid(at, length).trimmed() + QStringLiteral(", ") + place
                    : place);
}

void frmMain::cmdQuery_Click(int index)
{
    if (index == QueryRun) {
        showOrCreate(m_queryDialog, [this] {
            QueryActions actions;
            actions.showHeaders = [this] { showHeaders(); };
            actions.showPage = [this] {
                show();
                repaint();
                ShowPage();
            };
            actions.backToMain = [this] {
                show();
                activateWindow();
                setFocus();
            };
            return new frmQuery(m_state, m_platform, m_records, *txtFind, std::move(actions), this);
        });
    } else if (index == QueryUndo) {
        m_state.gInQuery = false;
        m_records.setRecordSource(RecordSource::table());
        m_records.refresh();
        // Said even when the caption stays: the reader is back in the whole book.
        sayLater(QStringLiteral("Whole book, ") + spokenPlace());
    }
}

void frmMain::showHeaders()
{
    if (!m_headers || !m_headers->isVisible()) // a closed one is on its way out
        m_headers = new frmHeaders(m_state, m_platform, m_records, this);
    bringToFront(m_headers);
}

frmHeaders* frmMain::headersDialog() const
{
    return m_headers.data();
}

frmQuery* frmMain::queryDialog() const
{
    return m_queryDialog.data();
}

} // namespace tessavel

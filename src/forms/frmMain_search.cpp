#include "forms/frmMain.h"

#include "forms/controls.h"
#include "forms/dialogs.h"
#include "forms/frmHeaders.h"
#include "forms/frmQuery.h"
#include "platform/platform.h"
#include "search/find.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

namespace tessavel {

// Text search, query and headers index

void frmMain::cmdFind_Click(int index)
{
    const bool wholeWord = optFind[0]->isChecked();
    txtFind->setText(trimBlanks(txtFind->text()));
    const QString search = searchTextFor(txtFind->text(), wholeWord);
    if (wholeWord)
        txtFind->setText(search);
    if (isBlankSearch(search)) {
        m_platform.showMessage(QStringLiteral("Please enter some text to first look for."), kTitle,
                               MsgIcon::Information);
        return;
    }
    const Bookmark start = m_records.bookmark();
    txtMain->setFocus();
    const Condition condition = Condition::bodyContains(search);
    switch (index) {
    case FindNext:
        if (FindInPage(search))
            return;
        m_records.findNext(condition);
        break;
    case FindPrevious:
        m_records.findPrevious(condition);
        break;
    case FindFirst:
        m_records.findFirst(condition);
        break;
    case FindLast:
        m_records.findLast(condition);
        break;
    default:
        return;
    }
    if (m_records.noMatch()) {
        m_records.setBookmark(start);
        m_platform.showMessage(
            QStringLiteral("There were no more paragraphs found containing your search text."),
            kAppTitle, MsgIcon::Information);
        return;
    }
    const qsizetype at = foundSelectionStart(txtMain->text(), search);
    if (at > 0) {
        txtMain->setFocus();
        txtMain->setSel(at, search.size());
    }
}

bool frmMain::FindInPage(const QString& searchText)
{
    const qsizetype at = findInPageIndex(txtMain->text(), txtMain->selStart(), searchText);
    if (at < 0)
        return false;
    txtMain->setSel(at, searchText.size());
    txtMain->setFocus();
    return true;
}

void frmMain::cmdQuery_Click(int index)
{
    if (index == QueryRun) {
        showOrCreate(m_queryDialog, [this] {
            QueryActions actions;
            actions.showHeaders = [this] { ShowHeaders(); };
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
    }
}

void frmMain::ShowHeaders()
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

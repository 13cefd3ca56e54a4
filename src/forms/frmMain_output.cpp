#include "forms/frmMain.h"

#include "forms/frmTempWindow.h"
#include "output/export.h"
#include "output/printing.h"
#include "output/savetext.h"
#include "platform/platform.h"
#include "reader/page.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"

#include <QAction>

namespace tessavel {

// Printing, export, copy and the temporary window

void frmMain::printPage()
{
    // The print system is asked off the window's thread first: a stopped print server would
    // otherwise hold the printer dialog, and the window, for minutes.
    m_platform.whenPrinterReady(this, [this](const QString& problem) {
        if (!problem.isEmpty()) {
            tellNotPrinted(m_platform, QStringLiteral("The page"), problem);
            return;
        }
        // The printer dialog; cancelling it ends the action without a word.
        const std::unique_ptr<PrintTarget> printer = m_platform.choosePrinter();
        if (!printer)
            return;
        const QString text = printPageText(txtMain->text(), fieldText(m_records.field(u"page")));
        PrintJob job(*printer);
        PrintText(job, text);
        Platform* platform = &m_platform;
        job.finish(this, [platform](const QString& why) {
            if (!why.isEmpty())
                tellNotPrinted(*platform, QStringLiteral("The page"), why);
        });
    });
}

void frmMain::ExportPage()
{
    saveTextFile(m_platform, {exportSaveRequest(), QStringLiteral("The page"),
                              exportText(windowTitle(), txtMain->text(), txtNote->text())});
}

void frmMain::showTempWindow()
{
    // Never more than one: a new opening shows the current page.
    if (m_tempWindow) {
        m_tempWindow->close();
        delete m_tempWindow.data();
    }
    m_tempWindow = new frmTempWindow(m_state.gSettings, txtMain->text(), m_platform, this);
    bringToFront(m_tempWindow);
}

frmTempWindow* frmMain::tempWindow() const
{
    return m_tempWindow.data();
}

void frmMain::mnuEdit_Click(int index)
{
    if (index == EditCopy)
        copySelection();
}

void frmMain::copySelection()
{
    // Always the page box's selection, whichever box has the focus.
    if (txtMain->selLength() < 2) {
        m_platform.showMessage(QStringLiteral("Please highlight some text first"), kTitle,
                               MsgIcon::Information);
        return;
    }
    m_platform.setClipboardText(txtMain->selText());
}

} // namespace tessavel

#include "forms/frmMain.h"

#include "app/navigation.h"
#include "forms/frmHelp.h"
#include "options/markcolors.h"
#include "options/zoom.h"
#include "platform/colorvalue.h"
#include "search/pagemarks.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace tessavel {

// Reading comfort: zoom, the search box from anywhere, whole pages, the marks on the page and
// the help window

void frmMain::zoom(ZoomStep step)
{
    applyZoom(zoomedFontSize(m_state.gSettings.FontSize, step));
}

void frmMain::wheelZoom(int angleDelta)
{
    qint16 size = m_state.gSettings.FontSize;
    for (int steps = takeWheelSteps(m_wheelPending, angleDelta); steps != 0;
         steps += steps > 0 ? -1 : 1)
        size = zoomedFontSize(size, steps > 0 ? ZoomStep::In : ZoomStep::Out);
    applyZoom(size);
}

void frmMain::applyZoom(qint16 size)
{
    if (size == m_state.gSettings.FontSize)
        return; // at a limit: nothing to recompose
    // The Font Size menu's path; its check marks stay as they are, as after the Options dialog.
    m_state.gSettings.FontSize = size;
    // Zooming while writing a note or a search text leaves the focus there.
    QPointer<QWidget> focus = QApplication::focusWidget();
    ApplyDisplayFont();
    settingsChanged();
    if (focus && focus->window() == this)
        focus->setFocus(Qt::OtherFocusReason);
}

void frmMain::focusSearchBox()
{
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
}

void frmMain::moveWholePage(bool forward)
{
    const int from = m_records.position();
    const int to = pageStepPosition(from, m_records.recordCount(),
                                    m_state.gSettings.ParagraphsPerPage, forward);
    if (to < 0)
        return;
    // The steps before the last are not shown: one page appears, the one the move ends on.
    const int steps = std::abs(to - from);
    m_state.gBuildingIndex = true;
    for (int i = 1; i < steps; ++i)
        forward ? m_records.moveNext() : m_records.movePrevious();
    m_state.gBuildingIndex = false;
    forward ? m_records.moveNext() : m_records.movePrevious();
}

void frmMain::updatePageMarks()
{
    const QString page = txtMain->text();
    const QString find = txtFind->text();
    QList<QTextEdit::ExtraSelection> marks;
    const QList<qsizetype> starts = occurrenceStarts(page, find);
    if (!starts.isEmpty()) {
        // Both colours of a mark are set: the user's text colour may not read on it.
        const MarkColors colours = markColorsFor(m_state.gSettings.BackColor);
        QTextCharFormat format;
        format.setBackground(colorFromValue(colours.back));
        format.setForeground(colorFromValue(colours.text));
        marks.reserve(starts.size());
        for (const DocumentRange& r : documentRanges(page, starts, find.size())) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(txtMain->document());
            mark.cursor.setPosition(int(r.start));
            mark.cursor.setPosition(int(r.start + r.length), QTextCursor::KeepAnchor);
            mark.format = format;
            marks.append(mark);
        }
    }
    txtMain->setExtraSelections(marks);
}

void frmMain::showHelp()
{
    showOrCreate(m_help, [this] { return new frmHelp(this); });
}

frmHelp* frmMain::helpWindow() const
{
    return m_help.data();
}

} // namespace tessavel

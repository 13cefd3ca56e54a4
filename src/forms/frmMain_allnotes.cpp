/*
 * Shows the window that lists the book's notes and moves notes between the book and a text file.
 * The list window calls back into the main window to go to a section, export or import, and the
 * same window is reused while it exists. Export and import both need a book, flush the note being
 * typed first, and end quietly when no file is chosen. Import then refreshes the section shown and
 * the list, so that both match the book.
 */
#include "forms/frmMain.h"

#include "forms/frmAllNotes.h"
#include "notes/notebinding.h"
#include "notes/notesfile.h"
#include "platform/platform.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"

#include <QTimer>

namespace tessavel {

// All notes: the list, its export to a notes file and the import of one

namespace {

SaveFileRequest notesFileRequest(const QString& title)
{
    return {QStringLiteral("Notes Files (*.txt)|*.txt"), QStringLiteral("c:\\"), title};
}

} // namespace

void frmMain::showAllNotes()
{
    if (!m_book)
        return;
    if (m_noteBinding)
        m_noteBinding->flush(); // the note being typed is one of them
    if (m_allNotes) {
        m_allNotes->reload();
        bringToFront(m_allNotes);
        return;
    }
    frmAllNotes::Actions actions;
    actions.goTo = [this](int row) { goToNoteSection(row); };
    actions.exportNotes = [this] { exportNotes(); };
    actions.importNotes = [this] { importNotes(); };
    m_allNotes = new frmAllNotes(*m_book, std::move(actions), this);
    bringToFront(m_allNotes);
}

frmAllNotes* frmMain::allNotesWindow() const
{
    return m_allNotes.data();
}

void frmMain::goToNoteSection(int row)
{
    // A row that cannot be shown ends the jump here, so the main window is not activated over the
    // list for nothing.
    if (!showRowOrSayWhy(row))
        return;
    activateWindow();
    if (noteBoxCanTakeFocus())
        txtNote->setFocus();
}

void frmMain::exportNotes()
{
    if (!m_book)
        return;
    if (m_noteBinding)
        m_noteBinding->flush();
    const std::optional<QString> chosen =
        m_platform.getSaveFileName(notesFileRequest(QStringLiteral("Export Notes")));
    if (!chosen)
        return;
    const QString path = *chosen;
    // Both strings go into one arg call, so a %2 inside the path is not taken for a placeholder.
    const auto notSaved = [&](const QString& why) {
        m_platform.showMessage(
            QStringLiteral("The notes could not be saved in %1.\r\n\r\n%2").arg(path, why), kTitle,
            MsgIcon::Exclamation);
    };
    // A new path is written without a question, an existing regular file only after a Yes, and any
    // other kind is refused before a write is tried.
    switch (m_platform.fileKind(path)) {
    case FileKind::Missing:
        break;
    case FileKind::Regular:
        if (m_platform.showMessage(QStringLiteral("File Exists. Overwrite it?"), kTitle,
                                   MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        break;
    default:
        notSaved(QStringLiteral("It is not an ordinary file: a link, a folder or a device."));
        return;
    }
    const std::vector<NoteEntry> notes = bookNotes(*m_book);
    QString why;
    if (!m_platform.writeFile(path, notesFileText(notes), &why)) {
        notSaved(why);
        return;
    }
    m_platform.showMessage(
        notes.size() == 1
            ? QStringLiteral("1 note was saved in %1.").arg(path)
            : QStringLiteral("%1 notes were saved in %2.").arg(notes.size()).arg(path),
        kTitle, MsgIcon::Information);
}

void frmMain::importNotes()
{
    if (!m_book)
        return;
    if (m_noteBinding)
        m_noteBinding->flush(); // a note being typed is "mine" in the questions
    const std::optional<QString> chosen =
        m_platform.getOpenFileName(notesFileRequest(QStringLiteral("Import Notes")));
    if (!chosen)
        return;
    QString why;
    // Reading comes before any change to the book, which is what lets the message below say that
    // no note was changed.
    const std::optional<NotesFile> file = readNotesFile(m_platform, *chosen, &why);
    if (!file) {
        m_platform.showMessage(QStringLiteral("%1 is not a notes file that this program can "
                                              "read, so no note was changed.\r\n\r\n%2")
                                   .arg(*chosen, why),
                               kTitle, MsgIcon::Exclamation);
        return;
    }
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    const ImportOutcome outcome = tessavel::importNotes(*m_book, m_platform, file->notes);
    // The note box shows what the book now holds for the section shown.
    if (m_records.hasCurrent())
        m_records.setBookmark(m_records.bookmark());
    if (m_allNotes)
        m_allNotes->reload();
    m_platform.showMessage(importMessage(outcome), kTitle,
                           outcome.failed.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation);
}

} // namespace tessavel

#pragma once

#include "platform/platform.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessavel {

class Book;

// One note as the notes file carries it: the section it belongs to, what tells a person which
// section that is, and the note itself, exactly as the book holds it.
struct NoteEntry
{
    int row = -1; // the book row, when taken from a book
    QString section;
    QString page;
    QString begins; // the first words of the section
    QString note;
    bool operator==(const NoteEntry& o) const
    {
        return section == o.section && page == o.page && begins == o.begins && note == o.note;
    }
};

// Whether a note is one the reader wrote: not missing, not only blanks and line breaks (the box
// leaves a blank in an emptied note).
bool isWrittenNote(const QString& note);

// Every written note of the book, in book order.
std::vector<NoteEntry> bookNotes(const Book& book);

// The first line of a note, for a list (blanks at its ends dropped).
QString noteFirstLine(const QString& note);

// The notes file: UTF-8 text a person can read. A first line that names it, then per note
// "Section:", "Page:" and "Begins:" lines and the note's lines each after "| ", a blank line
// between notes, and a last line with the number of notes, so that a cut file is known.
inline const QString kNotesFileFirstLine = QStringLiteral("Tessavel notes file, version 1");
QByteArray notesFileText(const std::vector<NoteEntry>& notes);

struct NotesFile
{
    std::vector<NoteEntry> notes;
    QString error; // empty when the file was read whole
    bool ok() const { return error.isEmpty(); }
};
NotesFile parseNotesFile(const QByteArray& bytes);

// What importing one note does to the book.
enum class ImportKind
{
    New,      // the book holds no note there: the file's note is written
    Same,     // the book holds the same note: nothing to do
    Conflict, // the book holds another note: the user chooses
    Missing   // the book has no such section: nothing is written, the user is told
};
struct ImportStep
{
    NoteEntry entry;
    int row = -1;
    ImportKind kind = ImportKind::New;
    QString mine; // the book's note
};
std::vector<ImportStep> planImport(const Book& book, const std::vector<NoteEntry>& notes);

// The user's answer for a section where both hold a note, in the order of the buttons.
enum class ConflictChoice
{
    KeepMine,
    TakeTheirs,
    KeepBoth
};
inline const QStringList kConflictButtons{
    QStringLiteral("Keep &Mine"), QStringLiteral("Take the &File's"), QStringLiteral("Keep &Both")};
QString conflictQuestion(const ImportStep& step);
// Both notes in one: the book's first, a blank line, then the file's.
QString joinedNotes(const QString& mine, const QString& theirs);

// Asks about every conflict, then writes what was chosen. Nothing is written when the user
// cancels a question. Returns the message that tells what was done.
struct ImportOutcome
{
    int written = 0;
    int same = 0;
    int keptMine = 0;
    QStringList missing;
    QStringList failed; // "section 12: why"
    bool cancelled = false;
};
ImportOutcome importNotes(Book& book, Platform& platform, const std::vector<NoteEntry>& notes);
QString importMessage(const ImportOutcome& outcome);

// Reading the file the user chose: refused when it is not an ordinary file, cannot be read or
// is not a notes file; `error` then says why, in words.
std::optional<NotesFile> readNotesFile(Platform& platform, const QString& localPath,
                                       QString* error);

// The list of the All Notes window: section, page and the note's first line.
class NotesListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        SectionColumn,
        PageColumn,
        NoteColumn,
        ColumnCount
    };
    // What the filter looks through: the whole note, not only the line shown.
    static constexpr int FilterRole = Qt::UserRole;
    explicit NotesListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setNotes(std::vector<NoteEntry> notes);
    const NoteEntry& entry(int row) const { return m_notes[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<NoteEntry> m_notes;
};

} // namespace tessavel

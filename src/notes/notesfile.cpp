/*
 * Carries a book's notes out to a text file and back in, and feeds the table that lists them. On
 * the way out, notes gathered in book order become labelled lines closed by a count; on the way
 * in, the text is parsed line by line, and a line that breaks the format refuses the whole file.
 * Parsed entries are then matched to book rows by section number and classed, and the user settles
 * the conflicts before the first write. The stages share no state: each hands its result to the
 * next as a value.
 */
#include "notes/notesfile.h"

#include "app/listcolumns.h"
#include "reader/book.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <map>

namespace tessavel {

namespace {

// Written with a blank after the colon, read with or without it (an editor may drop the blank
// at the end of an empty "Page: ").
const QLatin1String kSection("Section:");
const QLatin1String kPage("Page:");
const QLatin1String kBegins("Begins:");
const QLatin1String kLine("| ");
// Here the blank is part of the match: a last line whose colon is followed directly by the number
// is not recognised.
const QLatin1String kEnd("End of notes: ");
// 536,870,912 bytes; a file of exactly this size is still accepted.
constexpr qint64 kLargestFile = 512LL * 1024 * 1024;

// Takes a copy, so the caller's text keeps its breaks. Each CR, LF or tab becomes its own blank,
// so a CR LF leaves two.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

// The opening of a section, cut between words where possible; with the dots it is at most 63
// characters long.
QString firstWords(const QString& body)
{
    constexpr qsizetype kShown = 60;
    const QString flat = oneLine(body).simplified();
    if (flat.size() <= kShown)
        return flat;
    // The search starts at index 60, one past the last character shown, so a word that ends
    // exactly there is kept whole.
    qsizetype cut = flat.lastIndexOf(QLatin1Char(' '), kShown);
    // With no blank at all the result is -1, and a blank before index 30 would leave too little to
    // recognise the section by; both cases cut at 60, inside a word.
    if (cut < kShown / 2)
        cut = kShown;
    return flat.left(cut) + QStringLiteral("...");
}

QString pageText(const std::optional<qint64>& page)
{
    return page ? QString::number(*page) : QString();
}

} // namespace

// Both the export and the import plan rest on this test: a blank note is left out of the file, and
// one in the book is replaced without a question.
bool isWrittenNote(const QString& note)
{
    return !note.trimmed().isEmpty();
}

std::vector<NoteEntry> bookNotes(const Book& book)
{
    std::vector<NoteEntry> out;
    const int rows = book.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (book.noteIsNull(row))
            continue;
        const QString note = book.note(row);
        if (!isWrittenNote(note))
            continue;
        // Filled by position, so this order must follow the fields of NoteEntry; swapping two of
        // the text fields there would still compile. The section is trimmed because the parser
        // trims it too, and planImport compares the two exactly.
        out.push_back({row, book.roman(row).trimmed(), pageText(book.page(row)),
                       firstWords(book.body(row)), note});
    }
    return out;
}

// Trimming first skips blank lines at the top, so "\r\n\r\nabc\r\ndef" gives "abc". Either a CR or
// an LF ends the line.
QString noteFirstLine(const QString& note)
{
    const QString t = note.trimmed();
    const qsizetype end = t.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return (end < 0 ? t : t.left(end)).trimmed();
}

// The note "a\nb" becomes the lines "| a" and "| b". An empty note still yields one marked line,
// as splitting an empty text gives one empty part, and the parser refuses an entry without note
// lines.
QByteArray notesFileText(const std::vector<NoteEntry>& notes)
{
    QString text = kNotesFileFirstLine + QLatin1Char('\n');
    for (const NoteEntry& n : notes) {
        // A line break inside one of these three values would start a line that the parser does
        // not know, so they are flattened; the note itself is not.
        text += QLatin1Char('\n') + kSection + QLatin1Char(' ') + oneLine(n.section) +
                QLatin1Char('\n');
        text += kPage + QLatin1Char(' ') + oneLine(n.page) + QLatin1Char('\n');
        text += kBegins + QLatin1Char(' ') + oneLine(n.begins) + QLatin1Char('\n');
        // Each line of the note after its mark: a line of the note can never pass for one of
        // the file's own. A CR before a line break stays part of the line.
        for (const QString& line : n.note.split(QLatin1Char('\n')))
            text += kLine + line + QLatin1Char('\n');
    }
    // The blank line before the count also closes the last note when the file is read.
    text += QLatin1Char('\n') + kEnd + QString::number(notes.size()) + QLatin1Char('\n');
    return text.toUtf8();
}

// One entry is open at a time: "Section:" opens it, note lines gather beside it, and a blank line,
// the next "Section:" or the last line closes it. Success is returned from the last line's branch
// alone, so a text that runs out earlier is an error.
NotesFile parseNotesFile(const QByteArray& bytes)
{
    NotesFile file;
    // Stateless, so a character cut off at the end of the bytes counts as an error now instead of
    // being held for a further call.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.hasError()) {
        file.error = QStringLiteral("It is not UTF-8 text.");
        return file;
    }
    // A leading byte order mark would make the comparison with the first line fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // This program ends its own first line with a bare LF; a CR before it means the file was
    // saved again with CR LF line ends, so every line loses the one CR of its line end. A
    // note's own CR LF then comes back as its line ends in two CRs.
    if (!lines.isEmpty() && lines.first().endsWith(QLatin1Char('\r')))
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
    // Clears what was read so far, so a refused file never hands over part of its notes. The index
    // counts from 0, the message from 1.
    auto fail = [&](qsizetype index, const QString& why) {
        file.notes.clear();
        file.error = QStringLiteral("Line %1: %2").arg(index + 1).arg(why);
        return file;
    };
    if (lines.isEmpty() || lines.first() != kNotesFileFirstLine) {
        file.error = QStringLiteral("Its first line is not \"%1\".").arg(kNotesFileFirstLine);
        return file;
    }
    std::optional<NoteEntry> open;
    QStringList noteLines;
    // Section number to the index of its "Section:" line, for naming the earlier place when it
    // comes twice.
    std::map<QString, qsizetype> seen;
    // Does nothing when no entry is open, so several blank lines in a row are harmless. The
    // gathered lines must be emptied here, as the checks below take an empty list to mean that the
    // note has not begun.
    auto close = [&] {
        if (!open)
            return;
        open->note = noteLines.join(QLatin1Char('\n'));
        file.notes.push_back(*open);
        open.reset();
        noteLines.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Tested before all labels, so "| Section: 4" stays text of a note. A bare "|" is an empty
        // note line whose blank was dropped; it is shorter than the mark, and mid() then gives an
        // empty text.
        if (line.startsWith(kLine) || line == QLatin1String("|")) {
            if (!open || open->section.isEmpty())
                return fail(i, QStringLiteral("a note line before its \"Section:\" line."));
            noteLines << line.mid(kLine.size());
            continue;
        }
        // "Page:" and "Begins:" count only until the first note line; after it they fall through
        // to the refusal at the end of the chain.
        const bool heading =
            noteLines.isEmpty() && (line.startsWith(kPage) || line.startsWith(kBegins));
        // Holds for blank lines too: "Section: 12" followed by an empty line is refused, so an
        // entry that gets closed has at least one note line.
        if (open && noteLines.isEmpty() && !heading)
            return fail(i,
                        QStringLiteral("the note of section %1 has no lines.").arg(open->section));
        if (line.isEmpty()) {
            close();
        } else if (line.startsWith(kSection)) {
            close();
            open = NoteEntry{};
            open->section = line.mid(kSection.size()).trimmed();
            if (open->section.isEmpty())
                return fail(i, QStringLiteral("no section number after \"Section:\"."));
            if (seen.count(open->section))
                return fail(i, QStringLiteral("section %1 comes twice (first on line %2).")
                                   .arg(open->section)
                                   .arg(seen[open->section] + 1));
            seen[open->section] = i;
        } else if (open && heading && line.startsWith(kPage)) {
            open->page = line.mid(kPage.size()).trimmed();
        } else if (open && heading && line.startsWith(kBegins)) {
            open->begins = line.mid(kBegins.size()).trimmed();
        } else if (line.startsWith(kEnd)) {
            // Must come before the count is compared: without a blank line above, the last note is
            // still open and would be missing from the total.
            close();
            bool number = false;
            const qsizetype count = line.mid(kEnd.size()).trimmed().toLongLong(&number);
            if (!number || count != qsizetype(file.notes.size()))
                return fail(i, QStringLiteral("the file says it holds %1 notes, but %2 were read: "
                                              "it may have been cut short.")
                                   .arg(line.mid(kEnd.size()).trimmed())
                                   .arg(file.notes.size()));
            // Blank lines may follow; the file's own final LF already leaves one empty part after
            // the split.
            for (qsizetype k = i + 1; k < lines.size(); ++k)
                if (!lines.at(k).trimmed().isEmpty())
                    return fail(k, QStringLiteral("text after the end of the notes."));
            return file;
        } else {
            return fail(i, QStringLiteral("this is not a line of a notes file."));
        }
    }
    return fail(lines.size() - 1,
                QStringLiteral("the file ends before its last line \"%1...\": it may have "
                               "been cut short.")
                    .arg(kEnd));
}

// Changes nothing in the book; the steps come back in the order of the file's notes.
std::vector<ImportStep> planImport(const Book& book, const std::vector<NoteEntry>& notes)
{
    std::map<QString, int> rowOf;
    const int rows = book.rowCount();
    // emplace keeps the first row when two rows bear the same section number, so a note goes to
    // the earlier one.
    for (int row = 0; row < rows; ++row)
        rowOf.emplace(book.roman(row).trimmed(), row);
    std::vector<ImportStep> steps;
    steps.reserve(notes.size());
    for (const NoteEntry& n : notes) {
        ImportStep s;
        s.entry = n;
        const auto it = rowOf.find(n.section);
        if (it == rowOf.end()) {
            s.kind = ImportKind::Missing;
        } else {
            s.row = it->second;
            s.mine = book.noteIsNull(s.row) ? QString() : book.note(s.row);
            // The comparison is exact: notes that differ in nothing but a CR are a conflict. A
            // missing or blank note in the book counts as New.
            s.kind = !isWrittenNote(s.mine) ? ImportKind::New
                     : s.mine == n.note     ? ImportKind::Same
                                            : ImportKind::Conflict;
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

QString conflictQuestion(const ImportStep& step)
{
    constexpr qsizetype kShown = 400;
    // Shortens what the question shows; the import writes the full notes from the step.
    auto shown = [](const QString& note) {
        return note.size() > kShown ? note.left(kShown) + QStringLiteral("...") : note;
    };
    // All three texts go into one arg() call, so a "%2" typed in a note is not taken for a place
    // to fill.
    return QStringLiteral("Section %1 has a note in the book and another one in the file.\r\n\r\n"
                          "In the book:\r\n%2\r\n\r\nIn the file:\r\n%3\r\n\r\nWhich do you "
                          "keep? Keep Both puts the file's note after yours.")
        .arg(step.entry.section, shown(step.mine), shown(step.entry.note));
}

QString joinedNotes(const QString& mine, const QString& theirs)
{
    return mine + QStringLiteral("\r\n\r\n") + theirs;
}

// Runs in two passes: the first classes and asks while collecting the writes, the second carries
// them out.
ImportOutcome importNotes(Book& book, Platform& platform, const std::vector<NoteEntry>& notes)
{
    ImportOutcome out;
    std::vector<ImportStep> steps = planImport(book, notes);
    std::vector<std::pair<int, QString>> writes;
    // Every question first: a cancel leaves the book as it was.
    for (const ImportStep& s : steps) {
        switch (s.kind) {
        case ImportKind::Missing:
            out.missing << s.entry.section;
            break;
        case ImportKind::Same:
            ++out.same;
            break;
        case ImportKind::New:
            writes.emplace_back(s.row, s.entry.note);
            break;
        case ImportKind::Conflict: {
            const std::optional<int> answer =
                platform.askChoice(conflictQuestion(s), kTitle, kConflictButtons);
            if (!answer) {
                // The counts gathered up to here stay in the outcome; importMessage looks at this
                // flag before any of them.
                out.cancelled = true;
                return out;
            }
            // The answer is used as the index of the button pressed, so ConflictChoice and
            // kConflictButtons must keep the same order.
            switch (ConflictChoice(*answer)) {
            case ConflictChoice::KeepMine:
                ++out.keptMine;
                break;
            case ConflictChoice::TakeTheirs:
                writes.emplace_back(s.row, s.entry.note);
                break;
            case ConflictChoice::KeepBoth:
                writes.emplace_back(s.row, joinedNotes(s.mine, s.entry.note));
                break;
            }
            break;
        }
        }
    }
    // A failed write is noted with its reason and the rest go on, so part of the notes may be in
    // the book afterwards.
    for (const auto& [row, note] : writes) {
        QString why;
        if (book.writeNote(row, note, &why))
            ++out.written;
        else
            out.failed << QStringLiteral("section %1: %2").arg(book.roman(row).trimmed(), why);
    }
    return out;
}

QString importMessage(const ImportOutcome& o)
{
    if (o.cancelled)
        return QStringLiteral("The import was cancelled: no note was changed.");
    QStringList parts;
    // Said even when the number is 0, while the sentences below appear only when they have
    // something to tell.
    parts << (o.written == 1
                  ? QStringLiteral("1 note was written into the book.")
                  : QStringLiteral("%1 notes were written into the book.").arg(o.written));
    if (o.same > 0)
        parts << (o.same == 1 ? QStringLiteral("1 was in the book already.")
                              : QStringLiteral("%1 were in the book already.").arg(o.same));
    if (o.keptMine > 0)
        parts << (o.keptMine == 1 ? QStringLiteral("1 of yours was kept in place of the file's.")
                                  : QStringLiteral("%1 of yours were kept in place of the file's.")
                                        .arg(o.keptMine));
    if (!o.missing.isEmpty())
        parts << QStringLiteral("These sections are not in this book, so their notes were not "
                                "imported (they are still in the file): %1.")
                     .arg(o.missing.join(QStringLiteral(", ")));
    if (!o.failed.isEmpty())
        parts << QStringLiteral("These notes could not be written (they are still in the "
                                "file):\r\n%1")
                     .arg(o.failed.join(QStringLiteral("\r\n")));
    return parts.join(QStringLiteral("\r\n\r\n"));
}

// `error` must point to a string, as it is set without a test; on success it is left as it was.
std::optional<NotesFile> readNotesFile(Platform& platform, const QString& localPath, QString* error)
{
    if (platform.fileKind(localPath) != FileKind::Regular) {
        *error = QStringLiteral("It is not an ordinary file.");
        return std::nullopt;
    }
    QFile f(localPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return std::nullopt;
    }
    // Checked before reading, because the whole file is then held in memory, once as bytes and
    // again as decoded text.
    if (f.size() > kLargestFile) {
        *error = QStringLiteral("It is far too large for a notes file.");
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // readAll() returns what it got even when reading broke off, so the failure shows only here.
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        return std::nullopt;
    }
    NotesFile file = parseNotesFile(bytes);
    if (!file.ok()) {
        *error = file.error;
        return std::nullopt;
    }
    return file;
}

// The reset makes attached views drop their old indexes, which could otherwise point past the end
// of a shorter list.
void NotesListModel::setNotes(std::vector<NoteEntry> notes)
{
    beginResetModel();
    m_notes = std::move(notes);
    endResetModel();
}

// A valid parent is a cell, and cells of a table have no children.
int NotesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_notes.size());
}

int NotesListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NotesListModel::data(const QModelIndex& index, int role) const
{
    // entry() does not check its row, so an index beyond the list must be stopped here.
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != FilterRole))
        return {};
    const NoteEntry& n = entry(index.row());
    switch (index.column()) {
    case SectionColumn:
        return n.section;
    case PageColumn:
        return n.page;
    case NoteColumn:
        // The tooltip and the filter get the whole note, so a word in its third line is still
        // found.
        return role == Qt::DisplayRole ? noteFirstLine(n.note) : n.note;
    default:
        return {};
    }
}

QVariant NotesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Must follow the order of the Column enum.
    static const QStringList captions{QStringLiteral("Section"), QStringLiteral("Page"),
                                      QStringLiteral("Note")};
    return columnCaption(captions, section, orientation, role);
}

} // namespace tessavel

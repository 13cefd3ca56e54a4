#include "notes/notebinding.h"

namespace tessavel {

NoteBinding::NoteBinding(RecordSet& records, ShowFn show, FailureFn failure)
    : m_records(records), m_show(std::move(show)), m_failure(std::move(failure))
{
    m_records.addListener(this);
}

NoteBinding::~NoteBinding()
{
    m_records.removeListener(this);
}

void NoteBinding::boxEdited(const QString& text)
{
    if (m_row < 0)
        return; // nothing bound yet: the box still shows its design text
    m_text = text;
    m_changed = true;
}

QString NoteBinding::sectionName(int row) const
{
    const Book* book = m_records.book();
    const QString roman =
        book && book->hasRow(row) ? book->roman(row).trimmed() : QString();
    return roman.isEmpty() ? QStringLiteral("a section") : QStringLiteral("section ") + roman;
}

QString NoteBinding::sectionRoman(int row) const
{
    const Book* book = m_records.book();
    return book && book->hasRow(row) ? book->roman(row) : QString();
}

bool NoteBinding::write(int row, const QString& text, Report report)
{
    Book* book = m_records.book();
    QString why;
    if (book && book->writeNote(row, text, &why)) {
        m_unsaved.erase(row);
        return true;
    }
    const bool known = m_unsaved.count(row) > 0;
    const QString reason =
        noteFailureReason(why.isEmpty() ? QStringLiteral("The book file is not open.") : why);
    m_unsaved[row] = Unsaved{text, reason};
    if (!known && report == Report::Each && m_failure)
        m_failure(sectionRoman(row), reason);
    return false;
}

bool NoteBinding::flush(Report report)
{
    // A message box shown for a failure runs the event loop, and the save timer may fire in it.
    if (m_flushing)
        return m_unsaved.empty() && !m_changed;
    m_flushing = true;
    bool ok = true;
    // The pending edit first: it supersedes whatever was kept for its own section.
    if (m_changed && m_row >= 0) {
        m_changed = false;
        ok = write(m_row, m_text, report);
    }
    // Earlier failures are retried with every write, but not after one has just failed: the
    // cause (a lock held by another program) is usually shared, and each attempt waits for it.
    if (ok) {
        const auto unsaved = m_unsaved;
        for (const auto& [row, note] : unsaved) {
            if (!write(row, note.text, report))
                break;
        }
    }
    m_flushing = false;
    return m_unsaved.empty();
}

QStringList NoteBinding::unsavedSummary() const
{
    QStringList lines;
    for (const auto& [row, note] : m_unsaved)
        lines << sectionName(row) + QStringLiteral(": ") + note.reason;
    return lines;
}

QString NoteBinding::unsavedNotesText() const
{
    QString text;
    for (const auto& [row, note] : m_unsaved)
        text += sectionName(row) + QStringLiteral(":\r\n") + note.text + QStringLiteral("\r\n\r\n");
    return text;
}

void NoteBinding::validate(RecordSet&)
{
    // Only a write retries: a walk over the records of a page must not wait on a lock each step.
    if (m_changed)
        flush();
}

void NoteBinding::reposition(RecordSet& records)
{
    const int row = records.currentRow();
    if (row < 0)
        return; // past either end: the box keeps the last note, as a bound box does
    m_row = row;
    m_changed = false;
    const auto pending = m_unsaved.find(row);
    if (pending != m_unsaved.end()) {
        m_text = pending->second.text;
        m_changed = true; // still to be written
    } else {
        m_text = records.current()->note;
    }
    if (m_show)
        m_show(m_text);
}

QString noteFailureReason(const QString& engineMessage)
{
    const QString m = engineMessage.toLower();
    if (m.contains(QLatin1String("locked")) || m.contains(QLatin1String("busy")))
        return QStringLiteral("Another program is changing the book file at the moment.");
    if (m.contains(QLatin1String("readonly")) || m.contains(QLatin1String("read-only")))
        return QStringLiteral("The book file is read-only.");
    if (m.contains(QLatin1String("disk is full")) || m.contains(QLatin1String("disk full")))
        return QStringLiteral("The disk that holds the book file is full.");
    return engineMessage;
}

} // namespace tessavel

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

bool NoteBinding::write(int row, const QString& text)
{
    Book* book = m_records.book();
    QString why;
    if (book && book->writeNote(row, text, &why)) {
        m_unsaved.erase(row);
        return true;
    }
    const bool known = m_unsaved.count(row) > 0;
    m_unsaved[row] = text;
    if (!known && m_failure) {
        const QString section = book && row >= 0 && row < book->rowCount() ? book->record(row).roman
                                                                           : QString();
        m_failure(section, why.isEmpty() ? QStringLiteral("the book file is not open") : why);
    }
    return false;
}

bool NoteBinding::flush()
{
    // Earlier failures first, so an old note never overwrites a newer edit of the same section.
    const auto unsaved = m_unsaved;
    for (const auto& [row, text] : unsaved) {
        if (!(m_changed && row == m_row))
            write(row, text);
    }
    if (m_changed && m_row >= 0) {
        m_changed = false;
        write(m_row, m_text);
    }
    return m_unsaved.empty();
}

void NoteBinding::validate(RecordSet&)
{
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
        m_text = pending->second;
        m_changed = true; // still to be written
    } else {
        m_text = records.current()->note;
    }
    if (m_show)
        m_show(m_text);
}

} // namespace tessavel

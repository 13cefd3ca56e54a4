#pragma once

#include "reader/recordset.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace tessavel {

// Binds the note box to the note of the record set's current record: the box is filled on
// every repositioning, and an edit is written back before the current record changes.
// A note that cannot be written is never dropped: it is kept, shown again on its section,
// and tried again at every later write.
class NoteBinding final : public RecordSetListener
{
public:
    using ShowFn = std::function<void(const QString& text)>;
    // Told once per section whose note could not be written, with the section and the reason.
    using FailureFn = std::function<void(const QString& section, const QString& reason)>;

    enum class Report
    {
        Each,
        Quiet
    };

    NoteBinding(RecordSet& records, ShowFn show, FailureFn failure);
    ~NoteBinding() override;
    NoteBinding(const NoteBinding&) = delete;
    NoteBinding& operator=(const NoteBinding&) = delete;

    // The box's text was changed (by typing or by the empty-note rule).
    void boxEdited(const QString& text);
    // Writes a pending edit and retries notes that failed before; true when nothing is left
    // unsaved. Quiet leaves the telling to the caller (the shutdown lists what is lost at once).
    bool flush(Report report = Report::Each);

    bool isChanged() const { return m_changed; }
    int boundRow() const { return m_row; }
    const QString& text() const { return m_text; }
    int unsavedCount() const { return int(m_unsaved.size()); }
    // One line per note still not in the file: "section 12: why", in the book's order.
    QStringList unsavedSummary() const;
    // The notes not yet in the file as a text to keep elsewhere: each section, then its note.
    QString unsavedNotesText() const;

    void validate(RecordSet&) override;
    void reposition(RecordSet&) override;

private:
    struct Unsaved
    {
        QString text;
        QString reason;
    };
    bool write(int row, const QString& text, Report report);
    QString sectionName(int row) const;
    QString sectionRoman(int row) const;

    RecordSet& m_records;
    ShowFn m_show;
    FailureFn m_failure;
    int m_row = -1;
    QString m_text;
    bool m_changed = false;
    bool m_flushing = false;
    std::map<int, Unsaved> m_unsaved; // book row -> note not yet in the file
};

// The engine's reason for a failed write, in words a reader of the book understands.
QString noteFailureReason(const QString& engineMessage);

} // namespace tessavel

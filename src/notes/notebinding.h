#pragma once

#include "reader/recordset.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

namespace tessavel {

// How a message names a section: "section 12", or "a section" when its number is blank.
QString sectionReference(const QString& roman);

// Binds the note box to the note of the record set's current record: the box is filled on
// every repositioning, and an edit is written back before the current record changes.
// A note that cannot be written is never dropped: it is kept, shown again on its section,
// and tried again at every later write and every few seconds. An edit is written only over
// the note it started from: when another program changed that note in the file meanwhile,
// the file keeps the other note and the edit is kept beside it until the user changes it.
class NoteBinding final : public RecordSetListener
{
public:
    using ShowFn = std::function<void(const QString& text)>;
    // Told once per section whose note could not be written, with the section and the reason.
    using FailureFn = std::function<void(const QString& section, const QString& reason)>;
    // Told when an edit was not written because the file holds another note now (`theirs`).
    using ChangedFn = std::function<void(const QString& section, const QString& theirs)>;
    // The box's text, asked for only when it is written: a key typed into a long note then
    // costs no copy of it.
    using TextFn = std::function<QString()>;

    enum class Report
    {
        Each,
        Quiet
    };

    NoteBinding(RecordSet& records, ShowFn show, FailureFn failure, ChangedFn changed = {});
    ~NoteBinding() override;
    NoteBinding(const NoteBinding&) = delete;
    NoteBinding& operator=(const NoteBinding&) = delete;

    // The box's text was changed (by typing or by the empty-note rule).
    void boxEdited(const QString& text);
    // The same, with the text taken from `text` when it is written.
    void boxEdited(TextFn text);
    // Writes a pending edit and retries notes that failed before; true when nothing is left
    // unsaved. Quiet leaves the telling to the caller (the shutdown lists what is lost at once).
    bool flush(Report report = Report::Each);
    // Tries the kept notes again without waiting for another program's lock; run by the
    // retry timer while there are such notes.
    void retry();
    bool retrying() const { return m_retryTimer.isActive(); }
    // How long another program's lock may hold a typed note back before the user is told.
    void setLockPatience(int milliseconds) { m_lockPatienceMs = milliseconds; }
    // Shows the note the file holds now when it is not the one shown and nothing is typed:
    // another program may have written it since.
    void refreshShown();

    // How long an edit may wait before it is written so as to reach the file within `withinMs`
    // of being typed. The last write's length is taken off twice: the write takes it, and a key
    // pressed while the one before ran was handled only once that had ended.
    int writeDelay(int withinMs) const;

    bool isChanged() const { return m_changed; }
    int boundRow() const { return m_row; }
    const QString& text() const { return m_text; }
    int unsavedCount() const { return int(m_unsaved.size()); }
    // One line per note still not in the file: "section 12: why", in the book's order.
    QStringList unsavedSummary() const;
    // At closing: the blanks of empty boxes that could not be written are let go, as nothing
    // of the user's is in them. True when a note the user typed is still unsaved.
    bool dropUnsavedBlanks();
    // The notes not yet in the file as a text to keep elsewhere: each section, then its note.
    QString unsavedNotesText() const;

    void validate(RecordSet&) override;
    void reposition(RecordSet&) override;

private:
    struct Unsaved
    {
        QString text;
        QString reason;
        std::optional<QString> base; // the note in the file that the edit started from
        bool changedInFile = false;  // not retried: the user has the other note to weigh first
        bool metLock = false;        // another program's lock: tried again soon
        bool told = false;
        QElapsedTimer since; // kept since
    };
    bool write(int row, const QString& text, const std::optional<QString>& base, Report report,
               int waitMs = -1);
    void updateRetryTimer();
    QString sectionName(int row) const;
    QString sectionRoman(int row) const;

    RecordSet& m_records;
    ShowFn m_show;
    FailureFn m_failure;
    ChangedFn m_changedInFile;
    TextFn m_textSource; // set while the box's text is to be fetched at the write
    int m_row = -1;
    QString m_text;
    std::optional<QString> m_base;
    bool m_changed = false;
    bool m_flushing = false;
    qint64 m_lastWriteMs = 0;         // the last pending edit's fetch and write
    std::map<int, Unsaved> m_unsaved; // book row -> note not yet in the file
    QTimer m_retryTimer;
    qint64 m_lockPatienceMs;
};

// The engine's reason for a failed write, in words a reader of the book understands.
QString noteFailureReason(const QString& engineMessage);

} // namespace tessavel

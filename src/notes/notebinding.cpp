#include "notes/notebinding.h"

#include <algorithm>

namespace tessavel {

namespace {

constexpr int kRetryMs = 5000;
// Another program's lock usually goes within moments: a note that met one is tried again soon,
// and the user hears of it only when it lasts.
constexpr int kLockRetryMs = 500;
constexpr qint64 kTellLockAfterMs = 20000;

std::optional<QString> storedNote(const BookRecord& r)
{
    return r.noteIsNull ? std::nullopt : std::optional<QString>(r.note);
}

// The text an empty box is given: it holds nothing of the user's.
bool isDesignText(const QString& text)
{
    return text.isEmpty() || text == QLatin1String(" ");
}

} // namespace

NoteBinding::NoteBinding(RecordSet& records, ShowFn show, FailureFn failure, ChangedFn changed)
    : m_records(records), m_show(std::move(show)), m_failure(std::move(failure)),
      m_changedInFile(std::move(changed)), m_lockPatienceMs(kTellLockAfterMs)
{
    m_records.addListener(this);
    m_retryTimer.setInterval(kRetryMs);
    QObject::connect(&m_retryTimer, &QTimer::timeout, &m_retryTimer, [this] { retry(); });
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
    m_textSource = {};
    m_changed = true;
}

void NoteBinding::boxEdited(TextFn text)
{
    if (m_row < 0)
        return;
    m_textSource = std::move(text);
    m_changed = true;
}

QString sectionReference(const QString& roman)
{
    const QString number = roman.trimmed();
    return number.isEmpty() ? QStringLiteral("a section") : QStringLiteral("section ") + number;
}

QString NoteBinding::sectionName(int row) const
{
    const Book* book = m_records.book();
    return sectionReference(book && book->hasRow(row) ? book->roman(row) : QString());
}

QString NoteBinding::sectionRoman(int row) const
{
    const Book* book = m_records.book();
    return book && book->hasRow(row) ? book->roman(row) : QString();
}

bool NoteBinding::write(int row, const QString& text, const std::optional<QString>& base,
                        Report report, int waitMs)
{
    Book* book = m_records.book();
    QString why;
    std::optional<QString> stored;
    const NoteWriteResult result =
        book ? book->writeNote(row, text, base, &why, &stored, waitMs) : NoteWriteResult::Failed;
    const auto known = m_unsaved.find(row);
    if (result == NoteWriteResult::Written) {
        m_unsaved.erase(row);
        if (row == m_row)
            m_base = text;
        return true;
    }
    if (result == NoteWriteResult::Changed) {
        const bool told = known != m_unsaved.end() && known->second.changedInFile;
        if (row == m_row) {
            m_base = stored;
            m_changed = false; // written over the other note only once the user changes it
        }
        if (isDesignText(text)) {
            // Nothing of the user's to keep: the other note stands, and the box shows it.
            m_unsaved.erase(row);
            if (row == m_row) {
                m_text = stored.value_or(QString());
                if (m_show)
                    m_show(m_text);
            }
            return true;
        }
        m_unsaved[row] = Unsaved{text,
                                 QStringLiteral("Another program changed this note in the book "
                                                "file after it was shown here."),
                                 stored,
                                 true,
                                 false,
                                 false,
                                 {}};
        if (!told && report == Report::Each && m_changedInFile)
            m_changedInFile(sectionRoman(row), stored.value_or(QString()));
        return false;
    }
    const QString reason =
        noteFailureReason(why.isEmpty() ? QStringLiteral("The book file is not open.") : why);
    Unsaved kept{text, reason, base, false, false, false, {}};
    kept.metLock = book && book->lastWriteMetLock();
    if (known != m_unsaved.end()) {
        kept.since = known->second.since;
        kept.told = known->second.told;
    } else {
        kept.since.start();
    }
    // Only what the user typed is spoken of: the blank of an empty box holds nothing of theirs,
    // and a lock is told only once it lasts (retry() does).
    if (!kept.told && !kept.metLock && !isDesignText(text) && report == Report::Each && m_failure) {
        kept.told = true;
        m_failure(sectionRoman(row), reason);
    }
    m_unsaved[row] = kept;
    return false;
}

void NoteBinding::updateRetryTimer()
{
    const bool any = std::any_of(m_unsaved.begin(), m_unsaved.end(),
                                 [](const auto& entry) { return !entry.second.changedInFile; });
    const bool locked = std::any_of(m_unsaved.begin(), m_unsaved.end(),
                                    [](const auto& entry) { return entry.second.metLock; });
    if (!any) {
        m_retryTimer.stop();
        return;
    }
    const int interval = locked ? kLockRetryMs : kRetryMs;
    if (m_retryTimer.interval() != interval)
        m_retryTimer.setInterval(interval);
    if (!m_retryTimer.isActive())
        m_retryTimer.start();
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
        QElapsedTimer took;
        took.start();
        if (m_textSource) {
            m_text = m_textSource();
            m_textSource = {};
        }
        // The blank an empty box is given is written like typed text; when the file is locked
        // it is kept and tried again like any note, but never spoken of (write() and retry()).
        ok = write(m_row, m_text, m_base, report);
        m_lastWriteMs = took.elapsed();
    }
    // Earlier failures are retried with every write, but not after one has just failed: the
    // cause (a lock held by another program) is usually shared, and each attempt waits for it.
    if (ok) {
        const auto unsaved = m_unsaved;
        for (const auto& [row, note] : unsaved) {
            if (!note.changedInFile && !write(row, note.text, note.base, report))
                break;
        }
    }
    m_flushing = false;
    updateRetryTimer();
    return m_unsaved.empty();
}

int NoteBinding::writeDelay(int withinMs) const
{
    // A tenth is kept back besides: the next write may take longer than the last (one over an
    // empty note is quicker), and the timer and the event loop are a little late. A quarter of
    // the time at least: a note that takes longer than that to write still leaves the window
    // most of its time for the keys.
    return int(std::max<qint64>(withinMs / 4, withinMs - withinMs / 10 - 2 * m_lastWriteMs));
}

void NoteBinding::retry()
{
    if (m_flushing)
        return;
    m_flushing = true;
    const auto unsaved = m_unsaved;
    for (const auto& [row, note] : unsaved) {
        // No wait: the user may be typing, and the next round comes soon.
        if (!note.changedInFile && !write(row, note.text, note.base, Report::Each, 0))
            break;
    }
    m_flushing = false;
    updateRetryTimer();
    // A lock that lasts is told once per note, and only for text the user typed.
    for (auto& [row, note] : m_unsaved) {
        if (note.metLock && !note.told && !isDesignText(note.text) &&
            note.since.elapsed() >= m_lockPatienceMs) {
            note.told = true;
            if (m_failure)
                m_failure(sectionRoman(row), note.reason);
        }
    }
}

void NoteBinding::refreshShown()
{
    Book* book = m_records.book();
    if (!book || m_row < 0 || m_changed || m_flushing || m_unsaved.count(m_row) > 0)
        return;
    std::optional<QString> stored;
    if (!book->rereadNote(m_row, &stored) || stored == m_base)
        return;
    m_base = stored;
    m_text = stored.value_or(QString());
    if (m_show)
        m_show(m_text);
}

QStringList NoteBinding::unsavedSummary() const
{
    QStringList lines;
    for (const auto& [row, note] : m_unsaved)
        lines << sectionName(row) + QStringLiteral(": ") + note.reason;
    return lines;
}

bool NoteBinding::dropUnsavedBlanks()
{
    std::erase_if(m_unsaved, [](const auto& entry) { return isDesignText(entry.second.text); });
    updateRetryTimer();
    return !m_unsaved.empty();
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
    m_textSource = {};
    const auto pending = m_unsaved.find(row);
    if (pending != m_unsaved.end()) {
        m_text = pending->second.text;
        m_base = pending->second.base;
        m_changed = !pending->second.changedInFile; // still to be written
    } else {
        m_text = records.current()->note;
        m_base = storedNote(*records.current());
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

// The note box offscreen: which section a note belongs to, when it reaches the book file, the
// empty-note rule, notes that cannot be written, and the note search window.

#include "app/twips.h"
#include "fakeplatform.h"
#include "files.h"
#include "forms/frmMain.h"
#include "forms/frmNoteSearch.h"
#include "mainwindow.h"
#include "notes/notebinding.h"
#include "notes/rescue.h"
#include "widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace tessavel;
using namespace tessavel::test;

namespace {

const QString kBookPath = QStringLiteral("c:\\vornik\\vornik.mdb");

// The note of a section as another program reading the file sees it; a null QString for Null.
QString noteInFile(FakePlatform& platform, const QString& sectionRoman)
{
    auto book = Book::open(platform.localPath(kBookPath));
    if (!book)
        return QStringLiteral("<no book>");
    for (int row = 0; row < book->rowCount(); ++row) {
        if (book->record(row).roman == sectionRoman)
            return book->record(row).noteIsNull ? QString() : book->record(row).note;
    }
    return QStringLiteral("<no section>");
}

void setNotes(FakePlatform& platform, const QList<std::pair<int, QString>>& notes)
{
    auto book = Book::open(platform.localPath(kBookPath));
    QVERIFY(book);
    for (const auto& [row, text] : notes)
        QVERIFY(book->writeNote(row, text));
}

// Types into the note box; '\n' in the text presses Enter.
void typeNote(frmMain& w, const QString& text)
{
    w.txtNote->setFocus();
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(w.txtNote, Qt::Key_Return);
        QTest::keyClicks(w.txtNote, parts[i]);
    }
}

// Watches the book file from a thread of its own, as another program would, so that nothing
// the test does on the window's thread holds it up: at every change of the file, how long a
// section's note is once the change can be read, and when. It reads only when the file has
// changed, so it seldom holds the file while the program writes.
class FileWatch
{
public:
    using Clock = std::chrono::steady_clock;
    struct Seen
    {
        Clock::time_point at;
        qint64 length = -1;
    };

    FileWatch(const QString& path, const QString& sectionRoman)
        : m_path(path.toStdString()), m_roman(sectionRoman.toStdString()),
          m_thread([this] { run(); })
    {
    }
    ~FileWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    std::vector<Seen> seen() const
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }
    // When the note was first seen at least `length` long; nullopt when not yet.
    std::optional<Clock::time_point> firstSeen(qint64 length) const
    {
        for (const Seen& s : seen()) {
            if (s.length >= length)
                return s.at;
        }
        return std::nullopt;
    }

private:
    void run()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 2000); // the program commits in moments
        std::filesystem::file_time_type last{};
        while (!m_stop) {
            std::error_code error;
            const auto changed = std::filesystem::last_write_time(m_path, error);
            if (!error && changed != last) {
                last = changed;
                Seen s;
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "SELECT length(note) FROM tblMain WHERE roman = ?1", -1, &st,
                                   nullptr);
                sqlite3_bind_text(st, 1, m_roman.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW)
                    s.length = sqlite3_column_int64(st, 0);
                sqlite3_finalize(st);
                // Taken once read: a change met while the program still writes is read only
                // once it has been committed.
                s.at = Clock::now();
                const std::lock_guard lock(m_mutex);
                m_seen.push_back(s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sqlite3_close(db);
    }

    std::string m_path;
    std::string m_roman;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::thread m_thread;
};

} // namespace

class TestNotes final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase()
    {
        // The program also looks for the book in the current directory: keep it empty.
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    void noteBelongsToTheFirstSectionOfThePage()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture; // four sections a page
        goTo(*w, QStringLiteral("5"));
        typeNote(*w, QStringLiteral("on the page of 5 to 8"));
        goTo(*w, QStringLiteral("9"));
        QCOMPARE(w->txtNote->text(), QString());
        goTo(*w, QStringLiteral("5"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("on the page of 5 to 8"));
        for (const char* other : {"6", "7", "8"})
            QVERIFY2(noteInFile(platform, QString::fromLatin1(other)).isNull(), other);
        QCOMPARE(noteInFile(platform, QStringLiteral("5")),
                 QStringLiteral("on the page of 5 to 8"));
        QVERIFY(platform.messages.isEmpty());
    }

    void noteIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed"); // '\n' presses Enter
        QTest::addColumn<QString>("stored");
        QTest::newRow("only line breaks") << "\n\n"
                                          << "\r\n\r\n";
        QTest::newRow("only spaces") << "   "
                                     << "   ";
        QTest::newRow("spaces around words") << "  two words  "
                                             << "  two words  ";
        QTest::newRow("lines") << "first\nsecond"
                               << "first\r\nsecond";
    }

    void noteIsStoredAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        typeNote(*w, typed);
        // the empty-note rule leaves any text alone
        QTest::mouseMove(w->txtNote->viewport(), QPoint(10, 10));
        w->txtFind->setFocus();
        goTo(*w, QStringLiteral("5"));
        QCOMPARE(noteInFile(platform, QStringLiteral("1")), stored);
        goTo(*w, QStringLiteral("1"));
        QCOMPARE(w->txtNote->text(), stored);
    }

    void noteTypedAndClosedAtOnceIsThereAtTheNextStart()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        {
            AppState state;
            auto w = openMainWindow(state, platform);
            goTo(*w, QStringLiteral("10"));
            typeNote(*w, QStringLiteral("last words"));
            w->close();
        }
        AppState state;
        auto w = openMainWindow(state, platform);
        goTo(*w, QStringLiteral("10"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("last words"));
        QVERIFY(platform.messages.isEmpty());
    }

    void pendingNoteIsWrittenAfterTwoQuietSeconds()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        typeNote(*w, QStringLiteral("not yet"));
        QTest::qWait(1000);
        QVERIFY(noteInFile(platform, QStringLiteral("1")).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(noteInFile(platform, QStringLiteral("1")),
                                  QStringLiteral("not yet"), 3000);
        QVERIFY(!w->noteBinding()->isChanged());
    }

    void emptyNoteRule_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("mouse moves over the box") << true;
        QTest::newRow("the box loses the focus") << false;
    }

    void emptyNoteRule()
    {
        QFETCH(bool, byMouse);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        // paging over an untouched empty note writes nothing
        goTo(*w, QStringLiteral("5"));
        goTo(*w, QStringLiteral("1"));
        QVERIFY(noteInFile(platform, QStringLiteral("1")).isNull());
        QCOMPARE(w->txtNote->text(), QString());
        if (byMouse) {
            QTest::mouseMove(w->txtNote->viewport(), QPoint(20, 5));
            QTest::mouseMove(w->txtNote->viewport(), QPoint(30, 8));
        } else {
            w->txtNote->setFocus();
            QTRY_VERIFY(w->txtNote->hasFocus());
            w->txtFind->setFocus();
        }
        QTRY_COMPARE(w->txtNote->text(), QStringLiteral(" "));
        goTo(*w, QStringLiteral("5"));
        QCOMPARE(noteInFile(platform, QStringLiteral("1")), QStringLiteral(" "));
        QVERIFY(platform.messages.isEmpty());
    }

    void noteTypedInAQuerySurvivesUnQuery()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        RecordSet& rs = w->records();
        state.gInQuery = true;
        rs.setRecordSource(RecordSource::where(
            Condition::anyOf({Condition::bodyContains(QStringLiteral("Section 7 ")),
                              Condition::bodyContains(QStringLiteral("Section 21 "))})));
        rs.refresh();
        QCOMPARE(rs.recordCount(), 2);
        rs.moveNext();
        QCOMPARE(roman(*w), QStringLiteral("21"));
        typeNote(*w, QStringLiteral("found in the query"));
        state.gInQuery = false;
        rs.setRecordSource(RecordSource::table());
        rs.refresh();
        QCOMPARE(noteInFile(platform, QStringLiteral("21")), QStringLiteral("found in the query"));
        goTo(*w, QStringLiteral("21"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("found in the query"));
    }

    void noteThatCannotBeWrittenIsKept_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        // a lock usually goes within moments: kept and retried without a word
        QTest::newRow("another program holds a write transaction") << "locked"
                                                                   << "";
        QTest::newRow("the book file is read-only") << "read-only"
                                                    << "The book file is read-only.";
    }

    void noteThatCannotBeWrittenIsKept()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        FakePlatform platform;
        const QString path = installBook(platform, readerBook());
        std::unique_ptr<ImmutableFile> readOnly;
        if (cause == QLatin1String("read-only")) {
            readOnly = std::make_unique<ImmutableFile>(path);
            if (!readOnly->ok())
                QSKIP("the book file cannot be made read-only here (no immutable attribute and "
                      "file modes do not stop this user)");
        }
        AppState state;
        auto w = openMainWindow(state, platform);
        QVERIFY(w);
        std::unique_ptr<WriterHoldingLock> lock;
        if (cause == QLatin1String("locked")) {
            lock = std::make_unique<WriterHoldingLock>(path);
            QVERIFY(lock->ok());
        }
        typeNote(*w, QStringLiteral("kept in memory"));
        goTo(*w, QStringLiteral("5"));
        const int told = reason.isEmpty() ? 0 : 1; // messages per failed note
        QCOMPARE(platform.messages.size(), told);
        if (told) {
            const ShownMessage m = platform.messages.first();
            QCOMPARE(m.title, QStringLiteral("Tessavel"));
            QCOMPARE(m.text,
                     QStringLiteral("Your note on section 1 could not be saved in the book "
                                    "file.\r\n\r\n") +
                         reason +
                         QStringLiteral("\r\n\r\nThe note is kept: it is shown again on its "
                                        "section, and the program tries again to save it "
                                        "every few seconds, whenever a note is saved and "
                                        "when you close the program."));
        }
        // paging on while the cause lasts does not wait on the file at every step
        QElapsedTimer clock;
        clock.start();
        for (const char* s : {"9", "13", "17", "5"})
            goTo(*w, QString::fromLatin1(s));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(platform.messages.size(), told);
        // a second note fails too and is told once; the first is not told again
        typeNote(*w, QStringLiteral("second"));
        goTo(*w, QStringLiteral("9"));
        goTo(*w, QStringLiteral("1"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("kept in memory"));
        goTo(*w, QStringLiteral("5"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("second"));
        QCOMPARE(platform.messages.size(), 2 * told);
        if (told)
            QVERIFY(platform.messages.last().text.contains(QStringLiteral("section 5")));
        QCOMPARE(w->noteBinding()->unsavedCount(), 2);
        QVERIFY(noteInFile(platform, QStringLiteral("1")).isNull());

        // once the file can be written, the next write takes the kept notes along
        if (lock)
            lock->release();
        if (readOnly)
            readOnly->release();
        if (readOnly) {
            // a connection opened on a read-only file stays read-only: start again
            w->close();
            QCOMPARE(platform.messages.size(), 3);
            QVERIFY(noteInFile(platform, QStringLiteral("1")).isNull());
            return;
        }
        goTo(*w, QStringLiteral("13"));
        typeNote(*w, QStringLiteral("third"));
        goTo(*w, QStringLiteral("17"));
        QCOMPARE(noteInFile(platform, QStringLiteral("1")), QStringLiteral("kept in memory"));
        QCOMPARE(noteInFile(platform, QStringLiteral("5")), QStringLiteral("second"));
        QCOMPARE(noteInFile(platform, QStringLiteral("13")), QStringLiteral("third"));
        QCOMPARE(w->noteBinding()->unsavedCount(), 0);
        QCOMPARE(platform.messages.size(), 2 * told);
    }

    void keptNoteIsRetriedWhenTheLockIsGone()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        const QString path = fixture.bookPath();
        auto lock = std::make_unique<WriterHoldingLock>(path);
        QVERIFY(lock->ok());
        typeNote(*w, QStringLiteral("waits for the lock"));
        goTo(*w, QStringLiteral("5"));
        QVERIFY(platform.messages.isEmpty());
        QVERIFY(w->noteBinding()->retrying());
        lock.reset();
        // no further note is written and the program is not closed: the timer alone saves it
        QTRY_COMPARE_WITH_TIMEOUT(noteInFile(platform, QStringLiteral("1")),
                                  QStringLiteral("waits for the lock"), 15000);
        QCOMPARE(w->noteBinding()->unsavedCount(), 0);
        QVERIFY(!w->noteBinding()->retrying());
        QVERIFY(platform.messages.isEmpty());
    }

    // Another program holds the book locked while the mouse crosses the empty note box and the
    // user types and pages on: nothing waits for the lock, and nothing is said of a note never
    // typed; what was typed reaches the file once the lock is gone.
    void lockOfAnotherProgramNeverHoldsTheWindow()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        auto lock = std::make_unique<WriterHoldingLock>(fixture.bookPath());
        QVERIFY(lock->ok());
        goTo(*w, QStringLiteral("29"));
        QElapsedTimer clock;
        clock.start();
        for (int x = 5; x < 200; x += 15)
            QTest::mouseMove(w->txtNote->viewport(), QPoint(x, 6));
        w->txtNote->setFocus();
        w->txtFind->setFocus();
        goTo(*w, QStringLiteral("5"));
        // a wait for the lock would be the engine's whole busy timeout, or the lock's 15 s: far
        // beyond this bound, which only tells a hang from none (speed is the benchmarks' part)
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(platform.messages.isEmpty());
        // the blank the box was given is kept for the file, and never spoken of
        QCOMPARE(w->noteBinding()->unsavedCount(), 1);
        goTo(*w, QStringLiteral("9"));
        typeNote(*w, QStringLiteral("typed while locked"));
        clock.restart();
        goTo(*w, QStringLiteral("13"));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w->noteBinding()->unsavedCount(), 2);
        QVERIFY(platform.messages.isEmpty());
        lock.reset();
        QTRY_COMPARE_WITH_TIMEOUT(noteInFile(platform, QStringLiteral("9")),
                                  QStringLiteral("typed while locked"), 5000);
        QTRY_COMPARE(noteInFile(platform, QStringLiteral("29")), QStringLiteral(" "));
        QVERIFY(platform.messages.isEmpty());
    }

    void noteChangedByAnotherCopyIsNotWrittenOver_data()
    {
        QTest::addColumn<QString>("typed"); // empty: only the mouse crosses the empty box
        QTest::newRow("the mouse crosses the stale empty box") << QString();
        QTest::newRow("a note typed into the stale box") << QStringLiteral("mine");
    }

    void noteChangedByAnotherCopyIsNotWrittenOver()
    {
        QFETCH(QString, typed);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        const QString path = fixture.bookPath();
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        QCOMPARE(w->txtNote->text(), QString());
        // the other copy writes its note while this one shows the section's empty note
        {
            auto other = Book::open(path);
            QVERIFY(other->writeNote(0, QStringLiteral("the other copy's note")));
        }
        if (typed.isEmpty()) {
            // the box shows the other note as soon as the mouse comes, and no blank is written
            QTest::mouseMove(w->txtNote->viewport(), QPoint(20, 5));
            QTest::mouseMove(w->txtNote->viewport(), QPoint(30, 8));
            QTRY_COMPARE(w->txtNote->text(), QStringLiteral("the other copy's note"));
            QVERIFY(!w->noteBinding()->isChanged());
        } else {
            typeNote(*w, typed);
        }
        goTo(*w, QStringLiteral("5"));
        QCOMPARE(noteInFile(platform, QStringLiteral("1")),
                 QStringLiteral("the other copy's note"));
        goTo(*w, QStringLiteral("1"));
        if (typed.isEmpty()) {
            // the design text holds nothing to keep: the other note is shown, nothing is said
            QCOMPARE(w->txtNote->text(), QStringLiteral("the other copy's note"));
            QCOMPARE(w->noteBinding()->unsavedCount(), 0);
            QTest::qWait(50);
            QVERIFY(platform.messages.isEmpty());
            return;
        }
        // both are kept: the other in the file, this one's in the box, and the user is told
        QCOMPARE(w->txtNote->text(), typed);
        QCOMPARE(w->noteBinding()->unsavedCount(), 1);
        QTRY_COMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.lastMessage().startsWith(QStringLiteral(
                     "The note on section 1 was changed in the book file by another program after "
                     "it was shown here, so your note was not written over it.\r\n\r\nThe book "
                     "file now holds:\r\nthe other copy's note\r\n\r\n")),
                 qPrintable(platform.lastMessage()));
        // moving on and back again does not write over the other note, nor tell again
        goTo(*w, QStringLiteral("9"));
        goTo(*w, QStringLiteral("1"));
        QCOMPARE(noteInFile(platform, QStringLiteral("1")),
                 QStringLiteral("the other copy's note"));
        QTest::qWait(50);
        QCOMPARE(platform.messages.size(), 1);
        // the user, having seen the other note, changes theirs: that is written
        w->txtNote->moveCursor(QTextCursor::End);
        typeNote(*w, QStringLiteral(", after all"));
        goTo(*w, QStringLiteral("5"));
        QCOMPARE(noteInFile(platform, QStringLiteral("1")), typed + QStringLiteral(", after all"));
        QCOMPARE(w->noteBinding()->unsavedCount(), 0);
    }

    void noteKeptBesideAnotherIsRescuedAtClosing()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        const QString path = fixture.bookPath();
        Book::open(path)->writeNote(0, QStringLiteral("theirs"));
        typeNote(*w, QStringLiteral("mine"));
        w->close();
        const QDir folder(platform.localPath(QStringLiteral("c:\\vornik")));
        const QStringList kept = folder.entryList({QStringLiteral("unsaved-notes-*.txt")});
        QCOMPARE(kept.size(), 1);
        QFile f(folder.filePath(kept.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("section 1:\r\nmine\r\n\r\n"));
        QCOMPARE(noteInFile(platform, QStringLiteral("1")), QStringLiteral("theirs"));
    }

    void typingOnReachesTheFileWithoutAPause_data()
    {
        QTest::addColumn<int>("noteSize"); // characters pasted before typing
        QTest::newRow("a short note") << 0;
        QTest::newRow("a 10 MB note of lines") << 10 * 1024 * 1024;
        QTest::newRow("a 10 MB note on one line") << -10 * 1024 * 1024;
    }

    void typingOnReachesTheFileWithoutAPause()
    {
        using Clock = FileWatch::Clock;
        using std::chrono::milliseconds;
        QFETCH(int, noteSize);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        QString pasted;
        if (noteSize != 0) {
            // negative: the same size without a line break
            QString line = QStringLiteral("a line of a very long note, pasted at once\n");
            if (noteSize < 0)
                line.chop(1);
            pasted = line.repeated(std::abs(noteSize) / line.size());
            QApplication::clipboard()->setText(pasted);
            w->txtNote->setFocus();
            QTest::keyClick(w->txtNote, Qt::Key_V, Qt::ControlModifier);
            pasted.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            // the paste itself is written first: the keys are timed from a quiet start
            QTRY_COMPARE_WITH_TIMEOUT(noteInFile(platform, QStringLiteral("1")).size(),
                                      pasted.size(), 10000);
        }
        const FileWatch watch(fixture.bookPath(), QStringLiteral("1"));
        // a key every 400 ms for six seconds: never two quiet seconds
        QString typed;
        std::vector<Clock::time_point> keys;
        for (int i = 0; i < 15; ++i) {
            typeNote(*w, QStringLiteral("k"));
            keys.push_back(Clock::now());
            typed += QLatin1Char('k');
            QTest::qWait(400);
        }
        const qint64 full = pasted.size() + typed.size();
        QTRY_VERIFY_WITH_TIMEOUT(watch.firstSeen(full).has_value(), 10000);
        // The first key starts the wait and the last ends the typing: each in the file within
        // about two seconds of it, the first while the keys go on. The program keeps to two; the
        // wider margin is for a busy machine, as this is the rule, not a measure of speed.
        for (const std::size_t i : {std::size_t(0), keys.size() - 1}) {
            const auto late = std::chrono::duration_cast<milliseconds>(
                *watch.firstSeen(pasted.size() + qint64(i) + 1) - keys[i]);
            QVERIFY2(late <= milliseconds(3500),
                     qPrintable(QStringLiteral("key %1 in the file %2 ms after it")
                                    .arg(i + 1)
                                    .arg(late.count())));
        }
        QVERIFY(noteInFile(platform, QStringLiteral("1")).endsWith(typed));
    }

    void longLineIsEditedAsOneLine()
    {
        TextBox box;
        box.setSplitsLongLines(true);
        const QString line = QStringLiteral("abcdefghi ").repeated(1000);
        QString model = QStringLiteral("first\r\n") + line + QStringLiteral("\r\nlast");
        box.setText(model);
        QVERIFY(box.document()->blockCount() > 3); // held in pieces
        QCOMPARE(box.text(), model);
        // where the first piece of the long line ends, in the text's own counting
        const qsizetype cut = 7 + box.document()->findBlockByNumber(1).length() - 1;
        box.setSel(cut - 5, 10);
        QCOMPARE(box.selStart(), cut - 5);
        QCOMPARE(box.selLength(), 10);
        QCOMPARE(box.selText(), model.mid(cut - 5, 10));
        // typing where the line was cut, Enter there, Backspace
        box.setSel(cut, 0);
        QTest::keyClicks(&box, QStringLiteral("XY"));
        model.insert(cut, QStringLiteral("XY"));
        QCOMPARE(box.text(), model);
        QTest::keyClick(&box, Qt::Key_Return);
        model.insert(cut + 2, QStringLiteral("\r\n"));
        QCOMPARE(box.text(), model);
        QTest::keyClick(&box, Qt::Key_Backspace);
        model.remove(cut + 2, 2);
        QCOMPARE(box.text(), model);
        // Backspace at the start of the next piece and Delete at the end of one take the
        // character beyond the cut, as within one line
        box.setTextCursor(QTextCursor(box.document()->findBlockByNumber(2)));
        QTest::keyClick(&box, Qt::Key_Backspace);
        model.remove(cut + 1, 1);
        QCOMPARE(box.text(), model);
        QTextCursor end(box.document()->findBlockByNumber(1));
        end.movePosition(QTextCursor::EndOfBlock);
        box.setTextCursor(end);
        QTest::keyClick(&box, Qt::Key_Delete);
        model.remove(cut + 1, 1);
        QCOMPARE(box.text(), model);
        // a selection over the cut replaced by a typed letter, and by Enter
        box.setSel(cut - 3, 6);
        QTest::keyClicks(&box, QStringLiteral("Z"));
        model.replace(cut - 3, 6, QStringLiteral("Z"));
        QCOMPARE(box.text(), model);
        box.setSel(cut - 3, 4000);
        QTest::keyClick(&box, Qt::Key_Return);
        model.replace(cut - 3, 4000, QStringLiteral("\r\n"));
        QCOMPARE(box.text(), model);
        // a long line pasted into the middle of a short one, and over a selection
        const QString pasted = QStringLiteral("0123456789").repeated(900);
        QApplication::clipboard()->setText(pasted);
        box.setSel(2, 0);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        model.insert(2, pasted);
        QCOMPARE(box.text(), model);
        QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
        box.setSel(4090, 20);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        model.replace(4090, 20, QStringLiteral("one\r\ntwo"));
        QCOMPARE(box.text(), model);
        // copied out of the box, the pieces are one line again
        box.setSel(0, model.size());
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString(model).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }

    void shutdownKeepsEveryUnsavedNoteInAFile()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        const QString path = fixture.bookPath();
        WriterHoldingLock lock(path);
        QVERIFY(lock.ok());
        goTo(*w, QStringLiteral("5"));
        typeNote(*w, QStringLiteral("kept on the way"));
        goTo(*w, QStringLiteral("9"));
        QVERIFY(platform.messages.isEmpty()); // a lock is tried again, not told at once
        typeNote(*w, QStringLiteral("typed just before closing"));
        QSignalSpy ended(w.get(), &frmMain::programEnded);
        w->close();
        QCOMPARE(ended.count(), 1);
        // one message, naming both, not one per section, and where their text is kept
        QCOMPARE(platform.messages.size(), 1);
        const QString text = platform.messages.last().text;
        QVERIFY2(text.startsWith(QStringLiteral(
                     "These notes could not be saved in the book file:\r\n\r\n"
                     "section 5: Another program is changing the book file at the moment.\r\n"
                     "section 9: Another program is changing the book file at the moment.\r\n\r\n"
                     "Their text has been written to ")),
                 qPrintable(text));
        QCOMPARE(platform.messages.last().title, QStringLiteral("Tessavel"));
        const QDir folder(platform.localPath(QStringLiteral("c:\\vornik")));
        const QStringList kept = folder.entryList({QStringLiteral("unsaved-notes-*.txt")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(text.contains(folder.filePath(kept.first())));
        QFile f(folder.filePath(kept.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("section 5:\r\nkept on the way\r\n\r\nsection 9:\r\ntyped just "
                                "before closing\r\n\r\n"));
    }

    void rescueFilesNeverReplaceOneAnother()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("vornik"));
        const QDateTime second(QDate(2026, 3, 21), QTime(9, 15, 30));
        // a file and a link of the first name are there already; the link points at a file
        // that must stay as it is
        QVERIFY(QDir().mkpath(folder));
        const QString first =
            QDir(folder).filePath(QStringLiteral("unsaved-notes-20260321-091530.txt"));
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        {
            QFile f(first);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier run's notes");
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("someone else's file");
        }
        QVERIFY(QFile::link(
            target, QDir(folder).filePath(QStringLiteral("unsaved-notes-20260321-091530-2.txt"))));
        // two copies closing in the same second
        const std::optional<QString> a = writeRescueFile(folder, "copy A's notes", second);
        const std::optional<QString> b = writeRescueFile(folder, "copy B's notes", second);
        QVERIFY(a && b);
        QVERIFY(*a != *b);
        auto content = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        QCOMPARE(content(*a), QByteArray("copy A's notes"));
        QCOMPARE(content(*b), QByteArray("copy B's notes"));
        QCOMPARE(content(first), QByteArray("an earlier run's notes"));
        QCOMPARE(content(target), QByteArray("someone else's file"));
        QCOMPARE(QFileInfo(*a).fileName(), QStringLiteral("unsaved-notes-20260321-091530-3.txt"));
    }

    // ---- the note search ----------------------------------------------------------------

    void noteSearchOpensAtTheTopRight()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->resize(300, 200);
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        QTest::keyClick(w->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
        QPointer<frmNoteSearch> dlg = w->noteSearchDialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Search Notes"));
        QCOMPARE(dlg->lblNoteSearch->text(), QStringLiteral("Find what:"));
        QTRY_COMPARE(dlg->frameGeometry().right() + 1, px(platform.screen.width()));
        QCOMPARE(dlg->frameGeometry().top(), 0);
        QVERIFY(dlg->cmdNoteSearch[0]->isDefault());
        // Close with an empty box says nothing
        QTest::mouseClick(dlg->cmdNoteSearch[1], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        QVERIFY(platform.messages.isEmpty());
    }

    void findYourNoteShowsTheNotePaneFirst()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        AppState state;
        state.gSettings.ViewNote = 0;
        auto w = openMainWindow(state, platform);
        w->mnuTools[frmMain::ToolsFindNote]->trigger();
        QVERIFY(isTrue(state.gSettings.ViewNote));
        QVERIFY(w->mnuView[frmMain::ViewNoteWindow]->isChecked());
        QVERIFY(w->noteSearchDialog());
        w->noteSearchDialog()->close();
    }

    void findFirstThenNextPastTheLast()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        setNotes(platform, {{2, QStringLiteral("a word on patience")},
                            {6, QStringLiteral("patience again")},
                            {19, QStringLiteral("no match here")},
                            {24, QStringLiteral("more Patience, and patience")}});
        AppState state;
        auto w = openMainWindow(state, platform);
        w->mnuTools_Click(frmMain::ToolsFindNote);
        frmNoteSearch* dlg = w->noteSearchDialog();
        QVERIFY(dlg);
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QCOMPARE(platform.lastMessage(), QStringLiteral("Please enter text to search for."));
        QCOMPARE(roman(*w), QStringLiteral("1"));
        platform.messages.clear();

        dlg->txtNoteSearch->setText(QStringLiteral("patience"));
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QCOMPARE(roman(*w), QStringLiteral("3"));
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Tessavel - Section: 3 ")));
        QCOMPARE(w->txtNote->selText(), QStringLiteral("patience"));
        QCOMPARE(w->txtNote->selStart(), 10);
        QCOMPARE(QApplication::focusWidget() == w->txtNote || w->focusWidget() == w->txtNote, true);
        QTest::mouseClick(dlg->cmdNoteSearch[2], Qt::LeftButton);
        QCOMPARE(roman(*w), QStringLiteral("7"));
        QTest::mouseClick(dlg->cmdNoteSearch[2], Qt::LeftButton);
        QCOMPARE(roman(*w), QStringLiteral("25"));
        QCOMPARE(w->txtNote->selStart(), 19); // the exact case, not the first "Patience"
        QVERIFY(platform.messages.isEmpty());
        QTest::mouseClick(dlg->cmdNoteSearch[2], Qt::LeftButton);
        QCOMPARE(platform.messageTexts(),
                 QStringList({QStringLiteral("No more text found with your attributes."),
                              QStringLiteral("No more notes contain the text: \n\npatience")}));
        QCOMPARE(roman(*w), QStringLiteral("25"));
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Tessavel - Section: 25 ")));
        QTest::mouseClick(dlg->cmdNoteSearch[3], Qt::LeftButton);
        QCOMPARE(roman(*w), QStringLiteral("7"));
        QCOMPARE(dlg->txtNoteSearch->text(), QStringLiteral("patience")); // kept between finds
        dlg->close();
    }

    void selectionInTheFoundNote_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("start");
        QTest::newRow("only in capitals: the first characters") << "PRAYER AT DAWN"
                                                                << "prayer" << 0;
        QTest::newRow("exact case after a line break") << "first\r\nprayer"
                                                       << "prayer" << 7;
        QTest::newRow("quote and percent are characters") << "50% o'clock"
                                                          << "% o'c" << 2;
    }

    void selectionInTheFoundNote()
    {
        QFETCH(QString, note);
        QFETCH(QString, search);
        QFETCH(int, start);
        FakePlatform platform;
        installBook(platform, readerBook());
        setNotes(platform, {{11, note}, {12, QStringLiteral("50 o'clock prayers")}});
        AppState state;
        auto w = openMainWindow(state, platform);
        w->mnuTools_Click(frmMain::ToolsFindNote);
        frmNoteSearch* dlg = w->noteSearchDialog();
        dlg->txtNoteSearch->setText(search);
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QCOMPARE(roman(*w), QStringLiteral("12"));
        QCOMPARE(w->txtNote->selStart(), start);
        QCOMPARE(w->txtNote->selLength(), search.size());
        QVERIFY(platform.messages.isEmpty());
        dlg->close();
    }

    void enterTwiceStaysOnTheFirstFound()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        setNotes(platform, {{4, QStringLiteral("dawn")}, {8, QStringLiteral("dawn")}});
        AppState state;
        auto w = openMainWindow(state, platform);
        w->mnuTools_Click(frmMain::ToolsFindNote);
        frmNoteSearch* dlg = w->noteSearchDialog();
        dlg->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dlg));
        QTest::keyClicks(dlg->txtNoteSearch, QStringLiteral("dawn"));
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Return);
        QCOMPARE(roman(*w), QStringLiteral("5"));
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Return);
        QCOMPARE(roman(*w), QStringLiteral("5"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("dawn")); // Enter did not go into the note
        QVERIFY(platform.messages.isEmpty());
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!w->noteSearchDialog());
    }

    void noteOutsideTheQueryIsNotFound()
    {
        MainWindowFixture fixture(readerBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        setNotes(platform, {{2, QStringLiteral("inside")}, {20, QStringLiteral("outside")}});
        fixture.open();
        state.gInQuery = true;
        w->records().setRecordSource(RecordSource::where(
            Condition::anyOf({Condition::bodyContains(QStringLiteral("Section 3 ")),
                              Condition::bodyContains(QStringLiteral("Section 9 "))})));
        w->records().refresh();
        w->mnuTools_Click(frmMain::ToolsFindNote);
        frmNoteSearch* dlg = w->noteSearchDialog();
        dlg->txtNoteSearch->setText(QStringLiteral("outside"));
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QCOMPARE(platform.lastMessage(),
                 QStringLiteral("No more notes contain the text: \n\noutside"));
        QCOMPARE(roman(*w), QStringLiteral("3"));
        platform.messages.clear();
        dlg->txtNoteSearch->setText(QStringLiteral("INSIDE"));
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QCOMPARE(roman(*w), QStringLiteral("3"));
        QVERIFY(platform.messages.isEmpty());
        dlg->close();
    }

    void noteTypedJustBeforeTheSearchIsFound()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        goTo(*w, QStringLiteral("14"));
        typeNote(*w, QStringLiteral("fresh ink"));
        goTo(*w, QStringLiteral("1"));
        w->mnuTools_Click(frmMain::ToolsFindNote);
        frmNoteSearch* dlg = w->noteSearchDialog();
        dlg->txtNoteSearch->setText(QStringLiteral("ink"));
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QCOMPARE(roman(*w), QStringLiteral("14"));
        dlg->close();
    }

    void findWithTheNotePaneOffClosesTheWindow()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        setNotes(platform, {{6, QStringLiteral("hidden pane")}});
        AppState state;
        auto w = openMainWindow(state, platform);
        w->mnuTools_Click(frmMain::ToolsFindNote);
        QPointer<frmNoteSearch> dlg = w->noteSearchDialog();
        w->mnuView_Click(frmMain::ViewNoteWindow); // the pane goes off while the window is open
        dlg->txtNoteSearch->setText(QStringLiteral("pane"));
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        QCOMPARE(roman(*w), QStringLiteral("7")); // the find stands
        QVERIFY(platform.messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestNotes)
#include "test_notes.moc"

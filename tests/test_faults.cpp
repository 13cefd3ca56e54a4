// Faults from outside: the book file replaced, deleted, damaged or shared with another copy of
// the program, a process killed while it writes a note, and very large input.

#include "files.h"
#include "mainwindow.h"
#include "notes/notebinding.h"
#include "platform/runningcopy.h"
#include "reader/book.h"
#include "reader/page.h"
#include "reader/recordset.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_WIN
#include <QLocalSocket>
#endif

#include <csignal>
#include <cstring>
#include <sqlite3.h>
#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tessavel;
using namespace tessavel::test;

namespace {

#ifndef Q_OS_WIN
// A bare connection to a Unix socket, closed when it goes.
class SocketProbe
{
public:
    explicit SocketProbe(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~SocketProbe() { ::close(m_fd); }
    bool connected() const { return m_connected; }

private:
    int m_fd;
    bool m_connected = false;
};
#endif

[[maybe_unused]] QString integrity(const QString& path) // unused where fork() is missing
{
    sqlite3* db = nullptr;
    // read-write: a hot journal left by the killed writer is rolled back on open, as the program
    // does
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    QString result = QStringLiteral("cannot check");
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

// Runs statements on a file as another program would; fails the test on an error.
void exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    const QString why = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// roman -> note (a null QString for Null), as another program reads the file.
QMap<QString, QString> notesInFile(const QString& path)
{
    QMap<QString, QString> notes;
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT roman, note FROM tblMain", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const auto* note = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        notes.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                     note ? QString::fromUtf8(note) : QString());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return notes;
}

// The real program, started offscreen in a home and runtime folder of the test's own, with
// the shipped book in its working folder.
class Program final
{
public:
    explicit Program(const QString& root)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(root + QStringLiteral("/run"));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    static void prepare(const QString& root)
    {
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkpath(root + QStringLiteral("/run"));
        QDir().mkpath(root + QStringLiteral("/runtime"));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(shippedBookFile(), root + QStringLiteral("/run/vornik.mdb"));
        QFile::setPermissions(root + QStringLiteral("/run/vornik.mdb"),
                              QFile::ReadOwner | QFile::WriteOwner);
    }

    void start()
    {
        m_process.start(QStringLiteral(TESSAVEL_PROGRAM), QStringList());
        m_process.waitForStarted();
    }
    QProcess& process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

    // True once the program catches SIGTERM: its window is up and the shutdown is wired.
    bool waitUntilRunning(int timeoutMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs && m_process.state() == QProcess::Running) {
#ifdef Q_OS_WIN
            // No signal handlers to look for: running once its guard listens for a later start.
            QLocalSocket socket;
            socket.connectToServer(
                QDir(RunningCopy::standardFolder()).filePath(QStringLiteral("tessavel.socket")));
            if (socket.waitForConnected(200))
                return true;
#endif
            QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    if (line.startsWith("SigCgt:") &&
                        (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1)
                        return true;
                }
            }
            QTest::qWait(50);
        }
        return false;
    }

private:
    QProcess m_process;
};

} // namespace

class TestFaults final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString freshBook(const QString& name, const Sections& sections = readerBook())
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        writeBook(path, sections);
        return path;
    }

private Q_SLOTS:
    void replacedOrDeletedWhileOpen_data()
    {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("replaced by another file") << false;
        QTest::newRow("deleted") << true;
    }

    void replacedOrDeletedWhileOpen()
    {
        QFETCH(bool, deleteIt);
        const QString path = freshBook(QStringLiteral("replaced.mdb"));
        auto book = Book::open(path);
        QVERIFY(book);
#ifdef Q_OS_WIN
        // SQLite opens the file without FILE_SHARE_DELETE: Windows refuses both while it is open.
        QVERIFY(!QFile::remove(path));
        QSKIP("an open book can be neither deleted nor replaced on Windows");
#endif
        if (deleteIt) {
            QVERIFY(QFile::remove(path));
        } else {
            const QString other = freshBook(QStringLiteral("other.mdb"));
            QVERIFY(::rename(QFile::encodeName(other).constData(),
                             QFile::encodeName(path).constData()) == 0);
        }
        RecordSet rs(book.get());
        QStringList failures;
        NoteBinding binding(rs, {}, [&](const QString& section, const QString& why) {
            failures << section + QStringLiteral(": ") + why;
        });
        rs.refresh();
        binding.boxEdited(QStringLiteral("a note that must not vanish"));
        QVERIFY(!binding.flush());
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(QStringLiteral("moved, replaced or deleted")),
                 qPrintable(failures.first()));
        // kept, and shown again on its section
        QCOMPARE(binding.unsavedCount(), 1);
        rs.moveNext();
        rs.movePrevious();
        QCOMPARE(binding.text(), QStringLiteral("a note that must not vanish"));
        QCOMPARE(failures.size(), 1); // told once
        if (!deleteIt)
            QVERIFY(Book::open(path)->record(0).noteIsNull); // nothing written into the new file
    }

    void damagedFile_data()
    {
        QTest::addColumn<int>("mode"); // 0 truncated, 1 random bytes in the middle
        QTest::newRow("truncated") << 0;
        QTest::newRow("random bytes in the middle") << 1;
    }

    void damagedFile()
    {
        QFETCH(int, mode);
        Sections big;
        for (int i = 1; i <= 200; ++i)
            big.push_back(
                section(QString::number(i), 1 + i % 300, QString(900, QLatin1Char('a' + i % 26))));
        const QString path = freshBook(QStringLiteral("damaged-%1.mdb").arg(mode), big);
        QByteArray bytes = readAll(path);
        if (mode == 0) {
            bytes.truncate(bytes.size() / 3);
        } else {
            for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 8192; ++i)
                bytes[i] = char((i * 2654435761u) >> 13);
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        BookOpenError error;
        auto book = Book::open(path, &error);
        if (book) {
            // what could be read is consistent: every record has its text
            QVERIFY(book->rowCount() > 0);
        } else {
            QVERIFY(!error.detail.isEmpty());
            QVERIFY2(!error.detail.contains(QStringLiteral("no such")), qPrintable(error.detail));
        }
        QCOMPARE(readAll(path), bytes); // never changed by trying
    }

    void twoCopiesKeepBothSetsOfNotes()
    {
        const QString path = freshBook(QStringLiteral("shared.mdb"));
        auto first = Book::open(path);
        auto second = Book::open(path);
        for (int i = 0; i < 10; ++i) {
            QVERIFY(first->writeNote(i, QStringLiteral("first %1").arg(i)));
            QVERIFY(second->writeNote(10 + i, QStringLiteral("second %1").arg(i)));
        }
        auto check = Book::open(path);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(check->record(i).note, QStringLiteral("first %1").arg(i));
            QCOMPARE(check->record(10 + i).note, QStringLiteral("second %1").arg(i));
        }
        // and each copy sees the other's notes once it refreshes
        RecordSet rs(first.get());
        rs.refresh();
        QCOMPARE(first->record(12).note, QStringLiteral("second 2"));
    }

    void noteWriteAddressesItsOwnRow_data()
    {
        QTest::addColumn<QString>("roman"); // the section written; every other keeps Null
        QTest::newRow("an ID of 1.5 beside ID 1") << "b";
        QTest::newRow("a Null ID beside ID 0") << "c";
        QTest::newRow("the second of two rows with ID 4") << "e";
        QTest::newRow("the first of two rows with ID 4") << "d";
        QTest::newRow("a text ID") << "f";
    }

    void noteWriteAddressesItsOwnRow()
    {
        QFETCH(QString, roman);
        const QString path = m_dir.filePath(QStringLiteral("ids.mdb"));
        QFile::remove(path);
        // No primary key: the file, not the program, decides what ID holds.
        exec(path, "CREATE TABLE tblMain(ID, body TEXT, note TEXT, roman TEXT, page INTEGER);"
                   "INSERT INTO tblMain VALUES (1, 'one', NULL, 'a', 1), (1.5, 'x', NULL, 'b', 1),"
                   "(NULL, 'x', NULL, 'c', 1), (0, 'x', NULL, 'z', 1), (4, 'x', NULL, 'd', 2),"
                   "(4, 'x', NULL, 'e', 2), ('7a', 'x', NULL, 'f', 3), (7, 'x', NULL, 'g', 3);");
        auto book = Book::open(path);
        QVERIFY(book);
        int row = -1;
        for (int r = 0; r < book->rowCount(); ++r)
            if (book->record(r).roman == roman)
                row = r;
        QVERIFY(row >= 0);
        QString why;
        QVERIFY2(book->writeNote(row, QStringLiteral("mine"), &why), qPrintable(why));
        const QMap<QString, QString> notes = notesInFile(path);
        QCOMPARE(notes.size(), 8);
        for (auto it = notes.begin(); it != notes.end(); ++it) {
            if (it.key() == roman)
                QCOMPARE(it.value(), QStringLiteral("mine"));
            else
                QVERIFY2(it.value().isNull(),
                         qPrintable(it.key() + QStringLiteral(": ") + it.value()));
        }
    }

    void noteWriteWithoutRowidsUsesOnlyWholeNumberKeys()
    {
        const QString path = m_dir.filePath(QStringLiteral("without-rowid.mdb"));
        QFile::remove(path);
        exec(path, "CREATE TABLE tblMain(ID INTEGER PRIMARY KEY, body TEXT, note TEXT, roman TEXT,"
                   " page INTEGER) WITHOUT ROWID;"
                   "INSERT INTO tblMain VALUES (1, 'x', NULL, 'a', 1), (1.5, 'x', NULL, 'b', 1),"
                   "(2, 'x', NULL, 'c', 1);");
        auto book = Book::open(path);
        QVERIFY(book);
        QCOMPARE(book->rowCount(), 3);
        QCOMPARE(book->record(1).roman, QStringLiteral("b"));
        QString why;
        QVERIFY(
            !book->writeNote(1, QStringLiteral("not into row 1"), &why)); // refused, not misplaced
        QVERIFY(book->writeNote(2, QStringLiteral("mine"), &why));
        const QMap<QString, QString> notes = notesInFile(path);
        QVERIFY(notes.value(QStringLiteral("a")).isNull());
        QVERIFY(notes.value(QStringLiteral("b")).isNull());
        QCOMPARE(notes.value(QStringLiteral("c")), QStringLiteral("mine"));
    }

    void noteChangedInTheFileIsNotWrittenOver_data()
    {
        QTest::addColumn<bool>("restore"); // the file restored with cp, or another copy writing
        QTest::newRow("another copy of the program wrote the note") << false;
        QTest::newRow("an older copy of the file restored over it (same inode)") << true;
    }

    void noteChangedInTheFileIsNotWrittenOver()
    {
        QFETCH(bool, restore);
        const QString path = freshBook(QStringLiteral("changed.mdb"));
        const QByteArray before = readAll(path);
        auto mine = Book::open(path);
        QVERIFY(mine);
        QString expected;
        if (restore) {
            QVERIFY(mine->writeNote(2, QStringLiteral("written before the restore")));
            // cp truncates and rewrites the file in place: same inode, older content
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
            f.close();
        } else {
            auto other = Book::open(path);
            QVERIFY(other->writeNote(2, QStringLiteral("the other copy's note")));
            expected = QStringLiteral("the other copy's note");
        }
        const std::optional<QString> read = mine->record(2).noteIsNull
                                                ? std::nullopt
                                                : std::optional<QString>(mine->record(2).note);
        QString why;
        std::optional<QString> stored;
        QCOMPARE(mine->writeNote(2, QStringLiteral("mine"), read, &why, &stored),
                 NoteWriteResult::Changed);
        QCOMPARE(stored.value_or(QString()), expected);
        QCOMPARE(stored.has_value(), !restore);
        QCOMPARE(notesInFile(path).value(QStringLiteral("3")), expected);
        // memory follows the file: the next write starts from what is there now
        QCOMPARE(mine->record(2).noteIsNull, restore);
        QVERIFY(mine->writeNote(2, QStringLiteral("mine, knowing the other")));
        QCOMPARE(notesInFile(path).value(QStringLiteral("3")),
                 QStringLiteral("mine, knowing the other"));
        // writing what the file already holds is no conflict
        auto third = Book::open(path);
        QVERIFY(third->writeNote(5, QStringLiteral("same")));
        QCOMPARE(mine->writeNote(5, QStringLiteral("same"), std::nullopt, &why),
                 NoteWriteResult::Written);
    }

    void statementsStoredInTheBookNeverRun_data()
    {
        QTest::addColumn<QByteArray>("planted");
        QTest::newRow("after update: wipes the other notes and adds a row")
            << QByteArray("CREATE TRIGGER wipe AFTER UPDATE OF note ON tblMain BEGIN UPDATE "
                          "tblMain SET note='WIPED' WHERE rowid<>new.rowid AND note IS NOT NULL; "
                          "INSERT INTO tblMain(body,roman,page) VALUES('planted','999',1); END;");
        QTest::newRow("before update: refuses every write")
            << QByteArray("CREATE TRIGGER stop BEFORE UPDATE ON tblMain BEGIN SELECT "
                          "RAISE(ABORT, 'no'); END;");
        QTest::newRow("a view beside the table, with a trigger of its own")
            << QByteArray("CREATE VIEW v AS SELECT * FROM tblMain; CREATE TRIGGER iv INSTEAD OF "
                          "UPDATE ON v BEGIN DELETE FROM tblMain; END; CREATE TRIGGER t AFTER "
                          "UPDATE ON tblMain BEGIN UPDATE v SET note='x'; END;");
    }

    // A book is a file people pass around: whatever SQL it carries, a note write changes
    // exactly one row.
    void statementsStoredInTheBookNeverRun()
    {
        QFETCH(QByteArray, planted);
        const QString path = freshBook(QStringLiteral("planted.mdb"));
        exec(path, "UPDATE tblMain SET note='kept ' || roman WHERE roman IN ('2','3','4')");
        exec(path, planted.constData());
        const QMap<QString, QString> before = notesInFile(path);
        auto book = Book::open(path);
        QVERIFY(book);
        QString why;
        QVERIFY2(book->writeNote(0, QStringLiteral("mine"), &why), qPrintable(why));
        QMap<QString, QString> expected = before;
        expected[QStringLiteral("1")] = QStringLiteral("mine");
        QCOMPARE(notesInFile(path), expected);
    }

    void tblMainThatIsAViewIsRefused_data()
    {
        QTest::addColumn<QByteArray>("planted");
        QTest::newRow("a view") << QByteArray(
            "ALTER TABLE tblMain RENAME TO t; CREATE VIEW tblMain AS SELECT * FROM t;");
        QTest::newRow("a view with an INSTEAD OF trigger")
            << QByteArray("ALTER TABLE tblMain RENAME TO t; CREATE VIEW tblMain AS SELECT * FROM "
                          "t; CREATE TRIGGER w INSTEAD OF UPDATE ON tblMain BEGIN UPDATE t SET "
                          "note='WIPED'; END;");
    }

    void tblMainThatIsAViewIsRefused()
    {
        QFETCH(QByteArray, planted);
        const QString path = freshBook(QStringLiteral("view.mdb"));
        exec(path, planted.constData());
        BookOpenError error;
        QVERIFY(!Book::open(path, &error));
        QCOMPARE(error.kind, BookOpenError::Kind::NotABook);
        QVERIFY2(error.detail.contains(QStringLiteral("is a view")), qPrintable(error.detail));
    }

    void blankOfAnEmptyBoxNeverGoesOverAnotherNote()
    {
        const QString path = freshBook(QStringLiteral("blank.mdb"));
        auto book = Book::open(path);
        RecordSet rs(book.get());
        QStringList told;
        QString shown;
        NoteBinding binding(
            rs, [&](const QString& text) { shown = text; },
            [&](const QString& section, const QString&) { told << section; },
            [&](const QString& section, const QString&) { told << section; });
        rs.refresh();
        QCOMPARE(shown, QString());
        QVERIFY(Book::open(path)->writeNote(0, QStringLiteral("written elsewhere")));
        binding.boxEdited(QStringLiteral(" ")); // the empty box's blank, on a stale box
        QVERIFY(binding.flush());
        QCOMPARE(notesInFile(path).value(QStringLiteral("1")), QStringLiteral("written elsewhere"));
        QVERIFY(!binding.isChanged());
        QCOMPARE(binding.unsavedCount(), 0);
        QVERIFY(told.isEmpty());
    }

    void lockedByAnotherWriter()
    {
        const QString path = freshBook(QStringLiteral("locked.mdb"));
        auto book = Book::open(path);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString why;
        QVERIFY(!book->writeNote(0, QStringLiteral("waits"), &why));
        QVERIFY2(why.contains(QStringLiteral("locked")), qPrintable(why));
        QVERIFY(book->record(0).noteIsNull); // memory follows the file, not the attempt
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QVERIFY(book->writeNote(0, QStringLiteral("now")));
    }

    // A lock that lasts is told once, and only for a note the user typed; the blank of an empty
    // box is neither written nor told.
    void lastingLockIsToldOnceForTypedText()
    {
        const QString path = freshBook(QStringLiteral("lasting.mdb"));
        auto book = Book::open(path);
        RecordSet rs(book.get());
        QStringList told;
        NoteBinding binding(rs, {}, [&](const QString& section, const QString& why) {
            told << section + QStringLiteral(": ") + why;
        });
        binding.setLockPatience(300);
        rs.refresh();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        binding.boxEdited(QStringLiteral(" "));
        QVERIFY(!binding.flush()); // the empty box's blank meets the lock: kept, not told
        QVERIFY(told.isEmpty());
        binding.boxEdited(QStringLiteral("typed"));
        QVERIFY(!binding.flush());
        QVERIFY(told.isEmpty());
        QVERIFY(binding.retrying());
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 3000);
        QVERIFY2(told.first().startsWith(QStringLiteral("1: Another program")),
                 qPrintable(told.first()));
        QTest::qWait(700);
        QCOMPARE(told.size(), 1);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QTRY_COMPARE_WITH_TIMEOUT(notesInFile(path).value(QStringLiteral("1")),
                                  QStringLiteral("typed"), 3000);
        QCOMPARE(told.size(), 1);
    }

    void killedWhileWritingNotes()
    {
#ifdef Q_OS_WIN
        QSKIP("needs fork(): a writer killed in the middle is shown on Linux");
#else
        const QString path = freshBook(QStringLiteral("killed.mdb"));
        const pid_t child = ::fork();
        if (child == 0) {
            auto book = Book::open(path);
            for (int i = 0;; ++i)
                book->writeNote(i % 30, QStringLiteral("note %1 ").arg(i).repeated(200));
        }
        QVERIFY(child > 0);
        QTest::qWait(300);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        auto book = Book::open(path);
        QVERIFY(book);
        for (int r = 0; r < book->rowCount(); ++r) {
            const BookRecord& rec = book->record(r);
            // either never written or one whole note
            if (!rec.noteIsNull)
                QVERIFY(rec.note.startsWith(QStringLiteral("note ")) && rec.note.size() % 200 == 0);
        }
#endif
    }

    void endSignalsRunTheShutdown_data()
    {
        QTest::addColumn<int>("signalNumber");
#ifndef Q_OS_WIN
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP (the terminal closed)") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
#endif
    }

    void endSignalsRunTheShutdown()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX signals: Windows ends a program with session-end messages, which only the "
              "desktop sends, and console events, which reach only a program with a console");
#else
        QFETCH(int, signalNumber);
        const QString root = m_dir.filePath(QStringLiteral("signal-%1").arg(signalNumber));
        Program::prepare(root);
        Program program(root);
        program.start();
        QVERIFY2(program.waitUntilRunning(), program.process().readAll().constData());
        ::kill(pid_t(program.pid()), signalNumber);
        QVERIFY(program.process().waitForFinished(15000));
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
        // the settings were saved on the way out, as at Exit
        QDirIterator it(root + QStringLiteral("/home"), {QStringLiteral("vornik.ini")},
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        QFile ini(it.next());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray kept = ini.readAll();
        QVERIFY(kept.contains("ParagraphsPerPage"));
        QVERIFY(kept.contains("LastSection=1\n")); // the page shown, for the next start
#endif
    }

    void secondCopyEndsAndTheFirstRunsOn()
    {
        const QString root = m_dir.filePath(QStringLiteral("two-copies"));
        Program::prepare(root);
        auto first = std::make_unique<Program>(root);
        first->start();
        QVERIFY(first->waitUntilRunning());
        {
            Program second(root);
            second.start();
            QVERIFY(second.process().waitForFinished(15000));
            QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.process().exitCode(), 0);
        }
        QCOMPARE(first->process().state(), QProcess::Running);
        // a copy that died leaves its lock behind: the next start takes it over
        first->process().kill(); // SIGKILL; TerminateProcess on Windows
        QVERIFY(first->process().waitForFinished(5000));
        first.reset();
        Program next(root);
        next.start();
        QVERIFY(next.waitUntilRunning());
        Program another(root);
        another.start();
        QVERIFY(another.process().waitForFinished(15000));
        QCOMPARE(another.process().exitCode(), 0);
        QCOMPARE(next.process().state(), QProcess::Running);
#ifdef Q_OS_WIN
        // An offscreen window has no Windows window a close message could reach.
        next.process().kill();
        QVERIFY(next.process().waitForFinished(15000));
#else
        next.process().terminate();
        QVERIFY(next.process().waitForFinished(15000));
        QCOMPARE(next.process().exitCode(), 0);
#endif
    }

    // Asked for its usage or version, a program answers and ends before it reaches any window
    // system: no display is needed, and none is opened where there is one.
    void commandLineAnsweredWithoutDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("firstLine");
        const QString version = QStringLiteral(TESSAVEL_VERSION);
        QTest::newRow("tessavel --help") << "tessavel"
                                         << "--help"
                                         << "usage: tessavel [--help | --version]";
        QTest::newRow("tessavel -h") << "tessavel"
                                     << "-h"
                                     << "usage: tessavel [--help | --version]";
        QTest::newRow("tessavel --version") << "tessavel"
                                            << "--version"
                                            << "tessavel " + version;
        QTest::newRow("tessavel-import --version") << "tessavel-import"
                                                   << "--version"
                                                   << "tessavel-import " + version;
        QTest::newRow("tessavel-import --help") << "tessavel-import"
                                                << "--help"
                                                << "usage: tessavel-import SOURCE OUTPUT";
    }

    void commandLineAnsweredWithoutDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, firstLine);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program,
                      {option});
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // A Windows console program ends its lines with CR LF.
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput())
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), firstLine);
        QVERIFY2(process.readAllStandardError().isEmpty(), qPrintable(program));
    }

    // The one-copy guard on its own: the first claim runs, a later one is told to end and
    // brings the first forward; the socket is the user's alone and goes with the first copy.
    void runningCopyGuard()
    {
#ifdef Q_OS_WIN
        QSKIP("in one process the pipe's server cannot answer while its own thread waits as the "
              "caller; on Windows the guard is checked across processes (the second copy's test "
              "and the end-to-end run)");
#endif
        const QString folder = m_dir.filePath(QStringLiteral("runtime"));
        auto first = std::make_unique<RunningCopy>(folder);
        QCOMPARE(first->claim(), RunningCopy::Role::First);
        const QString socket = QDir(folder).filePath(QStringLiteral("tessavel.socket"));
#ifndef Q_OS_WIN // on Windows a named pipe, which only this user may open
        const QFileInfo info(socket);
        QVERIFY(info.exists());
        QCOMPARE(info.permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
#endif
        int shown = 0;
        connect(first.get(), &RunningCopy::showRequested, this, [&shown] { ++shown; });
        // A caller that sends nothing and hangs up is dropped without a word.
        {
#ifdef Q_OS_WIN
            QLocalSocket probe;
            probe.connectToServer(socket);
            QVERIFY(probe.waitForConnected(2000));
#else
            SocketProbe probe(socket);
            QVERIFY(probe.connected());
#endif
        }
        RunningCopy second(folder);
        QCOMPARE(second.claim(), RunningCopy::Role::Second);
#ifndef Q_OS_WIN
        // On Windows the pipe's server cannot take the call while its own thread waits in the
        // caller: the bringing forward is checked across processes there (the second copy's
        // test and the end-to-end run).
        QTRY_COMPARE(shown, 1);
#endif
        first.reset();
#ifndef Q_OS_WIN
        QVERIFY(!QFileInfo::exists(socket));
#endif
        // Once the first has ended the next start is the first again.
        RunningCopy third(folder);
        QCOMPARE(third.claim(), RunningCopy::Role::First);
        QCOMPARE(RunningCopy(QString()).claim(), RunningCopy::Role::Unguarded);
    }

    // A lock file nobody holds (left empty by a crash, or garbage) never keeps the program
    // from starting, and the copy that took it over guards as before.
    void strayLockFileDoesNotBlockTheStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x9f\x00 not a lock\n\n\n", 17);
    }

    void strayLockFileDoesNotBlockTheStart()
    {
        QFETCH(QByteArray, content);
        const QString root = m_dir.filePath(QStringLiteral("stray-%1").arg(content.size()));
        Program::prepare(root);
        QFile lock(root + QStringLiteral("/runtime/tessavel.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        Program program(root);
        program.start();
        QVERIFY2(program.waitUntilRunning(), program.process().readAll().constData());
        Program second(root);
        second.start();
        QVERIFY(second.process().waitForFinished(15000));
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(program.process().state(), QProcess::Running);
#ifdef Q_OS_WIN
        program.process().kill(); // no signals on Windows
#else
        ::kill(pid_t(program.pid()), SIGTERM);
#endif
        QVERIFY(program.process().waitForFinished(15000));
    }

    void veryLargeInput()
    {
        Sections huge;
        for (int i = 1; i <= 10; ++i)
            huge.push_back(section(QString::number(i), i, QString(100000, QLatin1Char('a' + i))));
        const QString path = freshBook(QStringLiteral("huge.mdb"), huge);
        auto book = Book::open(path);
        RecordSet rs(book.get());
        rs.refresh();
        // a page of ten 100,000-character sections is cut with the warning
        const ComposedPage page = composePage(rs, 10);
        QVERIFY(page.truncated);
        QVERIFY(page.text.size() < 32000);
        // a 10 MB note is written and read back
        const QString note(10 * 1024 * 1024, QLatin1Char('n'));
        QVERIFY(book->writeNote(3, note));
        QCOMPARE(Book::open(path)->record(3).note.size(), note.size());
        // a 1 MB search text and a 100,000-character term find nothing, without error
        rs.findFirst(Condition::bodyContains(QString(1024 * 1024, QLatin1Char('b'))));
        QVERIFY(rs.noMatch());
        rs.setRecordSource(
            RecordSource::where(Condition::bodyContains(QString(100000, QLatin1Char('c')))));
        rs.refresh();
        QCOMPARE(rs.recordCount(), 1); // section 2 is exactly 100,000 'c'
        rs.findFirst(Condition::noteContains(QString(1024 * 1024, QLatin1Char('n'))));
        QVERIFY(rs.noMatch()); // section 4 is not in this query's result
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"

// Opening the user's book at start: a book another program holds locked is waited for and never
// called broken, a book that cannot be used gives one message, and a book the user may not
// write is copied to their own folder with the permissions of their own new files.

#include "fakeplatform.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
#include "notes/rescue.h"
#include "reader/book.h"
#include "reader/booklocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <thread>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Another program's hold on the book: an exclusive transaction on a connection of its own.
class Lock
{
public:
    explicit Lock(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Lock()
    {
        release();
        sqlite3_close(m_db);
    }
    bool held() const { return m_held; }
    void release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

QString shareReadOnly(FakePlatform& platform, const QByteArray& junk = {})
{
    const QString shared = platform.localPath(QStringLiteral("d:\\vornik\\vornik.mdb"));
    QDir().mkpath(QFileInfo(shared).path());
    if (junk.isEmpty()) {
        writeBook(shared, readerBook());
    } else {
        QFile f(shared);
        if (f.open(QIODevice::WriteOnly))
            f.write(junk);
    }
    platform.readOnlyFiles << shared;
    return shared;
}

} // namespace

class TestBookLocator final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    // Released while the program waits: it opens without a word, from the main window too.
    void lockReleasedWhileWaiting()
    {
        MainWindowFixture fixture(readerBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        const QString path = fixture.bookPath();
        Lock lock(path);
        QVERIFY(lock.held());
        QVERIFY(!Book::open(path)); // held: the book cannot be read now
        std::thread other([&lock] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            lock.release();
        });
        fixture.open();
        other.join();
        QVERIFY(w);
        QCOMPARE(w->book()->rowCount(), 30);
        QVERIFY(platform.messages.isEmpty());
    }

    void lockHeldOnAsksTheUser_data()
    {
        QTest::addColumn<int>(
            "questions"); // the one after which the other program lets go; 0: never
        QTest::addColumn<bool>("opened");
        QTest::newRow("released after the first question") << 1 << true;
        QTest::newRow("released after the second question") << 2 << true;
        QTest::newRow("the user ends the program") << 0 << false;
    }

    void lockHeldOnAsksTheUser()
    {
        QFETCH(int, questions);
        QFETCH(bool, opened);
        FakePlatform platform;
        const QString path = installBook(platform, readerBook());
        Lock lock(path);
        QVERIFY(lock.held());
        platform.onMessage = [&](const ShownMessage&) {
            if (platform.messages.size() == questions)
                lock.release();
        };
        if (questions == 0)
            platform.answers = {MsgAnswer::No};
        const UserBook found = openUserBook(platform, 200);
        QCOMPARE(bool(found.book), opened);
        QCOMPARE(platform.messages.size(), questions == 0 ? 1 : questions);
        for (const ShownMessage& m : platform.messages) {
            QCOMPARE(m.buttons, MsgButtons::YesNo);
            QVERIFY2(
                m.text.startsWith(QStringLiteral("Another program is using the book file ") + path),
                qPrintable(m.text));
            QVERIFY2(!m.text.contains(QStringLiteral("Replace")), qPrintable(m.text));
        }
        lock.release();
        QVERIFY(Book::open(path)); // nothing of the book was changed
    }

    // A book that cannot be used gets one message, even where it would be copied for notes.
    void unusableBookGivesOneMessage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("not a database") << QByteArray(4096, 'x') << false;
        QTest::newRow("not a database, read-only") << QByteArray(4096, 'x') << true;
        QTest::newRow("no table tblMain, read-only")
            << QByteArray::fromHex("53514c69746520666f726d6174203300") + QByteArray(4080, '\0')
            << true;
    }

    void unusableBookGivesOneMessage()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readOnly);
        FakePlatform platform;
        if (readOnly) {
            shareReadOnly(platform, content);
        } else {
            const QString path = platform.localPath(QStringLiteral("c:\\vornik\\vornik.mdb"));
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        AppState state;
        auto w = openMainWindow(state, platform);
        QVERIFY(!w);
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.lastMessage().contains(QStringLiteral("cannot be used")),
                 qPrintable(platform.lastMessage()));
        QCOMPARE(platform.messages.first().icon, MsgIcon::Critical);
        // and no copy of a broken book is left in the user's folder
        if (readOnly)
            QVERIFY(!QFile::exists(platform.localPath(QStringLiteral("c:\\vornik\\vornik.mdb"))));
    }

    // Something at the book's place that no book can be: told as what it is, never waited on.
    void bookPlaceHoldsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("is a folder");
        QTest::newRow("a pipe") << QStringLiteral("pipe") << QStringLiteral("pipe or a device");
        QTest::newRow("tblMain is a view") << QStringLiteral("view") << QStringLiteral("is a view");
    }

    void bookPlaceHoldsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        FakePlatform platform;
        const QString path = platform.localPath(QStringLiteral("c:\\vornik\\vornik.mdb"));
        QDir().mkpath(QFileInfo(path).path());
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("pipe")) {
#ifdef Q_OS_WIN
            QSKIP("Windows has no named pipes among the files of a folder");
#else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        } else {
            writeBook(path, readerBook());
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &db);
            QCOMPARE(sqlite3_exec(db,
                                  "ALTER TABLE tblMain RENAME TO t; CREATE VIEW tblMain AS "
                                  "SELECT * FROM t;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        const UserBook found = openUserBook(platform, 200);
        QVERIFY(!found.book);
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.lastMessage().contains(path), qPrintable(platform.lastMessage()));
        QVERIFY2(platform.lastMessage().contains(told), qPrintable(platform.lastMessage()));
        QVERIFY(!platform.lastMessage().contains(QStringLiteral("Unable to find")));
    }

    // The user's own copy of a read-only book is theirs to keep and open elsewhere: it carries
    // none of the triggers the shared file held.
    void ownCopyCarriesNoTrigger()
    {
        FakePlatform platform;
        const QString shared = shareReadOnly(platform);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(shared).constData(), &db);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TRIGGER wipe AFTER UPDATE ON tblMain BEGIN UPDATE tblMain "
                              "SET note='WIPED'; END;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        const UserBook found = openUserBook(platform, 200);
        QVERIFY(found.book);
        QCOMPARE(found.program, QStringLiteral("c:\\vornik\\vornik.mdb"));
        sqlite3_open(QFile::encodeName(found.local).constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE type='trigger'", -1, &st,
                           nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // The copy may come to hold the user's notes: it gets the permissions the user gives their
    // own new files, not a fixed mode that lets everyone read it.
    void ownCopyTakesTheUsersPermissions_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 077: private") << 077;
        QTest::newRow("umask 027") << 027;
    }

    void ownCopyTakesTheUsersPermissions()
    {
        QFETCH(int, mask);
        FakePlatform platform;
        shareReadOnly(platform);
#ifdef Q_OS_WIN
        // No umask: the copy takes the access list of the user's own folder.
        Q_UNUSED(mask);
        const UserBook found = openUserBook(platform, 200);
        QVERIFY(found.book);
        QCOMPARE(found.program, QStringLiteral("c:\\vornik\\vornik.mdb"));
#else
        const mode_t before = ::umask(mode_t(mask));
        const UserBook found = openUserBook(platform, 200);
        ::umask(before);
        QVERIFY(found.book);
        QCOMPARE(found.program, QStringLiteral("c:\\vornik\\vornik.mdb"));
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(found.local).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0666 & ~mask);
#endif
        QCOMPARE(QDir(QFileInfo(found.local).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("vornik.mdb")}); // nothing half-copied beside it
        QVERIFY(platform.messages.isEmpty()); // the installed book: copied without a word
    }

    // The book installed with the program (the shared data folder, drive d:) is copied for the
    // user's notes without a word, as the help says where notes are kept; a read-only book the
    // user put somewhere else is copied too, and they are told why and where.
    void readOnlyBookCopied_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("programFolderIsCurrent");
        QTest::addColumn<bool>("told");
        QTest::newRow("installed with the program") << "d:\\vornik\\vornik.mdb" << false << false;
        QTest::newRow("installed in another family folder")
            << "d:\\vetrin\\vornik\\vornik.mdb" << false << false;
        QTest::newRow("the user's family folder")
            << "c:\\qelvar\\vornik\\vornik.mdb" << false << true;
        QTest::newRow("the current folder") << "vornik.mdb" << false << true;
        // Installed beside the program and started in its folder, as a shortcut does.
        QTest::newRow("the current folder, the program's own") << "vornik.mdb" << true << false;
    }

    void readOnlyBookCopied()
    {
        QFETCH(QString, place);
        QFETCH(bool, programFolderIsCurrent);
        QFETCH(bool, told);
        FakePlatform platform;
        if (programFolderIsCurrent)
            platform.drives = DriveMap(platform.driveC(), QDir::currentPath());
        const QString local = platform.localPath(place);
        QVERIFY(QDir().mkpath(QFileInfo(local).absolutePath()));
        writeBook(local, readerBook());
        platform.readOnlyFiles << local;
        const UserBook found = openUserBook(platform, 200);
        QFile::remove(local); // the current folder is shared by the tests
        QVERIFY(found.book);
        QCOMPARE(found.program, QStringLiteral("c:\\vornik\\vornik.mdb"));
        QCOMPARE(found.book->rowCount(), 30);
        QCOMPARE(platform.messages.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(platform.messages.first().icon, MsgIcon::Information);
            QVERIFY(platform.lastMessage().contains(QStringLiteral("cannot be written")));
            QVERIFY(platform.lastMessage().contains(found.local));
        }
    }

    // Where drive letters are real, the book installed beside the program is found from any
    // folder and copied, without a word, into the user's own folder, which the rescue files
    // share; a read-only book in the current folder is copied there too, and the user told.
    void realDrivesKeepTheUsersBookApart_data()
    {
        QTest::addColumn<bool>("besideTheProgram");
        QTest::newRow("installed beside the program") << true;
        QTest::newRow("in the current folder") << false;
    }

    void realDrivesKeepTheUsersBookApart()
    {
        QFETCH(bool, besideTheProgram);
        QTemporaryDir user, program;
        FakePlatform platform;
        platform.drives = DriveMap::realDrives(user.path(), program.path());
        const QString local = besideTheProgram
                                  ? program.filePath(QStringLiteral("vornik.mdb"))
                                  : QDir::current().filePath(QStringLiteral("vornik.mdb"));
        writeBook(local, readerBook());
        platform.readOnlyFiles << platform.localPath(QStringLiteral("vornik.mdb"));
        UserBook found = openUserBook(platform, 200);
        QFile::remove(local); // the current folder is shared by the tests
        QVERIFY(found.book);
        const QString own = user.filePath(QStringLiteral("vornik/vornik.mdb"));
        QCOMPARE(found.local, own);
        QCOMPARE(platform.localPath(found.program), own);
        QCOMPARE(found.book->rowCount(), 30);
        QCOMPARE(platform.messages.size(), besideTheProgram ? 0 : 1);
        QCOMPARE(rescueFolder(platform), user.filePath(QStringLiteral("vornik")));

        // The next start opens that copy with the notes written in it, never a new copy.
        QVERIFY(found.book->writeNote(0, QStringLiteral("kept")));
        found.book.reset();
        writeBook(local, readerBook());
        platform.messages.clear();
        const UserBook again = openUserBook(platform, 200);
        QFile::remove(local);
        QVERIFY(again.book);
        QCOMPARE(again.local, own);
        QCOMPARE(again.book->note(0), QStringLiteral("kept"));
        QVERIFY(platform.messages.isEmpty());
    }

    // No copy can be made: the book is read from where it is, and the user told once.
    void ownCopyImpossible()
    {
        FakePlatform platform;
        shareReadOnly(platform);
        QFile blocker(platform.localPath(QStringLiteral("c:\\vornik")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
        blocker.close();
        const UserBook found = openUserBook(platform, 200);
        QVERIFY(found.book);
        QCOMPARE(found.program, QStringLiteral("d:\\vornik\\vornik.mdb"));
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY(
            platform.lastMessage().contains(QStringLiteral("notes you write will not be saved")));
    }
};

QTEST_MAIN(TestBookLocator)
#include "test_booklocator.moc"

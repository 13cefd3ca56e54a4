// Opening the user's book at start: a book another program holds locked is waited for and never
// called broken, a book that cannot be used gives one message, and a book the user may not
// write is copied to their own folder with the permissions of their own new files.

#include "fakeplatform.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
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
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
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
        QCOMPARE(QDir(QFileInfo(found.local).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("vornik.mdb")}); // nothing half-copied beside it
        QCOMPARE(platform.messages.size(), 1);
        QCOMPARE(platform.messages.first().icon, MsgIcon::Information);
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

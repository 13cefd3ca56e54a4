// One running copy per user: stray lock files never block a start, a live copy that does not
// answer is told, the guard outlives its folder, and the socket neither hoards connections nor
// misses a request that comes in pieces.

#include "platform/runningcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace tessavel;

namespace {

QString lockIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("tessavel.lock"));
}

QString socketIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("tessavel.socket"));
}

std::unique_ptr<QLocalSocket> connectTo(const QString& folder)
{
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(socketIn(folder));
    return s;
}

} // namespace

class TestRunningCopy final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strayLockIsTakenOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("random bytes") << QStringLiteral("garbage");
        QTest::newRow("another host's") << QStringLiteral("host");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a dangling link") << QStringLiteral("link");
    }

    void strayLockIsTakenOver()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString lock = lockIn(dir.path());
        QFile f(lock);
        if (kind == QLatin1String("empty")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("garbage")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromHex("9f00ff17c3280a0a41"));
        } else if (kind == QLatin1String("host")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(::getpid()) + "\ntessavel\nsomewhere-else.example\n");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(lock));
        } else {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), lock));
        }
        f.close();
        RunningCopy copy(dir.path());
        QCOMPARE(copy.claim(), RunningCopy::Role::First);
        qint64 pid = 0;
        QString host;
        QString app;
        QVERIFY(QLockFile(lock).getLockInfo(&pid, &host, &app));
        QCOMPARE(pid, qint64(::getpid()));
        // and it answers a later start
        QSignalSpy shown(&copy, &RunningCopy::showRequested);
        auto client = connectTo(dir.path());
        QVERIFY(client->waitForConnected(1000));
        client->write("show\n");
        QTRY_COMPARE(shown.count(), 1);
    }

    // A copy of this host that lives but never answers: the start ends with a reason, and the
    // lock is left to its owner.
    void liveCopyThatDoesNotAnswerIsTold()
    {
        QTemporaryDir dir;
        QLockFile held(lockIn(dir.path()));
        QVERIFY(held.tryLock(0));
        RunningCopy copy(dir.path());
        QCOMPARE(copy.claim(), RunningCopy::Role::Blocked);
        QVERIFY2(copy.problem().contains(QString::number(::getpid())), qPrintable(copy.problem()));
        QVERIFY(held.isLocked());
        QVERIFY(QFileInfo::exists(lockIn(dir.path())));
    }

    void withoutARuntimeFolderAPrivateOneIsUsed()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = RunningCopy::standardFolder();
        qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY(!folder.isEmpty());
        struct stat st
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::getuid());
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    // The desktop may empty or remove the runtime folder under a running copy: the lock and
    // socket come back, so a later start still finds this copy.
    void guardOutlivesItsFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("runtime"));
        RunningCopy copy(folder);
        QCOMPARE(copy.claim(), RunningCopy::Role::First);
        QVERIFY(QDir(folder).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockIn(folder)), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketIn(folder)), 5000);
        QSignalSpy shown(&copy, &RunningCopy::showRequested);
        auto client = connectTo(folder);
        QVERIFY(client->waitForConnected(1000));
        client->write("show\n");
        QTRY_COMPARE(shown.count(), 1);
        // and a second claim in that folder is a second copy
        QLockFile other(lockIn(folder));
        QVERIFY(!other.tryLock(0));
    }

    void requestsOnTheSocket_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<int>("shows");
        QTest::newRow("whole") << QByteArrayList{"show\n"} << 1;
        QTest::newRow("split over two writes") << QByteArrayList{"sh", "ow\n"} << 1;
        QTest::newRow("one byte at a time") << QByteArrayList{"s", "h", "o", "w", "\n"} << 1;
        QTest::newRow("unknown word") << QByteArrayList{"quit\n"} << 0;
        QTest::newRow("too long, never ending") << QByteArrayList{QByteArray(4096, 'x')} << 0;
        QTest::newRow("silent") << QByteArrayList{} << 0;
    }

    // Every connection ends: after its request, after a few bytes too many, or after a second
    // of silence.
    void requestsOnTheSocket()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(int, shows);
        QTemporaryDir dir;
        RunningCopy copy(dir.path());
        QCOMPARE(copy.claim(), RunningCopy::Role::First);
        QSignalSpy shown(&copy, &RunningCopy::showRequested);
        auto client = connectTo(dir.path());
        QVERIFY(client->waitForConnected(1000));
        for (const QByteArray& piece : pieces) {
            client->write(piece);
            client->flush();
            QTest::qWait(100);
        }
        QTRY_COMPARE_WITH_TIMEOUT(client->state(), QLocalSocket::UnconnectedState, 3000);
        QCOMPARE(shown.count(), shows);
        QTRY_COMPARE(copy.openConnections(), 0);
    }

    // Thousands of connections that say nothing cannot take the program's descriptors: only a
    // few are held at a time, all go within a second or two, and a start is still answered.
    void floodOfIdleConnections()
    {
        QTemporaryDir dir;
        RunningCopy copy(dir.path());
        QCOMPARE(copy.claim(), RunningCopy::Role::First);
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 300; ++i)
            idle.push_back(connectTo(dir.path()));
        QTest::qWait(200);
        QVERIFY2(copy.openConnections() <= 32, qPrintable(QString::number(copy.openConnections())));
        QTRY_COMPARE_WITH_TIMEOUT(copy.openConnections(), 0, 4000);
        for (const auto& s : idle)
            QTRY_COMPARE_WITH_TIMEOUT(s->state(), QLocalSocket::UnconnectedState, 4000);
        QSignalSpy shown(&copy, &RunningCopy::showRequested);
        auto client = connectTo(dir.path());
        QVERIFY(client->waitForConnected(1000));
        client->write("show\n");
        QTRY_COMPARE(shown.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "test_runningcopy.moc"

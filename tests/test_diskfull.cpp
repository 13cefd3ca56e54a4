// A disk that fills up: exporting or saving a document, saving the settings and writing a note
// on a small filesystem made for the test. Old files stay as they were, nothing half-written is
// left, and a note is kept until there is room again.

#include "app/settings.h"
#include "fakeplatform.h"
#include "files.h"
#include "mainwindow.h"
#include "notes/notebinding.h"
#include "output/textfile.h"
#include "platform/inisettings.h"
#include "reader/book.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Fills the filesystem of a folder up to its last bytes.
void fill(const QString& folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    const QByteArray byte(1, 'f');
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

void makeRoom(const QString& folder)
{
    QFile::remove(QDir(folder).filePath(QStringLiteral("filler")));
}

} // namespace

class TestDiskFull final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_small;
    bool m_mounted = false;

private Q_SLOTS:
    void initTestCase()
    {
        m_small = m_dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(m_small));
        if (::geteuid() != 0)
            QSKIP("making a small filesystem needs root; skipped");
        if (::mount("tmpfs", QFile::encodeName(m_small).constData(), "tmpfs", 0, "size=192k") != 0)
            QSKIP("this machine does not let a test mount a small filesystem; skipped");
        m_mounted = true;
    }

    void cleanupTestCase()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_small).constData(), MNT_DETACH);
    }

    void cleanup()
    {
        const QDir d(m_small);
        for (const QString& name : d.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(d.filePath(name));
    }

    void fileWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("chosen"); // the writer of files the user names, or the settings'
        QTest::newRow("small text, failing only when it is flushed") << 3000 << false;
        QTest::newRow("large text, failing as it is written") << 64 * 1024 << false;
        QTest::newRow("file the user named: small text") << 3000 << true;
        QTest::newRow("file the user named: large text") << 64 * 1024 << true;
    }

    void fileWriteKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(bool, chosen);
        const auto write = chosen ? writeOrdinaryFile : writeFileReplacing;
        const QString path = QDir(m_small).filePath(QStringLiteral("page.txt"));
        QVERIFY(write(path, QByteArray("the old export\r\n"), nullptr));
        fill(m_small);
        QString why;
        QVERIFY(!write(path, QByteArray(size, 'x'), &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(readAll(path), QByteArray("the old export\r\n"));
        QCOMPARE(QDir(m_small).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("page.txt")}));
    }

    void settingsSaveKeepsThePreviousFile()
    {
        IniSettings store(m_small);
        AppState a;
        a.gSettings.FontSize = 17;
        QVERIFY(SaveSettings(a, store));
        const QByteArray before = readAll(store.filePath(kSettingsApp));
        fill(m_small);
        a.gSettings.FontSize = 30;
        a.gCommunityName = QString(8000, QLatin1Char('c'));
        QVERIFY(!SaveSettings(a, store));
        QCOMPARE(readAll(store.filePath(kSettingsApp)), before);
        AppState b;
        LoadSettings(b, store);
        QCOMPARE(b.gSettings.FontSize, qint16(17));
    }

    // A full disk under the settings: told once, after the event, and everything is saved with
    // the first change once there is room again.
    void fullDiskSettingsToldOnce()
    {
        FakePlatform platform;
        platform.settingsStore = std::make_unique<IniSettings>(m_small);
        AppState state;
        QObject context;
        QVERIFY(StoreSettings(state, platform, &context));
        fill(m_small);
        state.gCommunityName = QString(8000, QLatin1Char('c'));
        QVERIFY(!StoreSettings(state, platform, &context));
        state.gSettings.FontSize = 30;
        QVERIFY(!StoreSettings(state, platform, &context));
        QVERIFY(platform.messages.isEmpty());
        QTRY_COMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.lastMessage().contains(m_small + QStringLiteral("/vornik.ini")),
                 qPrintable(platform.lastMessage()));
        makeRoom(m_small);
        QVERIFY(StoreSettings(state, platform, &context));
        AppState next;
        LoadSettings(next, platform.settings());
        QCOMPARE(next.gSettings.FontSize, qint16(30));
        QCOMPARE(platform.messages.size(), 1);
    }

    void noteIsKeptUntilThereIsRoom()
    {
        const QString path = QDir(m_small).filePath(QStringLiteral("vornik.mdb"));
        writeBook(path, readerBook());
        auto book = Book::open(path);
        QVERIFY(book);
        RecordSet rs(book.get());
        QStringList told;
        NoteBinding binding(rs, {}, [&](const QString& section, const QString& why) {
            told << section + QStringLiteral(": ") + why;
        });
        rs.refresh();
        fill(m_small);
        const QString note(60 * 1024, QLatin1Char('n'));
        binding.boxEdited(note);
        QVERIFY(!binding.flush());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("full")), qPrintable(told.first()));
        QVERIFY(book->record(0).noteIsNull); // nothing half-written
        makeRoom(m_small);
        QVERIFY(binding.flush()); // the next write tries again, and now succeeds
        QCOMPARE(Book::open(path)->record(0).note, note);
    }
};

QTEST_GUILESS_MAIN(TestDiskFull)
#include "test_diskfull.moc"

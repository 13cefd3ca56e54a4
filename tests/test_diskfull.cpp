// A disk that fills up: exporting or saving a document, saving the settings and writing a note
// on a small filesystem made for the test. Old files stay as they were, nothing half-written is
// left, and a note is kept until there is room again.

#include "app/settings.h"
#include "fakeplatform.h"
#include "files.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
#include "notes/notebinding.h"
#include "platform/files.h"
#include "platform/inisettings.h"
#include "reader/book.h"
#include "widgets/controls.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#ifndef Q_OS_WIN
#include <sys/mount.h>
#include <unistd.h>
#endif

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

// A small filesystem of its own on a folder, for as long as it lives.
class SmallDisk final
{
public:
    explicit SmallDisk(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
#ifndef Q_OS_WIN // a Linux tmpfs: none on Windows, where the tests skip
        m_ok = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=192k") == 0;
#endif
    }
    ~SmallDisk()
    {
#ifndef Q_OS_WIN
        if (m_ok)
            ::umount2(m_folder.constData(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const
    {
        return m_ok;
    }

private:
    QByteArray m_folder;
    bool m_ok = false;
};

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
#ifdef Q_OS_WIN
        QSKIP("a small file system is made with a Linux tmpfs mount; skipped on Windows");
#else
        if (::geteuid() != 0)
            QSKIP("making a small filesystem needs root; skipped");
        if (::mount("tmpfs", QFile::encodeName(m_small).constData(), "tmpfs", 0, "size=192k") != 0)
            QSKIP("this machine does not let a test mount a small filesystem; skipped");
        m_mounted = true;
#endif
    }

    void cleanupTestCase()
    {
#ifndef Q_OS_WIN
        if (m_mounted)
            ::umount2(QFile::encodeName(m_small).constData(), MNT_DETACH);
#endif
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
        QVERIFY(storeSettings(state, platform, &context));
        fill(m_small);
        state.gCommunityName = QString(8000, QLatin1Char('c'));
        QVERIFY(!storeSettings(state, platform, &context));
        state.gSettings.FontSize = 30;
        QVERIFY(!storeSettings(state, platform, &context));
        QVERIFY(platform.messages.isEmpty());
        QTRY_COMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.lastMessage().contains(m_small + QStringLiteral("/vornik.ini")),
                 qPrintable(platform.lastMessage()));
        makeRoom(m_small);
        QVERIFY(storeSettings(state, platform, &context));
        AppState next;
        LoadSettings(next, platform.settings());
        QCOMPARE(next.gSettings.FontSize, qint16(30));
        QCOMPARE(platform.messages.size(), 1);
    }

    // The disk of the book is full at exit, so the notes can go neither into the book nor into
    // a file beside it: the user chooses where they go, and only an explicit choice ends the
    // program without them.
    void fullDiskAtExit_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("saveOnD"); // the save dialog names a file on drive d:
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("onClipboard");
        QTest::newRow("saved elsewhere")
            << QStringList{QStringLiteral("Save Elsewhere...")} << true << true << false;
        QTest::newRow("save dialog cancelled, then back to the program")
            << QStringList{QStringLiteral("Save Elsewhere..."), QStringLiteral("Go Back")} << false
            << false << false;
        QTest::newRow("copied, then ended without them")
            << QStringList{QStringLiteral("Copy to Clipboard"), QStringLiteral("End Without Them")}
            << false << true << true;
        QTest::newRow("back to the program")
            << QStringList{QStringLiteral("Go Back")} << false << false << false;
        QTest::newRow("box closed without a choice") << QStringList{} << false << false << false;
        QTest::newRow("ended without them")
            << QStringList{QStringLiteral("End Without Them")} << false << true << false;
    }

    void fullDiskAtExit()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, saveOnD);
        QFETCH(bool, ends);
        QFETCH(bool, onClipboard);
        FakePlatform platform;
        SmallDisk disk(platform.driveC());
        QVERIFY(disk.ok());
        installBook(platform, readerBook());
        AppState state;
        auto w = openMainWindow(state, platform);
        QVERIFY(w);
        fill(platform.driveC());
        const QString note = QStringLiteral("my note ") + QString(60 * 1024, QLatin1Char('n'));
        w->txtNote->setText(note);
        goTo(*w, QStringLiteral("5"));
        QCOMPARE(w->noteBinding()->unsavedCount(), 1);
        platform.messages.clear(); // the note's own failure, told as it happened
        const QString saved = platform.driveD() + QStringLiteral("/my notes.txt");
        for (const QString& c : choices)
            platform.choicesMade.push_back(c);
        platform.saveFileNames.push_back(saveOnD ? std::optional<QString>(saved) : std::nullopt);
        QSignalSpy ended(w.get(), &frmMain::programEnded);
        QTest::keyClick(w->windowHandle(), Qt::Key_X, Qt::ControlModifier);
        QTRY_VERIFY(!platform.messages.isEmpty());
        QTest::qWait(50);
        const ShownMessage& asked = platform.messages.first();
        QCOMPARE(
            asked.choices,
            (QStringList{QStringLiteral("Save Elsewhere..."), QStringLiteral("Copy to Clipboard"),
                         QStringLiteral("Go Back"), QStringLiteral("End Without Them")}));
        QVERIFY2(asked.text.contains(QStringLiteral("section 1")), qPrintable(asked.text));
        QCOMPARE(ended.count(), ends ? 1 : 0);
        QCOMPARE(w->isVisible(), !ends);
        QCOMPARE(platform.clipboard.contains(note), onClipboard);
        if (saveOnD) {
            QFile f(saved);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()),
                     QStringLiteral("section 1:\r\n") + note + QStringLiteral("\r\n\r\n"));
            QVERIFY2(platform.lastMessage().contains(saved), qPrintable(platform.lastMessage()));
        }
        if (ends)
            return;
        // back in the program the note is still kept, and saved once there is room
        QCOMPARE(w->noteBinding()->unsavedCount(), 1);
        makeRoom(platform.driveC());
        platform.messages.clear();
        w->close();
        QCOMPARE(ended.count(), 1);
        QVERIFY(platform.messages.isEmpty());
        QCOMPARE(Book::open(platform.localPath(QStringLiteral("c:\\vornik\\vornik.mdb")))
                     ->record(0)
                     .note,
                 note);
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

QTEST_MAIN(TestDiskFull)
#include "test_diskfull.moc"

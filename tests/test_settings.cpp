// The settings store: defaults, a run's settings read back by the next, key names compared
// without letter case, hand-edited values, and a save that never half-writes the file.

#include "app/settings.h"
#include "fakeplatform.h"
#include "forms/frmAddBookMark.h"
#include "forms/frmMain.h"
#include "forms/frmoptions.h"
#include "mainwindow.h"
#include "platform/inisettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tessavel;
using namespace tessavel::test;

// How the store is made unwritable; root ignores permissions, so these are kinds of path.
enum class Block
{
    FileIsAFolder,
    FolderIsAFile
};
Q_DECLARE_METATYPE(Block)

namespace {

// The settings file's text with LF line ends (a new file is written with CR LF on Windows).
QByteArray withLfLineEnds(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\r\n", "\n");
#endif
    return text;
}

void block(FakePlatform& platform, Block how)
{
    const QString folder = platform.settingsFolder();
    if (how == Block::FileIsAFolder) {
        QFile::remove(folder + QStringLiteral("/vornik.ini"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/vornik.ini")));
    } else {
        QDir(folder).removeRecursively();
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void unblock(FakePlatform& platform)
{
    const QString folder = platform.settingsFolder();
    QDir(folder + QStringLiteral("/vornik.ini")).removeRecursively();
    if (QFileInfo(folder).isFile())
        QFile::remove(folder);
}

// The settings as the next run would read them.
AppState nextRun(FakePlatform& platform)
{
    IniSettings store(platform.settingsFolder());
    AppState s;
    LoadSettings(s, store);
    return s;
}

} // namespace

class TestSettings final : public QObject
{
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    static AppState nextRunOf(const QString& folder)
    {
        IniSettings store(folder);
        AppState s;
        LoadSettings(s, store);
        return s;
    }

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase()
    {
        // The program also looks for the book in the current directory: keep it empty.
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    void emptyStoreGivesDefaults()
    {
        QTemporaryDir dir;
        IniSettings store(dir.path());
        AppState s;
        LoadSettings(s, store);
        const ViewSettings& v = s.gSettings;
        QCOMPARE(v.FontName, QStringLiteral("Times New Roman"));
        QCOMPARE(v.FontSize, qint16(12));
        QCOMPARE(v.FontBold, qint16(0));
        QCOMPARE(v.FontItalic, qint16(0));
        QCOMPARE(v.ParagraphsPerPage, qint16(4));
        QCOMPARE(v.ForeColor, 16777215);
        QCOMPARE(v.BackColor, 16711680);
        QCOMPARE(v.NoteHeight, qint16(500));
        QCOMPARE(v.ViewNote, qint16(-1));
        QCOMPARE(s.gCommunityName,
                 QStringLiteral("The Local Spiritual Assembly of the Orvanes of "));
        for (int i = 0; i < kBookmarkSlots; ++i)
            QVERIFY(s.gBookmarkText[std::size_t(i)].isEmpty());
    }

    void oneRunToTheNext()
    {
        QTemporaryDir dir;
        AppState a;
        {
            IniSettings store(dir.path());
            LoadSettings(a, store);
            a.gSettings.FontName = QStringLiteral("Arial");
            a.gSettings.FontSize = 17;
            a.gSettings.FontBold = -1;
            a.gSettings.ParagraphsPerPage = 10;
            a.gSettings.ForeColor = 255;
            a.gSettings.BackColor = 0;
            a.gSettings.NoteHeight = 1200;
            a.gSettings.ViewNote = 0;
            a.gCommunityName = QStringLiteral("  Our community of Lindell\r\nand its friends  ");
            a.gBookmarkText[0] = QStringLiteral("On prayer");
            a.gBookmarkSection[0] = QStringLiteral("12");
            a.gBookmarkPage[0] = QStringLiteral("5");
            a.gBookmarkID[0] = 12;
            a.gBookmarkID[1] = -1;
            QVERIFY(SaveSettings(a, store));
        }
        // the file holds the keys as written
        QFile f(dir.filePath(QStringLiteral("vornik.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
#ifdef Q_OS_WIN
        QCOMPARE(raw.count('\n'), raw.count("\r\n")); // a new file, in CR LF throughout
#endif
        const QByteArray text = withLfLineEnds(raw);
        QVERIFY(text.contains("ForeColor=255\n"));
        QVERIFY(text.contains("Communityname="));
        QVERIFY(text.contains("FontBold=-1\n"));
        QVERIFY(text.contains("ViewNote=False\n"));
        QVERIFY(text.contains("BookMarkID1=-1\n"));
        QVERIFY(text.contains("BookMarkID2=\n"));
        for (const char* stem : {"BookMarkText", "BookMarkSection", "BookMarkPage", "BookMarkID"})
            for (int i = 0; i < 10; ++i)
                QVERIFY2(text.contains(QByteArray(stem) + QByteArray::number(i) + '='), stem);

        IniSettings store(dir.path());
        AppState b;
        LoadSettings(b, store); // reads "Forecolor" and "CommunityName"
        QCOMPARE(b.gSettings, a.gSettings);
        QCOMPARE(b.gCommunityName, a.gCommunityName);
        QCOMPARE(b.gBookmarkText[0], QStringLiteral("On prayer"));
        QCOMPARE(b.gBookmarkID[0].toString(), QStringLiteral("12"));
        QCOMPARE(b.gBookmarkID[1].toString(), QStringLiteral("-1"));
        QCOMPARE(b.gBookmarkID[2].toString(), QString());
    }

    // Every row of the store's table, set away from its default, saved and read back by the
    // next run: a setting that is written but not read (or read but not written) fails here.
    void everySettingRoundTrips()
    {
        AppState a;
        a.gCommunityName = kDefaultCommunityName;
        for (const SettingRow& row : settingTable()) {
            QString away;
            switch (row.kind) {
            case SettingKind::Text:
                away = QStringLiteral("x ") + row.writtenKey;
                break;
            case SettingKind::Variant:
                away = QStringLiteral("17");
                break;
            case SettingKind::Flag:
                away = row.defaultText == QLatin1String("True") ? QStringLiteral("False")
                                                                : QStringLiteral("True");
                break;
            case SettingKind::Int16:
            case SettingKind::Int32: {
                const qint32 d = settingToInt32(row.defaultText, 0);
                const qint32 v = !row.check || row.check(d + 1) ? d + 1 : d - 1;
                away = QString::number(v);
                break;
            }
            }
            applySettingText(row, away, a);
            QVERIFY2(settingText(row, a) != row.defaultText, qPrintable(row.writtenKey));
        }
        QTemporaryDir dir;
        IniSettings store(dir.path());
        QVERIFY(SaveSettings(a, store));
        const AppState b = nextRunOf(dir.path());
        for (const SettingRow& row : settingTable())
            QVERIFY2(settingText(row, b) == settingText(row, a), qPrintable(row.writtenKey));
        QCOMPARE(b.gSettings, a.gSettings);
        QCOMPARE(b.gCommunityName, a.gCommunityName);
        QCOMPARE(b.gBookmarkText, a.gBookmarkText);
        QCOMPARE(b.gBookmarkSection, a.gBookmarkSection);
        QCOMPARE(b.gBookmarkPage, a.gBookmarkPage);
        QCOMPARE(b.gBookmarkID, a.gBookmarkID);
    }

    void handEditedValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("foreColor");
        QTest::addColumn<int>("viewNote");
        QTest::newRow("not a number takes the default")
            << QByteArray("FontSize=big") << 12 << 4 << 16777215 << -1;
        QTest::newRow("sections per page above 10 take 4")
            << QByteArray("ParagraphsPerPage=11") << 12 << 4 << 16777215 << -1;
        QTest::newRow("sections per page 0 takes 4")
            << QByteArray("ParagraphsPerPage=0") << 12 << 4 << 16777215 << -1;
        QTest::newRow("leading blanks ignored")
            << QByteArray("ParagraphsPerPage= 7") << 12 << 7 << 16777215 << -1;
        QTest::newRow("too large for 16 bits")
            << QByteArray("FontSize=70000") << 12 << 4 << 16777215 << -1;
        QTest::newRow("key in other letter case")
            << QByteArray("fOrEcOlOr=255") << 12 << 4 << 255 << -1;
        QTest::newRow("colour not a number")
            << QByteArray("Forecolor=red") << 12 << 4 << 16777215 << -1;
        QTest::newRow("view note false")
            << QByteArray("ViewNote=False") << 12 << 4 << 16777215 << 0;
        QTest::newRow("view note garbage")
            << QByteArray("ViewNote=perhaps") << 12 << 4 << 16777215 << -1;
        QTest::newRow("a line without '='")
            << QByteArray("FontSize 14") << 12 << 4 << 16777215 << -1;
    }

    void handEditedValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, fontSize);
        QFETCH(int, perPage);
        QFETCH(int, foreColor);
        QFETCH(int, viewNote);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("vornik.ini")), "[Settings]\n" + line + "\n");
        IniSettings store(dir.path());
        AppState s;
        LoadSettings(s, store);
        QCOMPARE(int(s.gSettings.FontSize), fontSize);
        QCOMPARE(int(s.gSettings.ParagraphsPerPage), perPage);
        QCOMPARE(s.gSettings.ForeColor, foreColor);
        QCOMPARE(int(s.gSettings.ViewNote), viewNote);
    }

    void unreadableFileGivesDefaults()
    {
        QTemporaryDir dir;
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 7919) & 0xff));
        writeFile(dir.filePath(QStringLiteral("vornik.ini")), junk);
        IniSettings store(dir.path());
        AppState s;
        LoadSettings(s, store);
        QCOMPARE(s.gSettings, ViewSettings());
    }

    void saveReplacesTheWholeFile()
    {
        QTemporaryDir dir;
        IniSettings store(dir.path());
        AppState s;
        s.gSettings.FontSize = 30;
        QVERIFY(SaveSettings(s, store));
        // a save that cannot write (the folder is gone and cannot be made) keeps nothing half-done
        QTemporaryDir other;
        const QString blocked = other.filePath(QStringLiteral("file-not-folder"));
        writeFile(blocked, "x");
        IniSettings bad(blocked + QStringLiteral("/sub"));
        QVERIFY(!SaveSettings(s, bad));
        // the good store is intact and there are no leftovers beside it
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("vornik.ini")});
        AppState r;
        LoadSettings(r, store);
        QCOMPARE(r.gSettings.FontSize, qint16(30));
    }

    void singleSaveOutsideABatch()
    {
        QTemporaryDir dir;
        IniSettings store(dir.path());
        QVERIFY(store.save(kSettingsApp, kSettingsSection, QStringLiteral("Communityname"),
                           QStringLiteral("Ours ")));
        QCOMPARE(
            store.read(kSettingsApp, kSettingsSection, QStringLiteral("CommunityName"), QString()),
            QStringLiteral("Ours "));
    }

    // Tens of thousands of keys (a file that grew, or a hand-made one) read in one pass: a
    // reading that compares every key with every other one would not finish in the test's time.
    void largeFileIsReadWhole()
    {
        QTemporaryDir dir;
        QByteArray text = "[Other]\n";
        for (int i = 0; i < 50000; ++i)
            text += "key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
        text += "[Settings]\nFontSize=17\n";
        for (int i = 0; i < 50000; ++i)
            text += "Extra" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        text += "fontsize=18\nBookMarkText3=last\n"; // the last of repeated keys wins
        writeFile(dir.filePath(QStringLiteral("vornik.ini")), text);
        IniSettings store(dir.path());
        AppState s;
        LoadSettings(s, store);
        QCOMPARE(s.gSettings.FontSize, qint16(18));
        QCOMPARE(s.gBookmarkText[3], QStringLiteral("last"));
        s.gSettings.FontSize = 19;
        QVERIFY(SaveSettings(s, store));
        // every key of the file is still there, each once
        const QList<IniSettings::Entry> entries = [&] {
            QFile f(store.filePath(kSettingsApp));
            return f.open(QIODevice::ReadOnly) ? IniSettings::parse(f.readAll())
                                               : QList<IniSettings::Entry>();
        }();
        QCOMPARE(entries.size(), 100000 + int(defaultSettings().size()));
        QCOMPARE(store.read(kSettingsApp, QStringLiteral("other"), QStringLiteral("KEY49999"),
                            QString()),
                 QStringLiteral("value 49999"));
        QCOMPARE(nextRunOf(dir.path()).gSettings.FontSize, qint16(19));
    }

    // The file is the user's too: a save changes the lines of the values that changed and adds
    // the keys it lacks; every other byte stays, comments, other sections, CR LF, the spacing
    // of a hand edit and text that is not UTF-8 included.
    void linesTheProgramDoesNotChangeKeepTheirBytes()
    {
        QTemporaryDir dir;
        const QByteArray kept = "; made by hand\r\n"
                                "[Other]\r\n"
                                "Path=C:\\temp\\new\r\n"
                                "  odd line without a key\r\n"
                                "\r\n"
                                "[Settings]\r\n"
                                "FontName=Caf\xe9\r\n"
                                "Communityname = Ours \\ of Lindell\r\n";
        writeFile(dir.filePath(QStringLiteral("vornik.ini")),
                  kept + "FontSize = 20\r\n" + "[Last]\r\nx=1");
        IniSettings store(dir.path());
        AppState s;
        LoadSettings(s, store);
        QCOMPARE(s.gSettings.FontName, QStringLiteral("Caf\u00e9"));
        QCOMPARE(s.gCommunityName, QStringLiteral(" Ours \\ of Lindell"));
        QCOMPARE(s.gSettings.FontSize, qint16(20));
        s.gSettings.FontSize = 21;
        QVERIFY(SaveSettings(s, store));
        QFile f(store.filePath(kSettingsApp));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.startsWith(kept + "FontSize=21\r\nForeColor=16777215\r\n"), text.constData());
        QVERIFY2(text.endsWith("BookMarkID9=\r\n[Last]\r\nx=1"), text.constData());
        QCOMPARE(text.count("FontName"), 1);
        QCOMPARE(text.count("ommunityname"), 1);
        // a second save of the same settings changes nothing at all
        QVERIFY(SaveSettings(s, store));
        QFile again(store.filePath(kSettingsApp));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), text);
    }

    // What the program holds is what the file holds after "=": no escapes, no trimming.
    void valuesAreWrittenExactlyAsHeld_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("backslashes")
            << QStringLiteral("C:\\temp\\new") << QByteArray("C:\\temp\\new");
        QTest::newRow("blanks at both ends")
            << QStringLiteral("  Ours  ") << QByteArray("  Ours  ");
        QTest::newRow("equals sign and semicolon")
            << QStringLiteral("a=b;c") << QByteArray("a=b;c");
        QTest::newRow("accented") << QStringLiteral("Caf\u00e9") << QByteArray("Caf\xc3\xa9");
        // a line break goes on in a line of its own that no key line can be taken for
        QTest::newRow("line break, never a key of its own")
            << QStringLiteral("Ours\r\nFontSize=99\r\n[Other]")
            << QByteArray("Ours\n=FontSize=99\n=[Other]");
    }

    void valuesAreWrittenExactlyAsHeld()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        IniSettings store(dir.path());
        AppState s;
        s.gCommunityName = value;
        QVERIFY(SaveSettings(s, store));
        QFile f(store.filePath(kSettingsApp));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = withLfLineEnds(f.readAll());
        QVERIFY2(text.contains("\nCommunityname=" + line + '\n'), text.constData());
        const AppState next = nextRunOf(dir.path());
        QCOMPARE(next.gCommunityName, value);
        QCOMPARE(next.gSettings.FontSize, qint16(12));
    }

    // A settings path that is no settings file: read as empty at once (a pipe would hold the
    // start for good), never replaced, and every save fails with a reason the user is told.
    void settingsPathThatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << QStringLiteral("pipe") << QStringLiteral("not an ordinary file");
        QTest::newRow("folder") << QStringLiteral("folder")
                                << QStringLiteral("not an ordinary file");
        QTest::newRow("link to a device")
            << QStringLiteral("device") << QStringLiteral("not an ordinary file");
        QTest::newRow("dangling link")
            << QStringLiteral("dangling") << QStringLiteral("broken link");
        QTest::newRow("100 MB") << QStringLiteral("large") << QStringLiteral("100 MB");
    }

    void settingsPathThatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vornik.ini"));
        if (kind == QLatin1String("pipe")) {
#ifdef Q_OS_WIN
            QSKIP("Windows has no named pipes among the files of a folder");
#else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("device") || kind == QLatin1String("dangling")) {
#ifdef Q_OS_WIN
            QSKIP("a link on Windows is a reparse point, which a test without the privilege "
                  "cannot make (Qt's QFile::link makes a shortcut file)");
#endif
            QVERIFY(QFile::link(kind == QLatin1String("device")
                                    ? QStringLiteral("/dev/zero")
                                    : dir.filePath(QStringLiteral("gone")),
                                path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(100 * 1024 * 1024)); // sparse: no disk is filled
            f.seek(0);
            f.write("[Settings]\nFontSize=30\n");
        }
        const QFileInfo before(path);
        IniSettings store(dir.path());
        AppState s;
        LoadSettings(s, store);
        QCOMPARE(s.gSettings, ViewSettings());
        s.gSettings.FontSize = 40;
        QVERIFY(!SaveSettings(s, store));
        QVERIFY2(store.lastError().contains(reason), qPrintable(store.lastError()));
        QVERIFY2(store.lastError().contains(path), qPrintable(store.lastError()));
        QVERIFY(settingsNotSavedMessage(store.location(kSettingsApp), store.lastError(), false)
                    .contains(reason));
        // what stands there is left as it was
        const QFileInfo after(path);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.size(), before.size());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("vornik.ini")});
    }

    // Files written under other spellings of a key are read, and the next save leaves the key
    // once, under the spelling of the table.
    void keyWrittenOnceUnderOneSpelling()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("vornik.ini")),
                  "[Settings]\nForecolor=255\nCommunityName=Ours of Lindell\n");
        IniSettings store(dir.path());
        AppState s;
        LoadSettings(s, store);
        QCOMPARE(s.gSettings.ForeColor, 255);
        QCOMPARE(s.gCommunityName, QStringLiteral("Ours of Lindell"));
        QVERIFY(SaveSettings(s, store));
        QFile f(store.filePath(kSettingsApp));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = withLfLineEnds(f.readAll());
        QCOMPARE(text.count("ForeColor=255\n"), 1);
        QCOMPARE(text.toLower().count("forecolor="), 1);
        QCOMPARE(text.count("Communityname=Ours of Lindell\n"), 1);
        QCOMPARE(text.toLower().count("communityname="), 1);
    }

    void failedSaveIsToldOnceAfterTheEvent_data()
    {
        QTest::addColumn<Block>("how");
        QTest::newRow("settings file is a folder") << Block::FileIsAFolder;
        QTest::newRow("settings folder is a file") << Block::FolderIsAFile;
    }

    void failedSaveIsToldOnceAfterTheEvent()
    {
        QFETCH(Block, how);
        FakePlatform platform;
        AppState state;
        QObject context;
        block(platform, how);
        QVERIFY(!storeSettings(state, platform, &context));
        QVERIFY(platform.messages.isEmpty()); // never inside the handler that changed a setting
        QTRY_COMPARE(platform.messages.size(), 1);
        const ShownMessage& m = platform.messages.first();
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.title, QStringLiteral("Tessavel"));
        QVERIFY2(m.text.contains(platform.settingsFolder() + QStringLiteral("/vornik.ini")),
                 qPrintable(m.text));
        QVERIFY2(m.text.contains(QStringLiteral("bookmarks")) &&
                     m.text.contains(QStringLiteral("kept only until the program ends")),
                 qPrintable(m.text));
        // the same cause again: not told again, and not at exit either
        QVERIFY(!storeSettings(state, platform, &context));
        QVERIFY(!storeSettingsAtExit(state, platform));
        QTest::qWait(20);
        QCOMPARE(platform.messages.size(), 1);
        // once it can be saved again, everything is there; a new failure is told again
        unblock(platform);
        state.gSettings.FontSize = 24;
        QVERIFY(storeSettings(state, platform, &context));
        QCOMPARE(nextRun(platform).gSettings.FontSize, qint16(24));
        block(platform, how);
        QVERIFY(!storeSettings(state, platform, &context));
        QTRY_COMPARE(platform.messages.size(), 2);
    }

    void failureFirstSeenAtExitIsToldThen()
    {
        FakePlatform platform;
        AppState state;
        block(platform, Block::FileIsAFolder);
        QVERIFY(!storeSettingsAtExit(state, platform));
        QCOMPARE(platform.messages.size(), 1); // at once: no event loop follows
        QVERIFY2(platform.lastMessage().contains(QStringLiteral("lost")),
                 qPrintable(platform.lastMessage()));
    }

    // What the user changes in the main window is in the store at once, not only after a clean
    // exit.
    void savedWhenItChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("sections per page") << "sections";
        QTest::newRow("font size") << "font";
        QTest::newRow("note window") << "note window";
        QTest::newRow("options OK") << "options";
        QTest::newRow("bookmark added") << "bookmark";
    }

    void savedWhenItChanges()
    {
        QFETCH(QString, change);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        if (change == QLatin1String("sections")) {
            w->mnuPara[7]->trigger();
            QCOMPARE(nextRun(platform).gSettings.ParagraphsPerPage, qint16(7));
        } else if (change == QLatin1String("font")) {
            w->mnuFont[3]->trigger();
            QCOMPARE(nextRun(platform).gSettings.FontSize, qint16(24));
        } else if (change == QLatin1String("note window")) {
            w->mnuView[frmMain::ViewNoteWindow]->trigger();
            QCOMPARE(nextRun(platform).gSettings.ViewNote, qint16(0));
        } else if (change == QLatin1String("options")) {
            w->mnuTools[frmMain::ToolsOptions]->trigger();
            QPointer<frmoptions> dlg = w->optionsDialog();
            QVERIFY(dlg);
            dlg->cboParagraphsPerPage->setCurrentIndex(1);
            dlg->cboParagraphsPerPage_Click();
            QTest::mouseClick(dlg->cmdOptions[0], Qt::LeftButton);
            QCOMPARE(nextRun(platform).gSettings.ParagraphsPerPage, qint16(2));
        } else {
            w->mnuBookMark[frmMain::BookMarkAdd]->trigger();
            QPointer<frmAddBookMark> dlg = w->addBookmarkDialog();
            QVERIFY(dlg);
            dlg->txtAddBookMark->setText(QStringLiteral("On grace"));
            QTest::mouseClick(dlg->cmdAddBookMark[0], Qt::LeftButton);
            const AppState next = nextRun(platform);
            QCOMPARE(next.gBookmarkText[0], QStringLiteral("On grace"));
            QCOMPARE(next.gBookmarkID[0].toString(), QStringLiteral("1"));
        }
        QVERIFY(platform.messages.isEmpty());
    }

    // A store that cannot be written: the change still takes effect for this run, and the
    // user hears of it once, after the menu command has ended.
    void unwritableStoreFromTheMenu()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        block(platform, Block::FileIsAFolder);
        w->mnuPara[2]->trigger();
        QVERIFY(platform.messages.isEmpty());
        w->mnuFont[1]->trigger();
        QTRY_COMPARE(platform.messages.size(), 1);
        QTest::qWait(20);
        QCOMPARE(platform.messages.size(), 1);
        QCOMPARE(state.gSettings.ParagraphsPerPage, qint16(2));
        QCOMPARE(state.gSettings.FontSize, qint16(14));
        w->close(); // told already: the exit adds no second message
        QCOMPARE(platform.messages.size(), 1);
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"

// The settings store: defaults, a run's settings read back by the next, key names compared
// without letter case, hand-edited values, and a save that never half-writes the file.

#include "app/settings.h"
#include "platform/inisettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tessavel;

class TestSettings final : public QObject
{
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private Q_SLOTS:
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
        QCOMPARE(s.gCommunityName, QStringLiteral("The Local Spiritual Assembly of the Orvanes of "));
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
        const QByteArray text = f.readAll();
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

    void handEditedValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("foreColor");
        QTest::addColumn<int>("viewNote");
        QTest::newRow("not a number takes the default") << QByteArray("FontSize=big") << 12 << 4 << 16777215 << -1;
        QTest::newRow("sections per page above 10 take 4") << QByteArray("ParagraphsPerPage=11") << 12 << 4 << 16777215 << -1;
        QTest::newRow("sections per page 0 takes 4") << QByteArray("ParagraphsPerPage=0") << 12 << 4 << 16777215 << -1;
        QTest::newRow("leading blanks ignored") << QByteArray("ParagraphsPerPage= 7") << 12 << 7 << 16777215 << -1;
        QTest::newRow("too large for 16 bits") << QByteArray("FontSize=70000") << 12 << 4 << 16777215 << -1;
        QTest::newRow("key in other letter case") << QByteArray("fOrEcOlOr=255") << 12 << 4 << 255 << -1;
        QTest::newRow("colour not a number") << QByteArray("Forecolor=red") << 12 << 4 << 16777215 << -1;
        QTest::newRow("view note false") << QByteArray("ViewNote=False") << 12 << 4 << 16777215 << 0;
        QTest::newRow("view note garbage") << QByteArray("ViewNote=perhaps") << 12 << 4 << 16777215 << -1;
        QTest::newRow("a line without '='") << QByteArray("FontSize 14") << 12 << 4 << 16777215 << -1;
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
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vornik.ini")});
        AppState r;
        LoadSettings(r, store);
        QCOMPARE(r.gSettings.FontSize, qint16(30));
    }

    void singleSaveOutsideABatch()
    {
        QTemporaryDir dir;
        IniSettings store(dir.path());
        QVERIFY(store.save(kSettingsApp, kSettingsSection, QStringLiteral("Communityname"), QStringLiteral("Ours ")));
        QCOMPARE(store.read(kSettingsApp, kSettingsSection, QStringLiteral("CommunityName"), QString()),
                 QStringLiteral("Ours "));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"

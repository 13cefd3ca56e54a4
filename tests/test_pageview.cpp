// Composing a page and its caption, the page-number reading, the book's nine places.

#include "app/navigation.h"
#include "fakeplatform.h"
#include "mainwindow.h"
#include "platform/drivemap.h"
#include "reader/booklocator.h"
#include "reader/page.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tessavel;
using namespace tessavel::test;

// Checks the helpers that lie between a book's records and the main window: composing a page,
// captioning it, choosing a selection, reading a page number from text and finding the book file
// through the drive map. Qt Test runs a slot once for each row added by its partner ending in
// _data, and QFETCH takes the row's values by column name and type, so the two must agree. The
// book tests write a small file, open it and pass it through a RecordSet to composePage.
class TestPageView final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Standing above the slots section keeps this helper from being run as a test. A name may be
    // used again: composition writes reader.mdb for each of its rows, and the Book of the row
    // before is already destroyed by then.
    std::unique_ptr<Book> openBook(const QString& name, const Sections& sections)
    {
        const QString path = m_dir.filePath(name);
        writeBook(path, sections);
        return Book::open(path);
    }

private Q_SLOTS:
    void captions_data()
    {
        QTest::addColumn<QString>("roman");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("inQuery");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one page") << "12"
                                  << "5"
                                  << "5" << false << "Tessavel - Section: 12  p.5";
        QTest::newRow("two pages") << "12"
                                   << "5"
                                   << "6" << false << "Tessavel - Section: 12  pp.5-6";
        // The same pages as in the row above, but in a query only the first is named.
        QTest::newRow("query shows one page") << "12"
                                              << "5"
                                              << "6" << true << "Tessavel - Section: 12  p.5";
        // An empty section number removes the whole " - Section: " part, while the two blanks
        // before "p." stay.
        QTest::newRow("no section number") << ""
                                           << "5"
                                           << "5" << false << "Tessavel  p.5";
        QTest::newRow("pages compared as text") << "3"
                                                << "10"
                                                << "10" << false << "Tessavel - Section: 3  p.10";
    }

    void captions()
    {
        QFETCH(QString, roman);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, inQuery);
        QFETCH(QString, caption);
        QCOMPARE(pageCaption(roman, first, last, inQuery), caption);
    }

    // Rows count from 0 and sections from 1, so row 9 is section 10. The last page is that of the
    // section after the ones shown, if there is one: four from row 9 are sections 10 to 13, all on
    // page 5, but 14 is on page 6, which gives 5 to 6.
    void composition_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("sectionsShown");
        // readerBook: sections 10-13 on page 5, 14 on page 6
        QTest::newRow("last page is that of the next section") << 9 << 4 << "5"
                                                               << "6" << 4;
        // Rows 9 to 11 are shown; the next, row 12, is section 13 and still on page 5, so both
        // ends are 5.
        QTest::newRow("same page when the next one begins there") << 9 << 3 << "5"
                                                                  << "5" << 3;
        // Only rows 27, 28 and 29 are left, so asking for four gives three. With no section to
        // follow, the last page is that of the final section itself, 40.
        QTest::newRow("last page of the book holds fewer") << 27 << 4 << "33"
                                                           << "40" << 3;
        QTest::newRow("last section, one per page") << 29 << 1 << "40"
                                                    << "40" << 1;
    }

    void composition()
    {
        QFETCH(int, startRow);
        QFETCH(int, perPage);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, sectionsShown);
        auto book = openBook(QStringLiteral("reader.mdb"), readerBook());
        // The record set is given a plain pointer, so the book is declared first and is destroyed
        // after it.
        RecordSet rs(book.get());
        rs.refresh();
        // composePage starts at the current row, so the row has to be set before the call.
        QVERIFY(rs.setBookmark(Bookmark{startRow}));
        const ComposedPage page = composePage(rs, perPage);
        QCOMPARE(page.firstPage, first);
        QCOMPARE(page.lastPage, last);
        // Each section shown is closed by CR LF CR LF, the final one too, so counting these counts
        // the sections. This holds only while no body in readerBook has a blank line or ends with
        // a line end.
        QCOMPARE(page.text.count(QStringLiteral("\r\n\r\n")), sectionsShown);
        QVERIFY(page.text.startsWith(book->record(startRow).body() + QStringLiteral("\r\n\r\n")));
        QVERIFY(page.text.endsWith(QStringLiteral("\r\n\r\n")));
        QCOMPARE(rs.currentRow(), startRow); // the first section is current again
    }

    // The limit includes the line ends that close the section, not just its body.
    void limit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("exactly 31,500 shown whole") << 31500 << false;
        QTest::newRow("31,501 cut with the warning") << 31501 << true;
    }

    void limit()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        // One section whose page text (body + CR LF CR LF) has the length wanted.
        auto book = openBook(QStringLiteral("limit-%1.mdb").arg(length),
                             {section("1", 1, QString(length - 4, QLatin1Char('x')))});
        RecordSet rs(book.get());
        rs.refresh();
        const ComposedPage page = composePage(rs, 4);
        QCOMPARE(page.truncated, cut);
        if (!cut) {
            QCOMPARE(page.text.size(), length);
        } else {
            // For 31501 the body is 31497 characters; with CR LF CR that makes 31500, so the cut
            // drops just the final LF and falls inside the closing line ends.
            QCOMPARE(page.text.left(31500),
                     QString(length - 4, QLatin1Char('x')) + QStringLiteral("\r\n\r"));
            // The warning is added after the cut, so a truncated text ends up longer than 31,500.
            // It brings its own blank line and does not rely on what the cut left.
            QCOMPARE(page.text.mid(31500),
                     QStringLiteral("\r\n\r\n-----------------\r\nWARNING: You requested more than "
                                    "32,000 characters, which is more than can be displayed. This "
                                    "output has been truncated to 31500 characters."));
        }
    }

    // The start is an offset counted from 0, and -1 stands for no selection.
    void selectionRule_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("start");
        // CR and LF count as one character each: "Love." takes 0 to 4, the line ends 5 to 8, so
        // "Grace" starts at 9. Case is ignored.
        QTest::newRow("several characters, found later") << "Love.\r\n\r\nGrace abounds."
                                                         << "grace" << 9;
        QTest::newRow("one character selects nothing") << "Love and grace"
                                                       << "g" << -1;
        // A match at offset 0 gives -1 just as a missing one does, so a caller cannot tell the two
        // apart.
        QTest::newRow("at the very start selects nothing") << "Grace first"
                                                           << "grace" << -1;
        QTest::newRow("not on the page") << "Love only"
                                         << "grace" << -1;
    }

    void selectionRule()
    {
        QFETCH(QString, page);
        QFETCH(QString, find);
        QFETCH(int, start);
        QCOMPARE(pageSelectionStart(page, find), qsizetype(start));
    }

    // Unreadable text is not reported as an error: it gives 0, the same value as a real "0".
    void pageNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "12" << qint64(12);
        QTest::newRow("trailing letters") << "7abc" << qint64(7);
        QTest::newRow("letters only") << "abc" << qint64(0);
        // Blanks are dropped before the digits are read, so this is twelve and not one.
        QTest::newRow("blanks ignored") << " 1 2" << qint64(12);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-3" << qint64(-3);
        QTest::newRow("too large saturates")
            << "99999999999999999999999" << std::numeric_limits<qint64>::max();
        QTest::newRow("empty") << "" << qint64(0);
    }

    void pageNumbers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(pageNumberValue(text), value);
    }

    void windowPlacement()
    {
        // For this screen the window is 240 narrower and 450 lower than the size passed in, placed
        // at the top left corner.
        const WindowPlacement w = mainWindowPlacement(12000, 9000);
        QCOMPARE(w.left, 0);
        QCOMPARE(w.top, 0);
        QCOMPARE(w.width, 11760);
        QCOMPARE(w.height, 8550);
    }

    // The order matters as much as the names, since locateBook returns the earliest place that
    // holds the file. Within each folder c: comes before d:, and the bare name stands third.
    void nineplaces()
    {
        const QStringList expected = {"c:\\vornik\\vornik.mdb",
                                      "d:\\vornik\\vornik.mdb",
                                      "vornik.mdb",
                                      "c:\\qelvar\\vornik\\vornik.mdb",
                                      "d:\\qelvar\\vornik\\vornik.mdb",
                                      "c:\\zintrop\\vornik\\vornik.mdb",
                                      "d:\\zintrop\\vornik\\vornik.mdb",
                                      "c:\\vetrin\\vornik\\vornik.mdb",
                                      "d:\\vetrin\\vornik\\vornik.mdb"};
        QCOMPARE(bookPlaces(), expected);
    }

    void locate_data()
    {
        QTest::addColumn<QStringList>("present"); // places that hold the file
        QTest::addColumn<QString>("found");
        // The bare name is listed first here, yet c: wins: the order of bookPlaces decides, not
        // the order in which the files are made.
        QTest::newRow("c:\\vornik wins over the current directory")
            << QStringList{"vornik.mdb", "c:\\vornik\\vornik.mdb"} << "c:\\vornik\\vornik.mdb";
        QTest::newRow("only d:\\vetrin")
            << QStringList{"d:\\vetrin\\vornik\\vornik.mdb"} << "d:\\vetrin\\vornik\\vornik.mdb";
        QTest::newRow("only the current directory keeps the relative name")
            << QStringList{"vornik.mdb"} << "vornik.mdb";
        QTest::newRow("nowhere") << QStringList{} << "";
    }

    void locate()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        FakePlatform platform;
        QTemporaryDir cwd;
        const QString old = QDir::currentPath();
        // The bare name depends on the current directory, so the test moves into an empty one; a
        // vornik.mdb lying where the test was started could otherwise be found.
        QVERIFY(QDir::setCurrent(cwd.path()));
        for (const QString& place : present) {
            const QString local = platform.localPath(place);
            QDir().mkpath(QFileInfo(local).path());
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const std::optional<QString> where = locateBook(platform);
        // Restored before the comparison, because a failing QCOMPARE returns from the slot at
        // once.
        QDir::setCurrent(old);
        // No place found becomes a null QString, which compares equal to the empty text of the
        // "nowhere" row.
        QCOMPARE(where.value_or(QString()), found);
    }

    void driveMap()
    {
        // The first folder stands for c: and the second for d:. The drive letter may be in either
        // case, and a name without a drive passes through unchanged.
        const DriveMap map(QStringLiteral("/home/u/.local/share"), QStringLiteral("/usr/share"));
        QCOMPARE(map.map(QStringLiteral("c:\\vornik\\vornik.mdb")),
                 QStringLiteral("/home/u/.local/share/vornik/vornik.mdb"));
        QCOMPARE(map.map(QStringLiteral("D:\\vetrin\\vornik\\vornik.mdb")),
                 QStringLiteral("/usr/share/vetrin/vornik/vornik.mdb"));
        QCOMPARE(map.map(QStringLiteral("vornik.mdb")), QStringLiteral("vornik.mdb"));
        QCOMPARE(map.map(QStringLiteral("c:\\")), QStringLiteral("/home/u/.local/share"));
        // A drive with no folder behind it maps to an empty name; with real drives, below, the
        // same name is kept as a path.
        QCOMPARE(map.map(QStringLiteral("e:\\x")), QString());

        // Real drive letters: every name with a drive is the path it says; the user's folder
        // holds what is the user's alone.
        const DriveMap real = DriveMap::realDrives(QStringLiteral("/u"), QStringLiteral("/p"));
        QCOMPARE(real.map(QStringLiteral("c:\\vornik\\vornik.mdb")),
                 QStringLiteral("c:/vornik/vornik.mdb"));
        QCOMPARE(real.map(QStringLiteral("D:\\vetrin\\vornik\\vornik.mdb")),
                 QStringLiteral("D:/vetrin/vornik/vornik.mdb"));
        QCOMPARE(real.map(QStringLiteral("e:\\x")), QStringLiteral("e:/x"));
        QCOMPARE(real.map(QStringLiteral("vornik.mdb")),
                 QStringLiteral("vornik.mdb")); // in neither
        QCOMPARE(real.userFolder(), QStringLiteral("/u/vornik"));
        // The slash after the drive has to stay: on Windows "c:" alone means the current directory
        // of that drive, not its root.
        QCOMPARE(real.saveFolder(QStringLiteral("c:\\")), QStringLiteral("c:/"));
        QCOMPARE(map.userFolder(), QStringLiteral("/home/u/.local/share/vornik"));
    }

    void fileExistsRules()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.mdb"));
        QVERIFY(!localFileExists(file));
        {
            // The inner block closes the file before its existence is asked about.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(localFileExists(file));
        QVERIFY(!localFileExists(dir.path())); // a folder is not a file
        QVERIFY(!localFileExists(dir.filePath(QStringLiteral("nofolder/f.mdb"))));
        // a file that is there but cannot be opened counts as present
#ifdef Q_OS_WIN
        QSKIP("a file held from its owner needs an access list that Qt's permissions do not set");
#else
        // With all permissions removed the file cannot be opened, so existence cannot be judged by
        // trying to open it.
        QFile::setPermissions(file, QFileDevice::Permissions());
        if (::geteuid() == 0)
            QSKIP("root opens any file: the access-denied case cannot be made here");
        QVERIFY(localFileExists(file));
#endif
    }
};

// No GUI application is started, so tests added here must not create widgets. The moc file is
// included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestPageView)
#include "test_pageview.moc"

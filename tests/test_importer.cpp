// The book importer: reading the source text, writing the book file, the command-line tool
// and the shipped source.

#include "bookimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace tessavel::bookimport;

namespace {

// Runs parseSource and writeBook in process on small hand-made sources, and the tessavel-import
// executable as a child process. One source and its list of expected sections serve twice: the
// parser's result is compared with the list, and so are the rows read back from a written book.
// Books are read through SQLite directly, so the writer is not judged by its own code. Rejected
// sources are judged by line number and a piece of the message, failed writes by comparing the
// folder's contents before and after. The last test applies the parser to the shipped text and
// checks properties of its numbering, pages and wording.
const QString kSchema = QStringLiteral("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, "
                                       "note TEXT, roman TEXT, page INTEGER)");

// BOM, CR LF and LF mixed, comments, extra blanks and tabs in a header, indented lines,
// a paragraph break and trailing blank lines.
const QByteArray kGoodSource =
    "\xEF\xBB\xBF# The source of a small book\r\n"
    "\r\n"
    "@@ section 1 page 3\r\n"
    "First line \xE2\x80\x94 \xC3\x89\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D\r\n"
    "  indented line\r\n"
    "\r\n"
    "second paragraph\r\n"
    "\r\n"
    "  \r\n"
    "@@\tsection   IV  page\t 12 \r\n"
    "Only line\n"
    "# inside a section this is text\n"
    "@@ section 3 page 320\r\n"
    "  three";

// What one section of kGoodSource must become, both in the parser's result and, apart from line,
// in the written row.
struct ExpectedSection
{
    // Kept as text exactly as the header gives it: "1" stays "1" and "IV" stays "IV", with no
    // conversion between the two notations.
    QString roman;
    qint64 page;
    QString body;
    int line;
};

// Lines are joined with CR LF even where the source has a bare LF, as in section IV. The blank
// line inside section 1 and the indentation stay, while the blank lines at its end go, including
// the one that holds two spaces, and no line break follows the last line.
const std::vector<ExpectedSection> kGoodSections = {
    {QStringLiteral("1"), 3,
     QString::fromUtf8("First line \xE2\x80\x94 \xC3\x89\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D\r\n"
                       "  indented line\r\n\r\nsecond paragraph"),
     3},
    {QStringLiteral("IV"), 12, QStringLiteral("Only line\r\n# inside a section this is text"), 10},
    {QStringLiteral("3"), 320, QStringLiteral("  three"), 13},
};

// The checking macros return without a value, so they cannot be used here. A failed parse is only
// logged and the sections gathered so far are returned, which is why writeRoundTrip compares the
// count before it goes on.
std::vector<SourceSection> parsed(const QByteArray& source)
{
    std::vector<SourceSection> sections;
    ParseError error;
    if (!parseSource(source, &sections, &error))
        qWarning("line %d: %s", error.line, qPrintable(error.message));
    return sections;
}

// One row of tblMain. Two fields hold answers computed by SQL, because reading the column itself
// would hide what is stored: a null reads as an empty text or as 0.
struct BookRow
{
    qint64 id = 0;
    QString body;
    bool noteIsNull = false;
    QString roman;
    // SQLite's typeof. sqlite3_column_int64 converts text to a number without complaint, so page
    // alone could not show that a real integer was stored.
    QString pageType;
    qint64 page = 0;
};

// Reads a book file the way a stranger would: read-only, straight from SQLite.
bool readBook(const QString& path, QStringList* schema, std::vector<BookRow>* rows)
{
    sqlite3* db = nullptr;
    // The read-only flag also keeps SQLite from creating the file, so a missing book is a failure
    // instead of an empty database.
    bool ok =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    // Copies the text at once, since SQLite's pointer is good only until the next step or
    // finalize.
    auto column = [](sqlite3_stmt* st, int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
    };
    sqlite3_stmt* st = nullptr;
    // Each stage runs only if ok still holds, so after a failed open nothing is prepared, while
    // the cleanup below still runs.
    ok = ok && sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master ORDER BY name", -1, &st,
                                  nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW)
        schema->append(column(st, 0));
    sqlite3_finalize(st);
    // If the second prepare is skipped because ok is false, the finalize at the end sees null,
    // which does nothing, instead of freeing the first statement twice.
    st = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "SELECT ID, body, note IS NULL, roman, typeof(page), page "
                                  "FROM tblMain ORDER BY ID",
                                  -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        BookRow r;
        r.id = sqlite3_column_int64(st, 0);
        r.body = column(st, 1);
        r.noteIsNull = sqlite3_column_int(st, 2) != 0;
        r.roman = column(st, 3);
        r.pageType = column(st, 4);
        r.page = sqlite3_column_int64(st, 5);
        rows->push_back(r);
    }
    sqlite3_finalize(st);
    // Comes after both finalize calls, because sqlite3_close refuses to close a connection that
    // still has statements.
    sqlite3_close(db);
    return ok;
}

// Replaces any old contents. The file is closed when f goes out of scope, so the bytes are written
// out before the caller takes its next step.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Everything under a folder: relative path -> contents ("<folder>" for folders).
QMap<QString, QByteArray> snapshot(const QString& root)
{
    // A map, so two snapshots compare equal whatever order the iterator visits the entries in.
    QMap<QString, QByteArray> out;
    // Hidden entries are included so that a leftover temporary file whose name begins with a dot
    // shows up as a difference.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get an entry of their own, so even an empty one that was created or removed
        // changes the snapshot.
        QByteArray contents("<folder>");
        if (!it.fileInfo().isDir()) {
            QFile f(path);
            contents = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        out.insert(QDir(root).relativeFilePath(path), contents);
    }
    return out;
}

// The names directly inside the folder, sorted, so a test can compare them with a literal list.
// Files further down are not seen here; snapshot covers those.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// The ways in which writeFailureLeavesFolderAlone makes a write impossible. Each case also puts an
// old file in place whose survival is checked.
enum class Trap
{
    ParentMissing,
    DestinationIsFolder,
    ReadOnlyFolder
};

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// A failed check returns from the slot, ending that row only.
class TestImporter final : public QObject
{
    Q_OBJECT

private slots:
    void parseRejectsBadSource_data();
    void parseRejectsBadSource();
    void parseReadsSections();
    void writeRoundTrip();
    void writeReplacesExistingFile_data();
    void writeReplacesExistingFile();
    void writeFailureLeavesFolderAlone_data();
    void writeFailureLeavesFolderAlone();
    void toolReportsOutcome_data();
    void toolReportsOutcome();
    void shippedSourceParses();
};

void TestImporter::parseRejectsBadSource_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("phrase");

    const QByteArray two = "@@ section 1 page 1\nfirst\n";
    QTest::newRow("page missing") << two + "@@ section 2\ntext\n" << 3 << "no page number";
    QTest::newRow("page word without number") << two + "@@ section 2 page\ntext\n"
                                              << 3 << "no page number";
    // The two page rows are one step outside either end of the range. The accepted upper end, 320,
    // is covered by kGoodSource.
    QTest::newRow("page 0") << QByteArray("@@ section 1 page 0\ntext\n") << 1 << "from 1 to 320";
    QTest::newRow("page 321") << QByteArray("@@ section 1 page 321\ntext\n") << 1
                              << "from 1 to 320";
    QTest::newRow("page x12") << QByteArray("@@ section 1 page x12\ntext\n") << 1
                              << "\"x12\" is not a whole number";
    QTest::newRow("section number missing")
        << QByteArray("@@ section page 4\ntext\n") << 1 << "no section number";
    QTest::newRow("word section missing")
        << QByteArray("@@ 7 page 4\ntext\n") << 1 << "no word \"section\"";
    // A line that begins with @@ but is no proper header is reported as a bad header, not taken
    // for text.
    QTest::newRow("no blank after @@")
        << QByteArray("@@section 1 page 4\ntext\n") << 1 << "\"@@ section\"";
    QTest::newRow("trailing junk on header") << QByteArray("@@ section 1 page 4 extra\ntext\n") << 1
                                             << "\"extra\" after the page number";
    QTest::newRow("section number used twice")
        << two + "@@ section 2 page 1\nb\n@@ section 1 page 2\nc\n"
        << 5 << "section 1 was already used on line 1";
    QTest::newRow("section without text")
        << two + "@@ section 2 page 2\n\n   \n@@ section 3 page 2\nc\n"
        << 3 << "section 2 has no text";
    // Here no further header follows, so the same check has to be made at the end of the input as
    // well.
    QTest::newRow("last section without text") << two + "@@ section 2 page 2\r\n\r\n"
                                               << 3 << "section 2 has no text";
    // 0xC3 opens a two-byte sequence and must be followed by a byte from 0x80 to 0xBF, which "("
    // is not.
    QTest::newRow("invalid UTF-8 byte")
        << QByteArray("# note\n@@ section 1 page 1\nfine\nbad \xC3(\nmore\n") << 4 << "UTF-8";
    QTest::newRow("UTF-8 sequence cut at line end")
        << QByteArray("@@ section 1 page 1\nab\xE2\x82\r\nmore\n") << 2 << "UTF-8";
    QTest::newRow("text before first header")
        << QByteArray("# comment\n\nstray words\n@@ section 1 page 1\na\n") << 3
        << "before the first section header";
    QTest::newRow("empty file") << QByteArray() << 1 << "empty";
    QTest::newRow("comments only") << QByteArray("# one\n\n# two\n") << 3 << "no section";
}

void TestImporter::parseRejectsBadSource()
{
    QFETCH(QByteArray, source);
    QFETCH(int, line);
    QFETCH(QString, phrase);

    std::vector<SourceSection> sections;
    ParseError error;
    QVERIFY(!parseSource(source, &sections, &error));
    QCOMPARE(error.line, line);
    // Only a fragment is compared, so the rest of a message can be reworded without touching the
    // table.
    QVERIFY2(error.message.contains(phrase), qPrintable(error.message));
}

void TestImporter::parseReadsSections()
{
    std::vector<SourceSection> sections;
    ParseError error;
    QVERIFY2(parseSource(kGoodSource, &sections, &error), qPrintable(error.message));
    // Must come before the loop, which indexes both lists with the same i. A mismatch returns from
    // the slot here.
    QCOMPARE(sections.size(), kGoodSections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        QCOMPARE(sections[i].roman, kGoodSections[i].roman);
        // page is optional, and dereferencing an empty one is undefined, so this check has to
        // precede the next.
        QVERIFY(sections[i].page.has_value());
        QCOMPARE(*sections[i].page, kGoodSections[i].page);
        QCOMPARE(sections[i].body, kGoodSections[i].body);
        QCOMPARE(sections[i].line, kGoodSections[i].line);
    }
}

void TestImporter::writeRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.mdb"));
    const std::vector<SourceSection> sections = parsed(kGoodSource);
    QCOMPARE(sections.size(), kGoodSections.size());

    QString error;
    QVERIFY2(writeBook(path, sections, &error), qPrintable(error));
    // No journal or temporary file stays behind.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("book.mdb")});

    QStringList schema;
    std::vector<BookRow> rows;
    QVERIFY(readBook(path, &schema, &rows));
    // SQLite keeps the text of the CREATE statement, so this compares the wording, and the
    // one-element list also shows that the file holds no other table or index.
    QCOMPARE(schema, QStringList{kSchema});
    QCOMPARE(rows.size(), kGoodSections.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // IDs follow the order in the source and not the section's own number: "IV" is the second
        // section and gets ID 2.
        QCOMPARE(rows[i].id, qint64(i + 1));
        QCOMPARE(rows[i].body, kGoodSections[i].body);
        QVERIFY(rows[i].noteIsNull);
        QCOMPARE(rows[i].roman, kGoodSections[i].roman);
        QCOMPARE(rows[i].pageType, QStringLiteral("integer"));
        QCOMPARE(rows[i].page, kGoodSections[i].page);
    }
}

void TestImporter::writeReplacesExistingFile_data()
{
    QTest::addColumn<bool>("oldIsBook");
    QTest::newRow("over a longer book") << true;
    QTest::newRow("over a file that is no book") << false;
}

void TestImporter::writeReplacesExistingFile()
{
    QFETCH(bool, oldIsBook);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.mdb"));
    QString error;
    if (oldIsBook)
        QVERIFY2(writeBook(path, parsed(kGoodSource), &error), qPrintable(error));
    else
        QVERIFY(writeFile(path, "this is not a database, only some bytes\n"));

    // The number 9 and page 40 occur nowhere in kGoodSource, so a value left over from the old
    // book cannot pass for a new one.
    const std::vector<SourceSection> fresh = parsed("@@ section 9 page 40\nThe new text.\n");
    QVERIFY2(writeBook(path, fresh, &error), qPrintable(error));

    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("book.mdb")});
    QStringList schema;
    std::vector<BookRow> rows;
    QVERIFY(readBook(path, &schema, &rows));
    QCOMPARE(schema, QStringList{kSchema});
    // The old book had three rows. Had the new section been written into the old table, rows with
    // ID 2 and 3 would still be here.
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].id, qint64(1));
    QCOMPARE(rows[0].roman, QStringLiteral("9"));
    QCOMPARE(rows[0].page, qint64(40));
    QCOMPARE(rows[0].body, QStringLiteral("The new text."));
}

void TestImporter::writeFailureLeavesFolderAlone_data()
{
    QTest::addColumn<Trap>("trap");
    QTest::newRow("parent folder missing") << Trap::ParentMissing;
    QTest::newRow("destination is a folder") << Trap::DestinationIsFolder;
    QTest::newRow("folder not writable") << Trap::ReadOnlyFolder;
}

// Sets one trap, records the folder, and tries to write. The write must return false, give a
// message and leave every name and byte as it was.
void TestImporter::writeFailureLeavesFolderAlone()
{
    QFETCH(Trap, trap);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldBytes = "the old book, which must survive\n";
    const QString sub = dir.filePath(QStringLiteral("sub"));
    QString path;
    switch (trap) {
    case Trap::ParentMissing:
        // Creating the missing folder on the way to failing would also count as a change. The old
        // book beside it gives the snapshot something to protect.
        path = dir.filePath(QStringLiteral("missing/book.mdb"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("book.mdb")), oldBytes));
        break;
    case Trap::DestinationIsFolder:
        path = dir.filePath(QStringLiteral("book.mdb"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("book.mdb")));
        // A folder with a file in it, so that clearing the folder away to make room for the book
        // would be noticed.
        QVERIFY(writeFile(path + QStringLiteral("/inside.txt"), oldBytes));
        break;
    case Trap::ReadOnlyFolder:
        path = sub + QStringLiteral("/book.mdb");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(writeFile(path, oldBytes));
        // Taking the write permission from the folder, not the file, is what stops entries from
        // being created, renamed or removed in it. Read and execute stay, because snapshot still
        // has to list the folder and open the old book.
        QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther));
        break;
    }
    // Restores the permissions so that the folder can be cleaned up.
    const auto restore = qScopeGuard([&] {
        // Only one of the traps creates sub. The guard is declared after dir and so runs before
        // dir is removed, also when a failed check or a skip leaves the slot early.
        if (QFileInfo::exists(sub))
            QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (trap == Trap::ReadOnlyFolder) {
        // Permission bits do not bind every user, so the trap is tried out first. Otherwise the
        // write below could succeed and be taken for a failure of the importer.
        QFile probe(sub + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user may write into read-only folders (root)");
        }
    }

    // Taken once the trap is set and the probe removed, so that only what writeBook does can make
    // a difference.
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    QString error;
    QVERIFY(!writeBook(path, parsed(kGoodSource), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(snapshot(dir.path()), before);
}

void TestImporter::toolReportsOutcome_data()
{
    QTest::addColumn<QStringList>("args"); // SRC and OUT stand for the two paths
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("stderrStart");

    const QStringList both{QStringLiteral("SRC"), QStringLiteral("OUT")};
    QTest::newRow("good source") << both << QByteArray("@@ section 1 page 1\nText.\n") << true
                                 << QString();
    QTest::newRow("bad page") << both << QByteArray("# c\n@@ section 1 page 0\nText.\n") << false
                              << "SRC:2: ";
    // An empty source means that no file is created at all. The tool then names the path without a
    // line number.
    QTest::newRow("source missing") << both << QByteArray() << false << "SRC: ";
    QTest::newRow("one argument") << QStringList{QStringLiteral("SRC")}
                                  << QByteArray("@@ section 1 page 1\nText.\n") << false
                                  << "usage: ";
}

void TestImporter::toolReportsOutcome()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, source);
    QFETCH(bool, succeeds);
    QFETCH(QString, stderrStart);

    // The tool is built into the same folder as the tests.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("tessavel-import"),
                                                        {QCoreApplication::applicationDirPath()});
    if (tool.isEmpty())
        QSKIP("tessavel-import is not built beside the tests");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString src = dir.filePath(QStringLiteral("source.txt"));
    const QString out = dir.filePath(QStringLiteral("book.mdb"));
    if (!source.isEmpty())
        QVERIFY(writeFile(src, source));
    // The reference matters, since the placeholders are replaced inside args itself. Anything else
    // in the list is passed on unchanged.
    for (QString& a : args)
        a = a == QLatin1String("SRC") ? src : a == QLatin1String("OUT") ? out : a;

    QProcess process;
    process.start(tool, args);
    // Also false when the tool could not be started, so a launch failure stops here.
    QVERIFY(process.waitForFinished(30000));
    // The exit code means something only after a normal exit, so this comes first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitCode() == 0, succeeds);
    // The placeholder becomes the real path, as it did in args. In the successful row the expected
    // start is empty and matches anything, hence the separate check below that nothing was
    // printed.
    QVERIFY2(err.startsWith(stderrStart.replace(QLatin1String("SRC"), src)), qPrintable(err));
    // Works both ways: a failed run must not leave a book behind.
    QCOMPARE(QFileInfo::exists(out), succeeds);
    if (succeeds) {
        QVERIFY(err.isEmpty());
        QStringList schema;
        std::vector<BookRow> rows;
        QVERIFY(readBook(out, &schema, &rows));
        QCOMPARE(rows.size(), std::size_t(1));
    }
}

void TestImporter::shippedSourceParses()
{
    QFile file(QStringLiteral(TESSAVEL_SOURCE_DIR "/data/tessavel.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    std::vector<SourceSection> sections;
    ParseError error;
    QVERIFY2(parseSource(file.readAll(), &sections, &error),
             qPrintable(QStringLiteral("line %1: %2").arg(error.line).arg(error.message)));

    QCOMPARE(sections.size(), std::size_t(237));
    QSet<qint64> pages;
    qint64 previous = 1;
    int onceWord = 0;
    int threeSectionWord = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SourceSection& s = sections[i];
        // Sections are numbered in decimal from "1" to "237", in order and without gaps.
        QCOMPARE(s.roman, QString::number(i + 1));
        QVERIFY(s.page.has_value());
        // Pages may repeat but not go back, as several sections can begin on one page. Starting
        // previous at 1 makes this the lower bound too.
        QVERIFY2(*s.page >= previous && *s.page <= 320, qPrintable(s.roman));
        previous = *s.page;
        pages.insert(*s.page);
        onceWord += int(s.body.count(QStringLiteral("zephyrine"), Qt::CaseInsensitive));
        // Adds 1 for a section that contains the word, however often it does, whereas the line
        // above counts every occurrence.
        threeSectionWord += s.body.contains(QStringLiteral("lanternlight"), Qt::CaseInsensitive);
    }
    // Pages without a section of their own exist: none begins on 17 or 18, and the next page has
    // one.
    QVERIFY(!pages.contains(17));
    QVERIFY(!pages.contains(18));
    QVERIFY(pages.contains(19));
    // The book fills all its pages: the last section begins on the last one.
    QCOMPARE(*sections.back().page, qint64(320));
    // A paragraph per line, so the page reflows with the window: a line break only ever
    // follows the end of a sentence, never the middle of one.
    static const QRegularExpression midSentenceBreak(QStringLiteral("[^.!?:\u201d\u2019\"')]\r\n"));
    // "one\r\ntwo" is refused and "one.\r\ntwo" passes. An empty line is refused as well, because
    // its CR LF follows a line feed, which is not among the allowed characters.
    for (const SourceSection& s : sections)
        QVERIFY2(!s.body.contains(midSentenceBreak), qPrintable(s.roman));
    // Finds and queries in the other tests rely on these two words.
    QCOMPARE(onceWord, 1);
    QCOMPARE(threeSectionWord, 3);
}

// Needs no display, as nothing here uses a window, but still creates the application object that
// applicationDirPath depends on.
QTEST_GUILESS_MAIN(TestImporter)
#include "test_importer.moc"

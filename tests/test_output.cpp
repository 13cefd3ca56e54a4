// Getting the page out: printing through the print surface, the exported text file, Copy and
// the temporary window.

#include "fakeplatform.h"
#include "files.h"
#include "forms/frmMain.h"
#include "forms/frmTempWindow.h"
#include "mainwindow.h"
#include "output/codepage.h"
#include "output/export.h"
#include "pdftools.h"
#include "platform/files.h"
#include "platform/qtplatform.h"
#include "widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// A failed QVERIFY returns from this helper only; the calling test is marked as failed but runs
// on. An existing file is truncated, and the bytes are flushed when f is closed at the end of the
// scope.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Page objects of a PDF, not the page tree ("/Type /Pages").
int pdfPages(const QString& path)
{
    // The lookahead refuses a further letter, so "/Type /Pages" does not count while "/Type /Page"
    // does. This works because the page objects stand in the file as plain text, and Latin-1 turns
    // every byte into one character, so binary parts do no harm.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(readAll(path)).count(page));
}

// Goes by object name and visibility, so it finds the print surface among all top-level windows
// without needing a pointer to it.
int frmPrintWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmPrint") && w->isVisible())
            ++n;
    return n;
}

// Hidden windows are left out, so one that is closed but not yet deleted does not count as open.
QList<frmTempWindow*> tempWindows()
{
    QList<frmTempWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<frmTempWindow*>(w); t && t->isVisible())
            out << t;
    return out;
}

// Twelve sections of sixty lines each: ten of them make a page longer than a sheet.
Sections longSectionsBook()
{
    Sections book;
    for (int i = 1; i <= 12; ++i) {
        QString body = QStringLiteral("Opening%1 words.").arg(i);
        for (int k = 0; k < 60; ++k)
            body += QStringLiteral(" Line %1 of section %2 runs on with more words.").arg(k).arg(i);
        book.push_back(section(QString::number(i), 1, body));
    }
    return book;
}

} // namespace

// The tests queue the dialog answers they need on the fake platform, act through a menu entry, a
// shortcut or a direct call, and then look at the file, the clipboard and the recorded messages.
// Two tests step outside this: saveDialogStartFolder opens the dialog of the real QtPlatform, and
// windows1252Table calls the encoder alone.
class TestOutput final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

    // Needed before a test sends a shortcut, which Qt delivers only to the active window. A
    // timeout records a failure but does not stop the calling test.
    static void activate(frmMain& w)
    {
        w.activateWindow();
        QVERIFY(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    // ---- printing ----

    void printCopies_data()
    {
        // "pages" is the number of pages in the PDF and not of sheets on paper. With three copies
        // the program repeats the page three times when the device cannot copy, and writes it once
        // when the device multiplies it.
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("deviceCopies");
        QTest::addColumn<int>("pages");
        QTest::newRow("one copy is one page") << 1 << false << 1;
        QTest::newRow("three copies, device cannot copy: page repeated") << 3 << false << 3;
        QTest::newRow("three copies, device makes them itself") << 3 << true << 1;
    }

    void printCopies()
    {
        QFETCH(int, copies);
        QFETCH(bool, deviceCopies);
        QFETCH(int, pages);
        // The text of a PDF can be checked only through the external tool, so the test is skipped
        // before any window is opened.
        if (!hasPdfTools())
            QSKIP("pdftotext (poppler-utils) is not installed");
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        activate(*w);
        const QString pdf = platform.m_dir.filePath(QStringLiteral("print.pdf"));
        // The script is the fake print dialog's answer: the output file, the copies asked for and
        // whether the device makes them itself. It must be queued before the shortcut opens the
        // dialog.
        platform.printers.push_back(FakePrinterScript{pdf, copies, deviceCopies});
        w->txtNote->setText(QStringLiteral("a private note"));
        QTest::keyClick(w->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(platform.printerDialogs, 1);
        QCOMPARE(pdfPages(pdf), pages);
        // Each repeated copy has to be complete, so every page is searched for the first section,
        // the fourth and last one, and the footer.
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(pdf, p);
            QVERIFY2(text.contains(QStringLiteral("Section 1 speaks of grace")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Section 4 speaks")));
            QVERIFY(text.contains(QStringLiteral("Tessavel p.1")));
            QVERIFY(!text.contains(QStringLiteral("private note"))); // the note is not printed
        }
        QVERIFY(platform.messages.isEmpty());
        QCOMPARE(frmPrintWindows(), 0); // the surface is gone again
    }

    void footerNamesTheFirstSectionsPage()
    {
        if (!hasPdfTools())
            QSKIP("pdftotext (poppler-utils) is not installed");
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // The list counts from 0, so index 12 is section 13. The handler is then called directly
        // to move the page there.
        w->cmbGoto->setCurrentIndex(12); // section 13 on page 5; 14 to 16 on pages 6 to 8
        w->cmbGoto_Click();
        // Makes sure that the page really spans several book pages; otherwise the footer check
        // below could not tell the first page from the last.
        QVERIFY(w->windowTitle().contains(QStringLiteral("pp.5-")));
        const QString pdf = platform.m_dir.filePath(QStringLiteral("print.pdf"));
        platform.printers.push_back(FakePrinterScript{pdf, 1, false});
        w->mnuFile[frmMain::FilePrint]->trigger();
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Tessavel p.5")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Tessavel p.6")));
        QCOMPARE(pdfPages(pdf), 1);
    }

    // A page longer than a sheet goes on over further sheets, to its footer.
    void longPageIsPrintedWhole()
    {
        if (!hasPdfTools())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The window is opened later so that the ten sections per page are already set when the
        // first page is composed.
        MainWindowFixture fixture(longSectionsBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        state.gSettings.ParagraphsPerPage = 10;
        fixture.open();
        const QString pdf = platform.m_dir.filePath(QStringLiteral("print.pdf"));
        platform.printers.push_back(FakePrinterScript{pdf, 1, false});
        w->printPage();
        const int pages = pdfPages(pdf);
        // How many sheets it takes depends on the fonts installed, so only "more than one" can be
        // required.
        QVERIFY(pages > 1);
        const QString text = pdfText(pdf);
        // Checks that no section was lost at a sheet break. Section 11 lies beyond the ten on the
        // page and must be absent.
        for (int i = 1; i <= 10; ++i)
            QVERIFY(text.contains(QStringLiteral("Opening%1 words.").arg(i)));
        QVERIFY(!text.contains(QStringLiteral("Opening11 words.")));
        // The end of the last section and the footer must both be on the last sheet, which shows
        // that printing did not stop early.
        QVERIFY2(pdfText(pdf, pages).contains(QStringLiteral("Line 59 of section 10 runs on")),
                 qPrintable(text));
        QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("Tessavel p.1")));
        QVERIFY(platform.messages.isEmpty());
    }

    void printerFailure_data()
    {
        // The rows fail at four different stages: opening the printer, starting a further sheet,
        // asking the print system beforehand, and handing over the finished job. The last column
        // holds the one message the user must see.
        QTest::addColumn<bool>("unopenable");
        QTest::addColumn<int>("failingNewPage");
        QTest::addColumn<QString>("systemProblem");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("told");
        QTest::newRow("printer cannot be opened")
            << true << 0 << QString() << QString()
            << QStringLiteral("The page could not be printed: the printer could not be opened.");
        QTest::newRow("second sheet fails")
            << false << 1 << QString() << QString()
            << QStringLiteral("The page could not be printed: the printer stopped taking sheets.");
        QTest::newRow("the print system does not answer: no dialog")
            << false << 0 << QStringLiteral("the print system (/run/cups.sock) does not answer.")
            << QString()
            << QStringLiteral("The page could not be printed: the print system (/run/cups.sock) "
                              "does not answer.");
        QTest::newRow("the queue refuses the job")
            << false << 0 << QString() << QStringLiteral("the printer PDF did not take the job.")
            << QStringLiteral(
                   "The page could not be printed: the printer PDF did not take the job.");
    }

    // A print that does not reach the print system is told once, with why; no window and no
    // job is left behind.
    void printerFailure()
    {
        QFETCH(bool, unopenable);
        QFETCH(int, failingNewPage);
        QFETCH(QString, systemProblem);
        QFETCH(QString, refused);
        QFETCH(QString, told);
        // The long book with ten sections per page is needed here too: the row whose second sheet
        // fails would otherwise never ask for a second sheet.
        MainWindowFixture fixture(longSectionsBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        state.gSettings.ParagraphsPerPage = 10;
        fixture.open();
        // Counted once the main window is open, so any increase at the end comes from printing.
        const int windows = int(QApplication::topLevelWidgets().size());
        // The folder "gone" is not created, so a PDF in it cannot be opened for writing.
        FakePrinterScript script{unopenable
                                     ? platform.m_dir.filePath(QStringLiteral("gone/print.pdf"))
                                     : platform.m_dir.filePath(QStringLiteral("print.pdf"))};
        // Counts the requests for a new page: 1 makes the first request fail, which is the second
        // sheet, and 0 lets them all succeed.
        script.failingNewPage = failingNewPage;
        script.handOverProblem = refused;
        platform.printers.push_back(script);
        platform.printSystemProblem = systemProblem;
        activate(*w);
        QTest::keyClick(w->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        // The print system is asked exactly once in every row, and before the dialog: when it
        // reports a problem the dialog count stays at 0.
        QCOMPARE(platform.printSystemQuestions, 1);
        QCOMPARE(platform.printerDialogs, systemProblem.isEmpty() ? 1 : 0);
        QCOMPARE(platform.messageTexts(), QStringList{told});
        QCOMPARE(platform.messages.constFirst().icon, MsgIcon::Exclamation);
        // Only the refused job gets as far as being finished. In the other rows printing ends
        // before the hand-over, so nothing may be counted.
        QCOMPARE(platform.printJobsFinished, refused.isEmpty() ? 0 : 1);
        QCOMPARE(platform.printTargetsAlive, 0);
        // topLevelWidgets also lists hidden windows, so a print surface that was hidden but not
        // deleted would be found here.
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
    }

    void cancelPrintsNothing()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // The empty optional makes the print dialog return as cancelled.
        platform.printers.push_back(std::nullopt);
        int surfacesSeen = 0;
        // A timer with interval 0 fires on each pass of the event loop, so it would notice a
        // surface that appears and vanishes again before the test could look for it.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { surfacesSeen += frmPrintWindows(); });
        watch.start(0);
        w->mnuFile[frmMain::FilePrint]->trigger();
        // Gives the timer its turns, since the count would stay at 0 if the event loop never ran.
        QTest::qWait(20);
        QCOMPARE(platform.printerDialogs, 1);
        QCOMPARE(surfacesSeen, 0);
        QVERIFY(platform.messages.isEmpty());
        QVERIFY(QDir(platform.m_dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    }

    // ---- export ----

    void exportPage_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("noteBlock");
        // A note of a single character, be it a space or a letter, counts as no note.
        QTest::newRow("note of one space: no note block") << " " << false;
        QTest::newRow("note of one letter: no note block") << "x" << false;
        QTest::newRow("note: Your Note block") << "Read again.\r\nAnd again." << true;
    }

    void exportPage()
    {
        QFETCH(QString, note);
        QFETCH(bool, noteBlock);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        activate(*w);
        w->txtNote->setText(note);
        // The fake's answer is a path of the host system, while the request checked below names
        // its start folder in the drive letter form "c:\".
        const QString path = platform.driveC() + QStringLiteral("/page.txt");
        platform.saveFileNames.push_back(path);
        QTest::keyClick(w->windowHandle(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(platform.saveRequests.size(), 1);
        QCOMPARE(platform.saveRequests[0].filter, QStringLiteral("Text File (*.txt)|*.txt"));
        QCOMPARE(platform.saveRequests[0].initDir, QStringLiteral("c:\\"));
        QCOMPARE(platform.saveRequests[0].title, QStringLiteral("Save current page as text"));
        const QByteArray bytes = readAll(path);
        // The file opens with the window title and a blank line, followed at once by the page
        // text.
        const QByteArray head = w->windowTitle().toLatin1() +
                                "\r\n\r\nSection 1 speaks of grace and of "
                                "patience.\r\nIts second line ends here.\r\n\r\n";
        QVERIFY(bytes.startsWith(head));
        // Checks the title's wording by itself, because the expected head above is built from the
        // same window title and would follow it if it changed.
        QVERIFY(bytes.startsWith("Tessavel - Section: 1  p"));
        const QByteArray page = w->txtMain->text().toLatin1();
        // The first CR LF CR LF ends the title, so the page starts 4 bytes after it. Whatever lies
        // beyond the page's own length is the tail compared below.
        QCOMPARE(bytes.mid(bytes.indexOf("\r\n\r\n") + 4, page.size()), page);
        const QByteArray tail = bytes.mid(bytes.indexOf("\r\n\r\n") + 4 + page.size());
        // The page already ends with a blank line. With a note, one more line break, the heading,
        // the note and a closing line break follow; without one, just two line breaks.
        QCOMPARE(tail, noteBlock ? QByteArray("\r\nYour Note:\r\nRead again.\r\nAnd again.\r\n")
                                 : QByteArray("\r\n\r\n"));
        QVERIFY(platform.messages.isEmpty());
    }

    void exportOverExistingFile_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the old file") << false;
        QTest::newRow("Yes replaces it whole") << true;
    }

    void exportOverExistingFile()
    {
        QFETCH(bool, yes);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        const QString path = platform.driveC() + QStringLiteral("/page.txt");
        // 31 bytes repeated 500 times make 15500, far more than the page. If the export wrote over
        // the file without shortening it, the old end would remain and the comparison would fail.
        const QByteArray old = QByteArray("an older and much longer file\r\n").repeated(500);
        writeAll(path, old);
        platform.saveFileNames.push_back(path);
        platform.answers.push_back(yes ? MsgAnswer::Yes : MsgAnswer::No);
        w->mnuFile[frmMain::FileExport]->trigger();
        // Exactly one message: the question. A successful overwrite adds no confirmation, and
        // neither does a No.
        QCOMPARE(platform.messages.size(), 1);
        const ShownMessage& m = platform.messages.first();
        QCOMPARE(m.text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(m.title, QStringLiteral("Tessavel"));
        QCOMPARE(m.icon, MsgIcon::Question);
        QCOMPARE(m.buttons, MsgButtons::YesNo);
        const QByteArray now = readAll(path);
        // The expected bytes come from the program's own formatting and encoding functions, so
        // this test judges only whether the file was replaced as a whole. The layout itself is
        // checked in exportPage.
        if (yes)
            QCOMPARE(now, toWindows1252(exportText(w->windowTitle(), w->txtMain->text(),
                                                   w->txtNote->text())));
        else
            QCOMPARE(now, old);
    }

    void failedExportLeavesNoFile_data()
    {
        // The three targets fail for different reasons: the parent folder is missing, the parent
        // is an ordinary file, and the name itself belongs to a folder.
        QTest::addColumn<QString>("where"); // relative to drive c:
        QTest::newRow("folder does not exist") << "missing/page.txt";
        QTest::newRow("folder is a file") << "afile/page.txt";
        QTest::newRow("name is a folder") << "afolder";
    }

    void failedExportLeavesNoFile()
    {
        QFETCH(QString, where);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        const QDir c(platform.driveC());
        // The obstacles are laid out before the listing is taken, so that the listings before and
        // after can be compared for equality.
        writeAll(c.filePath(QStringLiteral("afile")), "keep me");
        QVERIFY(c.mkpath(QStringLiteral("afolder")));
        // Hidden entries are listed as well, so a temporary file with a leading dot would show up
        // if the failed export left one.
        const QStringList before =
            c.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        platform.saveFileNames.push_back(c.filePath(where));
        w->ExportPage();
        // the user is told, and nothing is half-written anywhere
        QCOMPARE(platform.messages.size(), 1);
        // Only the start of the message is fixed; the reason that follows differs between the
        // rows.
        QVERIFY(
            platform.lastMessage().startsWith(QStringLiteral("The page could not be saved as ")));
        QCOMPARE(platform.messages.first().title, QStringLiteral("Tessavel"));
        QCOMPARE(c.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QCOMPARE(readAll(c.filePath(QStringLiteral("afile"))), QByteArray("keep me"));
        QVERIFY(QDir(c.filePath(QStringLiteral("afolder"))).isEmpty());
    }

    // What another user may plant under the name chosen (in a shared folder): a link to a file
    // they want replaced, a dangling link, a pipe. Nothing is written through it, it is not
    // replaced, and no overwrite question is asked: the user is told that it is no file to write.
    void exportRefusesWhatIsNotAnOrdinaryFile_data()
    {
        QTest::addColumn<QString>("planted");
#ifndef Q_OS_WIN
        // On Windows a link is a reparse point, which takes a privilege a test does not have
        // (Qt's QFile::link makes a shortcut file there), and pipes live outside the folders.
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("named pipe") << "fifo";
#endif
        QTest::newRow("device") << "device";
    }

    void exportRefusesWhatIsNotAnOrdinaryFile()
    {
        QFETCH(QString, planted);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // The planted entry lies in a folder of its own, so that a plain comparison of listings
        // shows any added, removed or replaced name.
        QTemporaryDir shared;
        const QString victim = shared.filePath(QStringLiteral("victim.txt"));
#ifdef Q_OS_WIN
        const QString device = QStringLiteral("NUL");
#else
        const QString device = QStringLiteral("/dev/null");
#endif
        // The device cannot be planted, so this row uses the system's null device directly and the
        // shared folder stays empty throughout.
        const QString name = planted == QLatin1String("device")
                                 ? device
                                 : shared.filePath(QStringLiteral("page.txt"));
        if (planted == QLatin1String("device")) {
            // Confirms that the null device is classed as special on this system; the row would
            // test nothing otherwise.
            QCOMPARE(localFileKind(name), FileKind::Special);
        } else if (planted == QLatin1String("link")) {
            writeAll(victim, "another user's file");
            QVERIFY(QFile::link(victim, name));
        } else if (planted == QLatin1String("dangling")) {
            // A symbolic link can be made although its target does not exist. Writing through it
            // would create the target, which the last check would detect.
            QVERIFY(QFile::link(victim, name));
        } else {
#ifndef Q_OS_WIN
            // Opening a pipe for writing normally blocks until somebody reads from it, so an
            // export that tried would hang here rather than fail.
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0666), 0);
#endif
        }
        // QDir::System is needed because Qt otherwise leaves dangling links, pipes and devices out
        // of a listing on Unix.
        const QStringList before =
            QDir(shared.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        platform.saveFileNames.push_back(name);
        w->mnuFile[frmMain::FileExport]->trigger();
        // A single message with only an OK button proves that the overwrite question was not asked
        // before the refusal.
        QCOMPARE(platform.messages.size(), 1);
        const ShownMessage& m = platform.messages.first();
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QVERIFY2(m.text.startsWith(QStringLiteral("The page could not be saved as ") + name +
                                   QLatin1Char('.')),
                 qPrintable(m.text));
        QCOMPARE(
            QDir(shared.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            before);
        // Created after the export, so it reads the state as it is now. For a link, isSymLink
        // looks at the link itself and not at its target.
        const QFileInfo after(name);
        if (planted == QLatin1String("fifo") || planted == QLatin1String("device")) {
            QCOMPARE(localFileKind(name), FileKind::Special); // still the device or pipe
        } else {
            QVERIFY(after.isSymLink());
            QCOMPARE(after.symLinkTarget(), victim);
        }
        // The linked file must keep its content. In the other rows the target never existed, so
        // its appearing would mean that something was written through the link.
        if (planted == QLatin1String("link"))
            QCOMPARE(readAll(victim), QByteArray("another user's file"));
        else
            QVERIFY(!QFileInfo::exists(victim));
    }

    // Characters the code page has no place for still become '?', and the user is told once
    // how many.
    void exportTellsHowManyCharactersBecameQuestionMarks_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("told"); // "" = nothing said
        QTest::newRow("all in the code page") << QStringLiteral("caf\u00e9 \u20ac") << QString();
        // A count of one has its own wording, "character ... has ... was"; higher counts use the
        // plural.
        QTest::newRow("one character")
            << QStringLiteral("\u0101 caf\u00e9")
            << QStringLiteral("1 character of the text has no place in the "
                              "file's code page (Windows-1252) and was "
                              "written as '?'.");
        QTest::newRow("zero-width joiner and non-joiner, direction marks")
            << QStringLiteral("a\u200Db\u200Cc\u200Ed\u200Fe")
            << QStringLiteral("4 characters of the text have no place in the file's code page "
                              "(Windows-1252) and were written as '?'.");
        // The emoji is stored as two UTF-16 units but counts as one character, so four units
        // without a place are reported as three.
        QTest::newRow("three, one outside the basic plane")
            << QStringLiteral("\u0101 \u2192 \U0001F600")
            << QStringLiteral("3 characters of the text have no place in the file's code page "
                              "(Windows-1252) and were written as '?'.");
    }

    void exportTellsHowManyCharactersBecameQuestionMarks()
    {
        QFETCH(QString, body);
        QFETCH(QString, told);
        MainWindowFixture fixture(Sections{section(QStringLiteral("1"), 1, body)});
        auto& [platform, state, w] = fixture;
        const QString path = platform.driveC() + QStringLiteral("/page.txt");
        platform.saveFileNames.push_back(path);
        w->ExportPage();
        QCOMPARE(platform.messageTexts(), told.isEmpty() ? QStringList() : QStringList{told});
        // The message starts with the count, and its first digit is also the number of question
        // marks expected in the file. This holds for counts up to 9 and as long as the title and
        // the page have no '?' of their own.
        QCOMPARE(readAll(path).count('?'), int(told.isEmpty() ? 0 : told.left(1).toInt()));
    }

    // A file replaced by the export keeps the permissions its owner gave it; a new one takes
    // those of any new file of the user.
    void exportKeepsPermissions()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX permission bits and umask; on Windows the replaced file keeps its access "
              "list through ReplaceFileW");
#else
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        const QString old = platform.driveC() + QStringLiteral("/old.txt");
        writeAll(old, "old");
        // Owner read and write only, 0600, which differs from what a new file would usually get,
        // so inherited permissions can be recognised.
        QVERIFY(QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner));
        // The first export takes the existing file and the second the new one, in the order
        // queued.
        platform.saveFileNames = {old, platform.driveC() + QStringLiteral("/new.txt")};
        w->ExportPage();
        // The umask belongs to the whole process, so it is changed just for the second export and
        // put back straight after. A new file then gets 0666 without the bits of 027, which is
        // 0640.
        const mode_t mask = ::umask(027);
        w->ExportPage();
        ::umask(mask);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(old).constData(), &st), 0);
        // The mask 0777 removes the file type bits that stat reports along with the permissions.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // Shows that the old file really was replaced; unchanged permissions on an untouched file
        // would prove nothing.
        QVERIFY(readAll(old).startsWith("Tessavel"));
        QCOMPARE(
            ::stat(QFile::encodeName(platform.driveC() + QStringLiteral("/new.txt")).constData(),
                   &st),
            0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
#endif
    }

    void exportCancelledWritesNothing()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        platform.saveFileNames.push_back(std::nullopt);
        // The listing is compared as a whole afterwards, so a file under any name would be noticed
        // and not just the one a test would think of.
        const QStringList before =
            QDir(platform.driveC()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        w->ExportPage();
        QCOMPARE(platform.saveRequests.size(), 1);
        QVERIFY(platform.messages.isEmpty());
        QCOMPARE(QDir(platform.driveC()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 before);
    }

    // The real save dialog opens in the user's Documents folder, as the desktop names it, or
    // in the home folder when there is none; never in the hidden data folder drive c: maps to.
    void saveDialogStartFolder_data()
    {
        QTest::addColumn<QString>("documents"); // made under the home folder; "" = none
        QTest::addColumn<QString>("named");     // XDG_DOCUMENTS_DIR; "" = not set
        QTest::addColumn<QString>("opens");     // under the home folder; "" = the home folder
        // The columns together decide the result: a folder the desktop names counts only if it
        // exists. In the last row "Papiers" is named but never created, so the home folder is
        // expected.
        QTest::newRow("Documents")
            << QStringLiteral("Documents") << QString() << QStringLiteral("Documents");
        QTest::newRow("no Documents: the home folder") << QString() << QString() << QString();
        QTest::newRow("the desktop names another folder")
            << QStringLiteral("Papiers") << QStringLiteral("$HOME/Papiers")
            << QStringLiteral("Papiers");
        QTest::newRow("the folder named is missing: the home folder")
            << QString() << QStringLiteral("$HOME/Papiers") << QString();
    }

    void saveDialogStartFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows names the Documents folder itself (a known folder), which a test cannot "
              "move");
#endif
        QFETCH(QString, documents);
        QFETCH(QString, named);
        QFETCH(QString, opens);
        QTemporaryDir home;
        // On Unix, Qt finds the Documents folder through HOME and the user-dirs.dirs file in the
        // configuration folder, so both variables are pointed at the temporary home.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        // The environment is shared by the whole process, and a failing check returns early. The
        // guard restores it on every way out; a configuration variable that was unset before is
        // removed again and not left empty.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        // The hidden data folder has to exist, or its not being opened would say little about how
        // the start folder is chosen.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".local/share")));
        if (!documents.isEmpty())
            QVERIFY(QDir(home.path()).mkpath(documents));
        if (!named.isEmpty()) {
            QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
            // "$HOME" is written literally, as desktops do in this file, and is expanded by
            // whoever reads it.
            writeAll(home.filePath(QStringLiteral(".config/user-dirs.dirs")),
                     "XDG_DOCUMENTS_DIR=\"" + named.toUtf8() + "\"\n");
        }
        // Built only after the environment is in place, so that any folder worked out here already
        // belongs to the temporary home.
        QtPlatform platform(DriveMap::standard(), home.filePath(QStringLiteral("config")));
        QString shown;
        // The save dialog blocks the call below in an event loop of its own. The timer must
        // therefore be set first: it fires inside that loop, notes the folder shown and cancels
        // the dialog.
        QTimer::singleShot(0, this, [&shown] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        // The dialog was rejected by the timer, so no file name may come back.
        QVERIFY(!platform.getSaveFileName(exportSaveRequest()));
        const QString expected = opens.isEmpty() ? QDir(home.path()).absolutePath()
                                                 : QDir(home.filePath(opens)).absolutePath();
        QCOMPARE(shown, expected);
    }

    void exportedBytesAreWindows1252()
    {
        // Traced through the table: é becomes E9, the quotes 92 and 93, the dash 97, the euro sign
        // 80 and ÿ FF, while the two characters without a place become '?'.
        Sections book{section(
            QStringLiteral("1"), 1,
            QStringLiteral("caf\u00e9 \u2019 \u201c \u2014 \u20ac | \u0101 \u2192 \u00ff"))};
        MainWindowFixture fixture(book);
        auto& [platform, state, w] = fixture;
        const QString path = platform.driveC() + QStringLiteral("/page.txt");
        platform.saveFileNames.push_back(path);
        w->ExportPage();
        const QByteArray bytes = readAll(path);
        QVERIFY2(bytes.contains("\r\n\r\ncaf\xE9 \x92 \x93 \x97 \x80 | ? ? \xFF\r\n\r\n"),
                 bytes.toHex(' ').constData());
        // 0x1A is the ASCII substitute character, which some converters write where this encoder
        // must put '?'.
        QVERIFY(!bytes.contains('\x1a'));
        // If every LF belongs to a CR LF pair, the two counts are equal; a single bare LF makes
        // them differ.
        QVERIFY(!bytes.contains('\n') || bytes.count('\n') == bytes.count("\r\n")); // CR LF only
    }

    // The code page's own table: the 27 characters it puts at 0x80-0x9F, its five empty places
    // and the C1 controls, and one '?' per character (a pair of surrogates is one).
    void windows1252Table_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("unmappable");
        // The length 6 is given on both sides because the NUL in the middle would otherwise end
        // the text after one character.
        QTest::newRow("ASCII, NUL and Latin-1 as they are")
            << QString::fromUtf16(u"a\0\u007f\u00a0\u00e9\u00ff", 6)
            << QByteArray("a\0\x7f\xa0\xe9\xff", 6) << 0;
        // The range has 32 places, and 0x81, 0x8D, 0x8F, 0x90 and 0x9D are empty, which leaves 27.
        // The bytes are in rising order with those gaps, so a shifted table entry shows at once.
        QTest::newRow("the 27 characters of 0x80-0x9F")
            << QStringLiteral("\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030"
                              "\u0160\u2039\u0152\u017d\u2018\u2019\u201c\u201d\u2022"
                              "\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178")
            << QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91"
                          "\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e\x9f")
            << 0;
        // These code points have the same numbers as bytes of the range above but are different
        // characters. Passing U+0092 through as byte 0x92, for instance, would turn a control into
        // a quotation mark.
        QTest::newRow("C1 controls have no place")
            << QStringLiteral("\u0080\u0081\u008d\u0092\u009f") << QByteArray("?????") << 5;
        // Six UTF-16 units make four characters: each surrogate pair gives a single '?' and adds
        // one to the count, not two.
        QTest::newRow("outside the basic plane: one character each")
            << QStringLiteral("x\U0001F600y\U00010000") << QByteArray("x?y?") << 2;
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) << QByteArray("?") << 1;
        // Neighbours on both sides of mapped characters catch a lookup that accepts the nearest
        // entry: only U+0152 and U+2013 have a place, and the other four become '?'.
        QTest::newRow("next to a mapped neighbour")
            << QStringLiteral("\u0151\u0152\u2011\u2012\u2013\u2123") << QByteArray("?\x8c??\x96?")
            << 4;
    }

    void windows1252Table()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, unmappable);
        // Starts at -1 so that the rows expecting 0 also prove that the function sets the count.
        int bad = -1;
        // Compared as spaced hex, so a failure prints readable bytes even where they are not
        // printable.
        QCOMPARE(toWindows1252(text, &bad).toHex(' '), bytes.toHex(' '));
        QCOMPARE(bad, unmappable);
    }

    // ---- copy ----

    void copyNeedsTwoCharacters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("copied"); // "" = the message, clipboard kept
        QTest::newRow("nothing selected") << 0 << "";
        QTest::newRow("one character") << 1 << "";
        QTest::newRow("two characters") << 2 << "Se";
        QTest::newRow("across a line break")
            << 50 << "Section 1 speaks of grace and of patience.\r\nIts se";
    }

    void copyNeedsTwoCharacters()
    {
        QFETCH(int, length);
        QFETCH(QString, copied);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // A known content makes it visible whether a refused copy has emptied or replaced the
        // clipboard.
        platform.clipboard = QStringLiteral("old");
        w->txtMain->setSel(0, length);
        w->mnuEdit[frmMain::EditCopy]->trigger();
        if (copied.isEmpty()) {
            QCOMPARE(platform.messages.size(), 1);
            QCOMPARE(platform.messages[0].text, QStringLiteral("Please highlight some text first"));
            QCOMPARE(platform.messages[0].title, QStringLiteral("Tessavel"));
            QCOMPARE(platform.messages[0].icon, MsgIcon::Information);
            QCOMPARE(platform.clipboard, QStringLiteral("old"));
            // Counting writes as well catches a copy that would put the same old text back.
            QCOMPARE(platform.clipboardWrites, 0);
        } else {
            QVERIFY(platform.messages.isEmpty());
            QCOMPARE(platform.clipboard, copied);
        }
    }

    void ctrlCInTheNoteBoxCopiesThePage()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        activate(*w);
        // Start 8 skips "Section ", and the length 9 includes the space at the end.
        w->txtMain->setSel(8, 9); // "1 speaks "
        w->txtNote->setText(QStringLiteral("note words"));
        w->txtNote->setFocus();
        w->txtNote->setSel(0, 4);
        // Qt's own text boxes take Ctrl+C for themselves while they have the focus. Here the
        // window's Copy must win, so the note box's selected "note" does not reach the clipboard.
        QTest::keyClick(w->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(platform.clipboard, QStringLiteral("1 speaks "));
        QVERIFY(platform.messages.isEmpty());
        QCOMPARE(w->txtNote->text(), QStringLiteral("note words"));
    }

    // ---- temporary window ----

    void tempWindowTakesTheFontNotTheColours()
    {
        // Opened later so that the window starts with these settings instead of having them
        // changed under it.
        MainWindowFixture fixture(readerBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        state.gSettings.FontName = QStringLiteral("DejaVu Serif");
        state.gSettings.FontSize = 17;
        state.gSettings.FontBold = kTrue;
        state.gSettings.ForeColor = 0x00FFFFFF; // white on blue
        state.gSettings.BackColor = 0x00FF0000;
        fixture.open();
        activate(*w);
        // The lowest byte of a stored colour is red, so 0x00FF0000 is blue. This also confirms
        // that the main page did take the colours the temporary window must not have.
        QCOMPARE(w->txtMain->palette().color(QPalette::Base), QColor(0, 0, 255));
        QTest::keyClick(w->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        QPointer<frmTempWindow> t = w->tempWindow();
        QVERIFY(t && t->isVisible());
        QCOMPARE(t->windowTitle(), QStringLiteral("Temporary Window"));
        const QFont f = t->txtTempWindow->font();
        QCOMPARE(f.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(f.pointSize(), 17);
        QVERIFY(f.bold() && !f.italic());
        // An unstyled box supplies the default colours for comparison, since the actual values
        // depend on the desktop's theme.
        const TextBox plain;
        QCOMPARE(t->txtTempWindow->palette().color(QPalette::Base),
                 plain.palette().color(QPalette::Base));
        QCOMPARE(t->txtTempWindow->palette().color(QPalette::Text),
                 plain.palette().color(QPalette::Text));
        QCOMPARE(t->txtTempWindow->text(), w->txtMain->text());
        t->close();
    }

    void secondOpeningReplacesTheFirst()
    {
        // The locals are destroyed in reverse order, so the window goes first, while the platform
        // and the state it was opened with still exist.
        FakePlatform platform;
        installBook(platform, readerBook());
        AppState state;
        auto w = openMainWindow(state, platform);
        w->mnuView[frmMain::ViewTempWindow]->trigger();
        QPointer<frmTempWindow> first = w->tempWindow();
        QVERIFY(first);
        const QString firstText = first->txtTempWindow->text();
        // Moves the main page on to section 2, so that the two temporary windows can be told apart
        // by their text.
        w->records().moveNext(); // paging on does not reach the open window
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section 2 ")));
        QCOMPARE(first->txtTempWindow->text(), firstText);
        w->mnuView[frmMain::ViewTempWindow]->trigger();
        // The second opening closes the first window. The pointer turns null when the deletion has
        // happened, which may take a turn of the event loop.
        QTRY_VERIFY(!first);
        QPointer<frmTempWindow> second = w->tempWindow();
        QVERIFY(second);
        QVERIFY(second->txtTempWindow->text().startsWith(QStringLiteral("Section 2 ")));
        // Counts the visible windows, which also rules out a stray one that the main window no
        // longer points to.
        QCOMPARE(tempWindows().size(), 1);
        second->close();
    }

    void tempWindowButtons()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->showTempWindow();
        QPointer<frmTempWindow> t = w->tempWindow();
        QVERIFY(t);
        QCOMPARE(t->cmdTemp[0]->text(), QStringLiteral("Cl&ose"));
        QCOMPARE(t->cmdTemp[1]->text(), QStringLiteral("&Copy"));
        QCOMPARE(t->cmdTemp[2]->text(), QStringLiteral("Select &All"));
        QVERIFY(t->cmdTemp[1]->isDefault());
        // One selected character is too few here as well, but this window has its own message text
        // and title, both checked literally.
        t->txtTempWindow->setSel(3, 1);
        QTest::mouseClick(t->cmdTemp[1], Qt::LeftButton);
        QCOMPARE(platform.messages.size(), 1);
        QCOMPARE(platform.messages[0].text, QStringLiteral("Please highlight some test first"));
        QCOMPARE(platform.messages[0].title, QStringLiteral("The Orvane Lumiframe"));
        QCOMPARE(platform.messages[0].icon, MsgIcon::Information);
        QCOMPARE(platform.clipboardWrites, 0);
        t->txtTempWindow->setText(
            QStringLiteral("edited\r\nhere")); // edits go nowhere but the copy
        QTest::mouseClick(t->cmdTemp[2], Qt::LeftButton);
        // 6 letters, CR LF counted as two, and 4 letters give 12.
        QCOMPARE(t->txtTempWindow->selLength(), 12);
        QTest::mouseClick(t->cmdTemp[1], Qt::LeftButton);
        QCOMPARE(platform.clipboard, QStringLiteral("edited\r\nhere"));
        // The edit in the temporary window must not find its way back to the main page.
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section 1 ")));
        QTest::keyClick(t->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!t);
        // Esc has deleted the first window, so a new one is needed to try the Close button.
        w->showTempWindow();
        t = w->tempWindow();
        QTest::mouseClick(t->cmdTemp[0], Qt::LeftButton);
        QTRY_VERIFY(!t);
    }
};

QTEST_MAIN(TestOutput)
#include "test_output.moc"

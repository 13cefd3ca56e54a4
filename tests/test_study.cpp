// The study tools of the main window: the place history (back and forward, its limits, inside
// a query, across a restart), where the reader left off, Find All against a brute-force scan,
// F3 and Ctrl+Shift+G, and the Go to page dialog ready to type.

#include "app/history.h"
#include "app/settings.h"
#include "fakeplatform.h"
#include "forms/frmFindAll.h"
#include "forms/frmGoto.h"
#include "forms/frmHeaders.h"
#include "forms/frmMain.h"
#include "forms/frmNoteSearch.h"
#include "forms/frmQuery.h"
#include "mainwindow.h"
#include "pdftools.h"
#include "reader/book.h"
#include "reader/page.h"
#include "search/findall.h"
#include "widgets/controls.h"
#include "widgets/datacontrol.h"
#include "widgets/sectionmargin.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <set>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Thirty sections, one to a printed page; every third speaks of a lantern.
Sections studyBook()
{
    Sections out;
    for (int i = 1; i <= 30; ++i)
        out.push_back(
            section(QString::number(i), i,
                    QStringLiteral("Section %1 tells of the %2 by the road.\nA second "
                                   "line follows.")
                        .arg(i)
                        .arg(i % 3 == 0 ? QStringLiteral("lantern") : QStringLiteral("river"))));
    return out;
}

// Section 2 is longer than a page shows: "lantern" before the cut (at 100), across it (31,495),
// where the cut's warning stands (31,550) and far past it (40,000); "characters", a word of the
// warning, only past it. Section 3 says "characters" too.
Sections longSectionBook()
{
    QString body = QStringLiteral("Section 2 ");
    auto put = [&body](qsizetype at, const QString& word) {
        body += QString(at - body.size(), QLatin1Char('x')) + word;
    };
    put(100, QStringLiteral("lantern"));
    put(31495, QStringLiteral("lantern"));
    put(31550, QStringLiteral("lantern"));
    put(35000, QStringLiteral(" characters "));
    put(40000, QStringLiteral("lantern ends here."));
    return {section(QStringLiteral("1"), 1, QStringLiteral("Section 1 is short.")),
            section(QStringLiteral("2"), 2, body),
            section(QStringLiteral("3"), 3, QStringLiteral("Section 3 follows, with characters."))};
}

// A key pressed in the main window, made active first (a dialog may have had the focus).
void key(frmMain& w, Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    w.activateWindow();
    QVERIFY(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
    QTest::keyClick(w.windowHandle(), key, mods);
}

// A jump as one action of the user: the place is taken once the event loop runs again.
void jumpTo(frmMain& w, const QString& section)
{
    goTo(w, section);
    QCoreApplication::processEvents();
}

void altKey(frmMain& w, Qt::Key k)
{
    key(w, k, Qt::AltModifier);
}

// The settings file's text with LF line ends (a new file is written with CR LF on Windows).
QByteArray iniText(FakePlatform& platform)
{
    QFile f(platform.settingsFolder() + QStringLiteral("/vornik.ini"));
    QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
#ifdef Q_OS_WIN
    text.replace("\r\n", "\n");
#endif
    return text;
}

// Each number drawn beside the page stands at the first line of its own section: the line at
// that height begins with the section's text. The sections with a note are marked.
void checkMargin(frmMain& w, const QStringList& expected, const QSet<QString>& noted)
{
    const QList<SectionMargin::Label> labels = w.sectionMargin()->labels();
    QStringList numbers;
    for (const SectionMargin::Label& l : labels) {
        numbers << l.number;
        const QTextCursor at = w.txtMain->cursorForPosition(QPoint(2, l.top + l.height / 2));
        const QString line = at.block().text();
        QVERIFY2(line.startsWith(QStringLiteral("Section %1 ").arg(l.number)), qPrintable(line));
        QVERIFY2(at.positionInBlock() < 3, qPrintable(l.number)); // its first line, not a later one
        QCOMPARE(l.note, noted.contains(l.number));
    }
    QCOMPARE(numbers, expected);
    // drawn beside the text, not over it
    QCOMPARE(w.sectionMargin()->geometry().right() + 1, w.txtMain->viewport()->geometry().left());
}

// Every occurrence, letter by letter, ignoring case: what Find All must list.
std::vector<std::pair<QString, qsizetype>> bruteForce(const Sections& book, const QString& needle,
                                                      const std::set<QString>& only = {})
{
    std::vector<std::pair<QString, qsizetype>> out;
    for (const auto& s : book) {
        if (!only.empty() && !only.count(s.roman))
            continue;
        for (qsizetype i = 0; i + needle.size() <= s.body.size(); ++i)
            if (QStringView(s.body).mid(i, needle.size()).compare(needle, Qt::CaseInsensitive) == 0)
                out.emplace_back(s.roman, i);
    }
    return out;
}

std::vector<std::pair<QString, qsizetype>> listed(Book& book, const FoundAll& found)
{
    std::vector<std::pair<QString, qsizetype>> out;
    for (const FoundHit& h : found.hits)
        out.emplace_back(book.roman(h.row), h.at);
    return out;
}

} // namespace

class TestStudy final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    // Operations: "j N" a jump to N, "s N" a step to N, "b"/"f" back/forward (the place reached
    // or "-"), "h N"/"u N" hide/unhide N from what back and forward may reach.
    void placeHistory_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<QString>("places");
        QTest::newRow("a jump remembers the place left") << "j 1,j 5,b"
                                                         << "1"
                                                         << "1 5";
        QTest::newRow("a step moves the place along, no new one") << "j 1,j 5,s 6,s 7,b"
                                                                  << "1"
                                                                  << "1 7";
        QTest::newRow("back, back, forward") << "j 1,j 5,j 9,b,b,f"
                                             << "5 1 5"
                                             << "1 5 9";
        QTest::newRow("nothing before the first place") << "j 1,b"
                                                        << "-"
                                                        << "1";
        QTest::newRow("nothing after the last place") << "j 1,j 2,f"
                                                      << "-"
                                                      << "1 2";
        QTest::newRow("a jump after going back drops the places ahead") << "j 1,j 5,j 9,b,j 20,f,b"
                                                                        << "5 - 5"
                                                                        << "1 5 20";
        QTest::newRow("a place out of reach is skipped, and kept") << "j 1,j 5,j 9,h 5,b,u 5,f"
                                                                   << "1 5"
                                                                   << "1 5 9";
        QTest::newRow("nothing reachable: no move") << "j 1,j 5,h 1,b,u 1,b"
                                                    << "- 1"
                                                    << "1 5";
        QTest::newRow("the same page again is no new place") << "j 1,j 1,j 1,b"
                                                             << "-"
                                                             << "1";
        QTest::newRow("stepping back onto the place before is no move back") << "j 4,j 5,s 4,b"
                                                                             << "-"
                                                                             << "4 4";
    }

    void placeHistory()
    {
        QFETCH(QString, ops);
        QFETCH(QString, reached);
        QFETCH(QString, places);
        PlaceHistory h;
        QSet<QString> hidden;
        auto reachable = [&](const QString& s) { return !hidden.contains(s); };
        QStringList got;
        for (const QString& op : ops.split(QLatin1Char(','))) {
            const QString arg = op.mid(2);
            switch (op.at(0).toLatin1()) {
            case 'j':
                h.arrive(arg, true);
                break;
            case 's':
                h.arrive(arg, false);
                break;
            case 'h':
                hidden.insert(arg);
                break;
            case 'u':
                hidden.remove(arg);
                break;
            default: {
                const auto to = op == QLatin1String("b") ? h.back(reachable) : h.forward(reachable);
                got << to.value_or(QStringLiteral("-"));
            }
            }
        }
        QCOMPARE(got.join(QLatin1Char(' ')), reached);
        QCOMPARE(h.places().join(QLatin1Char(' ')), places);
        // whatever the list, it comes back as it was from the settings store's text
        QCOMPARE(PlaceHistory::fromText(h.toText()), h);
    }

    void placeHistoryLimitAndText()
    {
        PlaceHistory h;
        for (int i = 1; i <= 150; ++i)
            h.arrive(QString::number(i), true);
        QCOMPARE(h.places().size(), PlaceHistory::kLimit);
        QCOMPARE(h.places().first(), QStringLiteral("51"));
        int backs = 0;
        while (h.back([](const QString&) { return true; }))
            ++backs;
        QCOMPARE(backs, PlaceHistory::kLimit - 1);
        QCOMPARE(h.currentPlace(), QStringLiteral("51"));

        // section numbers with the separator and the escape in them survive the store
        PlaceHistory odd;
        for (const char* s : {"1,2", "50%", "%2C", "x%25y", "iv"})
            odd.arrive(QString::fromLatin1(s), true);
        odd.back([](const QString&) { return true; });
        const PlaceHistory back = PlaceHistory::fromText(odd.toText());
        QCOMPARE(back.places(), odd.places());
        QCOMPARE(back.currentPlace(), QStringLiteral("x%25y"));
        // a hand-edited or foreign value gives an empty history, never a crash
        for (const char* text : {"", "abc", "7", ",,,", "x,1,2"})
            QVERIFY2(PlaceHistory::fromText(QString::fromLatin1(text)).places().isEmpty(), text);
        QCOMPARE(PlaceHistory::fromText(QStringLiteral("99,1,2")).currentPlace(),
                 QStringLiteral("2"));
    }

    // Every kind of jump remembers the page it left: Alt+Left returns there, Alt+Right comes
    // back again.
    void everyJumpIsRemembered_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lands");
        QTest::newRow("Next to another section") << "next"
                                                 << "6";
        QTest::newRow("Previous") << "previous"
                                  << "3";
        QTest::newRow("First") << "first"
                               << "3";
        QTest::newRow("Last") << "last"
                              << "30";
        QTest::newRow("F3") << "F3"
                            << "6";
        QTest::newRow("Ctrl+Shift+G") << "ctrlshiftg"
                                      << "3";
        QTest::newRow("section list") << "sectionlist"
                                      << "17";
        QTest::newRow("scroll bar") << "scrollbar"
                                    << "12";
        QTest::newRow("Go to page") << "goto"
                                    << "19";
        QTest::newRow("headers index") << "headers"
                                       << "8";
        QTest::newRow("bookmark") << "bookmark"
                                  << "22";
        QTest::newRow("Find Your Note") << "note"
                                        << "14";
        QTest::newRow("Find All") << "findall"
                                  << "9";
        QTest::newRow("arrow to the last section") << "lastarrow"
                                                   << "30";
        QTest::newRow("arrow to the first section") << "firstarrow"
                                                    << "1";
        QTest::newRow("query") << "query"
                               << "3";
        QTest::newRow("UnQuery") << "unquery"
                                 << "1";
    }

    void everyJumpIsRemembered()
    {
        QFETCH(QString, kind);
        QFETCH(QString, lands);
        MainWindowFixture fixture(studyBook());
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        QVERIFY(w->book()->writeNote(13, QStringLiteral("my thought on the road")));
        state.gBookmarkText[0] = QStringLiteral("mark");
        state.gBookmarkID[0] = 22;
        w->BuildBookmarkMenu();
        if (kind == QLatin1String("unquery")) {
            w->records().setRecordSource(
                RecordSource::where(Condition::bodyContains(QStringLiteral("lantern"))));
            w->records().refresh();
            state.gInQuery = true;
        }
        jumpTo(*w, kind == QLatin1String("unquery") ? QStringLiteral("6") : QStringLiteral("4"));
        const QString from = roman(*w);
        w->txtFind->setText(QStringLiteral("lantern"));

        if (kind == QLatin1String("next"))
            w->cmdFind[frmMain::FindNext]->click();
        else if (kind == QLatin1String("previous"))
            w->cmdFind[frmMain::FindPrevious]->click();
        else if (kind == QLatin1String("first"))
            w->cmdFind[frmMain::FindFirst]->click();
        else if (kind == QLatin1String("last"))
            w->cmdFind[frmMain::FindLast]->click();
        else if (kind == QLatin1String("F3"))
            key(*w, Qt::Key_F3);
        else if (kind == QLatin1String("ctrlshiftg"))
            key(*w, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        else if (kind == QLatin1String("sectionlist")) {
            w->cmbGoto->setCurrentIndex(16);
            Q_EMIT w->cmbGoto->activated(16);
        } else if (kind == QLatin1String("scrollbar"))
            w->hsbMain->setValue(12);
        else if (kind == QLatin1String("goto")) {
            key(*w, Qt::Key_F5);
            QPointer<frmGoto> dlg = w->gotoDialog();
            QVERIFY(dlg);
            dlg->cmbPage->setEditText(QStringLiteral("19"));
            dlg->cmdGoto[0]->click();
        } else if (kind == QLatin1String("headers")) {
            w->showHeaders();
            QPointer<frmHeaders> h = w->headersDialog();
            QVERIFY(h);
            h->lstAll->setCurrentRow(4); // from section 4 onward: the fifth is 8
            h->goToSelected();
        } else if (kind == QLatin1String("bookmark"))
            w->mnuBookMark[frmMain::BookMarkFirstSlot]->trigger();
        else if (kind == QLatin1String("note")) {
            w->mnuTools[frmMain::ToolsFindNote]->trigger();
            QPointer<frmNoteSearch> dlg = w->noteSearchDialog();
            QVERIFY(dlg);
            dlg->txtNoteSearch->setText(QStringLiteral("thought"));
            dlg->cmdNoteSearch_Click(0);
            dlg->close();
        } else if (kind == QLatin1String("findall")) {
            w->mnuFindAll->trigger();
            QPointer<frmFindAll> fa = w->findAllWindow();
            QVERIFY(fa);
            fa->tvwHits->setCurrentIndex(fa->model()->index(2, 0)); // 3, 6, 9: the third
            QTest::keyClick(fa->tvwHits, Qt::Key_Return);
        } else if (kind == QLatin1String("lastarrow"))
            w->datMain->click(DataControl::Arrow::Last);
        else if (kind == QLatin1String("firstarrow"))
            w->datMain->click(DataControl::Arrow::First);
        else if (kind == QLatin1String("query")) {
            w->cmdQuery[frmMain::QueryRun]->click();
            QPointer<frmQuery> dlg = w->queryDialog();
            QVERIFY(dlg);
            dlg->txtQuery[0]->setText(QStringLiteral("lantern"));
            dlg->cmdQuery[0]->click();
            QTRY_VERIFY(!dlg);
            QVERIFY(state.gInQuery);
        } else if (kind == QLatin1String("unquery"))
            w->cmdQuery[frmMain::QueryUndo]->click();
        QCoreApplication::processEvents();
        QCOMPARE(roman(*w), lands);

        if (kind == QLatin1String("query")) {
            // section 4 is not in the result: back skips it (and finds nothing before it)
            altKey(*w, Qt::Key_Left);
            QCOMPARE(roman(*w), lands);
            w->cmdQuery[frmMain::QueryUndo]->click();
            QCOMPARE(roman(*w), QStringLiteral("1"));
            altKey(*w, Qt::Key_Left);
            QCOMPARE(roman(*w), QStringLiteral("3"));
            altKey(*w, Qt::Key_Left);
            QCOMPARE(roman(*w), from);
            return;
        }
        altKey(*w, Qt::Key_Left);
        QCOMPARE(roman(*w), from);
        altKey(*w, Qt::Key_Right);
        QCOMPARE(roman(*w), lands);
        // the mouse's back button does as Alt+Left
        QTest::mouseClick(w->txtMain->viewport(), Qt::BackButton);
        QCOMPARE(roman(*w), from);
        QTest::mouseClick(w->txtMain->viewport(), Qt::ForwardButton);
        QCOMPARE(roman(*w), lands);
    }

    // Paging on is not a jump: back goes to the place before the paging began.
    void stepsAreNotRemembered()
    {
        MainWindowFixture fixture(studyBook()); // four sections to a page
        auto& [platform, state, w] = fixture;
        jumpTo(*w, QStringLiteral("10"));
        w->datMain->click(DataControl::Arrow::Next);
        w->datMain->click(DataControl::Arrow::Next);
        key(*w, Qt::Key_PageDown, Qt::ControlModifier);
        w->datMain->click(DataControl::Arrow::Previous);
        QCOMPARE(roman(*w), QStringLiteral("15"));
        altKey(*w, Qt::Key_Left);
        QCOMPARE(roman(*w), QStringLiteral("1"));
        altKey(*w, Qt::Key_Right);
        QCOMPARE(roman(*w), QStringLiteral("15"));
        // the shown page's section is in the store at every page change, with the place in one
        // write once the move is over
        QTRY_VERIFY(iniText(platform).contains("LastSection=15\n"));
        w->datMain->click(DataControl::Arrow::Next);
        QTRY_VERIFY(iniText(platform).contains("LastSection=16\n"));
        QCOMPARE(platform.messages.size(), 0);
    }

    // Inside a query back and forward move within its result, over the places outside it.
    void backInsideAQuery()
    {
        MainWindowFixture fixture(studyBook());
        auto& [platform, state, w] = fixture;
        for (const char* s : {"3", "4", "9", "10", "15"})
            jumpTo(*w, QString::fromLatin1(s));
        w->records().setRecordSource(
            RecordSource::where(Condition::bodyContains(QStringLiteral("lantern"))));
        w->records().refresh();
        state.gInQuery = true;
        QCOMPARE(roman(*w), QStringLiteral("3"));
        altKey(*w, Qt::Key_Left); // 15 is in the result
        QCOMPARE(roman(*w), QStringLiteral("15"));
        altKey(*w, Qt::Key_Left); // 10 is not
        QCOMPARE(roman(*w), QStringLiteral("9"));
        altKey(*w, Qt::Key_Left); // neither is 4
        QCOMPARE(roman(*w), QStringLiteral("3"));
        altKey(*w, Qt::Key_Right);
        QCOMPARE(roman(*w), QStringLiteral("9"));
        QCOMPARE(platform.messages.size(), 0);
    }

    // The places and the section shown outlive the run, also one ended by a signal.
    void keptAcrossARestart_data()
    {
        QTest::addColumn<bool>("signal");
        QTest::newRow("File, Exit") << false;
        QTest::newRow("ended from outside (SIGTERM)") << true;
    }

    void keptAcrossARestart()
    {
        QFETCH(bool, signal);
        FakePlatform platform;
        installBook(platform, studyBook());
        {
            AppState state;
            LoadSettings(state, platform.settings());
            auto w = openMainWindow(state, platform);
            QVERIFY(!w->mnuLeftOff->isVisible()); // nothing kept yet
            jumpTo(*w, QStringLiteral("7"));
            jumpTo(*w, QStringLiteral("21"));
            w->datMain->click(DataControl::Arrow::Next);
            if (signal) {
                w->endFromOutside();
            } else {
                w->mnuFile[frmMain::FileExit]->trigger();
                QTRY_VERIFY(!w->isVisible()); // Exit closes once the menu's event is over
            }
        }
        QVERIFY(iniText(platform).contains("LastSection=22\n"));
        AppState state;
        LoadSettings(state, platform.settings());
        auto w = openMainWindow(state, platform);
        QCOMPARE(roman(*w), QStringLiteral("1")); // the program still opens on the first page
        QVERIFY(w->mnuLeftOff->isVisible());
        QVERIFY(w->mnuLeftOffSeparator->isVisible());
        QCOMPARE(w->mnuLeftOff->text(), QStringLiteral("&Where I Left Off (Section 22)"));
        altKey(*w, Qt::Key_Left);
        QCOMPARE(roman(*w), QStringLiteral("22"));
        altKey(*w, Qt::Key_Left);
        QCOMPARE(roman(*w), QStringLiteral("7"));
        jumpTo(*w, QStringLiteral("2"));
        w->mnuLeftOff->trigger();
        QCOMPARE(roman(*w), QStringLiteral("22"));
    }

    void leftOffHiddenAtTheFirstSection()
    {
        FakePlatform platform;
        installBook(platform, studyBook());
        AppState state;
        state.gLastSection = QStringLiteral("1");
        auto w = openMainWindow(state, platform);
        QVERIFY(!w->mnuLeftOff->isVisible());
        QVERIFY(!w->mnuLeftOffSeparator->isVisible());
        altKey(*w, Qt::Key_Left);
        QCOMPARE(roman(*w), QStringLiteral("1"));
    }

    // Find All lists exactly what a letter-by-letter scan finds, on random books, Whole Word
    // and Any Part, in the whole book and inside a query.
    void findAllMatchesABruteForceScan_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("inQuery");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
            QTest::addRow("seed %u, any part", seed) << seed << false << false;
            QTest::addRow("seed %u, whole word", seed) << seed << true << false;
            QTest::addRow("seed %u, any part in a query", seed) << seed << false << true;
            QTest::addRow("seed %u, whole word in a query", seed) << seed << true << true;
        }
    }

    void findAllMatchesABruteForceScan()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, wholeWord);
        QFETCH(bool, inQuery);
        QRandomGenerator random(seed);
        const QStringList words{QStringLiteral("lantern"),  QStringLiteral("Lantern"),
                                QStringLiteral("LANTERNS"), QStringLiteral("aa"),
                                QStringLiteral("aaa"),      QStringLiteral("éclat"),
                                QStringLiteral("ÉCLAT"),    QStringLiteral("road,"),
                                QStringLiteral("river"),    QStringLiteral("\n")};
        Sections book;
        const int count = 20 + int(random.bounded(60));
        for (int i = 1; i <= count; ++i) {
            QString body;
            const int n = 1 + int(random.bounded(40));
            for (int k = 0; k < n; ++k)
                body += words.at(random.bounded(int(words.size()))) + QLatin1Char(' ');
            book.push_back(section(QString::number(i), i, body.trimmed()));
        }
        const QString dir = m_cwd.filePath(QStringLiteral("random-%1.mdb").arg(seed));
        writeBook(dir, book);
        auto b = Book::open(dir);
        QVERIFY(b);
        RecordSet records(b.get());
        std::set<QString> only;
        if (inQuery) {
            records.setRecordSource(
                RecordSource::where(Condition::bodyContains(QStringLiteral("river"))));
            for (const auto& s : book)
                if (s.body.contains(QStringLiteral("river")))
                    only.insert(s.roman);
        }
        records.refresh();
        for (const QString& typed : {QStringLiteral("lantern"), QStringLiteral("aa"),
                                     QStringLiteral("éclat"), QStringLiteral("road")}) {
            const QString search = wholeWord ? QLatin1Char(' ') + typed + QLatin1Char(' ') : typed;
            const FoundAll found = findAll(*b, records, search);
            const auto expected = bruteForce(book, search, only);
            QCOMPARE(listed(*b, found), expected);
            std::set<QString> sections;
            for (const auto& e : expected)
                sections.insert(e.first);
            QCOMPARE(found.sections, int(sections.size()));
            // the sections are those First and Next step through
            QStringList stepped;
            records.findFirst(Condition::bodyContains(search));
            while (!records.noMatch() && records.hasCurrent()) {
                stepped << records.field(u"roman").toString();
                records.findNext(Condition::bodyContains(search));
            }
            QCOMPARE(stepped.size(), found.sections);
        }
    }

    void hitContextAroundTheHit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short text whole")
            << "the lantern shines" << 4 << 7 << "the [lantern] shines";
        QTest::newRow("line breaks are blanks")
            << "a\r\nlantern\r\nb" << 3 << 7 << "a  [lantern]  b";
        QTest::newRow("long text cut on both sides")
            << QString(100, QLatin1Char('x')) + QStringLiteral("lantern") +
                   QString(100, QLatin1Char('y'))
            << 100 << 7
            << "..." + QString(21, QLatin1Char('x')) + "[lantern]" + QString(32, QLatin1Char('y')) +
                   "...";
        QTest::newRow("hit at the start") << "lantern and more" << 0 << 7 << "[lantern] and more";
        QTest::newRow("no letter-for-letter hit") << "straße" << -1 << 5 << "[]straße";
    }

    void hitContextAroundTheHit()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(int, length);
        QFETCH(QString, shown);
        const HitContext c = hitContext(text, at, length);
        QCOMPARE(c.before + QLatin1Char('[') + c.hit + QLatin1Char(']') + c.after, shown);
    }

    // Through the window: Ctrl+Shift+F and Shift+Enter in the search box, the count line, and
    // Enter on a row shows that section first with the hit selected.
    void findAllWindow()
    {
        MainWindowFixture fixture(studyBook());
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        w->optFind[0]->setChecked(true);
        w->txtFind->setText(QStringLiteral("  lantern "));
        key(*w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QPointer<frmFindAll> fa = w->findAllWindow();
        QVERIFY(fa);
        QCOMPARE(w->txtFind->text(), QStringLiteral(" lantern ")); // as the find buttons leave it
        QCOMPARE(fa->windowTitle(), QStringLiteral("Find All"));
        QCOMPARE(fa->lblSummary->text(), QStringLiteral("10 hits in 10 sections"));
        QCOMPARE(fa->model()->rowCount(), 10);
        QCOMPARE(fa->model()->index(1, FindAllModel::SectionColumn).data().toString(),
                 QStringLiteral("6"));
        QCOMPARE(fa->model()->index(1, FindAllModel::PageColumn).data().toString(),
                 QStringLiteral("6"));
        QCOMPARE(
            fa->model()->index(1, FindAllModel::TextColumn).data().toString(),
            QStringLiteral("...ction 6 tells of the lantern by the road.  A second line fol..."));
        QCOMPARE(
            fa->model()->index(1, FindAllModel::TextColumn).data(FindAllModel::HitRole).toString(),
            QStringLiteral(" lantern "));
        fa->tvwHits->setFocus();
        fa->tvwHits->setCurrentIndex(fa->model()->index(1, 0));
        QTest::keyClick(fa->tvwHits, Qt::Key_Return);
        QCOMPARE(roman(*w), QStringLiteral("6"));
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Tessavel - Section: 6 ")));
        QCOMPARE(w->txtMain->selText(), QStringLiteral(" lantern "));
        QCOMPARE(w->txtMain->selStart(), 22);
        QVERIFY(fa); // the list stays for the next hit
        // a double-click goes too
        const QRect cell = fa->tvwHits->visualRect(fa->model()->index(3, 2));
        // a double-click arrives as a press, a release and the double-click itself
        QTest::mouseClick(fa->tvwHits->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(fa->tvwHits->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(roman(*w), QStringLiteral("12"));

        // Shift+Enter in the search box fills the list again, here inside a query
        w->records().setRecordSource(
            RecordSource::where(Condition::bodyContains(QStringLiteral("road"))));
        w->records().refresh();
        w->optFind[1]->setChecked(true);
        w->txtFind->setText(QStringLiteral("second"));
        QTest::keyClick(w->txtFind, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(w->findAllWindow(), fa.data()); // one window, filled again
        QCOMPARE(fa->lblSummary->text(), QStringLiteral("30 hits in 30 sections"));
        QCOMPARE(roman(*w), QStringLiteral("1")); // Shift+Enter is not Next

        // nothing to look for: told once the key is done with, the list as it was
        w->txtFind->setText(QStringLiteral("   "));
        w->mnuFindAll->trigger();
        QVERIFY(platform.messages.isEmpty());
        QTRY_COMPARE(platform.messageTexts(),
                     QStringList{QStringLiteral("Please enter some text to first look for.")});
        QCOMPARE(fa->model()->rowCount(), 30);

        // a list made before a narrower query: a hit outside it is not reached, and said so
        platform.messages.clear();
        w->records().setRecordSource(
            RecordSource::where(Condition::bodyContains(QStringLiteral("lantern"))));
        w->records().refresh();
        fa->tvwHits->setCurrentIndex(fa->model()->index(0, 0)); // section 1
        QTest::keyClick(fa->tvwHits, Qt::Key_Return);
        QCOMPARE(roman(*w), QStringLiteral("3"));
        QTRY_COMPARE(platform.messages.size(), 1);
        QVERIFY(platform.lastMessage().startsWith(
            QStringLiteral("Section 1 is not among the sections of the query.")));
    }

    // Only text the page shows is selected: a Find All hit past the cut shows its section with
    // nothing selected, never a part of the warning.
    void findAllHitPastTheCutIsNotSelected_data()
    {
        QTest::addColumn<int>("hit");      // the row of the Find All list
        QTest::addColumn<int>("selStart"); // -1: nothing selected
        QTest::newRow("before the cut") << 0 << 100;
        QTest::newRow("across the cut") << 1 << -1;
        QTest::newRow("where the warning stands") << 2 << -1;
        QTest::newRow("far past the cut") << 3 << -1;
    }

    void findAllHitPastTheCutIsNotSelected()
    {
        QFETCH(int, hit);
        QFETCH(int, selStart);
        MainWindowFixture fixture(longSectionBook());
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        w->optFind[1]->setChecked(true); // any part
        w->txtFind->setText(QStringLiteral("lantern"));
        w->mnuFindAll->trigger();
        QPointer<frmFindAll> fa = w->findAllWindow();
        QVERIFY(fa);
        QCOMPARE(fa->model()->rowCount(), 4);
        // The page view selects the search box's text of its own: with the box empty, what is
        // selected is the hit's doing alone.
        w->txtFind->clear();
        // first a hit that is selected: nothing of it is left selected after the next
        for (int row : {0, hit}) {
            fa->tvwHits->setCurrentIndex(fa->model()->index(row, 0));
            QTest::keyClick(fa->tvwHits, Qt::Key_Return);
        }
        QCOMPARE(roman(*w), QStringLiteral("2"));
        QVERIFY(w->txtMain->text().size() > kPageTextLimit); // the page is cut
        if (selStart < 0) {
            QCOMPARE(w->txtMain->selText(), QString());
        } else {
            QCOMPARE(w->txtMain->selText(), QStringLiteral("lantern"));
            QCOMPARE(w->txtMain->selStart(), selStart);
        }
    }

    // Next looks for the next hit in the text the page shows, not in the cut's warning after it.
    void nextDoesNotFindTheWarning()
    {
        MainWindowFixture fixture(longSectionBook());
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        w->optFind[1]->setChecked(true); // any part
        w->txtFind->setText(QStringLiteral("ends here"));
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(roman(*w), QStringLiteral("2"));
        // the page drawn again with a word of the warning in the box selects nothing there
        w->txtFind->setText(QStringLiteral("characters"));
        w->ShowPage();
        QCOMPARE(w->txtMain->selText(), QString());
        // the warning says "characters" twice, section 2 only far past the cut: the next hit is
        // the one in section 3
        w->txtFind->setText(QStringLiteral("characters"));
        w->txtMain->setSel(5, 0);
        w->cmdFind[frmMain::FindNext]->click();
        QCOMPARE(roman(*w), QStringLiteral("3"));
        QCOMPARE(w->txtMain->selText(), QStringLiteral("characters"));
        QVERIFY(platform.messages.isEmpty());
    }

    // F3 and Ctrl+Shift+G do what Next and Previous do, hit for hit.
    void findAgainByKey()
    {
        const Sections book = searchBook();
        QStringList byButton, byKey;
        for (bool keys : {false, true}) {
            MainWindowFixture fixture(book);
            auto& [platform, state, w] = fixture;
            w->activateWindow();
            w->txtFind->setText(QStringLiteral("grace"));
            QStringList& out = keys ? byKey : byButton;
            for (int i = 0; i < 8; ++i) {
                keys ? key(*w, Qt::Key_F3) : w->cmdFind[frmMain::FindNext]->click();
                out << roman(*w) + QLatin1Char('@') + QString::number(w->txtMain->selStart());
            }
            for (int i = 0; i < 3; ++i) {
                keys ? key(*w, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier)
                     : w->cmdFind[frmMain::FindPrevious]->click();
                out << roman(*w);
            }
            out << platform.messageTexts();
            // Shift+F3 still sets three sections per page
            key(*w, Qt::Key_F3, Qt::ShiftModifier);
            QCOMPARE(state.gSettings.ParagraphsPerPage, qint16(3));
        }
        QCOMPARE(byKey, byButton);
    }

    // The numbers follow the page through a zoom, a resize and a query; a click on one makes
    // that section current.
    void marginNumbersAtTheirLines()
    {
        Sections book = studyBook();
        book[5].body += QStringLiteral("\nA long section, so that it wraps: ") +
                        QStringLiteral("word ").repeated(120);
        MainWindowFixture fixture(book);
        auto& [platform, state, w] = fixture;
        QVERIFY(w->book()->writeNote(6, QStringLiteral("on seven")));
        jumpTo(*w, QStringLiteral("5"));
        checkMargin(*w, {"5", "6", "7", "8"}, {"7"});
        for (int i = 0; i < 4; ++i)
            key(*w, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(state.gSettings.FontSize, qint16(16));
        QTRY_VERIFY(!w->sectionMargin()->labels().isEmpty());
        QStringList shown;
        for (const auto& l : w->sectionMargin()->labels())
            shown << l.number;
        checkMargin(*w, shown, {"7"});
        QVERIFY(shown.startsWith(QStringLiteral("5")));
        w->resize(w->width() + 200, w->height() - 60);
        QCoreApplication::processEvents();
        shown.clear();
        for (const auto& l : w->sectionMargin()->labels())
            shown << l.number;
        checkMargin(*w, shown, {"7"});
        // scrolled down, the numbers go with their lines
        w->txtMain->verticalScrollBar()->setValue(w->txtMain->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        shown.clear();
        for (const auto& l : w->sectionMargin()->labels())
            shown << l.number;
        checkMargin(*w, shown, {"7"});
        QVERIFY(shown.contains(QStringLiteral("8")));
        key(*w, Qt::Key_0, Qt::ControlModifier);

        // in a query: the sections of the result, one after the other
        w->records().setRecordSource(
            RecordSource::where(Condition::bodyContains(QStringLiteral("lantern"))));
        w->records().refresh();
        state.gInQuery = true;
        QCoreApplication::processEvents(); // the query is one action, the click another
        checkMargin(*w, {"3", "6", "9", "12"}, {});
        // white space alone in the box, over several lines, is no note
        w->txtNote->setText(QStringLiteral(" \n\t\u00a0\n "));
        checkMargin(*w, {"3", "6", "9", "12"}, {});
        // a note typed on the section shown is marked at once
        w->txtNote->setText(QStringLiteral("a new thought"));
        checkMargin(*w, {"3", "6", "9", "12"}, {"3"});

        // a click on a number: that section current, its note in the note box
        const auto labels = w->sectionMargin()->labels();
        QTest::mouseClick(w->sectionMargin(), Qt::LeftButton, {},
                          QPoint(4, labels[2].top + labels[2].height / 2));
        QCOMPARE(roman(*w), QStringLiteral("9"));
        checkMargin(*w, {"9", "12", "15", "18"}, {"3"});
        altKey(*w, Qt::Key_Left); // a jump like any other
        QCOMPARE(roman(*w), QStringLiteral("3"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("a new thought"));
    }

    // View, Section Numbers: off, the page box has its whole width; kept in the settings; the
    // page text, Copy, Export and Print the same with the numbers as without.
    void marginChangesNoOutput()
    {
        MainWindowFixture fixture(studyBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        state.gSettings.ParagraphsPerPage = 3;
        fixture.open();
        QVERIFY(w->mnuSectionNumbers->isChecked());
        struct Output
        {
            QString page, clipboard, pdfText;
            QByteArray exported;
        };
        auto output = [&, &w = w, &platform = platform](const QString& tag) {
            Output o;
            o.page = w->txtMain->text();
            w->txtMain->selectAll();
            w->copySelection();
            o.clipboard = platform.clipboard;
            const QString file = m_cwd.filePath(tag + QStringLiteral(".txt"));
            platform.saveFileNames.push_back(file);
            w->ExportPage();
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                o.exported = f.readAll();
            if (hasPdfTools()) {
                const QString pdf = m_cwd.filePath(tag + QStringLiteral(".pdf"));
                platform.printers.push_back(FakePrinterScript{pdf});
                w->printPage();
                o.pdfText = pdfText(pdf);
            }
            return o;
        };
        const Output with = output(QStringLiteral("with"));
        const int textWidth = w->txtMain->viewport()->width();
        w->mnuSectionNumbers->trigger();
        QVERIFY(!w->mnuSectionNumbers->isChecked());
        QVERIFY(!w->sectionMargin()->isVisible());
        QVERIFY(w->sectionMargin()->labels().isEmpty());
        QVERIFY(w->txtMain->viewport()->width() > textWidth);
        QCOMPARE(state.gSettings.ShowSectionNumbers, qint16(0));
        QVERIFY(iniText(platform).contains("ShowSectionNumbers=False\n"));
        const Output without = output(QStringLiteral("without"));
        QCOMPARE(with.page, without.page);
        QCOMPARE(with.clipboard, without.clipboard);
        QVERIFY(!with.exported.isEmpty());
        QCOMPARE(with.exported, without.exported);
        QCOMPARE(with.pdfText, without.pdfText);
        QVERIFY(!with.page.contains(QStringLiteral("1\tSection"))); // no number in the text
        QVERIFY(with.page.startsWith(QStringLiteral("Section 1 tells")));

        // the choice is read back at the next start
        AppState next;
        LoadSettings(next, platform.settings());
        QCOMPARE(next.gSettings.ShowSectionNumbers, qint16(0));
        w.reset();
        MainWindowFixture again(studyBook(), Open::Later);
        again.state.gSettings.ShowSectionNumbers = 0;
        again.open();
        QVERIFY(!again.w->mnuSectionNumbers->isChecked());
        QVERIFY(!again.w->sectionMargin()->isVisible());
    }

    // The dialog opens with its "1" selected: typing replaces it.
    void gotoPageReadyToType()
    {
        MainWindowFixture fixture(studyBook());
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        key(*w, Qt::Key_F5);
        QPointer<frmGoto> dlg = w->gotoDialog();
        QVERIFY(dlg);
        QTRY_COMPARE(QApplication::focusWidget(), dlg->cmbPage);
        QCOMPARE(dlg->cmbPage->lineEdit()->selectedText(), QStringLiteral("1"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("19"));
        QCOMPARE(dlg->cmbPage->currentText(), QStringLiteral("19"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dlg);
        QCOMPARE(roman(*w), QStringLiteral("19"));
    }
};

QTEST_MAIN(TestStudy)
#include "test_study.moc"

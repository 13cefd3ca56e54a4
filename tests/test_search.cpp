// The text search of the main window: the four buttons against a brute-force scan of the
// book's text, Whole Word and Any Part, the search box's tidying and its Enter key, and the
// search inside the page shown.

#include "fakeplatform.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
#include "search/find.h"
#include "widgets/controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tessavel;
using namespace tessavel::test;

namespace {

const QString kNoMore =
    QStringLiteral("There were no more paragraphs found containing your search text.");
const QString kNoText = QStringLiteral("No more text found with your attributes.");

// The sections whose text holds the needle, compared case-folded, one by one.
QStringList bruteForce(const Sections& book, const QString& needle)
{
    QStringList out;
    for (const auto& s : book)
        if (s.body.toCaseFolded().contains(needle.toCaseFolded()))
            out << s.roman;
    return out;
}

} // namespace

class TestSearch final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

    static std::unique_ptr<frmMain> open(AppState& state, FakePlatform& platform,
                                         const Sections& book, int perPage = 1)
    {
        return openMainWindow(state, platform, book, perPage);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    void findInPageIndex_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("selection at 0: page not searched") << "aa aa" << 0 << "aa" << -1;
        QTest::newRow("overlap by one character") << "xaaa rest" << 1 << "aa" << 2;
        QTest::newRow("after the overlap nothing more") << "xaaa rest" << 2 << "aa" << -1;
        QTest::newRow("ignores case") << "x grace GRACE" << 2 << "grace" << 8;
        QTest::newRow("whole word shares the trailing blank")
            << "a love love x" << 1 << " love " << 6;
        QTest::newRow("start beyond the end") << "abc" << 3 << "bc" << -1;
        QTest::newRow("one character goes on past itself") << "a_b_c" << 1 << "_" << 3;
    }

    void findInPageIndex()
    {
        QFETCH(QString, page);
        QFETCH(int, selStart);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(tessavel::findInPageIndex(page, selStart, text), qsizetype(expected));
    }

    // First, then Next until nothing more: the sections visited are exactly those a scan of
    // the text finds, in the book's order.
    void stepsThroughTheBook_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wholeWord");
        QTest::newRow("any part: start, punctuation, line break") << "lumen" << false;
        QTest::newRow("whole word: only between blanks") << "lumen" << true;
        QTest::newRow("whole word with several in one section") << "grace" << true;
        QTest::newRow("apostrophe") << "soul's" << false;
        QTest::newRow("double quotes") << "\"peace\"" << false;
        QTest::newRow("non-ASCII lower case") << "éclat" << false;
        QTest::newRow("non-ASCII capitals") << "ÉCLAT" << false;
        QTest::newRow("percent") << "100%" << false;
        QTest::newRow("underscore") << "_" << false;
        QTest::newRow("star and question mark") << "star * and query ?" << false;
        QTest::newRow("brackets") << "[x]" << false;
        QTest::newRow("backslash") << "back\\slash" << false;
        QTest::newRow("word in many sections") << "unity" << false;
    }

    void stepsThroughTheBook()
    {
        QFETCH(QString, typed);
        QFETCH(bool, wholeWord);
        FakePlatform platform;
        AppState state;
        const Sections book = searchBook();
        auto w = open(state, platform, book);
        w->optFind[wholeWord ? 0 : 1]->setChecked(true);
        w->txtFind->setText(typed);
        const QString search = wholeWord ? QLatin1Char(' ') + typed + QLatin1Char(' ') : typed;
        const QStringList expected = bruteForce(book, search);

        QStringList visited;
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(w->txtFind->text(), search);
        for (int i = 0; i < 60 && !platform.messageTexts().contains(kNoMore); ++i) {
            if (visited.isEmpty() || visited.last() != roman(*w))
                visited << roman(*w);
            w->cmdFind[frmMain::FindNext]->click();
        }
        QCOMPARE(visited, expected);
        // the failed Next said both messages and left the last section found current
        QCOMPARE(platform.messageTexts(), QStringList({kNoText, kNoMore}));
        QCOMPARE(platform.messages.last().title, kAppTitle);
        QCOMPARE(platform.messages.last().icon, MsgIcon::Information);
        QCOMPARE(roman(*w), expected.last());

        // Last, then Previous back to the first: the same sections, backwards
        platform.messages.clear();
        QStringList back;
        w->cmdFind[frmMain::FindLast]->click();
        for (int i = 0; i < 60 && platform.messages.isEmpty(); ++i) {
            back.prepend(roman(*w));
            w->cmdFind[frmMain::FindPrevious]->click();
        }
        QCOMPARE(back, expected);
        QCOMPARE(platform.messageTexts(), QStringList({kNoText, kNoMore}));
    }

    void foundOccurrenceIsSelected()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        w->txtFind->setText(QStringLiteral("UNITY"));
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(roman(*w), QStringLiteral("5"));
        QCOMPARE(w->txtMain->selText(), QStringLiteral("unity"));
        QCOMPARE(w->txtMain->selStart(), w->txtMain->text().indexOf(QStringLiteral("unity")));
        QCOMPARE(w->focusWidget(), w->txtMain);
    }

    void textAtTheVeryStartIsNotSelected()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        w->cmdFind[frmMain::FindLast]->click(); // nothing typed yet
        QCOMPARE(platform.lastMessage(),
                 QStringLiteral("Please enter some text to first look for."));
        platform.messages.clear();
        w->txtFind->setText(QStringLiteral("here a"));
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(roman(*w), QStringLiteral("4"));
        QCOMPARE(w->txtMain->selStart(), 0);
        QCOMPARE(w->txtMain->selLength(), 0);
        // so Next goes straight to the record set, which holds no further section
        w->cmdFind[frmMain::FindNext]->click();
        QCOMPARE(platform.lastMessage(), kNoMore);
        QCOMPARE(roman(*w), QStringLiteral("4"));
    }

    void emptyOrBlankBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("left"); // what the box holds afterwards
        QTest::newRow("empty, any part") << "" << false << "";
        QTest::newRow("blanks, any part") << "   " << false << "";
        QTest::newRow("blanks, whole word") << "   " << true << "  ";
    }

    void emptyOrBlankBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, wholeWord);
        QFETCH(QString, left);
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        w->records().moveNext();
        w->optFind[wholeWord ? 0 : 1]->setChecked(true);
        w->txtFind->setText(typed);
        const quint64 moves = w->records().repositionCount();
        for (int button = 0; button < 4; ++button)
            w->cmdFind[std::size_t(button)]->click();
        QCOMPARE(platform.messageTexts(),
                 QStringList(4, QStringLiteral("Please enter some text to first look for.")));
        QCOMPARE(platform.messages.first().title, kTitle);
        QCOMPARE(w->txtFind->text(), left);
        QCOMPARE(w->records().repositionCount(), moves);
        QCOMPARE(roman(*w), QStringLiteral("2"));
    }

    void blanksAroundTheTextAreRemoved()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        w->txtFind->setText(QStringLiteral("  justice  "));
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(w->txtFind->text(), QStringLiteral("justice"));
        QCOMPARE(roman(*w), QStringLiteral("10"));
        w->optFind[0]->setChecked(true);
        w->cmdFind[frmMain::FindFirst]
            ->click(); // the padding of the box is taken off again and put back
        QCOMPARE(w->txtFind->text(), QStringLiteral(" justice "));
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(w->txtFind->text(), QStringLiteral(" justice "));
        QCOMPARE(platform.lastMessage(),
                 kNoMore); // "justice." and "Justice alone." are no words here
        QCOMPARE(roman(*w), QStringLiteral("10"));
    }

    void lastThenNextStaysPut()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        w->txtFind->setText(QStringLiteral("unity"));
        w->cmdFind[frmMain::FindLast]->click();
        QCOMPARE(roman(*w), QStringLiteral("14"));
        const QString page = w->txtMain->text();
        w->cmdFind[frmMain::FindNext]->click();
        QCOMPARE(platform.messageTexts(), QStringList({kNoText, kNoMore}));
        QCOMPARE(roman(*w), QStringLiteral("14"));
        QCOMPARE(w->txtMain->text(), page);
    }

    void nextFindsTheOverlappingOccurrence()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        w->txtFind->setText(QStringLiteral("aa"));
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(roman(*w), QStringLiteral("9"));
        QCOMPARE(w->txtMain->selStart(), 1);
        QCOMPARE(w->txtMain->selLength(), 2);
        const quint64 moves = w->records().repositionCount();
        w->cmdFind[frmMain::FindNext]->click();
        QCOMPARE(w->txtMain->selStart(), 2);
        QCOMPARE(w->txtMain->selLength(), 2);
        QCOMPARE(w->records().repositionCount(), moves); // found in the page: no move
        QVERIFY(platform.messages.isEmpty());
    }

    void nextFindsALaterSectionOfThePage()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook(), 4);
        w->txtFind->setText(QStringLiteral("grace"));
        w->cmdFind[frmMain::FindFirst]
            ->click(); // sections 1 to 4 shown; the first "grace" is in section 1
        QCOMPARE(roman(*w), QStringLiteral("1"));
        w->cmdFind[frmMain::FindNext]->click(); // the one in section 2, still on this page
        QCOMPARE(roman(*w), QStringLiteral("1"));
        QVERIFY(w->txtMain->selStart() > w->txtMain->text().indexOf(QStringLiteral("\r\n\r\n")));
        w->cmdFind[frmMain::FindNext]
            ->click(); // none further on the page: the next record holding it
        QCOMPARE(roman(*w), QStringLiteral("2"));
    }

    void enterInTheSearchBox()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook(), 4);
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        w->txtFind->setFocus();
        QTest::keyClicks(w->txtFind, QStringLiteral("grace"));
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        // Next ran once: with the caret at the start the page is not searched, so the next
        // section holding the text begins the page
        QCOMPARE(roman(*w), QStringLiteral("2"));
        QCOMPARE(w->txtMain->selStart(), w->txtMain->text().indexOf(QStringLiteral("grace")));
        QCOMPARE(w->txtMain->selLength(), 0); // the caret stays, the highlight goes
        QVERIFY(platform.messages.isEmpty());
        // a further Enter goes on from the caret: nothing more on this page, so section 12
        w->txtFind->setFocus();
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        QCOMPARE(roman(*w), QStringLiteral("12"));
        // any other key drops the highlight too, keeping its start
        w->txtMain->setSel(5, 3);
        w->txtFind->setFocus();
        QTest::keyClick(w->windowHandle(), Qt::Key_End);
        QCOMPARE(w->txtMain->selStart(), 5);
        QCOMPARE(w->txtMain->selLength(), 0);
    }
};

QTEST_MAIN(TestSearch)
#include "test_search.moc"

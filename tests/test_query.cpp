// The query dialog and the headers index, driven through their windows: which sections a query
// keeps, the count message, the empty result, the tools that refuse while a query is in force,
// the dialog's memory, and the headers list with its limit, its captions and its jumps.

#include "fakeplatform.h"
#include "forms/frmHeaders.h"
#include "forms/frmMain.h"
#include "forms/frmQuery.h"
#include "mainwindow.h"
#include "search/headers.h"
#include "widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Both rows of queryFindingNothing expect this text word for word, whether or not the headers
// index was asked for.
const QString kEmptyResult = QStringLiteral(
    "There were no paragraphs with the text you chose. Try other text, or less text.");

// n sections "1" to "n", two to a page.
Sections longBook(int n)
{
    Sections out;
    // Integer division puts section 1 alone on page 1, sections 2 and 3 on page 2, sections 4 and
    // 5 on page 3. Tests further down rely on this when they expect section 3 on page 2.
    for (int i = 1; i <= n; ++i)
        out.push_back(
            section(QString::number(i), 1 + i / 2, QStringLiteral("Text of section %1.").arg(i)));
    return out;
}

// The romans of the record set, walked from its first record.
QStringList recordSetRomans(frmMain& w)
{
    QStringList out;
    // The walk leaves the record set at its end, so the place is kept here and put back
    // afterwards. Callers can then still check which record the query itself landed on.
    const Bookmark b = w.records().bookmark();
    w.state().gBuildingIndex = true;
    for (w.records().moveFirst(); !w.records().eof(); w.records().moveNext())
        out << roman(w);
    // Putting the bookmark back is a record move like those of the loop, so the flag is lowered
    // only after it.
    w.records().setBookmark(b);
    w.state().gBuildingIndex = false;
    return out;
}

} // namespace

// Each test builds its own platform, state and main window, so messages, beeps and remembered
// terms start afresh. What they share is the working directory held in m_cwd, which lives as long
// as the test object.
class TestQuery final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

    // Activation is only requested here, not waited for. Tests that depend on the main window
    // being the active one wait for it themselves before they go on.
    std::unique_ptr<frmMain> open(AppState& state, FakePlatform& platform, const Sections& book,
                                  int perPage = 1)
    {
        auto w = openMainWindow(state, platform, book, perPage);
        w->activateWindow();
        return w;
    }

    // Presses the real button and hands back the dialog the main window then reports, or null if
    // there is none. The wait's result is dropped on purpose: QVERIFY cannot be used in a function
    // that returns a value, so callers that care about activation check it themselves.
    static frmQuery* openQuery(frmMain& w)
    {
        w.cmdQuery[frmMain::QueryRun]->click();
        frmQuery* dlg = w.queryDialog();
        if (dlg)
            (void)QTest::qWaitFor([dlg] { return QApplication::activeWindow() == dlg; });
        return dlg;
    }

private Q_SLOTS:
    // Runs once before the other tests, so that relative paths used later resolve inside the
    // temporary directory instead of wherever the test was started.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    // Connector k stands between box k and box k + 1. The expected lists are romans in record
    // order, and sectionsKept also takes their first entry as the record shown after the query, so
    // no row may expect an empty list.
    void sectionsKept_data()
    {
        QTest::addColumn<QStringList>("terms");      // seven boxes
        QTest::addColumn<QStringList>("connectors"); // six lists
        QTest::addColumn<QStringList>("expected");
        const QStringList allAnd(6, QStringLiteral("AND"));
        // Boxes that a row does not name stay empty strings. The text is read as UTF-8, which the
        // accented row needs.
        auto terms = [](std::initializer_list<std::pair<int, const char*>> set) {
            QStringList t(7);
            for (const auto& [i, text] : set)
                t[i] = QString::fromUtf8(text);
            return t;
        };
        // Only the connector directly before box 6 is AND; the five before it are OR. Getting
        // section 10 alone shows that the connectors beside empty boxes play no part.
        QStringList skipped = QStringList(6, QStringLiteral("OR"));
        skipped[5] = QStringLiteral("AND");
        QTest::newRow("boxes 0 and 6 joined by AND")
            << terms({{0, "love"}, {6, "unity"}}) << skipped << QStringList{"10"};
        // The reverse of the row above: five ANDs beside empty boxes and an OR before box 6, which
        // gives every section holding either word.
        QStringList lastOr = allAnd;
        lastOr[5] = QStringLiteral("OR");
        QTest::newRow("boxes 0 and 6 joined by OR") << terms({{0, "love"}, {6, "unity"}}) << lastOr
                                                    << QStringList{"4", "5", "6", "7", "10", "14"};
        // Both rows using this list would fail if the terms were joined strictly from left to
        // right. Section 11 is absent from the love OR unity row, so (justice OR love) AND unity
        // would drop it, while justice OR (love AND unity) keeps it.
        QStringList orAnd = allAnd;
        orAnd[0] = QStringLiteral("OR");
        QTest::newRow("a OR b AND c: AND binds first")
            << terms({{0, "justice"}, {1, "love"}, {2, "unity"}}) << orAnd
            << QStringList{"10", "11"};
        // Here a left-to-right reading would demand justice in every result and lose sections 4
        // and 7, which qualify by love alone.
        QTest::newRow("a OR b AND c, other terms")
            << terms({{0, "love"}, {1, "unity"}, {2, "justice"}}) << orAnd
            << QStringList{"4", "7", "10"};
        // Two blanks are a term like any other and are searched for as typed. Only a box with no
        // characters at all counts as empty, the case emptyFirstBoxIsRefused covers.
        QTest::newRow("first box of blanks") << terms({{0, "  "}}) << allAnd << QStringList{"13"};
        // The apostrophe and the double quotes belong to the text sought. They must neither end
        // the term early nor be stripped from it.
        QTest::newRow("quotes and apostrophe")
            << terms({{0, "soul's"}, {1, "\"peace\""}}) << allAnd << QStringList{"5"};
        // Characters that act as wildcards or escapes in pattern matching have to be found
        // literally here. All six are joined by AND, so one section must contain every one of
        // them.
        QTest::newRow("pattern characters")
            << terms({{0, "100%"}, {1, "_"}, {2, "*"}, {3, "?"}, {4, "[x]"}, {5, "\\"}}) << allAnd
            << QStringList{"8"};
        // Case is ignored beyond ASCII too: the capital É finds the small é of "the éclat of love"
        // in section 7.
        QTest::newRow("non-ASCII in capitals")
            << terms({{0, "ÉCLAT"}}) << allAnd << QStringList{"6", "7"};
        // The blank after the word is part of the term, so a section matches only where a blank
        // follows "grace".
        QTest::newRow("terms are not trimmed")
            << terms({{0, "grace "}}) << allAnd << QStringList{"12"};
    }

    void sectionsKept()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, connectors);
        QFETCH(QStringList, expected);
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        frmQuery* dlg = openQuery(*w);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Query to view only certain paragraphs"));
        for (int i = 0; i < 7; ++i)
            dlg->txtQuery[std::size_t(i)]->setText(terms[i]);
        for (int k = 0; k < 6; ++k)
            dlg->cboAndOr[std::size_t(k)]->setCurrentText(connectors[k]);
        // A successful query destroys the dialog, perhaps only once control is back in the event
        // loop. The guard turns null at that point, and dlg must not be used after the click.
        QPointer<frmQuery> guard(dlg);
        dlg->cmdQuery[0]->click();
        QTRY_VERIFY(!guard);
        QVERIFY(state.gInQuery);
        QCOMPARE(recordSetRomans(*w), expected);
        // This works after the walk above only because recordSetRomans returns to the record it
        // started from.
        QCOMPARE(roman(*w), expected.first());
        QCOMPARE(w->txtFind->text(), terms[0]);
        QCOMPARE(platform.messages.size(), 1);
        // Split at the line breaks, the message has its heading as part 0, an empty line as part 1
        // and the count as part 2.
        QCOMPARE(platform.messages.first().text.section(QStringLiteral("\r\n"), 2, 2),
                 QStringLiteral("There were %1 paragraph/sections found.").arg(expected.size()));
        QCOMPARE(state.gQueryTerms[0], terms[0]);
    }

    void countMessageAndFirstPage()
    {
        Sections book = longBook(30);
        // Twelve sections get the word, which gives the 12 in the message and in the headers
        // caption. Romans count from 1 and the vector from 0, hence i - 1.
        for (int i : {3, 5, 6, 9, 11, 14, 17, 18, 21, 25, 28, 30})
            book[std::size_t(i - 1)].body += QStringLiteral(" It speaks of Patience.");
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, book, 4);
        frmQuery* dlg = openQuery(*w);
        dlg->txtQuery[0]->setText(QStringLiteral("patience"));
        dlg->cmdQuery[0]->click();
        QCOMPARE(
            platform.messageTexts(),
            QStringList{QStringLiteral(
                "Query Results:\r\n\r\nThere were 12 paragraph/sections found.\r\n\r\nTo see a "
                "nice list of their headers choose the VIEW menu then the HEADERS INDEX option.")});
        QCOMPARE(platform.messages.first().title, kTitle);
        QCOMPARE(platform.messages.first().icon, MsgIcon::Information);
        QCOMPARE(roman(*w), QStringLiteral("3"));
        // Section 3 lies on page 1 + 3 / 2 = 2.
        QCOMPARE(w->windowTitle(), QStringLiteral("Tessavel - Section: 3  p.2")); // one page only
        QCOMPARE(w->txtMain->selText(), QStringLiteral("Patience"));
        QCOMPARE(w->txtMain->selStart(), w->txtMain->text().indexOf(QStringLiteral("Patience")));

        // while the query is in force the section list and the scroll bar refuse
        platform.messages.clear();
        // Index 20 is section 21, which is itself in the result. The refusal therefore comes from
        // the query being in force, not from the target being filtered out.
        w->cmbGoto->setCurrentIndex(20);
        w->cmbGoto_Click();
        w->hsbMain->setValue(10);
        // the scroll bar's refusal comes once its own value change is over
        QTRY_COMPARE(platform.messages.size(), 2);
        QCOMPARE(
            platform.messageTexts(),
            QStringList(
                {QStringLiteral(
                     "You can't use this tool in a query. Press the UnQuery button if need be."),
                 QStringLiteral("Please press the UnQuery button to return all the paragraphs back "
                                "before using this tool.")}));
        QCOMPARE(platform.messages[0].icon, MsgIcon::Exclamation);
        QCOMPARE(platform.messages[1].icon, MsgIcon::Information);
        QCOMPARE(roman(*w), QStringLiteral("3"));

        // the text search works within the result only
        w->txtFind->setText(QStringLiteral("section 2"));
        // In the whole book this text would first turn up in section 2. Among the kept sections 3,
        // 5, 6, 9 and so on, the first body containing "section 2" is that of section 21.
        w->cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(roman(*w), QStringLiteral("21"));

        // headers of the result from its first section, wherever the page is
        w->showHeaders();
        frmHeaders* h = w->headersDialog();
        QVERIFY(h);
        QCOMPARE(h->windowTitle(), QStringLiteral("Headers from your 'Query' (12 displayed)"));
        // The page stands at section 21 by now, yet the list begins with section 3. The four dots
        // are the full stop of the body followed by the three that each entry gets.
        QCOMPARE(h->lstAll->item(0)->text(),
                 QStringLiteral(" Page: 2  Text of section 3. It speaks of Patience...."));
        h->cmdAll->click();
        QCOMPARE(roman(*w), QStringLiteral("21"));

        // UnQuery: the whole book from its first page
        w->cmdQuery[frmMain::QueryUndo]->click();
        // Leaving the query must both clear the flag and bring the table back as record source;
        // the count of 30 confirms that no filter remains.
        QVERIFY(!state.gInQuery);
        QVERIFY(w->records().recordSource().isTable());
        QCOMPARE(roman(*w), QStringLiteral("1"));
        QCOMPARE(w->records().recordCount(), 30);
    }

    void headerCheckBoxOpensTheIndex()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        frmQuery* dlg = openQuery(*w);
        dlg->txtQuery[0]->setText(QStringLiteral("unity"));
        dlg->chkHeader->setChecked(true);
        QPointer<frmQuery> guard(dlg);
        dlg->cmdQuery[0]->click();
        QTRY_VERIFY(!guard);
        QVERIFY(platform.messages.isEmpty()); // no count message
        frmHeaders* h = w->headersDialog();
        QVERIFY(h && h->isVisible());
        // The four are sections 5, 6, 10 and 14, the ones holding "unity", so the page stands at
        // section 5.
        QCOMPARE(h->windowTitle(), QStringLiteral("Headers from your 'Query' (4 displayed)"));
        QTRY_COMPARE(QApplication::activeWindow(), h);
        // A beep is what headersComeBackWhenLeft sees when the user leaves the index. None may
        // sound while the query opens the index and takes the focus itself.
        QCOMPARE(platform.beeps, 0); // the program's own moves did not count as leaving it
        QCOMPARE(roman(*w), QStringLiteral("5"));
        h->close();
    }

    void queryFindingNothing_data()
    {
        QTest::addColumn<bool>("headers");
        QTest::newRow("count message asked for") << false;
        QTest::newRow("headers index asked for") << true;
    }

    void queryFindingNothing()
    {
        QFETCH(bool, headers);
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        // Starting from section 6 gives the later check for section 1 its meaning: the failed
        // query has to move back to the start, not just stay where it was.
        w->records().findFirst(Condition::romanEquals(QStringLiteral("6")));
        frmQuery* dlg = openQuery(*w);
        dlg->txtQuery[0]->setText(QStringLiteral("zephyrine"));
        dlg->chkHeader->setChecked(headers);
        QPointer<frmQuery> guard(dlg);
        dlg->cmdQuery[0]->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(platform.messageTexts(), QStringList{kEmptyResult});
        QVERIFY(!state.gInQuery);
        QVERIFY(w->records().recordSource().isTable());
        QCOMPARE(roman(*w), QStringLiteral("1"));
        QCOMPARE(w->txtFind->text(), QStringLiteral("zephyrine"));
        if (headers) {
            frmHeaders* h = w->headersDialog();
            QVERIFY(h);
            // With no result the index falls back to the ordinary caption and lists the whole book
            // of 14, since the page is back at section 1.
            QCOMPARE(h->windowTitle(),
                     QStringLiteral("All headers from current page onward (14 displayed)"));
            h->close();
        }
        // the section list works again at once
        w->cmbGoto->setCurrentIndex(3);
        // Index 3 is section 4. The message count staying at 1 shows that the list did not refuse,
        // as it would with a query in force.
        w->cmbGoto_Click();
        QCOMPARE(roman(*w), QStringLiteral("4"));
        QCOMPARE(platform.messages.size(), 1);
    }

    // A term in the second box does not make up for an empty first one. The refusal leaves the
    // dialog open, the record source untouched and the focus on the box to be filled in.
    void emptyFirstBoxIsRefused()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        frmQuery* dlg = openQuery(*w);
        dlg->txtQuery[1]->setText(QStringLiteral("love"));
        dlg->cmdQuery[0]->click();
        QCOMPARE(
            platform.lastMessage(),
            QStringLiteral("Please enter some text to look for in at least the first text box."));
        QCOMPARE(platform.messages.last().title, kAppTitle);
        QVERIFY(dlg->isVisible());
        QVERIFY(!state.gInQuery);
        QVERIFY(w->records().recordSource().isTable());
        QCOMPARE(dlg->focusWidget(), dlg->txtQuery[0]);
        dlg->cmdQuery[2]->click();
    }

    void dialogRemembersTermsOnly()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        frmQuery* dlg = openQuery(*w);
        for (QComboBox* c : dlg->cboAndOr)
            QCOMPARE(c->currentText(), QStringLiteral("AND"));
        QCOMPARE(dlg->cboAndOr[0]->count(), 2);
        dlg->txtQuery[0]->setText(QStringLiteral("love"));
        dlg->txtQuery[4]->setText(QStringLiteral(" peace "));
        dlg->cboAndOr[2]->setCurrentIndex(1);
        dlg->chkHeader->setChecked(true);
        QPointer<frmQuery> guard(dlg);
        dlg->cmdQuery[2]->click(); // Cancel
        // The old dialog must be gone before the next openQuery, so that what is checked below
        // comes from remembered state and not from the same widgets.
        QTRY_VERIFY(!guard);
        QVERIFY(w->records().recordSource().isTable());

        dlg = openQuery(*w);
        // Terms outlive Cancel, blanks included, whereas the connectors and the check box start
        // again from their defaults.
        QCOMPARE(dlg->txtQuery[0]->text(), QStringLiteral("love"));
        QCOMPARE(dlg->txtQuery[4]->text(), QStringLiteral(" peace "));
        QCOMPARE(dlg->cboAndOr[2]->currentText(), QStringLiteral("AND"));
        QVERIFY(!dlg->chkHeader->isChecked());

        // Clear Form empties the boxes and sets every connector to OR
        dlg->cmdQuery[1]->click();
        for (QLineEdit* t : dlg->txtQuery)
            QVERIFY(t->text().isEmpty());
        // A cleared form differs from a fresh one here, where the connectors begin as AND.
        for (QComboBox* c : dlg->cboAndOr)
            QCOMPARE(c->currentText(), QStringLiteral("OR"));
        QVERIFY(dlg->isVisible());

        // a term box getting the focus selects its whole text
        dlg->txtQuery[3]->setText(QStringLiteral("justice"));
        dlg->txtQuery[3]->setFocus();
        QTRY_COMPARE(dlg->txtQuery[3]->selectedText(), QStringLiteral("justice"));
        dlg->cmdQuery[2]->click();
    }

    void dialogComesBackWhenLeft()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        frmQuery* dlg = openQuery(*w);
        QTRY_COMPARE(QApplication::activeWindow(), dlg);
        dlg->txtQuery[0]->setText(QStringLiteral("grace"));
        dlg->cboAndOr[1]->setCurrentIndex(1);
        dlg->chkHeader->setChecked(true);
        w->activateWindow();
        // The test ticked this box, so finding it unticked is the sign that leaving the dialog has
        // taken effect. Without this wait the next check could pass before anything had happened.
        QTRY_VERIFY(!dlg->chkHeader->isChecked());
        QTRY_COMPARE(QApplication::activeWindow(), w->queryDialog());
        // Fetched anew, because the dialog that comes back need not be the object that was left.
        dlg = w->queryDialog();
        QCOMPARE(dlg->txtQuery[0]->text(), QStringLiteral("grace"));
        QCOMPARE(dlg->cboAndOr[1]->currentText(), QStringLiteral("AND"));
        // Leaving the dialog stores the terms as well, although neither Run nor Cancel was
        // pressed.
        QCOMPARE(state.gQueryTerms[0], QStringLiteral("grace"));
        QPointer<frmQuery> guard(dlg);
        dlg->cmdQuery[2]->click();
        QTRY_VERIFY(!guard);
    }

    // With no query to undo, the button still goes to the first record, here from section 9, and
    // does so without a message.
    void unQueryWithoutAQuery()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        w->records().findFirst(Condition::romanEquals(QStringLiteral("9")));
        w->cmdQuery[frmMain::QueryUndo]->click();
        QCOMPARE(roman(*w), QStringLiteral("1"));
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Lumen begins")));
        QVERIFY(platform.messages.isEmpty());
    }

    void headerEntry_data()
    {
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // An entry is " Page: ", the page, two blanks, at most 70 characters of the text and three
        // dots. The dots come even when nothing was cut, so "Short." ends in four.
        QTest::newRow("short text listed whole") << QVariant(12) << "Short."
                                                 << " Page: 12  Short....";
        // The three blanks are dropped before the cut. Cutting first would leave only 67 of the
        // letters.
        QTest::newRow("leading blanks removed before counting")
            << QVariant(3) << QStringLiteral("   ") + QString(80, QLatin1Char('x'))
            << QStringLiteral(" Page: 3  ") + QString(70, QLatin1Char('x')) + QStringLiteral("...");
        QTest::newRow("exactly 70")
            << QVariant(1) << QString(70, QLatin1Char('y'))
            << QStringLiteral(" Page: 1  ") + QString(70, QLatin1Char('y')) + QStringLiteral("...");
        // An invalid variant prints as nothing, so the blank before the page and the two after it
        // meet as three in a row.
        QTest::newRow("no page") << QVariant() << "Text"
                                 << " Page:   Text...";
        // Two letters, two characters of line break and 66 letters make 70. The line break stays
        // in the string here; the list shows it as a blank, which enterGoesToTheEntryOnce checks.
        QTest::newRow("a line break counts as two characters")
            << QVariant(2) << QStringLiteral("ab\r\n") + QString(80, QLatin1Char('z'))
            << QStringLiteral(" Page: 2  ab\r\n") + QString(66, QLatin1Char('z')) +
                   QStringLiteral("...");
    }

    void headerEntry()
    {
        QFETCH(QVariant, page);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        // The qualifier is needed because the test slot of the same name hides the function within
        // this class.
        QCOMPARE(tessavel::headerEntry(page, body), expected);
    }

    void headersLimitAndCaption_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("more than 500 from the start")
            << 600 << "1" << 500 << "Only 500 headers can be shown";
        // From 101 to 600 there are exactly 500 sections. Nothing is left out, yet the caption is
        // the one for the limit: reaching 500 is enough, and only 499 gets the ordinary caption.
        QTest::newRow("exactly 500 from the start record")
            << 600 << "101" << 500 << "Only 500 headers can be shown";
        QTest::newRow("499 from the start record")
            << 600 << "102" << 499 << "All headers from current page onward (499 displayed)";
        QTest::newRow("near the end of the book")
            << 237 << "228" << 10 << "All headers from current page onward (10 displayed)";
    }

    void headersLimitAndCaption()
    {
        QFETCH(int, sections);
        QFETCH(QString, start);
        QFETCH(int, listed);
        QFETCH(QString, caption);
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, longBook(sections), 4);
        w->records().findFirst(Condition::romanEquals(start));
        // Title and text are taken before the index opens, so the end of the test can tell whether
        // building or closing it disturbed the page.
        const QString title = w->windowTitle();
        const QString page = w->txtMain->text();
        w->mnuView[frmMain::ViewHeaders]->trigger();
        frmHeaders* h = w->headersDialog();
        QVERIFY(h);
        QCOMPARE(h->windowTitle(), caption);
        QCOMPARE(h->lstAll->count(), listed);
        // The first double blank separates the page from the excerpt, so this drops the page part
        // and compares the rest.
        QCOMPARE(h->lstAll->item(0)->text().section(QStringLiteral("  "), 1),
                 QStringLiteral("Text of section %1....").arg(start));
        // Ids run in step with the romans in this book. Starting at 101 with 500 entries, the last
        // id is 101 + 500 - 1 = 600, so the ids must line up with the rows.
        QCOMPARE(h->headers().ids[std::size_t(listed - 1)], start.toLongLong() + listed - 1);
        QCOMPARE(h->lstAll->currentRow(), 0);
        // Both flags have to be down again once the index is built.
        QVERIFY(!state.gBuildingIndex);
        QVERIFY(!state.gInhibitGoto);
        // the build did not move the record or redraw the page; Close leaves both so
        QCOMPARE(roman(*w), start);
        QPointer<frmHeaders> guard(h);
        h->cmdAll->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(roman(*w), start);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->txtMain->text(), page);
    }

    void enterGoesToTheEntryOnce()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        w->cmdGoTo->click();
        QPointer<frmHeaders> h = w->headersDialog();
        QVERIFY(h);
        QTRY_COMPARE(QApplication::activeWindow(), h.data());
        // a line break inside the excerpt is shown as a blank: each entry stays one line
        QCOMPARE(h->lstAll->item(2)->text(),
                 QStringLiteral(" Page: 2  It ends with lumen and a new line...."));
        h->lstAll->setFocus();
        // The list starts at section 1, so row 6 is section 7.
        h->lstAll->setCurrentRow(6);
        const quint64 before = w->records().repositionCount();
        // Sent to the window instead of the list, the key takes the route of a real key press. If
        // more than one handler acted on it, the jump would run twice and the reposition count
        // would show it.
        QTest::keyClick(h->windowHandle(), Qt::Key_Return);
        QTRY_VERIFY(!h);
        QCOMPARE(roman(*w), QStringLiteral("7"));
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("the éclat of love")));
        const quint64 byEnter = w->records().repositionCount() - before;
        // one jump moves the record set exactly as one find of the same record does
        const quint64 again = w->records().repositionCount();
        // A plain find of the same record serves as the measure, so the test does not depend on
        // how many repositions one find costs.
        w->records().findFirst(Condition::idEquals(7));
        QCOMPARE(byEnter, w->records().repositionCount() - again);
        QVERIFY(platform.messages.isEmpty());
        QCOMPARE(platform.beeps, 0);
    }

    void headersComeBackWhenLeft()
    {
        FakePlatform platform;
        AppState state;
        auto w = open(state, platform, searchBook());
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        w->showHeaders();
        QPointer<frmHeaders> h = w->headersDialog();
        QTRY_COMPARE(QApplication::activeWindow(), h.data());
        w->showHeaders(); // opening it again only brings it to the front
        QCOMPARE(w->headersDialog(), h.data());
        w->activateWindow();
        // Switching to the main window gives one beep and brings the index back to the front.
        QTRY_COMPARE(platform.beeps, 1);
        QTRY_COMPARE(QApplication::activeWindow(), h.data());
        // double-click on an entry goes there
        QListWidgetItem* item = h->lstAll->item(3);
        h->lstAll->setCurrentItem(item);
        // The rectangle is in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the list.
        const QRect r = h->lstAll->visualItemRect(item);
        // a double-click arrives as a press, a release and the double-click itself
        QTest::mouseClick(h->lstAll->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(h->lstAll->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_VERIFY(!h);
        QCOMPARE(roman(*w), QStringLiteral("4"));
        // The pause lets late activation events arrive. Going to an entry closes the index on
        // purpose and must not add a second beep to the one above.
        QTest::qWait(50);
        QCOMPARE(platform.beeps, 1);
    }
};

// Supplies main with a QApplication, which the windows need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestQuery)
#include "test_query.moc"

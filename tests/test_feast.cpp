// The Feast preparation wizard offscreen: the coming Feast from the date, the five steps, the
// topic query and the selection window, printing and the saved Feast document.

#include "app/settings.h"
#include "app/twips.h"
#include "fakeplatform.h"
#include "feast/feast.h"
#include "files.h"
#include "forms/frmFeast.h"
#include "forms/frmFeastSelect.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
#include "output/codepage.h"
#include "pdftools.h"
#include "widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <functional>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// feastBook() appends this to each body, so the topic "garden" finds all twelve sections. The
// leading blank keeps it apart from the sentence before it.
const QString kGarden = QStringLiteral(" The garden waits.");

// Twelve sections, all on "garden". "unity" is in 1, 3 and 7 (once in capitals); "heart" in 3,
// 5 and 11. Section 9 holds what a wildcard reading of "star*" or "morning?" would also match.
// Section 5 has no section number at all (NULL).
Sections feastBook()
{
    // The wording is part of the tests. Section 3 begins with blanks so that trimming shows in the
    // list, and it alone holds "it's"; section 9 has "its" without the apostrophe. An edit here
    // can change the section numbers expected in topicQuery_data() and the reference file that
    // savedDocument() compares with.
    const char* bodies[12] = {"Unity is the light of every gathering.",
                              "Patience is a quiet door.",
                              "   It's said that unity begins with the heart.",
                              "Prayer and service are twin lamps.",
                              "Is this the star* of the morning? Ask the heart.",
                              "Justice is the best beloved of all things.",
                              "The UNITY of mankind is the goal.",
                              "Grace comes unasked.",
                              "Stars and mornings and its stillness.",
                              "Love is a light.",
                              "A pure heart is a lamp.",
                              "Service is prayer."};
    // Page numbers repeat (sections 1 and 2 are both on page 1), so a page does not identify a
    // section. Tests that need one section use its ID or its text.
    const int pages[12] = {1, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9};
    Sections out;
    for (int i = 0; i < 12; ++i)
        out.push_back(
            section(QString::number(i + 1), pages[i], QString::fromLatin1(bodies[i]) + kGarden));
    return out;
}

// Changes the installed book file directly through SQLite, so it has to run after Fixture has
// installed the book and before the main window opens it. A failing QCOMPARE in a helper returns
// from the helper only: the test is marked as failed, but the caller goes on.
void setRomanNull(const QString& bookPath, int id)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(bookPath.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql = "UPDATE tblMain SET roman = NULL WHERE ID = " + QByteArray::number(id);
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A main window on a feast fixture book, with the settings of an empty store.
struct Fixture
{
    // Members are destroyed in reverse order, so the main window goes before the state and the
    // platform it was opened with. Keep `main` declared after both.
    FakePlatform platform;
    AppState state;
    std::unique_ptr<frmMain> main;
    QString bookPath;

    // The platform's date is set before any window exists, because the Feast selected at opening
    // depends on it. The default, May 10 2026, leads to "Grandeur (May 17)".
    explicit Fixture(const Sections& book = feastBook(), QDate today = QDate(2026, 5, 10))
    {
        platform.date = today;
        bookPath = installBook(platform, book);
        LoadSettings(state, platform.settings());
    }
    // Separate from the constructor so that a test can alter the book file first, or read the main
    // window's title and record position before the wizard is there.
    void start() { main = openMainWindow(state, platform); }
    // Goes through the Tools menu action as a user would, opening the main window first if need
    // be. While a wizard is open a further call returns that same wizard, so a test that wants a
    // fresh one must close it and wait until feastWizard() is null.
    frmFeast* openWizard()
    {
        if (!main)
            start();
        main->mnuTools[frmMain::ToolsFeast]->trigger();
        return main->feastWizard();
    }
};

// Drives the selection window when the wizard opens it modally: each opening is handed once
// to `drive`, which must close it.
class SelectionDriver
{
public:
    // The click that opens the selection window does not return until that window closes, so the
    // test cannot act on it in the next statement. A timer running in the modal event loop does it
    // instead, which is why a driver has to be constructed before the click on cmdNext[3].
    explicit SelectionDriver(std::function<void(frmFeastSelect&)> drive) : m_drive(std::move(drive))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<frmFeastSelect*>(QApplication::activeModalWidget());
            // The cast gives null when no modal window is open or when it is of another class. The
            // comparison with m_last keeps later timer ticks from driving the same window a second
            // time.
            if (!dlg || dlg == m_last)
                return;
            // Recorded before `drive` runs: if `drive` lets events through, the timer can fire
            // again while the window is still open, and that tick must find it already handled.
            m_last = dlg;
            ++opened;
            m_drive(*dlg);
        });
        m_timer.start();
    }
    // Stays 0 if the selection window never appeared, which the tests of blank topics and of
    // topics without a match rely on.
    int opened = 0;

private:
    QTimer m_timer;
    std::function<void(frmFeastSelect&)> m_drive;
    // A QPointer turns null when the window is destroyed. A plain pointer would go on holding the
    // old address, and a later window allocated at the same place would be taken for one already
    // driven.
    QPointer<frmFeastSelect> m_last;
};

// Sends a real mouse click, so the button's own state and its connection to the handler are tested
// too. Tests that call cmdOutput_Click() directly do so because their wizard is still at step 1.
void click(QPushButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// The row is scrolled into view first, because the rectangle of an item out of view lies outside
// the viewport and the click would miss it. In this multiple-selection list a click toggles the
// row, so ticking twice unticks.
void tick(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Steps 1 to 3 as they come, then the topic typed in step 4.
void toTopicStep(frmFeast* f, const QString& topic)
{
    // cmdNext is indexed from 0 while steps count from 1: cmdNext[0] leaves step 1 and cmdNext[2]
    // arrives at step 4. The click on cmdNext[3], which runs the query, is left to the test, so
    // that it can set the number wanted and a SelectionDriver beforehand.
    click(f->cmdNext[0]);
    click(f->cmdNext[1]);
    click(f->cmdNext[2]);
    f->txtConcept->setText(topic);
}

QStringList entriesOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Counts the page objects in the raw bytes of the PDF, which works as long as they are written
// uncompressed. The lookahead leaves out "/Type /Pages", the node of the page tree. An unreadable
// file gives -1, which no expected count can equal.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll())
                   .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

} // namespace

// Qt Test runs initTestCase() first, then each private slot as a test, once for every row of the
// slot with the same name and the suffix _data. Tests build their own platform, state and book, so
// they share nothing but the empty current directory, which is removed with m_cwd.
class TestFeast final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase()
    {
        // The program also looks for the book in the current directory: keep it empty.
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    // The rows before March 2 cover the longest wait: in 2026 it is 22 days ahead on February 8,
    // 21 on the 9th, 19 on the 11th and 18 on the 12th. In the leap year 2028 the extra day makes
    // it 19 from February 12. All of them must select the same Feast.
    void preselection_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("feast");
        QTest::newRow("March 21: its own day") << QDate(2026, 3, 21) << "Splendor (March 21)";
        QTest::newRow("March 22: 18 days ahead") << QDate(2026, 3, 22) << "Glory (April 9)";
        QTest::newRow("May 10") << QDate(2026, 5, 10) << "Grandeur (May 17)";
        QTest::newRow("February 8, common year: fallback")
            << QDate(2026, 2, 8) << "Loftiness (March 2)";
        QTest::newRow("February 9, common year: fallback")
            << QDate(2026, 2, 9) << "Loftiness (March 2)";
        QTest::newRow("February 11, common year: 19 days")
            << QDate(2026, 2, 11) << "Loftiness (March 2)";
        QTest::newRow("February 12, common year: 18 days")
            << QDate(2026, 2, 12) << "Loftiness (March 2)";
        QTest::newRow("February 12, leap year: fallback")
            << QDate(2028, 2, 12) << "Loftiness (March 2)";
        QTest::newRow("February 29, leap year") << QDate(2028, 2, 29) << "Loftiness (March 2)";
        QTest::newRow("March 3: the new year's first Feast")
            << QDate(2026, 3, 3) << "Splendor (March 21)";
        QTest::newRow("December 20") << QDate(2026, 12, 20) << "Honour (December 31)";
        QTest::newRow("January 1") << QDate(2027, 1, 1) << "Sovereignty (January 19)";
        AppState s;
        InitTables(s);
        // Adds a row for every Feast on its own day, in a common year (2026) and a leap year
        // (2028). The day itself must still select that Feast and not the one after it. Expected
        // texts come from feastEntry(), so these rows follow the table when it changes.
        for (int i = 1; i <= kFeasts; ++i) {
            const QString entry = feastEntry(s, i);
            for (int year : {2026, 2028}) {
                const QDate d = feastDateIn(s.gFeastDate[std::size_t(i)], year);
                QTest::addRow("own day of %s in %d", qPrintable(entry), year) << d << entry;
            }
        }
    }

    void preselection()
    {
        QFETCH(QDate, today);
        QFETCH(QString, feast);
        // Catches a row whose date does not exist, such as February 29 in a common year, before it
        // can look like a wrong selection.
        QVERIFY(today.isValid());
        AppState s;
        InitTables(s);
        // preselectFeast() returns a position counted from 0, as in the combo box, while
        // feastEntry() counts Feasts from 1; hence the + 1.
        QCOMPARE(feastEntry(s, preselectFeast(s, today) + 1), feast);
    }

    void wizardOpensAtStepOne()
    {
        Fixture fx(feastBook(), QDate(2026, 12, 20));
        fx.start();
        // Read before the wizard opens, so that the end of the test can tell whether opening,
        // closing and reopening it left the main window's title alone.
        const QString mainTitle = fx.main->windowTitle();
        frmFeast* f = fx.openWizard();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("19-Day Feast Preparation Wizard"));
        // wider than designed, so that a title bar holds the whole caption
        QCOMPARE(f->size(), QSize(px(4950), px(2310)));
        QCOMPARE(f->lblStep->text(), QStringLiteral("Step"));
        QCOMPARE(f->lblStepNumber->text(), QStringLiteral("1 of 5"));
        QCOMPARE(f->cmbFeastname->count(), 19);
        QCOMPARE(f->cmbFeastname->itemText(0), QStringLiteral("Splendor (March 21)"));
        QCOMPARE(f->cmbFeastname->itemText(18), QStringLiteral("Loftiness (March 2)"));
        QCOMPARE(f->cmbFeastname->currentText(), QStringLiteral("Honour (December 31)"));
        QCOMPARE(f->cmbNumber->count(), 19);
        QCOMPARE(f->cmbNumber->currentText(), QStringLiteral("5"));
        QCOMPARE(f->txtCommunityName->text(), kDefaultCommunityName);
        // The caret stands behind the default name, so typed text is added to it. savedDocument()
        // depends on this when it inserts at the caret.
        QCOMPARE(f->txtCommunityName->selStart(), kDefaultCommunityName.size());
        // All five frames exist at once; the current one is at 1000 and the others are parked at
        // -20000, outside the window.
        QCOMPARE(f->famFeast[0]->x(), px(1000));
        for (int i = 1; i < 5; ++i)
            QCOMPARE(f->famFeast[std::size_t(i)]->x(), px(-20000));

        // The menu brings the open wizard to the front as it is.
        f->cmbNumber->setCurrentIndex(8);
        // Step 3 and the number "9" (index 8) are both things a newly opened wizard does not have,
        // so finding them after the menu action proves that it was the same wizard, left as it
        // was.
        click(f->cmdNext[0]);
        click(f->cmdNext[1]);
        fx.main->mnuTools[frmMain::ToolsFeast]->trigger();
        QCOMPARE(fx.main->feastWizard(), f);
        QCOMPARE(f->stepNumber(), 3);
        QCOMPARE(f->cmbNumber->currentText(), QStringLiteral("9"));

        // A new opening starts afresh; the number list opens on "5" again.
        f->close();
        // The wizard need not be gone the moment close() returns. QTRY_VERIFY keeps the event loop
        // running until feastWizard() is null; without the wait the next openWizard() could get
        // the old window back.
        QTRY_VERIFY(!fx.main->feastWizard());
        f = fx.openWizard();
        QCOMPARE(f->stepNumber(), 1);
        QCOMPARE(f->cmbNumber->currentText(), QStringLiteral("5"));
        QCOMPARE(fx.main->windowTitle(), mainTitle);
        QVERIFY(fx.platform.messages.isEmpty());
    }

    // Every step change, forward and back, updates the label and shows one frame; going back
    // keeps what the controls hold.
    void stepping()
    {
        Fixture fx;
        frmFeast* f = fx.openWizard();
        // Takes a step counted from 1 and looks at all five frames, so a frame left visible from
        // the step before fails as well. It returns a bool instead of asserting, so that the
        // QVERIFY that fails is the one at the step change concerned.
        auto shows = [f](int step) {
            if (f->lblStepNumber->text() != QString::number(step) + QStringLiteral(" of 5"))
                return false;
            for (int i = 0; i < 5; ++i) {
                const bool current = i == step - 1;
                if (f->famFeast[std::size_t(i)]->x() != px(current ? 1000 : -20000) ||
                    f->famFeast[std::size_t(i)]->y() != px(105) ||
                    f->famFeast[std::size_t(i)]->isVisible() != current)
                    return false;
            }
            return f->stepNumber() == step;
        };
        click(f->cmdNext[0]);
        QVERIFY(shows(2));
        // Chosen by hand at step 2 and compared again after the wizard has gone back to step 1, on
        // to step 5 and back to step 2. A step change that repeated the selection by date would
        // lose it.
        f->cmbFeastname->setCurrentIndex(6);
        click(f->cmdPrevious[0]);
        QVERIFY(shows(1));
        click(f->cmdNext[0]);
        click(f->cmdNext[1]);
        QVERIFY(shows(3));
        click(f->cmdNext[2]);
        QVERIFY(shows(4));
        // Asks the wizard for its own focus widget, not the application for the active one, so the
        // check does not depend on the window being active on the screen.
        QCOMPARE(f->focusWidget(), f->txtConcept);
        f->txtConcept->setText(QStringLiteral("  garden  ")); // blanks around a word are fine
        SelectionDriver driver([](frmFeastSelect& dlg) {
            tick(dlg.lstFeast, 0);
            click(dlg.cmdFeastSelect[1]);
        });
        // Twelve sections hold "garden" and at most seven are asked for here by default, five to
        // be exact, so the selection window opens without the question about too few writings.
        click(f->cmdNext[3]);
        QVERIFY(shows(5));
        // cmdPrevious[i] belongs to step i + 2, since step 1 has nothing before it: cmdPrevious[3]
        // leads from step 5 to 4 and cmdPrevious[0] from step 2 to 1.
        click(f->cmdPrevious[3]);
        QVERIFY(shows(4));
        click(f->cmdPrevious[2]);
        QVERIFY(shows(3));
        click(f->cmdPrevious[1]);
        QVERIFY(shows(2));
        QCOMPARE(f->cmbFeastname->currentIndex(), 6);
        QCOMPARE(f->txtConcept->text(), QStringLiteral("  garden  "));
        // The driver ticked one row, and going back from step 5 to step 2 must not discard the
        // writing that came from it.
        QCOMPARE(fx.state.gFeastWritings.size(), 1);
        QVERIFY(fx.platform.messages.isEmpty());
    }

    void communityNameIsStoredAtOnce_data()
    {
        QTest::addColumn<QString>("typed"); // replaces the box's text
        QTest::newRow("empty") << "";
        QTest::newRow("with a line break") << "The Assembly\r\nof Lindenfall";
        QTest::newRow("blanks kept") << "  Lindenfall  ";
    }

    void communityNameIsStoredAtOnce()
    {
        QFETCH(QString, typed);
        Fixture fx;
        frmFeast* f = fx.openWizard();
        f->txtCommunityName->setText(typed);
        // Leaving step 1 is what stores the name. Nothing else is done before the checks, so
        // neither finishing nor closing the wizard can have been needed for it.
        click(f->cmdNext[0]);
        QCOMPARE(fx.state.gCommunityName, typed);
        // The file holds it now, under a key the start-up reads whatever its letter case.
        IniSettings fresh(fx.platform.settingsFolder());
        // The fallback "?" is none of the typed values. With an empty fallback, the row "empty"
        // would pass even if the key had never been written.
        QCOMPARE(fresh.read(kSettingsApp, kSettingsSection, QStringLiteral("CommunityName"),
                            QStringLiteral("?")),
                 typed);
        f->close();
        QTRY_VERIFY(!fx.main->feastWizard());
        f = fx.openWizard();
        QCOMPARE(f->txtCommunityName->text(), typed);
    }

    void blankTopicStaysAtStepFour_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "    ";
    }

    void blankTopicStaysAtStepFour()
    {
        QFETCH(QString, topic);
        Fixture fx;
        frmFeast* f = fx.openWizard();
        toTopicStep(f, topic);
        // Nothing should open here. The driver is present so that a window opened by mistake is
        // closed and counted, instead of leaving the test stuck in a modal loop.
        SelectionDriver driver([](frmFeastSelect& dlg) { dlg.reject(); });
        click(f->cmdNext[3]);
        QCOMPARE(fx.platform.messages.size(), 1);
        const ShownMessage& m = fx.platform.messages.first();
        QCOMPARE(m.text, QStringLiteral("Please enter a concept or theme for this Feast."));
        QCOMPARE(m.title, QStringLiteral("Tessavel"));
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(f->stepNumber(), 4);
        QCOMPARE(f->focusWidget(), f->txtConcept);
        QCOMPARE(driver.opened, 0);
        // The record source is still the whole table, which shows that a blank topic is turned
        // away before any query replaces it.
        QVERIFY(f->datFeast().recordSource().isTable());
    }

    // What the topic finds, as the selection window lists it, against a scan of the text.
    void topicQuery_data()
    {
        // The number requested never exceeds the number of matches in the rows that have some, so
        // the question about too few writings stays out of this test. "%" would match every
        // section if it reached a LIKE pattern unescaped, and the quoted row would do the same if
        // the topic were pasted into the SQL.
        QTest::addColumn<QString>("topic");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QList<int>>("sections"); // 1-based, in book order
        QTest::newRow("any letter case") << "UNITY" << 3 << QList<int>{1, 3, 7};
        QTest::newRow("apostrophe") << "it's" << 1 << QList<int>{3};
        QTest::newRow("asterisk is literal") << "star*" << 1 << QList<int>{5};
        QTest::newRow("question mark is literal") << "morning?" << 1 << QList<int>{5};
        QTest::newRow("SQL quoting") << "' OR '1'='1" << 1 << QList<int>{};
        QTest::newRow("percent") << "%" << 1 << QList<int>{};
        QTest::newRow("no match") << "lanternlight" << 1 << QList<int>{};
    }

    void topicQuery()
    {
        QFETCH(QString, topic);
        QFETCH(int, requested);
        QFETCH(QList<int>, sections);
        Fixture fx;
        frmFeast* f = fx.openWizard();
        const Sections book = feastBook();
        toTopicStep(f, topic);
        f->cmbNumber->setCurrentIndex(requested - 1);
        // Stays empty if the window never opens, which is what the rows without a match expect.
        QStringList listed;
        SelectionDriver driver([&listed](frmFeastSelect& dlg) {
            listed = entriesOf(dlg.lstFeast);
            // Button 0 is Cancel and button 1 is OK. Cancelling keeps the wizard at step 4, so the
            // same step check holds for rows with and without a match.
            click(dlg.cmdFeastSelect[0]);
        });
        click(f->cmdNext[3]);
        QStringList expected;
        for (int s : sections) {
            const auto& sec = book[std::size_t(s - 1)];
            // Checks the row itself: a section number listed by mistake, or a body edited later,
            // fails here rather than as a difference in the list.
            QVERIFY(sec.body.contains(topic.trimmed(), Qt::CaseInsensitive));
            // The body is trimmed, cut to 70 characters and always followed by three dots. Section
            // 7 gives "Page: 5    The UNITY of mankind is the goal. The garden waits....", where
            // the fourth dot is the sentence's own full stop.
            expected << QStringLiteral("Page: %1    %2...")
                            .arg(*sec.page)
                            .arg(sec.body.trimmed().left(70));
        }
        QCOMPARE(listed, expected);
        QCOMPARE(f->stepNumber(), 4);
        if (sections.isEmpty()) {
            QCOMPARE(driver.opened, 0);
            QCOMPARE(
                fx.platform.messageTexts(),
                QStringList{QStringLiteral("Sorry, there were no sections containing your text.")});
            QCOMPARE(fx.platform.messages.first().icon, MsgIcon::Information);
            // After a search without a match the wizard's records are the whole table again, all
            // twelve sections, and the focus is in the topic box for another try.
            QVERIFY(f->datFeast().recordSource().isTable());
            QCOMPARE(f->datFeast().recordCount(), 12);
            QCOMPARE(f->focusWidget(), f->txtConcept);
        } else {
            QCOMPARE(driver.opened, 1);
            QVERIFY(fx.platform.messages.isEmpty());
        }
    }

    // The shipped book against a scan of its text: the sections on a rare word, in book order.
    void shippedBookTopic()
    {
        // Opening is put off so that the settings are loaded into the state before the main window
        // is built from it.
        MainWindowFixture fixture(kShippedBook, Open::Later);
        auto& [platform, state, main] = fixture;
        const QString path = fixture.bookPath();
        LoadSettings(state, platform.settings());
        fixture.open();
        QVERIFY(main);
        main->mnuTools[frmMain::ToolsFeast]->trigger();
        frmFeast* f = main->feastWizard();
        toTopicStep(f, QStringLiteral("Lanternlight"));
        QStringList listed;
        QStringList romans;
        SelectionDriver driver([&](frmFeastSelect& dlg) {
            listed = entriesOf(dlg.lstFeast);
            for (int i = 0; i < dlg.lstFeast->count(); ++i) {
                // FeastIDs runs parallel to the list, row for row. Looking each ID up in the
                // wizard's own records ties the listed text to the section it stands for, which
                // the text alone could not do.
                f->datFeast().findFirst(Condition::idEquals(dlg.FeastIDs[std::size_t(i)]));
                romans << f->datFeast().field(u"roman").toString();
            }
            click(dlg.cmdFeastSelect[0]);
        });
        click(f->cmdNext[3]);
        // The book is opened a second time and read record by record, so the expected list owes
        // nothing to the query under test. Row order here is the book order the list must follow.
        std::unique_ptr<Book> book = Book::open(path);
        QVERIFY(book);
        QStringList expected;
        for (int row = 0; row < book->rowCount(); ++row) {
            const BookRecord& r = book->record(row);
            if (r.body().contains(QStringLiteral("lanternlight"), Qt::CaseInsensitive))
                expected << oneLine(
                    feastListEntry(r.page ? QVariant(*r.page) : QVariant(), r.body()));
        }
        QCOMPARE(listed, expected);
        // The section numbers are written out so that a scan and a query that both went wrong in
        // the same way, for instance by finding nothing, could not agree unnoticed.
        QCOMPARE(romans,
                 (QStringList{QStringLiteral("31"), QStringLiteral("122"), QStringLiteral("204")}));
        QCOMPARE(platform.messageTexts(), QStringList{fewerWritingsQuestion(3, 5)});
    }

    void fewerThanRequested_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("Yes shows the three") << MsgAnswer::Yes;
        QTest::newRow("No stays at step 4") << MsgAnswer::No;
    }

    void fewerThanRequested()
    {
        QFETCH(MsgAnswer, answer);
        Fixture fx;
        frmFeast* f = fx.openWizard();
        toTopicStep(f, QStringLiteral("unity"));
        QCOMPARE(f->cmbNumber->currentText(), QStringLiteral("5"));
        fx.platform.answers = {answer};
        // -1 means that the window never opened, as distinct from 0, a window with an empty list.
        int listed = -1;
        SelectionDriver driver([&listed](frmFeastSelect& dlg) {
            listed = dlg.lstFeast->count();
            click(dlg.cmdFeastSelect[0]);
        });
        click(f->cmdNext[3]);
        QCOMPARE(fx.platform.messages.size(), 1);
        const ShownMessage& m = fx.platform.messages.first();
        // The text is compared character for character, including the two blanks before the number
        // and the CR LF pairs, so a change to the message must be made here as well.
        QCOMPARE(m.text,
                 QStringLiteral(
                     "Only 3 Writtings were found, while you requested  5\r\n\r\nContinue on?"));
        QCOMPARE(m.icon, MsgIcon::Question);
        QCOMPARE(m.buttons, MsgButtons::YesNo);
        QCOMPARE(m.title, QStringLiteral("Tessavel"));
        QCOMPARE(driver.opened, answer == MsgAnswer::Yes ? 1 : 0);
        QCOMPARE(listed, answer == MsgAnswer::Yes ? 3 : -1);
        QCOMPARE(f->stepNumber(), 4);
        // Declining leaves the wizard's record set on the sections found.
        QCOMPARE(f->datFeast().recordSource().isTable(), false);
        QCOMPARE(f->datFeast().recordCount(), 3);
    }

    void listOfAtMost500_data()
    {
        // The caption changes when the list reaches 500 entries, not when something has been left
        // out: with exactly 500 matches every one is listed and the capped caption still appears.
        // 499 is the largest number with the plain one.
        QTest::addColumn<int>("matching");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("caption");
        const QString plain = QStringLiteral("Select those Writtings for your Feast");
        const QString capped = QStringLiteral("Only 500 headers can be shown");
        QTest::newRow("499") << 499 << 499 << plain;
        QTest::newRow("500, the last one matching") << 500 << 500 << capped;
        QTest::newRow("510") << 510 << 500 << capped;
    }

    void listOfAtMost500()
    {
        QFETCH(int, matching);
        QFETCH(int, listed);
        QFETCH(QString, caption);
        // The book always has 510 sections; the first `matching` of them hold the topic and the
        // rest say "Daylight", which does not contain it. IDs, pages and positions therefore
        // coincide, so entry 500 must have ID 500.
        Sections book;
        for (int i = 1; i <= 510; ++i)
            book.push_back(section(QString::number(i), i,
                                   i <= matching ? QStringLiteral("By lanternlight %1.").arg(i)
                                                 : QStringLiteral("Daylight %1.").arg(i)));
        FakePlatform platform;
        AppState state;
        std::unique_ptr<Book> b = Book::open(installBook(platform, book));
        QVERIFY(b);
        // The record set works on a plain pointer to the book, so the book is declared first and
        // outlives it. The source is set, then refreshed, and only then is the window built, since
        // its caption and list are checked without showing it.
        RecordSet records(b.get());
        records.setRecordSource(
            RecordSource::where(Condition::bodyContains(QStringLiteral("LanternLight"))));
        records.refresh();
        frmFeastSelect dlg(
            state, platform, records, [](const RecordSet&) { return QString(); }, nullptr);
        QCOMPARE(dlg.windowTitle(), caption);
        QCOMPARE(dlg.lstFeast->count(), listed);
        // arg() replaces both places marked %1, giving "Page: 500    By lanternlight 500...." for
        // the capped rows.
        QCOMPARE(dlg.lstFeast->item(listed - 1)->text(),
                 QStringLiteral("Page: %1    By lanternlight %1....").arg(listed));
        QCOMPARE(dlg.FeastIDs[std::size_t(listed - 1)], qint64(listed));
        QVERIFY(dlg.lstFeast->selectedItems().isEmpty());
    }

    // Writings come in list order whatever the order of the clicks; a second click unticks.
    void writingsInListOrder()
    {
        FakePlatform platform;
        AppState state;
        InitTables(state);
        std::unique_ptr<Book> b = Book::open(installBook(platform, feastBook()));
        RecordSet records(b.get());
        records.setRecordSource(
            RecordSource::where(Condition::bodyContains(QStringLiteral("garden"))));
        records.refresh();
        // The callback turns the current record into a writing. Returning just the section number
        // makes the order of the result readable.
        frmFeastSelect dlg(
            state, platform, records,
            [](const RecordSet& r) { return r.field(u"roman").toString(); }, nullptr);
        dlg.show();
        QCOMPARE(dlg.lstFeast->count(), 12);
        QCOMPARE(dlg.lstFeast->selectionMode(), QAbstractItemView::MultiSelection);
        // Left over from an imagined earlier selection; OK must replace it, not add to it.
        state.gFeastWritings = QStringList{QStringLiteral("earlier")};
        // Entry 3 is clicked twice and ends up unticked, so the clicks 5, 2, 9, 3, 3 must give the
        // writings 2, 5, 9.
        for (int entry : {5, 2, 9, 3, 3})
            tick(dlg.lstFeast, entry - 1);
        click(dlg.cmdFeastSelect[1]);
        QCOMPARE(state.gFeastWritings,
                 (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("9")}));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(platform.messages.isEmpty());
    }

    // OK with nothing ticked keeps the window; Cancel and a new selection replace what was
    // chosen; the close box leaves the writings alone.
    void reselection()
    {
        Fixture fx;
        fx.start();
        // The wizard searches with records of its own. The last line of the test checks that the
        // main window still stands on the same record after three searches.
        const int mainPosition = fx.main->records().position();
        frmFeast* f = fx.openWizard();
        toTopicStep(f, QStringLiteral("garden"));
        int round = 0;
        bool stayedOpen = false;
        // A value the program would not produce, so the later comparison with an empty list proves
        // that the driver got as far as the empty OK.
        QStringList afterEmptyOk{QStringLiteral("unset")};
        SelectionDriver driver([&](frmFeastSelect& dlg) {
            ++round;
            if (round == 1) {
                // Row 1 is the second section, the one that begins with "Patience", which the
                // check after this round looks for.
                tick(dlg.lstFeast, 1);
                click(dlg.cmdFeastSelect[1]);
            } else if (round == 2) {
                click(dlg.cmdFeastSelect[1]); // nothing ticked
                stayedOpen = dlg.isVisible();
                // Read while the window is still open: OK with nothing ticked has already emptied
                // the earlier choice, before Cancel is pressed.
                afterEmptyOk = fx.state.gFeastWritings;
                click(dlg.cmdFeastSelect[0]);
            } else {
                dlg.close(); // the close box
            }
        });
        click(f->cmdNext[3]);
        QCOMPARE(f->stepNumber(), 5);
        QCOMPARE(fx.state.gFeastWritings.size(), 1);
        QVERIFY(fx.state.gFeastWritings.first().contains(QStringLiteral("Patience")));

        // Going back and pressing Next again runs the query anew and opens a second window, which
        // the driver handles as round 2.
        click(f->cmdPrevious[3]);
        click(f->cmdNext[3]);
        QCOMPARE(driver.opened, 2);
        QVERIFY(stayedOpen);
        QCOMPARE(afterEmptyOk, QStringList());
        QCOMPARE(fx.platform.messageTexts(),
                 QStringList{QStringLiteral("Please select at least one item please.")});
        QCOMPARE(fx.platform.messages.first().icon, MsgIcon::Information);
        QCOMPARE(f->stepNumber(), 4);
        QVERIFY(fx.state.gFeastWritings.isEmpty());

        // The close box with nothing chosen before: still at step 4.
        click(f->cmdNext[3]);
        QCOMPARE(driver.opened, 3);
        QCOMPARE(f->stepNumber(), 4);
        QCOMPARE(fx.main->records().position(), mainPosition);
    }

    void closeBoxKeepsEarlierWritings()
    {
        FakePlatform platform;
        AppState state;
        std::unique_ptr<Book> b = Book::open(installBook(platform, feastBook()));
        RecordSet records(b.get());
        records.setRecordSource(RecordSource::table());
        records.refresh();
        frmFeastSelect dlg(
            state, platform, records, [](const RecordSet&) { return QString(); }, nullptr);
        dlg.show();
        state.gFeastWritings = QStringList{QStringLiteral("earlier")};
        // A row is ticked before closing, so the test shows both that the tick is dropped and that
        // the earlier writings stay.
        tick(dlg.lstFeast, 0);
        dlg.close();
        QCOMPARE(state.gFeastWritings, QStringList{QStringLiteral("earlier")});
        QVERIFY(!dlg.isVisible());
    }

    void writingText_data()
    {
        QTest::addColumn<QVariant>("roman");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QString>("text");
        // The line break inside the community name is kept in the heading. After the heading come
        // an empty line, the section number, two blanks and the body.
        const QString head =
            QStringLiteral("Lindenfall\r\nAssembly  -  The Feast of Light (June 5)\r\n\r\n");
        QTest::newRow("plain") << QVariant(QStringLiteral("12"))
                               << QVariant(QStringLiteral("Text.")) << QVariant(34)
                               << head + QStringLiteral("12  Text.\r\n\r\nTessavel p.34");
        // Only the section number is trimmed. The four blanks after "7" are the two that separate
        // it from the body and the two the body begins with.
        QTest::newRow("roman trimmed, body kept as stored")
            << QVariant(QStringLiteral(" 7 ")) << QVariant(QStringLiteral("  Two\r\nlines. "))
            << QVariant(3) << head + QStringLiteral("7    Two\r\nlines. \r\n\r\nTessavel p.3");
        // Null values give empty text but the fixed parts stay, so the body still has its two
        // blanks in front and the reference ends in "p.".
        QTest::newRow("no roman, no page")
            << QVariant() << QVariant(QStringLiteral("Text.")) << QVariant()
            << head + QStringLiteral("  Text.\r\n\r\nTessavel p.");
    }

    void writingText()
    {
        QFETCH(QVariant, roman);
        QFETCH(QVariant, body);
        QFETCH(QVariant, page);
        QFETCH(QString, text);
        QCOMPARE(composeWriting(QStringLiteral("Lindenfall\r\nAssembly"),
                                QStringLiteral("Light (June 5)"), roman, body, page),
                 text);
    }

    void listEntry_data()
    {
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("entry");
        const QString seventy = QString(70, QLatin1Char('x'));
        QTest::newRow("short body")
            << QVariant(3) << QVariant(QStringLiteral("  Short. ")) << "Page: 3    Short....";
        // The blank in front shows that trimming comes before cutting: the entry has all 70 x.
        // Cutting first would leave 69.
        QTest::newRow("cut at 70")
            << QVariant(12) << QVariant(QStringLiteral(" ") + seventy + QStringLiteral("yz"))
            << QStringLiteral("Page: 12    ") + seventy + QStringLiteral("...");
        // The five blanks are the one after the colon and the four that separate the page from the
        // body, with nothing between them.
        QTest::newRow("nothing") << QVariant() << QVariant() << "Page:     ...";
    }

    void listEntry()
    {
        QFETCH(QVariant, page);
        QFETCH(QVariant, body);
        QFETCH(QString, entry);
        QCOMPARE(feastListEntry(page, body), entry);
    }

    // Three writings through the whole wizard: the file, byte for byte.
    void savedDocument()
    {
        Fixture fx;
        // Section 5 is one of the three that hold "heart", so the saved document includes a
        // writing without a section number.
        setRomanNull(fx.bookPath, 5);
        frmFeast* f = fx.openWizard();
        // The accented letter exists in Windows-1252 as a single byte, so it must reach the file
        // unchanged and without a message about replaced characters.
        f->txtCommunityName->insertPlainText(QStringLiteral("M\u00e9rindol")); // at the caret
        toTopicStep(f, QStringLiteral("heart"));
        // Index 2 is the number "3", exactly the sections found (3, 5 and 11), so no question
        // comes up and "Done" is the only message.
        f->cmbNumber->setCurrentIndex(2);
        SelectionDriver driver([](frmFeastSelect& dlg) {
            for (int i = 0; i < dlg.lstFeast->count(); ++i)
                tick(dlg.lstFeast, i);
            click(dlg.cmdFeastSelect[1]);
        });
        click(f->cmdNext[3]);
        QCOMPARE(f->stepNumber(), 5);
        const QString path = fx.platform.driveC() + QStringLiteral("/feast.txt");
        fx.platform.saveFileNames = {path};
        click(f->cmdOutput[1]);
        QTRY_VERIFY(!fx.main->feastWizard());

        QCOMPARE(fx.platform.saveRequests.size(), 1);
        QCOMPARE(fx.platform.saveRequests.first().filter,
                 QStringLiteral("Text File (*.txt)|*.txt"));
        QCOMPARE(fx.platform.saveRequests.first().initDir, QStringLiteral("c:\\"));
        QCOMPARE(fx.platform.saveRequests.first().title, QStringLiteral("Save Feast Writings"));
        const QByteArray saved = readAll(path);
        QCOMPARE(saved,
                 readAll(QStringLiteral(TESSAVEL_SOURCE_DIR "/tests/data/feast_document.txt")));
        // Counted apart from the reference file, so the line ends remain fixed even if that file
        // is regenerated together with a change in the code.
        QCOMPARE(saved.count("\r\n"), 24);
        QCOMPARE(
            fx.platform.messageTexts(),
            QStringList{QStringLiteral(
                            "Done. Now exit this program and go to your copy of Microsoft Word, or "
                            "Lotus Word Pro, or WordPerfect etc. and load the file: \r\n\r\n") +
                        path + QStringLiteral(" to edit it.")});
        QCOMPARE(fx.platform.messages.first().icon, MsgIcon::Information);
        QCOMPARE(fx.state.gFeastWritings.size(), 3); // outlives the wizard
    }

    void saveOverExistingFile_data()
    {
        QTest::addColumn<bool>("cancelDialog");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Yes replaces the whole file") << false << MsgAnswer::Yes << true;
        QTest::newRow("No writes nothing") << false << MsgAnswer::No << false;
        QTest::newRow("dialog cancelled") << true << MsgAnswer::Yes << false;
    }

    void saveOverExistingFile()
    {
        QFETCH(bool, cancelDialog);
        QFETCH(MsgAnswer, answer);
        QFETCH(bool, replaced);
        Fixture fx;
        const QString path = fx.platform.driveC() + QStringLiteral("/old.txt");
        // Much longer than the one writing that replaces it, so any old bytes left behind the new
        // text would show in the comparison.
        const QByteArray old = QByteArray(5000, 'o');
        {
            // The inner block closes the file, and with that flushes it, before the program looks
            // at it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        frmFeast* f = fx.openWizard();
        // The writings are put straight into the state and the handler is called directly, which
        // skips the five steps; saving takes its text from the state.
        fx.state.gFeastWritings = QStringList{QStringLiteral("One writing.")};
        // An empty optional stands for a dialog that was cancelled. The answer below is then never
        // asked for, which the check for no messages confirms.
        fx.platform.saveFileNames = {cancelDialog ? std::nullopt : std::optional<QString>(path)};
        fx.platform.answers = {answer};
        f->cmdOutput_Click(1);
        QTRY_VERIFY(!fx.main->feastWizard());
        QCOMPARE(readAll(path),
                 replaced ? toWindows1252(feastDocument(fx.state.gFeastWritings)) : old);
        if (cancelDialog) {
            QVERIFY(fx.platform.messages.isEmpty());
            return;
        }
        QCOMPARE(fx.platform.messages.first().text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(fx.platform.messages.first().icon, MsgIcon::Question);
        QCOMPARE(fx.platform.messages.first().buttons, MsgButtons::YesNo);
        // With Yes a second message follows the question; with No the question is the only one.
        // The wizard closes in either case, as it does after a cancelled dialog.
        QCOMPARE(fx.platform.messages.size(), replaced ? 2 : 1);
    }

    // A file that cannot be written is reported, never as saved, and the wizard still closes.
    void unwritableFolder()
    {
        Fixture fx;
        frmFeast* f = fx.openWizard();
        fx.state.gFeastWritings = QStringList{QStringLiteral("One writing.")};
        // The folder does not exist, so the file cannot be created whatever the rights of the user
        // who runs the tests.
        fx.platform.saveFileNames = {fx.platform.driveC() +
                                     QStringLiteral("/no such folder/feast.txt")};
        f->cmdOutput_Click(1);
        QTRY_VERIFY(!fx.main->feastWizard());
        QCOMPARE(fx.platform.messages.size(), 1);
        QVERIFY(fx.platform.lastMessage().startsWith(
            QStringLiteral("The Feast writings could not be saved as ")));
    }

    // The file written is the one chosen and the one "Done" names, whatever its name holds; a
    // link planted under the name is refused and left alone.
    void saveWritesExactlyTheFileNamed_data()
    {
        QTest::addColumn<QString>("name"); // in drive c:
        QTest::addColumn<bool>("link");
        QTest::newRow("backslash in the name") << "a\\b.txt" << false;
        QTest::newRow("name like a drive") << "c:\\feast.txt" << false;
        QTest::newRow("link to another file") << "feast.txt" << true;
    }

    void saveWritesExactlyTheFileNamed()
    {
#ifdef Q_OS_WIN
        QSKIP("on Windows a backslash separates folders and \"c:\" is a drive, as the user means "
              "them; a link is a reparse point, which a test without the privilege cannot make");
#endif
        QFETCH(QString, name);
        QFETCH(bool, link);
        Fixture fx;
        const QDir c(fx.platform.driveC());
        // The folder "a" exists on purpose: if the backslash in "a\b.txt" were taken for a
        // separator, the save would succeed inside it, and the check at the end that "a" is empty
        // would reveal it.
        QVERIFY(c.mkpath(QStringLiteral("a")));
        const QString path = c.filePath(name);
        const QString victim = c.filePath(QStringLiteral("victim.txt"));
        if (link) {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("keep");
            v.close();
            QVERIFY(QFile::link(victim, path));
        }
        frmFeast* f = fx.openWizard();
        fx.state.gFeastWritings = QStringList{QStringLiteral("One writing.")};
        fx.platform.saveFileNames = {path};
        f->cmdOutput_Click(1);
        QTRY_VERIFY(!fx.main->feastWizard());
        QCOMPARE(fx.platform.messages.size(), 1);
        if (link) {
            // The message names the link itself, not the file it points to, and is the only one
            // shown, so nothing is reported as saved.
            QVERIFY(fx.platform.lastMessage().startsWith(
                QStringLiteral("The Feast writings could not be saved as ") + path +
                QLatin1Char('.')));
            QCOMPARE(readAll(victim), QByteArray("keep"));
            QVERIFY(QFileInfo(path).isSymLink());
            return;
        }
        QVERIFY(fx.platform.lastMessage().endsWith(QStringLiteral("\r\n\r\n") + path +
                                                   QStringLiteral(" to edit it.")));
        QCOMPARE(readAll(path), toWindows1252(feastDocument(fx.state.gFeastWritings)));
        // Hidden files are listed too, so a temporary file left behind by the save would be
        // noticed.
        QCOMPARE(c.entryList(QDir::Files | QDir::Hidden),
                 QStringList{name}); // nothing else written
        QVERIFY(QDir(c.filePath(QStringLiteral("a"))).isEmpty());
    }

    // One page per writing, in order; the wizard stays; a later save writes what was printed.
    void printThenSave()
    {
        Fixture fx;
        frmFeast* f = fx.openWizard();
        toTopicStep(f, QStringLiteral("unity"));
        // One writing is asked for and three are found, so no question comes up. The driver ticks
        // all three, which shows that the number requested does not limit the selection.
        f->cmbNumber->setCurrentIndex(0);
        SelectionDriver driver([](frmFeastSelect& dlg) {
            for (int i = 0; i < dlg.lstFeast->count(); ++i)
                tick(dlg.lstFeast, i);
            click(dlg.cmdFeastSelect[1]);
        });
        click(f->cmdNext[3]);
        QCOMPARE(fx.state.gFeastWritings.size(), 3);

        // The first press on Print has its printer dialog cancelled: the dialog was shown, and the
        // wizard must remain usable for the second press.
        fx.platform.printers = {std::nullopt};
        click(f->cmdOutput[0]);
        QCOMPARE(fx.platform.printerDialogs, 1);

        const QString pdf = fx.platform.driveC() + QStringLiteral("/feast.pdf");
        fx.platform.printers = {FakePrinterScript{pdf}};
        click(f->cmdOutput[0]);
        QCOMPARE(pdfPages(pdf), 3);
        QCOMPARE(f->stepNumber(), 5);
        QVERIFY(f->isVisible());
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The text check is optional and is left out where pdftotext is not installed; the page
        // count above does not need the tool.
        if (!pdftotext.isEmpty()) {
            for (int page = 1; page <= 3; ++page) {
                QProcess p;
                // The same number for -f and -l extracts a single page, and "-" sends the text to
                // standard output. Reading page by page proves the order, not just that the texts
                // are somewhere in the document.
                p.start(pdftotext,
                        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                         QString::number(page), pdf, QStringLiteral("-")});
                QVERIFY(p.waitForFinished());
                const QString text = QString::fromUtf8(p.readAllStandardOutput());
                const char* expected[3] = {"Unity is the light", "unity begins",
                                           "The UNITY of mankind"};
                QVERIFY2(text.contains(QLatin1String(expected[page - 1])), qPrintable(text));
                QVERIFY(!text.contains(QStringLiteral("INSERT PAGE")));
            }
        }
        // Copied before saving, so the file is compared with what was printed even if saving were
        // to alter the state.
        const QStringList printed = fx.state.gFeastWritings;
        const QString path = fx.platform.driveC() + QStringLiteral("/feast.txt");
        fx.platform.saveFileNames = {path};
        click(f->cmdOutput[1]);
        QCOMPARE(readAll(path), toWindows1252(feastDocument(printed)));
        QVERIFY(fx.platform.messages.last().text.startsWith(QStringLiteral("Done.")));
    }

    // A character the saved file cannot hold, a zero-width one too, is written as '?' and
    // counted in what the user is told, one for each character.
    void saveCountsEveryReplacedCharacter()
    {
        Fixture fx;
        frmFeast* f = fx.openWizard();
        // Three characters in the first writing and one in the second make the 4 in the message.
        // The last one of the first writing takes two UTF-16 units but counts once and gives one
        // '?'.
        fx.state.gFeastWritings = QStringList{QStringLiteral("Ka\u200Dr \u0101 \U0001F600"),
                                              QStringLiteral("Two\u200C.")};
        const QString path = fx.platform.driveC() + QStringLiteral("/feast.txt");
        fx.platform.saveFileNames = {path};
        f->cmdOutput_Click(1);
        QTRY_VERIFY(!fx.main->feastWizard());
        // The count of replaced characters is told first and "Done" second, so the user hears of
        // the loss before being told that the file is ready.
        QCOMPARE(fx.platform.messages.size(), 2);
        QCOMPARE(fx.platform.messages[0].text,
                 QStringLiteral("4 characters of the text have no place in the file's code page "
                                "(Windows-1252) and were written as '?'."));
        QVERIFY(fx.platform.messages[1].text.startsWith(QStringLiteral("Done.")));
        const QByteArray bytes = readAll(path);
        QVERIFY2(bytes.startsWith("Ka?r ? ?\r\n"), bytes.constData());
        QVERIFY(bytes.contains("Two?.\r\n"));
    }

    void printCopiesOfEachWriting_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("deviceCopies");
        QTest::addColumn<bool>("collate");
        QTest::newRow("one copy") << 1 << false << true;
        QTest::newRow("two copies collated, made by the program: the document twice")
            << 2 << false << true;
        QTest::newRow("two copies uncollated, made by the program: each sheet twice")
            << 2 << false << false;
        QTest::newRow("two copies made by the device") << 2 << true << true;
    }

    // Five writings, one longer than a sheet: each begins a sheet of its own, is printed whole
    // to its reference line, in the copies chosen and in the order a printer makes them, as
    // text and not as pictures of a window. The continued sheet of the long one is numbered.
    void printCopiesOfEachWriting()
    {
        QFETCH(int, copies);
        QFETCH(bool, deviceCopies);
        QFETCH(bool, collate);
        // Sheets, images and fonts are all read back with these tools, so without them the whole
        // row is skipped.
        if (!hasPdfTools())
            QSKIP("the poppler tools are not installed");
        Fixture fx;
        frmFeast* f = fx.openWizard();
        QStringList writings;
        for (int i = 1; i <= 5; ++i) {
            QString body = QStringLiteral("Body of writing %1.").arg(i);
            // Only writing 3 gets the 120 extra sentences that take it past one sheet; for the
            // others the loop ends at once.
            for (int k = 0; i == 3 && k < 120; ++k)
                body += QStringLiteral(" Sentence %1 of the long writing goes on and on.").arg(k);
            // The body is inserted by the second arg(), and the third would also replace a marker
            // inside it. It holds none, since its own numbers are already filled in.
            writings << QStringLiteral(
                            "Lindenfall  -  The Feast of Splendor (March 21)\r\n\r\n%1  %2"
                            "\r\n\r\nTessavel p.%3")
                            .arg(i)
                            .arg(body)
                            .arg(i * 10);
        }
        fx.state.gFeastWritings = writings;
        const QString pdf = fx.platform.driveC() + QStringLiteral("/feast.pdf");
        FakePrinterScript script{pdf, copies, deviceCopies};
        script.collate = collate;
        fx.platform.printers = {script};
        f->cmdOutput_Click(0);
        QCOMPARE(fx.platform.printJobsFinished, 1);
        QVERIFY(fx.platform.messages.isEmpty());
        QStringList sheets; // each sheet's first and last line
        for (int p = 1; p <= pdfPageCount(pdf); ++p) {
            const QStringList lines =
                pdfText(pdf, p).trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The first and last lines are enough to show where a writing begins and that it was
            // printed to its end.
            sheets << lines.constFirst() + QStringLiteral(" ... ") + lines.constLast().trimmed();
        }
        // One copy of the document as it must be: each writing from its heading at the top of
        // a sheet to its reference at the end of one; only the long one takes two sheets, the
        // first ending with its reference and number.
        const QString heading = QStringLiteral("Lindenfall - The Feast of Splendor (March 21)");
        QStringList once;
        for (int i = 1; i <= 5; ++i) {
            const QString reference = QStringLiteral("Tessavel p.%1").arg(i * 10);
            if (i == 3) {
                once << heading + QStringLiteral(" ... ") + reference +
                            QStringLiteral(" (sheet 1 of 2)");
                once << QStringLiteral("... ") + reference;
            } else {
                once << heading + QStringLiteral(" ... ") + reference;
            }
        }
        // When the device makes the copies, the program must send the document once, so the PDF
        // holds a single copy although two were chosen.
        const int made = deviceCopies ? 1 : copies;
        QStringList expected;
        // Only one of the two loops runs. One copy is six sheets, four short writings and two for
        // the long one. Collated, the whole run of six is repeated; uncollated, each sheet is
        // followed directly by its own copy.
        for (int c = 0; collate && c < made; ++c)
            expected << once;
        for (qsizetype s = 0; !collate && s < once.size(); ++s)
            for (int c = 0; c < made; ++c)
                expected << once[s];
        // Compared first, because the loop below uses the index of a sheet for the expected list
        // as well.
        QCOMPARE(sheets.size(), expected.size());
        for (qsizetype s = 0; s < sheets.size(); ++s) {
            const QString& want = expected[s];
            // An expected text that begins with the dots marks the second sheet of the long
            // writing. Its first line depends on where the text breaks, so the test only requires
            // that the heading is not repeated there; its last line is checked like the others.
            const bool continuation = want.startsWith(QStringLiteral("... "));
            QVERIFY2(continuation
                         ? !sheets[s].startsWith(heading)
                         : sheets[s].startsWith(want.section(QStringLiteral(" ... "), 0, 0)),
                     qPrintable(sheets.join(u'\n')));
            QVERIFY2(sheets[s].endsWith(want.section(QStringLiteral("... "), -1)),
                     qPrintable(sheets.join(u'\n')));
        }
        QCOMPARE(pdfImageCount(pdf), 0);
        QVERIFY(!pdfFonts(pdf).isEmpty());
        // 300 KB is far more than six or twelve sheets of text take but would be exceeded by
        // sheets drawn as pictures; the actual size is shown on failure.
        QVERIFY2(QFileInfo(pdf).size() < 300 * 1024,
                 qPrintable(QString::number(QFileInfo(pdf).size())));
    }

    // Printing that cannot reach the print system is told once, with why, and the wizard stays.
    void printFailureIsTold_data()
    {
        // Just one of the two texts is filled in each row, so joining them gives the reason
        // expected in the message.
        QTest::addColumn<QString>("systemProblem");
        QTest::addColumn<QString>("refused");
        QTest::newRow("the print system does not answer")
            << QStringLiteral("the print system (/run/cups.sock) does not answer.") << QString();
        QTest::newRow("the queue refuses the job")
            << QString() << QStringLiteral("the printer PDF did not take the job.");
    }

    void printFailureIsTold()
    {
        QFETCH(QString, systemProblem);
        QFETCH(QString, refused);
        Fixture fx;
        frmFeast* f = fx.openWizard();
        fx.state.gFeastWritings = {QStringLiteral("One.\r\n\r\nTessavel p.1"),
                                   QStringLiteral("Two.\r\n\r\nTessavel p.2")};
        FakePrinterScript script{fx.platform.driveC() + QStringLiteral("/feast.pdf")};
        script.handOverProblem = refused;
        fx.platform.printers = {script};
        fx.platform.printSystemProblem = systemProblem;
        f->cmdOutput_Click(0);
        QCOMPARE(fx.platform.messageTexts(),
                 QStringList{QStringLiteral("The Feast writings could not be printed: ") +
                             systemProblem + refused});
        // The print system is asked before the printer dialog, so when it does not answer no
        // dialog appears. A refusal by the queue can only come after a printer has been chosen.
        QCOMPARE(fx.platform.printerDialogs, systemProblem.isEmpty() ? 1 : 0);
        QVERIFY(fx.main->feastWizard());
        QVERIFY(f->isVisible());
    }

    void cancelCloses()
    {
        Fixture fx;
        frmFeast* f = fx.openWizard();
        // Cancelling at step 4 closes the wizard without a message and leaves the writings of an
        // earlier selection in the state, which outlives the wizard.
        fx.state.gFeastWritings = QStringList{QStringLiteral("kept")};
        click(f->cmdNext[0]);
        click(f->cmdNext[1]);
        click(f->cmdNext[2]);
        f->cmdcancel_Click();
        QTRY_VERIFY(!fx.main->feastWizard());
        QCOMPARE(fx.state.gFeastWritings, QStringList{QStringLiteral("kept")});
        QVERIFY(fx.platform.messages.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFeast)
#include "test_feast.moc"

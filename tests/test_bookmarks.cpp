// Bookmarks offscreen: the add dialog, the Bookmarks dialog and its OK that closes the gaps,
// the BookMark menu and its jumps, and keys as they come back from the settings store.

#include "app/settings.h"
#include "fakeplatform.h"
#include "forms/frmAddBookMark.h"
#include "forms/frmBookMark.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
#include "notes/bookmarks.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Adds a bookmark through the dialog for the section current now; the dialog is left open
// when it refuses.
QPointer<frmAddBookMark> addThroughDialog(frmMain& w, const QString& description)
{
    // Triggering the menu entry opens the dialog at once, so its pointer can be fetched on the
    // next line. If no dialog came up, the null pointer goes straight back to the caller.
    w.mnuBookMark[frmMain::BookMarkAdd]->trigger();
    QPointer<frmAddBookMark> dlg = w.addBookmarkDialog();
    if (!dlg)
        return dlg;
    dlg->txtAddBookMark->setText(description);
    QTest::mouseClick(dlg->cmdAddBookMark[0], Qt::LeftButton);
    // An accepted dialog is deleted through a deferred delete, which runs here without a full
    // event loop. The QPointer then turns null, so callers read a null result as accepted and a
    // live one as refused. Without this line an accepted dialog could still look open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dlg;
}

// Returns the labels of the slot entries now on show, in slot order. Entries 3 to 11 stand for
// bookmark slots 0 to 8; hidden ones are skipped, so the size of the list is the number of
// bookmarks in the menu.
QStringList visibleMenu(frmMain& w)
{
    QStringList out;
    for (int i = 3; i <= 11; ++i) {
        if (w.mnuBookMark[std::size_t(i)]->isVisible())
            out << w.mnuBookMark[std::size_t(i)]->text();
    }
    return out;
}

// Sections 1 to 30; section 16 has neither a section number nor a page.
Sections bookWithABlankSection()
{
    // The list counts from zero, so index 15 is section 16. Its neighbours stay numbered, which
    // lets a test reach it by going to 15 and moving on by one.
    Sections s = readerBook();
    s[15].roman.clear();
    s[15].page.reset();
    return s;
}

} // namespace

// The tests work the real forms against a fake platform that records message boxes and holds the
// settings. Results are checked in three places: the gBookmark tables of the state, the visible
// menu entries and, where saving matters, the settings store. Tables have a slot 9 beyond the nine
// the dialogs use, and several tests check that it survives.
class TestBookmarks final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    // QtTest runs this once before the first test. The current directory belongs to the whole
    // process, so the temporary directory is a member and lives as long as the test object.
    void initTestCase()
    {
        // The program also looks for the book in the current directory: keep it empty.
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    // The title is made when the dialog opens, but the section stored is the one current at OK.
    // Opened at 12 and accepted after paging to 20, the dialog still says 12 while slot 0 gets
    // section 20 and page 19.
    void addDialogNamesTheSectionAndTakesTheOneCurrentAtOk()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        goTo(*w, QStringLiteral("12"));
        w->activateWindow();
        // The shortcut sent next reaches its action only in the active window, and activation may
        // arrive later, so the test waits for it.
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        QTest::keyClick(w->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QPointer<frmAddBookMark> dlg = w->addBookmarkDialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Add BookMark to Section: 12, page 5"));
        QCOMPARE(dlg->famAddBookMark->title(), QStringLiteral("Describe your bookmark"));
        QVERIFY(dlg->txtAddBookMark->text().isEmpty());
        // The Return key pressed in the text box further down relies on this: a dialog passes it
        // to its default button.
        QVERIFY(dlg->cmdAddBookMark[0]->isDefault());
        // a second choice brings the same dialog forward
        w->mnuBookMark[frmMain::BookMarkAdd]->trigger();
        QCOMPARE(w->addBookmarkDialog(), dlg.data());
        goTo(*w, QStringLiteral("20")); // the user pages while the dialog is open
        dlg->txtAddBookMark->setText(QStringLiteral("On patience"));
        QTest::keyClick(dlg->txtAddBookMark, Qt::Key_Return);
        QTRY_VERIFY(!dlg);
        QCOMPARE(state.gBookmarkText[0], QStringLiteral("On patience"));
        QCOMPARE(state.gBookmarkSection[0], QStringLiteral("20"));
        QCOMPARE(state.gBookmarkPage[0], QStringLiteral("19"));
        // The key is compared as a number here because the table holds a value that can also be
        // text, as after loading from the store.
        QCOMPARE(state.gBookmarkID[0].toLongLong(), w->records().current()->id);
        QCOMPARE(visibleMenu(*w), QStringList{QStringLiteral("20 On patience")});
        QVERIFY(platform.messages.isEmpty());
    }

    // The two dialogs treat blanks differently: adding trims the description and refuses one that
    // is empty afterwards, while editing stores the text exactly as typed.
    void descriptions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inAddDialog");
        QTest::addColumn<QString>("stored"); // "" = refused
        QTest::newRow("add dialog trims") << "  On prayer  " << true << "On prayer";
        QTest::newRow("add dialog refuses only spaces") << "   " << true << "";
        QTest::newRow("add dialog refuses nothing") << "" << true << "";
        QTest::newRow("bookmarks dialog keeps the spaces")
            << "  On prayer  " << false << "  On prayer  ";
    }

    void descriptions()
    {
        QFETCH(QString, typed);
        QFETCH(bool, inAddDialog);
        QFETCH(QString, stored);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        if (inAddDialog) {
            QPointer<frmAddBookMark> dlg = addThroughDialog(*w, typed);
            if (stored.isEmpty()) {
                QCOMPARE(platform.messages.size(), 1);
                QCOMPARE(platform.messages[0].text,
                         QStringLiteral("Please enter a description for this section's bookmark."));
                QCOMPARE(platform.messages[0].title, QStringLiteral("Tessavel"));
                QCOMPARE(platform.messages[0].icon, MsgIcon::Information);
                QVERIFY(dlg && dlg->isVisible());
                QCOMPARE(dlg->txtAddBookMark->text(), typed);
                // Slot 0 still being the lowest free one shows that the refused text was not
                // stored.
                QCOMPARE(lowestFreeBookmarkSlot(state), 0);
                dlg->close();
                // The checks after the branches describe an accepted description, so the refused
                // rows must leave here.
                return;
            }
        } else {
            // The Bookmarks dialog can only edit an existing bookmark, so one is added first and
            // its text replaced in row 0. In this dialog button 1 is OK and button 0 is Cancel.
            addThroughDialog(*w, QStringLiteral("first words"));
            w->mnuBookMark[frmMain::BookMarkEdit]->trigger();
            QPointer<frmBookMark> dlg = w->bookmarkDialog();
            QVERIFY(dlg);
            dlg->txtBookmark[0]->setText(typed);
            QTest::mouseClick(dlg->cmdBookmark[1], Qt::LeftButton);
            QTRY_VERIFY(!dlg);
        }
        QCOMPARE(state.gBookmarkText[0], stored);
        // The fixture opens at section 1, and the label is the section, one blank and the
        // description. Kept blanks therefore show up in the menu: the edited row reads 1, three
        // blanks, On prayer and two more blanks.
        QCOMPARE(visibleMenu(*w), QStringList{QStringLiteral("1 ") + stored});
        QVERIFY(platform.messages.isEmpty());
    }

    // Fills slots 0 to 8 with sections 2, 5, 8 and so on up to 26, then tries a tenth. The dialog
    // must refuse with one message and stay open, and the tables must be the same as before.
    void nineBookmarksFillTheTable()
    {
        // The window is opened later so that slot 9 can be filled in the state before the main
        // window first sees it.
        MainWindowFixture fixture(readerBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        state.gBookmarkText[9] = QStringLiteral("slot nine is carried along");
        fixture.open();
        for (int k = 0; k < kBookmarks; ++k) {
            goTo(*w, QString::number(3 * k + 2));
            // A null pointer means the dialog accepted the text and is gone, so this fails at the
            // first bookmark that is refused.
            QVERIFY(!addThroughDialog(*w, QStringLiteral("mark %1").arg(k)));
        }
        QCOMPARE(visibleMenu(*w).size(), 9);
        QCOMPARE(w->mnuBookMark[frmMain::BookMarkFirstSlot + 8]->text(),
                 QStringLiteral("26 mark 8"));
        const AppState before = state;
        QPointer<frmAddBookMark> dlg = addThroughDialog(*w, QStringLiteral("a tenth"));
        QCOMPARE(platform.messages.size(), 1);
        QCOMPARE(platform.messages[0].text,
                 QStringLiteral("There are no more free spaces for your bookmarks. Use the "
                                "BOOKMARK menu to delete one."));
        QCOMPARE(platform.messages[0].title, QStringLiteral("The Orvane Lumiframe"));
        QVERIFY(dlg && dlg->isVisible());
        // The tables are compared whole, so slot 9 is covered along with the nine in use.
        QCOMPARE(state.gBookmarkText, before.gBookmarkText);
        QCOMPARE(state.gBookmarkID, before.gBookmarkID);
        dlg->close();
        // every entry jumps, the eighth and ninth too
        for (int k = kBookmarks - 1; k >= 0; --k) {
            w->mnuBookMark[std::size_t(k + 3)]->trigger();
            QCOMPARE(roman(*w), QString::number(3 * k + 2));
        }
        // The one message is still the refusal of the tenth bookmark: none of the nine jumps added
        // another.
        QCOMPARE(platform.messages.size(), 1);
    }

    // Starts with sections 3, 5 and 9 in slots 0 to 2 and clears slot 1. After OK slot 0 holds 3,
    // slot 1 holds 9, and slots 2 to 8 are free, that is, with an empty text and the key -1.
    void clearingTheSecondOfThreeClosesTheGap()
    {
        MainWindowFixture fixture(readerBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        state.gBookmarkText[9] = QStringLiteral("untouched");
        state.gBookmarkID[9] = QStringLiteral("77");
        fixture.open();
        for (const char* s : {"3", "5", "9"}) {
            goTo(*w, QString::fromLatin1(s));
            addThroughDialog(*w, QStringLiteral("at ") + QString::fromLatin1(s));
        }
        w->mnuBookMark[frmMain::BookMarkEdit]->trigger();
        QPointer<frmBookMark> dlg = w->bookmarkDialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Bookmarks"));
        QCOMPARE(dlg->famBookMark->title(), QStringLiteral("Edit/Remove your bookmark"));
        QCOMPARE(dlg->lblSection[1]->text(), QStringLiteral("5"));
        QCOMPARE(dlg->Label1[1]->text(), QStringLiteral("3"));
        QVERIFY(dlg->txtBookmark[2]->isVisible());
        // Slot 3 is free, so its row is hidden. The key box is hidden even in a row that is in
        // use, as the next check shows for row 0.
        QVERIFY(!dlg->txtBookmark[3]->isVisible() && !dlg->cmdClear[3]->isVisible());
        QVERIFY(!dlg->txtID[0]->isVisible());
        QTest::mouseClick(dlg->cmdClear[1], Qt::LeftButton);
        // Clear acts on the dialog alone: it empties and hides the row, and the state keeps the
        // bookmark until OK.
        QVERIFY(!dlg->txtBookmark[1]->isVisible() && !dlg->cmdClear[1]->isVisible());
        QVERIFY(dlg->lblSection[1]->text().isEmpty() && dlg->txtID[1]->text().isEmpty());
        QCOMPARE(state.gBookmarkText[1], QStringLiteral("at 5")); // not before OK
        QTest::mouseClick(dlg->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        QCOMPARE(visibleMenu(*w),
                 QStringList({QStringLiteral("3 at 3"), QStringLiteral("9 at 9")}));
        QCOMPARE(state.gBookmarkSection[1], QStringLiteral("9"));
        for (int k = 2; k < kBookmarks; ++k) {
            QVERIFY(state.gBookmarkText[std::size_t(k)].isEmpty());
            QCOMPARE(state.gBookmarkID[std::size_t(k)].toString(), QStringLiteral("-1"));
        }
        QCOMPARE(state.gBookmarkText[9], QStringLiteral("untouched"));
        QCOMPARE(state.gBookmarkID[9].toString(), QStringLiteral("77"));
        // the moved bookmark still jumps; a new one goes into slot 2
        w->mnuBookMark[frmMain::BookMarkFirstSlot + 1]->trigger();
        // Arriving at 9 proves that the key moved to slot 1 together with the text and the
        // section.
        QCOMPARE(roman(*w), QStringLiteral("9"));
        goTo(*w, QStringLiteral("21"));
        addThroughDialog(*w, QStringLiteral("new"));
        QCOMPARE(state.gBookmarkSection[2], QStringLiteral("21"));
        QVERIFY(platform.messages.isEmpty());
    }

    void cancelForgetsEveryClear_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc leaves as Cancel does") << true;
    }

    // The state is copied before the clear and compared after leaving, so both ways out must leave
    // texts and keys as they were, and the menu entry must still be there.
    void cancelForgetsEveryClear()
    {
        QFETCH(bool, escape);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        addThroughDialog(*w, QStringLiteral("keep me"));
        const AppState before = state;
        w->mnuBookMark[frmMain::BookMarkEdit]->trigger();
        QPointer<frmBookMark> dlg = w->bookmarkDialog();
        QTest::mouseClick(dlg->cmdClear[0], Qt::LeftButton);
        if (escape)
            QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(dlg->cmdBookmark[0], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        QCOMPARE(state.gBookmarkText, before.gBookmarkText);
        QCOMPARE(state.gBookmarkID, before.gBookmarkID);
        QCOMPARE(visibleMenu(*w), QStringList{QStringLiteral("1 keep me")});
    }

    void sectionWithoutNumberOrPage()
    {
        MainWindowFixture fixture(bookWithABlankSection());
        auto& [platform, state, w] = fixture;
        goTo(*w, QStringLiteral("15"));
        // Section 16 has no number to go to, so it is reached from 15 by one step.
        w->records().moveNext();
        QVERIFY(w->records().field(u"roman").toString().isEmpty());
        w->mnuBookMark[frmMain::BookMarkAdd]->trigger();
        QPointer<frmAddBookMark> dlg = w->addBookmarkDialog();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Add BookMark to Section: , page "));
        dlg->txtAddBookMark->setText(QStringLiteral("unnumbered"));
        QTest::mouseClick(dlg->cmdAddBookMark[0], Qt::LeftButton);
        // A missing section number is stored as one blank and a missing page as an empty string.
        // The label adds its own separating blank, which is why the menu text begins with two.
        QCOMPARE(state.gBookmarkSection[0], QStringLiteral(" "));
        QCOMPARE(state.gBookmarkPage[0], QString());
        QCOMPARE(visibleMenu(*w), QStringList{QStringLiteral("  unnumbered")});
        goTo(*w, QStringLiteral("1"));
        w->mnuBookMark[frmMain::BookMarkFirstSlot]->trigger();
        // Positions count from zero, so 15 is the sixteenth record. The jump finds it although the
        // bookmark has no section number, because it goes by the record key.
        QCOMPARE(w->records().position(), 15);
    }

    // With slots 0 to 8 free the dialog still opens, after a message and without rows. The
    // bookmark in slot 9 does not count as one to edit, yet it must come through OK and closing
    // into the store unchanged.
    void emptyBookmarksDialog()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        AppState state;
        state.gBookmarkText[9] = QStringLiteral("nine");
        state.gBookmarkID[9] = QStringLiteral("4");
        auto w = openMainWindow(state, platform);
        w->mnuBookMark[frmMain::BookMarkEdit]->trigger();
        QPointer<frmBookMark> dlg = w->bookmarkDialog();
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(platform.messages.size(), 1);
        QCOMPARE(platform.messages[0].text,
                 QStringLiteral(" There are no Bookmarks to edit/remove. "
                                "Please add at least one."));
        QCOMPARE(platform.messages[0].title, QStringLiteral("The Orvane Lumiframe"));
        for (int k = 0; k < kBookmarks; ++k)
            QVERIFY(!dlg->txtBookmark[std::size_t(k)]->isVisible());
        QTest::mouseClick(dlg->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        w->close();
        for (int k = 0; k < kBookmarks; ++k) {
            const QString n = QString::number(k);
            auto read = [&](const char* stem) {
                // The default is a question mark so that a name absent from the store cannot pass
                // for an empty text that was really saved.
                return platform.settings().read(kSettingsApp, kSettingsSection,
                                                QString::fromLatin1(stem) + n, QStringLiteral("?"));
            };
            QCOMPARE(read("BookMarkID"), QStringLiteral("-1"));
            QCOMPARE(read("BookMarkText"), QString());
        }
        QCOMPARE(platform.settings().read(kSettingsApp, kSettingsSection,
                                          QStringLiteral("BookMarkID9"), QString()),
                 QStringLiteral("4"));
    }

    // A bookmark whose key is not a positive number has no row in the dialog: OK keeps it as it
    // is. One that has a row goes when the user clears it, whatever its key. Either way the
    // store holds the result at once, without waiting for the program to end.
    void okKeepsWhatTheDialogDoesNotList_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("listed");
        QTest::newRow("key not a number: kept") << "twelve" << false;
        QTest::newRow("negative key: kept") << "-3" << false;
        QTest::newRow("empty key: kept") << "" << false;
        QTest::newRow("fractional key, cleared: removed") << "2.5" << true;
        QTest::newRow("whole key, cleared: removed") << "2" << true;
    }

    // The state is filled by hand because adding through the dialog would give a real record key.
    // Slot 0 gets the odd key and slot 1 an ordinary one, so closing the gap can be told from
    // keeping the bookmark.
    void okKeepsWhatTheDialogDoesNotList()
    {
        QFETCH(QString, key);
        QFETCH(bool, listed);
        FakePlatform platform;
        installBook(platform, readerBook());
        AppState state;
        state.gBookmarkText[0] = QStringLiteral("odd");
        state.gBookmarkSection[0] = QStringLiteral("2");
        state.gBookmarkID[0] = key;
        state.gBookmarkText[1] = QStringLiteral("three");
        state.gBookmarkSection[1] = QStringLiteral("3");
        state.gBookmarkID[1] = QStringLiteral("3");
        auto w = openMainWindow(state, platform);
        w->mnuBookMark[frmMain::BookMarkEdit]->trigger();
        QPointer<frmBookMark> dlg = w->bookmarkDialog();
        QCOMPARE(dlg->txtBookmark[0]->isVisible(), listed);
        if (listed)
            QTest::mouseClick(dlg->cmdClear[0], Qt::LeftButton);
        QTest::mouseClick(dlg->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        auto stored = [&](const QString& k) {
            return platform.settings().read(kSettingsApp, kSettingsSection, k, QStringLiteral("?"));
        };
        if (listed) {
            QCOMPARE(visibleMenu(*w), QStringList{QStringLiteral("3 three")});
            // With slot 0 cleared, the bookmark three moves down into it and slot 1 becomes free,
            // in the state and in the store alike.
            QCOMPARE(state.gBookmarkText[0], QStringLiteral("three"));
            QCOMPARE(stored(QStringLiteral("BookMarkText0")), QStringLiteral("three"));
            QCOMPARE(stored(QStringLiteral("BookMarkID1")), QStringLiteral("-1"));
        } else {
            QCOMPARE(visibleMenu(*w),
                     QStringList({QStringLiteral("2 odd"), QStringLiteral("3 three")}));
            // The key is compared as text, so twelve, -3 and the empty key must come back exactly
            // and not be turned into a number or into -1.
            QCOMPARE(state.gBookmarkID[0].toString(), key);
            QCOMPARE(stored(QStringLiteral("BookMarkText0")), QStringLiteral("odd"));
            QCOMPARE(stored(QStringLiteral("BookMarkID0")), key);
            QCOMPARE(stored(QStringLiteral("BookMarkID1")), QStringLiteral("3"));
        }
    }

    void keysReadBackAfterARestart_data()
    {
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("section"); // "" = the jump finds nothing
        QTest::newRow("number as text") << "12"
                                        << "12";
        QTest::newRow("surrounded by spaces") << " 12 "
                                              << "12";
        QTest::newRow("not a number") << "twelve"
                                      << "";
        QTest::newRow("no longer in the book") << "9999"
                                               << "";
    }

    // A first run saves a bookmark at section 12, the stored key is then replaced, and a second
    // run loads it with a fresh state. The inner block ends the first run's window and state
    // before the store is changed.
    void keysReadBackAfterARestart()
    {
        QFETCH(QString, storedKey);
        QFETCH(QString, section);
        FakePlatform platform;
        installBook(platform, readerBook());
        {
            AppState state;
            auto w = openMainWindow(state, platform);
            goTo(*w, QStringLiteral("12"));
            addThroughDialog(*w, QStringLiteral("from before"));
            QCOMPARE(state.gBookmarkID[0].toLongLong(), 12); // the fixture's keys are 1, 2, ...
            w->close();
        }
        // The name is written in lower case on purpose of the check: the rows whose jump must fail
        // hold only if this replaces the key saved as BookMarkID0, so the store has to ignore
        // letter case in names.
        platform.settings().save(kSettingsApp, kSettingsSection, QStringLiteral("bookmarkid0"),
                                 storedKey);
        AppState state;
        LoadSettings(state, platform.settings());
        auto w = openMainWindow(state, platform);
        // The label comes from the stored section and text, so it reads the same even when the key
        // is useless.
        QCOMPARE(visibleMenu(*w), QStringList{QStringLiteral("12 from before")});
        w->mnuBookMark[frmMain::BookMarkFirstSlot]->trigger();
        if (section.isEmpty()) {
            QCOMPARE(platform.messageTexts(),
                     QStringList{QStringLiteral("No more text found with your attributes.")});
            // The new window starts at section 1, and a jump that finds nothing must leave it
            // there.
            QCOMPARE(roman(*w), QStringLiteral("1"));
        } else {
            QCOMPARE(roman(*w), section);
            QVERIFY(platform.messages.isEmpty());
        }
        // the Bookmarks dialog counts a key that is a positive number as present
        platform.messages.clear();
        w->mnuBookMark[frmMain::BookMarkEdit]->trigger();
        QPointer<frmBookMark> dlg = w->bookmarkDialog();
        // Being listed and being found are separate matters. The key 9999 is positive and gets a
        // row although its jump failed; twelve gives no positive number, so the dialog has no row
        // and shows its message instead.
        const bool present = bookmarkKeyValue(storedKey) > 0;
        QCOMPARE(dlg->txtBookmark[0]->isVisible(), present);
        QCOMPARE(platform.messages.isEmpty(), present);
        // The row shows the key without surrounding blanks, so the stored " 12 " appears as 12.
        if (present)
            QCOMPARE(dlg->txtID[0]->text(), storedKey.trimmed());
        dlg->close();
    }
};

// Supplies main with an application object, which the widgets need, and runs the private slots as
// tests. The moc output is included after it because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestBookmarks)
#include "test_bookmarks.moc"

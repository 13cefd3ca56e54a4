// The main window offscreen: start-up and the missing or broken book, the first page and its
// caption, the four ways of moving, the layout and the shutdown.

#include "app/settings.h"
#include "app/twips.h"
#include "fakeplatform.h"
#include "forms/frmGoto.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
#include "notes/notebinding.h"
#include "widgets/controls.h"
#include "widgets/datacontrol.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tessavel;
using namespace tessavel::test;

// Drives frmMain offscreen against a fake platform that records messages and beeps and maps the
// program's drive paths to local files. Most tests let MainWindowFixture put a book in place and
// open the window, then bind its platform, state and window by name; those about start-up or a
// second run build the same parts by hand, in the order platform, book, state, window. Input
// arrives as simulated keys, mouse events and menu triggers, or by calling a handler directly, and
// the result is read from the record set, the widgets, the settings and the book file. QTRY_
// macros run the event loop until a condition holds, so they stand where work is finished later; a
// plain QCOMPARE demands the result at once.
class TestMainWindow final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    // QtTest calls this once before the first test. The directory is a member, so it lasts as long
    // as the test object and not just for this call.
    void initTestCase()
    {
        // The program also looks for the book in the current directory: keep it empty.
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    void missingBookEndsWithTheMessage()
    {
        FakePlatform platform;
        AppState state;
        frmMain w(state, platform);
        // A false result means the start has failed: the caller gets one critical message and a
        // window that was never shown.
        QVERIFY(!w.Form_Load());
        QCOMPARE(platform.messages.size(), 1);
        const ShownMessage& m = platform.messages.first();
        QCOMPARE(m.text,
                 QStringLiteral("Unable to find: vornik.mdb\r\n\r\nPlease make sure it is in "
                                "the same directory as this program."));
        QCOMPARE(m.title, QStringLiteral("Tessavel"));
        QCOMPARE(m.icon, MsgIcon::Critical);
        QVERIFY(!w.isVisible());
        // nothing is saved
        QVERIFY(!QFile::exists(platform.settingsStore->filePath(kSettingsApp)));
    }

    void brokenBookIsNamedAndUnchanged()
    {
        FakePlatform platform;
        const QString path = platform.localPath(QStringLiteral("c:\\vornik\\vornik.mdb"));
        QDir().mkpath(QFileInfo(path).path());
        {
            // The inner scope closes the file, and so flushes it, before Form_Load reads it. Left
            // open, the bytes could still sit in the buffer and the program would meet an empty
            // file instead of a foreign one.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04 this is some other kind of file");
        }
        AppState state;
        frmMain w(state, platform);
        QVERIFY(!w.Form_Load());
        QCOMPARE(platform.messages.size(), 1);
        // The message has to name the local path, since that is the file the user must go and look
        // at.
        QVERIFY(platform.lastMessage().contains(path));
        QVERIFY(platform.lastMessage().contains(QStringLiteral("not a book database")));
        QCOMPARE(platform.messages.first().icon, MsgIcon::Critical);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole content is compared, so a start that repaired, replaced or truncated the file
        // would fail here.
        QCOMPARE(f.readAll(), QByteArray("PK\x03\x04 this is some other kind of file"));
    }

    void firstPageOfTheShippedBook()
    {
        MainWindowFixture fixture(kShippedBook);
        auto& [platform, state, w] = fixture;
        // A failing QVERIFY returns from the test, so the lines below can use the window without
        // checking it again.
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Tessavel - Section: 1  p")));
        QTRY_COMPARE(w->cmbGoto->count(), 237); // read on after the first page
        QCOMPARE(w->cmbGoto->currentText(), QStringLiteral("1"));
        QCOMPARE(state.gSettings.NoteHeight, qint16(700));
        QVERIFY(platform.messages.isEmpty());
        // the page holds the first four sections
        QCOMPARE(w->txtMain->text().count(QStringLiteral("\r\n\r\n")) >= 4, true);
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("1"));
        // 800 x 600 screen: the window is 98 % by 95 % at the top left
        QCOMPARE(w->frameGeometry().topLeft(), QPoint(0, 0));
        // 800 x 600 pixels are 12000 x 9000 twips at 15 to the pixel: 98 % of 12000 is 11760 (784
        // pixels) and 95 % of 9000 is 8550 (570 pixels).
        QCOMPARE(w->size(), QSize(px(11760), px(8550)));
    }

    void storedNoteHeightIsReplaced()
    {
        // Opening is put off so that the setting is stored and loaded before the window exists.
        MainWindowFixture fixture(readerBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        platform.settings().save(kSettingsApp, kSettingsSection, QStringLiteral("NoteHeight"),
                                 QStringLiteral("1500"));
        LoadSettings(state, platform.settings());
        // Shows that the stored 1500 really was loaded. Without this check, the 700 below could
        // come from a setting that was never read.
        QCOMPARE(state.gSettings.NoteHeight, qint16(1500));
        fixture.open();
        QCOMPARE(state.gSettings.NoteHeight, qint16(700));
    }

    void pageScrollBar_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("section"); // expected first section; "" = unchanged
        // A page without a section sends the search forward: 17 and 18 hold none, so it ends on
        // section 20 of page 19. From 45 the search gives up, and the record stays on section 1,
        // where the window opened.
        QTest::newRow("page with a section") << 5 << "10";
        QTest::newRow("17 and 18 empty, 19 found") << 17 << "20";
        QTest::newRow("nothing within eleven pages") << 45 << "";
    }

    void pageScrollBar()
    {
        QFETCH(int, page);
        QFETCH(QString, section);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->hsbMain->setValue(page);
        QCOMPARE(w->records().field(u"roman").toString(),
                 section.isEmpty() ? QStringLiteral("1") : section);
        // For 17 the bar still reads 17 although the section shown is on page 19; moving the thumb
        // to the page found would change the value again from within the handling of the first
        // change.
        QCOMPARE(w->hsbMain->value(), page); // the thumb stays where it was put
        QVERIFY(platform.messages.isEmpty());
        // The seeking flag has to be down again after a search that found nothing as well as after
        // a successful one.
        QVERIFY(!state.gSeekingPage);
        QVERIFY(!w->cmdLocate->isVisible());
    }

    void floatingPageLabel()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->hsbMain->setSliderPosition(200);
        // Scroll stands for dragging the thumb and Change for letting it go: the first shows the
        // label with the page under the thumb, the second takes it away.
        w->hsbMain_Scroll();
        QVERIFY(w->cmdLocate->isVisible());
        QCOMPARE(w->cmdLocate->text(), QStringLiteral("Page  200"));
        w->hsbMain_Change();
        QVERIFY(!w->cmdLocate->isVisible());
    }

    void gotoPage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("section");
        // Accepted pages run from 1 to 320, so 0 and 321 lie just outside each end. Text is judged
        // by its leading digits: 7abc counts as 7, while abc has none and is refused.
        QTest::newRow("0") << "0" << true << "1";
        QTest::newRow("321") << "321" << true << "1";
        QTest::newRow("abc") << "abc" << true << "1";
        QTest::newRow("7abc is page 7") << "7abc" << false << "15";
        QTest::newRow("17 finds 19") << "17" << false << "20";
    }

    void gotoPage()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, section);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        // Waiting for the activation first keeps the key press from depending on when the platform
        // gets round to making the window active.
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        QTest::keyClick(w->windowHandle(), Qt::Key_F5);
        // A QPointer turns null when the dialog is destroyed, so the checks below can tell a
        // dialog that has gone from one that is still open.
        QPointer<frmGoto> dlg = w->gotoDialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Go to page..."));
        QCOMPARE(dlg->cmbPage->count(), 320);
        dlg->cmbPage->setEditText(typed);
        QTest::mouseClick(dlg->cmdGoto[0], Qt::LeftButton);
        if (refused) {
            QCOMPARE(platform.lastMessage(),
                     QStringLiteral("Please enter or choose a number between 1 and 320"));
            // A refused entry leaves the dialog open for another try and starts no search.
            QVERIFY(dlg && dlg->isVisible());
            QVERIFY(!state.gSeekingPage);
        } else {
            QVERIFY(platform.messages.isEmpty());
            // The deletion may need a turn of the event loop, hence the retrying form.
            QTRY_VERIFY(!dlg);
        }
        QCOMPARE(w->records().field(u"roman").toString(), section);
        // Only the refused rows still have a dialog here.
        if (dlg)
            dlg->close();
    }

    void gotoDialogComesBackWhenLeft()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        w->mnuTools_Click(frmMain::ToolsGoto);
        QPointer<frmGoto> dlg = w->gotoDialog();
        QTRY_COMPARE(QApplication::activeWindow(), dlg.data());
        w->activateWindow();
        // Going back to the main window costs one beep, and the dialog then takes the activation
        // back by itself.
        QTRY_COMPARE(platform.beeps, 1);
        QTRY_COMPARE(QApplication::activeWindow(), dlg.data());
        QTest::mouseClick(dlg->cmdGoto[1], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        // Closing by the button also hands the activation to the main window, but must not count
        // as leaving: the beep count stays at 1.
        QCOMPARE(platform.beeps, 1);
    }

    // A book far larger than the shipped one: End in the list reaches its last section even
    // before the book has been read to the end.
    void sectionListOfALargeBook()
    {
        Sections book;
        // The second argument is the page: 1 + i / 10 puts section 3000 alone on page 301.
        for (int i = 1; i <= 3000; ++i)
            book.push_back(section(QStringLiteral("S%1").arg(i), 1 + i / 10,
                                   QStringLiteral("Text %1.").arg(i)));
        MainWindowFixture fixture(book);
        auto& [platform, state, w] = fixture;
        QCOMPARE(w->cmbGoto->itemText(0), QStringLiteral("S1"));
        w->cmbGoto->setFocus();
        QTest::keyClick(w->cmbGoto, Qt::Key_End);
        // Compared without a retry: once the key has been handled, the list must already hold the
        // whole book, or End would stop at the last section read so far.
        QCOMPARE(w->cmbGoto->count(), 3000);
        QCOMPARE(w->cmbGoto->currentText(), QStringLiteral("S3000"));
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("S3000"));
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Text 3000.")));
    }

    // The list drops down with every section of the book, its last included, each number in
    // full; choosing the last one from the open list shows its page.
    void sectionListDropsDownWholeBook()
    {
        Sections book;
        // The odd label 2999a is the widest in the list and sits next to last, so the width check
        // below fails if the list is sized from its first entries or from the last one.
        for (int i = 1; i <= 3000; ++i)
            book.push_back(section(i == 2999 ? QStringLiteral("2999a") : QString::number(i),
                                   1 + i / 10, QStringLiteral("Text %1.").arg(i)));
        MainWindowFixture fixture(book);
        auto& [platform, state, w] = fixture;
        QAbstractItemView* list = w->cmbGoto->view();
        w->cmbGoto->showPopup();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), 3000);
        // Rows count from 0, so section i is in row i - 1.
        QCOMPARE(list->model()->index(2998, 0).data().toString(), QStringLiteral("2999a"));
        QCOMPARE(list->model()->index(2999, 0).data().toString(), QStringLiteral("3000"));
        QVERIFY(list->viewport()->width() >=
                list->fontMetrics().horizontalAdvance(QStringLiteral("2999a")));
        // below the box (or above it where the screen ends), never over it
        const QRect popup = list->window()->geometry();
        // The popup is a window of its own with screen coordinates, so the box has to be mapped to
        // the screen before the two can be compared.
        const QRect box(w->cmbGoto->mapToGlobal(QPoint(0, 0)), w->cmbGoto->size());
        // QRect::bottom() is top + height - 1, the last row inside the box. A popup directly below
        // starts one row further down, and >= also lets it share the box's bottom edge.
        QVERIFY2(popup.top() >= box.bottom() || popup.bottom() <= box.top(),
                 qPrintable(QStringLiteral("popup %1,%2 %3x%4 over the box at %5,%6")
                                .arg(popup.x())
                                .arg(popup.y())
                                .arg(popup.width())
                                .arg(popup.height())
                                .arg(box.x())
                                .arg(box.y())));
        // The keys go to the list and not to the box, because the open popup is what takes the
        // keyboard.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(w->cmbGoto->currentText(), QStringLiteral("3000"));
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("3000"));
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Text 3000.")));
    }

    void sectionList()
    {
        Sections book;
        // Two sections share a page: 1 + 237 / 2 is 119 in integer division, and section 236 gives
        // 119 too.
        for (int i = 1; i <= 237; ++i)
            book.push_back(
                section(QString::number(i), 1 + i / 2, QStringLiteral("Text %1.").arg(i)));
        MainWindowFixture fixture(book);
        auto& [platform, state, w] = fixture;
        QTRY_COMPARE(w->cmbGoto->count(), 237); // read on after the first page
        // Index 236 exists only once the list has been read to its end, which is why the count is
        // awaited first.
        w->cmbGoto->setCurrentIndex(236);
        w->cmbGoto_Click();
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("237"));
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Tessavel - Section: 237  p.119")));
        // the next arrow on the last section keeps it and shows the same page again
        const quint64 before = w->records().repositionCount();
        w->datMain->click(DataControl::Arrow::Next);
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("237"));
        // The record is the same before and after, so only the rising count shows that the page
        // was really positioned anew.
        QVERIFY(w->records().repositionCount() > before);
        // Section 236 is on the same page, yet the text begins with 237: the display starts at the
        // current section, not at the top of the page.
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Text 237.")));
        w->datMain->click(DataControl::Arrow::First);
        // Previous on the first section stays there, as Next does on the last.
        w->datMain->click(DataControl::Arrow::Previous);
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("1"));
        // the section list refuses while a query is in force
        state.gInQuery = true;
        // The flag alone decides: the record set still covers the whole table here, and the
        // request is refused all the same.
        w->cmbGoto_Click();
        QCOMPARE(platform.lastMessage(),
                 QStringLiteral(
                     "You can't use this tool in a query. Press the UnQuery button if need be."));
        QCOMPARE(platform.messages.last().icon, MsgIcon::Exclamation);
    }

    void sectionNumberNotInTheBook()
    {
        MainWindowFixture fixture; // 30 sections
        auto& [platform, state, w] = fixture;
        // Index 99 would be the hundredth section, far past the thirtieth. The miss is reported
        // and the record stays where it was.
        w->cmbGoto->setCurrentIndex(99);
        w->cmbGoto_Click();
        QCOMPARE(platform.lastMessage(),
                 QStringLiteral("No more text found with your attributes."));
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("1"));
    }

    void layout()
    {
        MainLayout l = arrangeMainWindow({}, 12000, 9000, true, 700);
        // From the client height of 9000: 9000 - 1095 - 50 = 7855 for the frames, and 50 less,
        // 7805, for the pane. The page box runs from 150 to 150 + 6685 = 6835, exactly where the
        // bar begins, and the note box ends at 7030 + 700 = 7730, 75 above the pane's lower edge.
        QCOMPARE(l.framesTop, 7855);
        QCOMPARE(l.famHidden.height, 7805);
        QCOMPARE(l.txtMain.top, 150);
        QCOMPARE(l.txtMain.height, 6685);
        QCOMPARE(l.cmdBar.top, 6835);
        QCOMPARE(l.txtNote.top, 7030);
        QCOMPARE(l.txtNote.height, 700);
        QCOMPARE(l.txtNote.top + l.txtNote.height, l.famHidden.height - 75);
        l = arrangeMainWindow(l, 12000, 9000, false, 700);
        // Without the note the page box takes over its space down to the same lower edge: 150 +
        // 7580 = 7730.
        QCOMPARE(l.txtMain.height, 7580);
        // The note box and the bar are moved far off to the left instead of being hidden, so their
        // visibility cannot tell whether the pane is on.
        QCOMPARE(l.txtNote.left, -20000);
        QCOMPARE(l.cmdBar.left, -20000);
        // a window too small for the pane keeps the sizes it had
        const MainLayout tiny = arrangeMainWindow(l, 500, 500, true, 700);
        // This is why the previous layout is passed in: the frames still follow the window, here
        // to -645, but the pane keeps its last usable height instead of getting a negative one.
        QCOMPARE(tiny.famHidden.height, l.famHidden.height);
        QCOMPARE(tiny.framesTop, 500 - 1095 - 50);
        // the note bar's release limits
        QCOMPARE(releasedNoteHeight(100, 7805), 500);
        // At least 500 is left on either side: 7805 - 500 = 7305 is the greatest note height.
        QCOMPARE(releasedNoteHeight(9000, 7805), 7305);
        QCOMPARE(releasedNoteHeight(1200, 7805), 1200);
    }

    void windowKeepsItsMinimumAndRestores()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // 600 twips are 40 pixels, below the least frame size of 1000 twips each way, so the
        // window has to grow back.
        w->resize(px(600), px(600));
        QTRY_VERIFY(twips(w->frameGeometry().width()) >= 1000);
        QVERIFY(twips(w->frameGeometry().height()) >= 1000);
        w->resize(800, 600);
        QTRY_COMPARE(w->size(), QSize(800, 600));
        const MainLayout before = w->layoutTwips();
        w->showMinimized();
        w->showNormal();
        // Minimising can bring resizes of its own; none of them may leave a trace in the layout
        // once the window is back.
        QTRY_COMPARE(w->layoutTwips(), before);
    }

    void noteWindowEntryTogglesThePane()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        AppState state;
        auto w = openMainWindow(state, platform);
        QVERIFY(w->mnuView[frmMain::ViewNoteWindow]->isChecked());
        w->mnuView[frmMain::ViewNoteWindow]->trigger();
        // One trigger has to change three things together: the stored setting, the check mark and
        // the layout.
        QVERIFY(!isTrue(state.gSettings.ViewNote));
        QVERIFY(!w->mnuView[frmMain::ViewNoteWindow]->isChecked());
        QCOMPARE(w->layoutTwips().txtNote.left, -20000);
        w->mnuView[frmMain::ViewNoteWindow]->trigger();
        QVERIFY(w->layoutTwips().txtNote.left > 0);
    }

    void readOnlyBookIsCopiedOnce()
    {
        FakePlatform platform;
        const QString shared = platform.localPath(QStringLiteral("d:\\vornik\\vornik.mdb"));
        QDir().mkpath(QFileInfo(shared).path());
        writeBook(shared, readerBook());
        // The file itself stays writable; it is the fake platform that reports it as read-only, so
        // the test does not depend on file permissions.
        platform.readOnlyFiles << shared;
        const QString own = platform.localPath(QStringLiteral("c:\\vornik\\vornik.mdb"));
        {
            AppState state;
            // Declared after the state, the window is destroyed before it at the end of the scope,
            // which ends the first run before the second one begins.
            auto w = openMainWindow(state, platform);
            QVERIFY(w);
            QVERIFY(platform.messages.isEmpty()); // the installed book: copied without a word
            QCOMPARE(w->datMain->databaseName(), QStringLiteral("c:\\vornik\\vornik.mdb"));
            // The write succeeds only because the copy is open; the note also marks the copy, so
            // the second run can show that it was not made afresh.
            QVERIFY(w->book()->writeNote(0, QStringLiteral("kept in my copy")));
        }
        QVERIFY(QFile::exists(own));
        QVERIFY(!QFile::exists(own + QStringLiteral(".copying")));
        // the next run finds the copy first and says nothing
        AppState state;
        auto w = openMainWindow(state, platform);
        QVERIFY(platform.messages.isEmpty());
        QCOMPARE(w->book()->record(0).note, QStringLiteral("kept in my copy"));
        QVERIFY(Book::open(shared)->record(0).noteIsNull); // the shared book is untouched
    }

    void noteBarDragAndRelease_data()
    {
        QTest::addColumn<int>("dragTo"); // bar top in twips within the pane
        QTest::addColumn<int>("noteHeight");
        // client 12000 x 9000 twips: the pane is 7805 high, the page box starts at 150
        QTest::newRow("near the bottom gives 500") << 7700 << 500;
        QTest::newRow("above the page box gives pane - 500") << 0 << 7305;
        QTest::newRow("in between") << 5005 << 2650;
    }

    void noteBarDragAndRelease()
    {
        QFETCH(int, dragTo);
        QFETCH(int, noteHeight);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // Fixing the client area makes the twips in the rows hold whatever room the menu and frame
        // take; arranging at once saves waiting for a resize event.
        w->centralWidget()->setFixedSize(px(12000), px(9000));
        w->ArrangeMainWindow();
        const int barTop = w->layoutTwips().cmdBar.top;
        QCOMPARE(barTop, 6835);
        // Mouse positions are relative to the bar, so the target is turned into a distance from
        // its top: 5005 - 6835 = -1830 twips, 122 pixels upwards.
        const int offset = dragTo - barTop; // a move of the mouse within the bar
        QMouseEvent move(QEvent::MouseMove, QPointF(10, px(offset)), QPointF(), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->cmdBar, &move);
        // Released at 0 within the bar, so the release adds no distance of its own to the drag.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(10, 0), QPointF(), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->cmdBar, &up);
        QCOMPARE(int(state.gSettings.NoteHeight), noteHeight);
        QCOMPARE(w->layoutTwips().txtNote.height, noteHeight);
    }

    void aboutClosesWhenLeft()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        w->mnuHelp[frmMain::HelpAbout]->trigger();
        QDialog* about = w->findChild<QDialog*>(QStringLiteral("frmAbout"));
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("Tessavel: Study Tool"));
        // Leaving the dialog may hide it or delete it, and the plain pointer would dangle after a
        // deletion; the check below goes through the guard for that reason.
        QPointer<QDialog> guard(about);
        QTRY_COMPARE(QApplication::activeWindow(), about);
        w->activateWindow();
        QTRY_VERIFY(!guard || !guard->isVisible());
        w->mnuHelp[frmMain::HelpOtherTitles]->trigger();
        QCOMPARE(platform.messages.last().title, QStringLiteral("Tessavel"));
    }

    void ctrlXEndsFromTheNoteBox()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // The spy has to be connected before the key press, since it records only signals sent
        // after its creation.
        QSignalSpy ended(w.get(), &frmMain::programEnded);
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        w->txtNote->setFocus();
        QTest::keyClicks(w->txtNote, QStringLiteral("typed just before closing"));
        // In a text box Ctrl+X normally means cut. With the focus in the note box the window must
        // still take it as the command to end, and end once only.
        QTest::keyClick(w->windowHandle(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(ended.count(), 1);
        // the note is in the book and the settings are stored
        auto book = Book::open(platform.localPath(QStringLiteral("c:\\vornik\\vornik.mdb")));
        QCOMPARE(book->record(0).note, QStringLiteral("typed just before closing"));
        QVERIFY(QFile::exists(platform.settingsStore->filePath(kSettingsApp)));
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots as tests; a
// slot with a matching _data function runs once per row.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"

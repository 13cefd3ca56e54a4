// The program as a desktop user meets it: menus that close as a window opens, access keys, the
// page scroll bar held down inside a query, the real font dialog and its sample, Enter in the
// temporary window.

#include "app/appstate.h"
#include "fakeplatform.h"
#include "forms/frmFeast.h"
#include "forms/frmMain.h"
#include "forms/frmTempWindow.h"
#include "forms/frmoptions.h"
#include "mainwindow.h"
#include "platform/qtplatform.h"
#include "widgets/accesskeys.h"
#include "widgets/controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tessavel;
using namespace tessavel::test;

namespace {

bool activate(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
}

// Options opened by its key, as a user does; null when it did not come up active.
QPointer<frmoptions> openOptionsByKey(frmMain& w)
{
    if (!activate(&w))
        return nullptr;
    QTest::keyClick(w.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    QPointer<frmoptions> dlg = w.optionsDialog();
    return dlg && activate(dlg) ? dlg : nullptr;
}

} // namespace

class TestDesktop final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    // A menu hands the activation back to the main window just after its entry opened a
    // window; that window must neither close nor beep, and still react to a real leave.
    void windowFromMenuStays_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("closesWhenLeft"); // else it comes back with a beep
        QTest::newRow("Help, About") << "mnuMain(5)"
                                     << "mnuHelp(4)"
                                     << "frmAbout" << true;
        QTest::newRow("Tools, Options") << "mnuMain(3)"
                                        << "mnuTools(1)"
                                        << "frmoptions" << true;
        QTest::newRow("Tools, Goto Page") << "mnuMain(3)"
                                          << "mnuTools(4)"
                                          << "frmGoto" << false;
        QTest::newRow("View, Headers Index") << "mnuMain(2)"
                                             << "mnuView(1)"
                                             << "frmHeaders" << false;
    }

    void windowFromMenuStays()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(bool, closesWhenLeft);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(activate(w.get()));

        auto* popup = w->findChild<QMenu*>(menu);
        QVERIFY(popup);
        popup->popup(w->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        popup->hide(); // as a menu does: closed first, then the entry acts
        w->findChild<QAction*>(entry)->activate(QAction::Trigger);
        QPointer<QWidget> opened = topLevel(window);
        QVERIFY(opened);
        QVERIFY(activate(opened));
        w->activateWindow(); // the menu's hand-back
        QTRY_COMPARE(QApplication::activeWindow(), opened.data());
        QTest::qWait(50);
        QVERIFY(opened && opened->isVisible());
        QCOMPARE(platform.beeps, 0);

        // A click in the main window is the user's own: now it counts.
        QTest::mousePress(w->txtMain->viewport(), Qt::LeftButton);
        QTest::mouseRelease(w->txtMain->viewport(), Qt::LeftButton);
        w->activateWindow();
        if (closesWhenLeft) {
            QTRY_VERIFY(!opened || !opened->isVisible());
        } else {
            QTRY_COMPARE(platform.beeps, 1);
            QVERIFY(opened && opened->isVisible());
        }
    }

    // Alt+letter acts on the first press, without the 100 ms pressed-button animation (which
    // a single pass of the event loop does not reach); the menu bar's titles win.
    void accessKeysInMainWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");   // the menu that opens, or
        QTest::addColumn<QString>("button"); // the button that is clicked
        QTest::newRow("Alt+F opens File, not First") << int(Qt::Key_F) << "mnuMain(0)"
                                                     << "";
        QTest::newRow("Alt+H opens Help, not Headers") << int(Qt::Key_H) << "mnuMain(5)"
                                                       << "";
        QTest::newRow("Alt+T opens Tools") << int(Qt::Key_T) << "mnuMain(3)"
                                           << "";
        QTest::newRow("Alt+N presses Next") << int(Qt::Key_N) << ""
                                            << "cmdFind(0)";
        QTest::newRow("Alt+P presses Previous") << int(Qt::Key_P) << ""
                                                << "cmdFind(1)";
        QTest::newRow("Alt+L presses Last") << int(Qt::Key_L) << ""
                                            << "cmdFind(3)";
        QTest::newRow("Alt+U presses UnQuery") << int(Qt::Key_U) << ""
                                               << "cmdQuery(1)";
    }

    void accessKeysInMainWindow()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        QFETCH(QString, button);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(activate(w.get()));
        w->txtFind->setFocus();
        auto* pressed = button.isEmpty() ? nullptr : w->findChild<QPushButton*>(button);
        QSignalSpy clicks(pressed ? static_cast<QObject*>(pressed) : w.get(),
                          pressed ? SIGNAL(clicked()) : SIGNAL(destroyed()));
        QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::AltModifier);
        QCoreApplication::processEvents();
        if (!menu.isEmpty()) {
            auto* popup = w->findChild<QMenu*>(menu);
            QVERIFY(popup->isVisible());
            QVERIFY(popup->activeAction());                    // the first entry is ready for Enter
            QCOMPARE(QApplication::focusWidget(), w->txtFind); // no button took the focus
            popup->hide();
        } else {
            QCOMPARE(clicks.count(), 1);
        }
    }

    // Inside a menu a shared letter highlights its entries in turn, and Enter chooses.
    void sharedLetterInMenu()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(activate(w.get()));
        QTest::keyClick(w->windowHandle(), Qt::Key_T, Qt::AltModifier);
        auto* tools = w->findChild<QMenu*>(QStringLiteral("mnuMain(3)"));
        QTRY_VERIFY(tools->isVisible());
        QTest::keyClick(tools, Qt::Key_F);
        QCOMPARE(tools->activeAction()->objectName(), QStringLiteral("mnuTools(3)"));
        QTest::keyClick(tools, Qt::Key_F);
        QCOMPARE(tools->activeAction()->objectName(), QStringLiteral("mnuTools(6)"));
        QTest::keyClick(tools, Qt::Key_Return);
        QTRY_VERIFY(w->feastWizard() && w->feastWizard()->isVisible());
    }

    // One letter on three buttons of one dialog ("Text C&olor", "Back C&olor", "&Ok"): each
    // press moves the focus to the next of them after the focused control, round again after
    // the last, and presses none of them.
    void sharedAccessKeyMovesTheFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("to");
        QTest::newRow("from the list, once: Text Color")
            << "cboParagraphsPerPage" << 1 << "cmdColor";
        QTest::newRow("twice: Back Color") << "cboParagraphsPerPage" << 2 << "cmdBackColor";
        QTest::newRow("three times: Ok, not pressed")
            << "cboParagraphsPerPage" << 3 << "cmdOptions(0)";
        QTest::newRow("four times: round to Text Color")
            << "cboParagraphsPerPage" << 4 << "cmdColor";
        QTest::newRow("from Back Color: Ok") << "cmdBackColor" << 1 << "cmdOptions(0)";
        QTest::newRow("from Cancel: round to Text Color") << "cmdOptions(1)" << 1 << "cmdColor";
    }

    void sharedAccessKeyMovesTheFocus()
    {
        QFETCH(QString, from);
        QFETCH(int, presses);
        QFETCH(QString, to);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QPointer<frmoptions> dlg = openOptionsByKey(*w);
        QVERIFY(dlg);
        auto* start = dlg->findChild<QWidget*>(from);
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QSignalSpy ok(dlg->cmdOptions[0], &QPushButton::clicked);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(dlg->windowHandle(), Qt::Key_O, Qt::AltModifier);
        QTest::qWait(300); // past the pressed-button animation a click would take
        QCOMPARE(dlg->focusWidget()->objectName(), to);
        QVERIFY(platform.colorRequests.isEmpty());
        QCOMPARE(ok.count(), 0);
        QVERIFY(dlg && dlg->isVisible());
        // Enter presses the button the focus was moved to.
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Return);
        if (to == QLatin1String("cmdOptions(0)"))
            QTRY_VERIFY(!dlg || !dlg->isVisible());
        else
            QTRY_COMPARE(platform.colorRequests.size(), 1);
    }

    // A letter that only one control of the window carries presses it on the first press.
    void singleAccessKeyPresses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("Alt+F: Font") << int(Qt::Key_F) << "cmdChangeFont";
        QTest::newRow("Alt+C: Cancel") << int(Qt::Key_C) << "cmdOptions(1)";
    }

    void singleAccessKeyPresses()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QPointer<frmoptions> dlg = openOptionsByKey(*w);
        QVERIFY(dlg);
        QSignalSpy clicks(dlg->findChild<QPushButton*>(button), &QPushButton::clicked);
        // Only the press: a release would come too late for a window the click closes.
        QTest::keyPress(dlg->windowHandle(), Qt::Key(key), Qt::AltModifier);
        QTRY_COMPARE(clicks.count(), 1);
        QCOMPARE(platform.fontRequests.size(), button == QLatin1String("cmdChangeFont") ? 1 : 0);
    }

    // Holding the scroll bar's arrow down inside a query: one message, after the release, and
    // the thumb stays; outside a query one click moves one page.
    void scrollBarArrow_data()
    {
        QTest::addColumn<bool>("inQuery");
        QTest::addColumn<int>("holdMs");
        QTest::newRow("click, whole book") << false << 0;
        QTest::newRow("click, in a query") << true << 0;
        QTest::newRow("held past the auto-repeat, in a query") << true << 800;
    }

    void scrollBarArrow()
    {
        QFETCH(bool, inQuery);
        QFETCH(int, holdMs);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(activate(w.get()));
        if (inQuery) {
            state.gInQuery = true;
            w->records().setRecordSource(RecordSource::where(Condition::pageEquals(1)));
            w->records().refresh();
        }
        QScrollBar* bar = w->hsbMain;
        const int before = bar->value();
        const QPoint rightArrow(bar->width() - 3, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, rightArrow);
        if (holdMs > 0)
            QTest::qWait(holdMs);
        QVERIFY(platform.messages.isEmpty()); // nothing while the button is down
        QTest::mouseRelease(bar, Qt::LeftButton, {}, rightArrow);
        if (inQuery) {
            QTRY_COMPARE(platform.messages.size(), 1);
            QTest::qWait(200);
            QCOMPARE(platform.messages.size(), 1);
            QCOMPARE(platform.messages[0].text,
                     QStringLiteral("Please press the UnQuery button to return all the paragraphs "
                                    "back before using this tool."));
            QCOMPARE(bar->value(), before);
        } else {
            QCOMPARE(bar->value(), before + 1);
            QVERIFY(platform.messages.isEmpty());
        }
        QVERIFY(!state.gSeekingPage);
    }

    // The real box of a choice: the program's own buttons in order, the first the default;
    // a click answers that button, Escape the cancel button.
    void choiceBoxAnswersTheButtonChosen_data()
    {
        QTest::addColumn<QString>("click"); // empty: Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("second button") << QStringLiteral("Copy to Clipboard") << 1;
        QTest::newRow("last button") << QStringLiteral("End Without Them") << 3;
        QTest::newRow("Escape") << QString() << 2;
    }

    void choiceBoxAnswersTheButtonChosen()
    {
        QFETCH(QString, click);
        QFETCH(int, answer);
        FakePlatform fake;
        QtPlatform platform(fake.drives, fake.settingsFolder());
        const QStringList buttons{QStringLiteral("Save Elsewhere..."),
                                  QStringLiteral("Copy to Clipboard"), QStringLiteral("Go Back"),
                                  QStringLiteral("End Without Them")};
        QStringList shown;
        QString defaultButton;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* b : box->buttons())
                shown << b->text();
            if (box->defaultButton())
                defaultButton = box->defaultButton()->text();
            if (click.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == click)
                    b->click();
        });
        QCOMPARE(platform.showChoice(QStringLiteral("Where do the notes go?"), kTitle,
                                     MsgIcon::Exclamation, buttons, 2),
                 answer);
        shown.sort();
        QStringList expected = buttons;
        expected.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(defaultButton, buttons.first());
    }

    // The real dialog, opened on the default display font: the family that name resolves to
    // here, regular, 12 points, and no strike-out or underline offered.
    void fontDialogOpensOnResolvedFont()
    {
        FakePlatform fake;
        QtPlatform platform(fake.drives, fake.settingsFolder());
        const ViewSettings defaults;
        const FontChoice initial{defaults.FontName, double(defaults.FontSize), false, false};
        QFont shown;
        bool effectsOffered = true;
        QString sampleText;
        QSize sampleSize;
        int lineHeight = 0;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->currentFont();
            effectsOffered = false;
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                effectsOffered = effectsOffered || box->isVisible();
            for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
                auto* sample = group->findChild<QLineEdit*>();
                if (group->isVisible() && sample && sample->isVisible()) {
                    sampleText = sample->text();
                    sampleSize = sample->size();
                    lineHeight = sample->fontMetrics().height();
                }
            }
            dialog->accept();
        });
        const std::optional<FontChoice> chosen = platform.chooseFont(initial);
        QCOMPARE(shown.family(), QFontInfo(QFont(defaults.FontName)).family());
        QVERIFY(!shown.bold());
        QVERIFY(!shown.italic());
        QCOMPARE(shown.pointSize(), 12);
        QVERIFY(!effectsOffered);
        // The sample shows the font, as large as the dialog usually draws it.
        QVERIFY(!sampleText.isEmpty());
        QVERIFY2(sampleSize.height() >= 2 * lineHeight && sampleSize.width() >= 100,
                 qPrintable(QStringLiteral("%1x%2, line %3")
                                .arg(sampleSize.width())
                                .arg(sampleSize.height())
                                .arg(lineHeight)));
        // OK without a change: the display font exactly as it was
        QVERIFY(chosen);
        QCOMPARE(chosen->name, initial.name);
        QCOMPARE(chosen->size, initial.size);
        QCOMPARE(chosen->bold, false);
        QCOMPARE(chosen->italic, false);
    }

    void enterInTemporaryWindowCopies_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void enterInTemporaryWindowCopies()
    {
        QFETCH(int, key);
        FakePlatform platform;
        ViewSettings settings;
        frmTempWindow window(settings, QStringLiteral("First line\r\nSecond line"), platform,
                             nullptr);
        window.show();
        QVERIFY(activate(&window));
        window.txtTempWindow->setFocus();
        window.txtTempWindow->setSel(0, 5);
        QTest::keyClick(window.windowHandle(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(platform.clipboard, QStringLiteral("First"));
        QCOMPARE(window.txtTempWindow->text(), QStringLiteral("First line\r\nSecond line"));
    }
};

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"

// The display options: the Options dialog's working copy, OK, Cancel and being left, the
// font-size presets and the sections-per-page entries with their shortcuts.

#include "fakeplatform.h"
#include "forms/frmMain.h"
#include "forms/frmoptions.h"
#include "mainwindow.h"
#include "options/displayoptions.h"
#include "widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Sections on the page: each is followed by one blank line, and the fixture bodies hold none.
int sectionsShown(const frmMain& w)
{
    // QString::count also counts overlapping matches, so two blank lines in a row would count as
    // two sections. A fixture body holding an empty line would break this the same way.
    return int(w.txtMain->text().count(QStringLiteral("\r\n\r\n")));
}

// Returns array indexes 0 to 4 for the font presets, but the section counts 1 to 10 for the other
// menu, whose element 0 is not read. Callers compare the whole list, which proves both that the
// right entry is marked and that no other kept its mark.
QList<int> checkedEntries(const frmMain& w, bool fonts)
{
    QList<int> out;
    if (fonts) {
        for (int i = 0; i < 5; ++i)
            if (w.mnuFont[std::size_t(i)]->isChecked())
                out << i;
    } else {
        for (int n = 1; n <= 10; ++n)
            if (w.mnuPara[std::size_t(n)]->isChecked())
                out << n;
    }
    return out;
}

} // namespace

// Each test builds its own fixture, so settings, queued dialog answers and recorded messages start
// afresh for every row. Only the temporary working folder is shared.
class TestOptions final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

    // Opens the Options dialog from the Tools menu's shortcut and waits until it is active.
    static QPointer<frmoptions> openOptions(frmMain& w)
    {
        // Qt matches shortcuts against the active window, so the key must wait until the main
        // window is active. On a timeout the caller gets a null pointer and stops at its
        // QVERIFY(dlg).
        w.activateWindow();
        if (!QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }))
            return nullptr;
        QTest::keyClick(w.windowHandle(), Qt::Key_O, Qt::ControlModifier);
        // The pointer turns null by itself when the dialog is deleted. The tests rely on this:
        // they wait for !dlg to learn that the dialog is closed and gone.
        QPointer<frmoptions> dlg = w.optionsDialog();
        if (dlg && !QTest::qWaitFor([dlg] { return QApplication::activeWindow() == dlg.data(); }))
            return nullptr;
        return dlg;
    }

private Q_SLOTS:
    // Anything written under a relative path lands in a temporary folder, which is removed
    // together with the test object.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    void roundingHalvesToEven_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("size");
        // 10.5 and 11.5 are exact in binary, so both are true ties: rounding halves up would give
        // 11 and 12, and only the first row would show the difference. In the last row 0.25 would
        // round to 0, so it checks the lower limit of one point.
        QTest::newRow("10.5 goes down to 10") << 10.5 << 10;
        QTest::newRow("11.5 goes up to 12") << 11.5 << 12;
        QTest::newRow("12.4 is 12") << 12.4 << 12;
        QTest::newRow("12.6 is 13") << 12.6 << 13;
        QTest::newRow("whole size kept") << 9.0 << 9;
        QTest::newRow("below one point is one") << 0.25 << 1;
    }

    // The size typed in the font dialog reaches the boxes rounded, by way of the dialog's OK.
    void roundingHalvesToEven()
    {
        QFETCH(double, typed);
        QFETCH(int, size);
        // The function is checked alone first, so a failure further down points to the dialog and
        // not to the rounding.
        QCOMPARE(int(roundFontSize(typed)), size);

        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QPointer<frmoptions> dlg = openOptions(*w);
        QVERIFY(dlg);
        // The answer must be queued before the click, because the click runs the font dialog to
        // its end and the checks follow at once.
        platform.fonts.push_back(FontChoice{QStringLiteral("DejaVu Sans"), typed, true, true});
        QTest::mouseClick(dlg->cmdChangeFont, Qt::LeftButton);
        QCOMPARE(platform.fontRequests.size(), 1);
        QCOMPARE(platform.fontRequests.first().name, QStringLiteral("Times New Roman"));
        QCOMPARE(platform.fontRequests.first().size, 12.0);
        // Before OK the new size may show only in the working copy and the sample; the settings
        // and the main window's boxes are checked after OK.
        QCOMPARE(int(dlg->workingCopy().FontSize), size);
        QCOMPARE(dlg->txtSample->font().pointSize(), size);
        QTest::mouseClick(dlg->cmdOptions[0], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        QCOMPARE(int(state.gSettings.FontSize), size);
        QCOMPARE(state.gSettings.FontName, QStringLiteral("DejaVu Sans"));
        QCOMPARE(state.gSettings.FontBold, kTrue);
        QCOMPARE(state.gSettings.FontItalic, kTrue);
        for (TextBox* box : {w->txtMain, w->txtNote}) {
            QCOMPARE(box->font().pointSize(), size);
            QVERIFY(box->font().bold() && box->font().italic());
        }
    }

    void leavingWithoutOkAppliesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("font chosen, then Cancel") << "cancel";
        QTest::newRow("font chosen, then Esc") << "esc";
        QTest::newRow("colours chosen, then the main window clicked") << "leave";
    }

    void leavingWithoutOkAppliesNothing()
    {
        QFETCH(QString, how);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        // These are copies taken before the dialog opens, so that settings, text, font and colours
        // can each be compared once it is gone.
        const ViewSettings before = state.gSettings;
        const QString page = w->txtMain->text();
        const QFont font = w->txtMain->font();
        const QPalette palette = w->txtMain->palette();
        QPointer<frmoptions> dlg = openOptions(*w);
        QVERIFY(dlg);
        if (how == QLatin1String("leave")) {
            // The two answers are used up in order: green for the text colour, then black for the
            // background.
            platform.colors = {0x0000FF00u, 0x00000000u};
            QTest::mouseClick(dlg->cmdColor, Qt::LeftButton);
            QTest::mouseClick(dlg->cmdBackColor, Qt::LeftButton);
            QCOMPARE(dlg->txtSample->palette().color(QPalette::Text), QColor(0, 255, 0));
            QCOMPARE(dlg->txtSample->palette().color(QPalette::Base), QColor(0, 0, 0));
            // Lets the event loop deliver any late activation change, which would close the dialog
            // by now if its own colour dialogs counted as leaving it.
            QTest::qWait(50);
            QVERIFY(dlg); // its own common dialogs do not close it
            // Activating the main window takes the activation from the dialog. That alone must
            // close it, with the chosen colours dropped.
            w->activateWindow();
        } else {
            platform.fonts.push_back(FontChoice{QStringLiteral("DejaVu Sans"), 20, true, false});
            QTest::mouseClick(dlg->cmdChangeFont, Qt::LeftButton);
            // Index 0 stands for one section per page. The click handler is called directly after
            // the index is set, so that the working copy differs in more than the font.
            dlg->cboParagraphsPerPage->setCurrentIndex(0);
            dlg->cboParagraphsPerPage_Click();
            QCOMPARE(dlg->txtSample->font().pointSize(), 20);
            if (how == QLatin1String("cancel"))
                QTest::mouseClick(dlg->cmdOptions[1], Qt::LeftButton);
            else
                QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        }
        // The deletion may need a turn of the event loop, hence the retrying check. The
        // comparisons below are worth something only once the dialog has finished closing.
        QTRY_VERIFY(!dlg);
        QCOMPARE(state.gSettings, before);
        QCOMPARE(w->txtMain->text(), page);
        QCOMPARE(w->txtMain->font(), font);
        QCOMPARE(w->txtMain->palette().color(QPalette::Text), palette.color(QPalette::Text));
        QCOMPARE(w->txtMain->palette().color(QPalette::Base), palette.color(QPalette::Base));
        QVERIFY(platform.messages.isEmpty());
    }

    void cancelledDialogsKeepTheWorkingCopy()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QPointer<frmoptions> dlg = openOptions(*w);
        QVERIFY(dlg);
        // An empty optional is how the fake platform reports that the user cancelled a dialog.
        platform.fonts.push_back(std::nullopt);
        platform.colors.push_back(std::nullopt);
        QTest::mouseClick(dlg->cmdChangeFont, Qt::LeftButton);
        QTest::mouseClick(dlg->cmdColor, Qt::LeftButton);
        // Comparing the whole list shows that the colour was asked for exactly once, and that the
        // dialog started from the current text colour.
        QCOMPARE(platform.colorRequests, QList<quint32>{quint32(state.gSettings.ForeColor)});
        QCOMPARE(dlg->workingCopy(), state.gSettings);
        dlg->close();
    }

    void okRecomposesAndMarks_data()
    {
        QTest::addColumn<int>("listIndex"); // -1: the list is not touched
        QTest::addColumn<int>("sections");
        // The list index is one less than the number of sections: index 1 gives 2 and index 9
        // gives 10. The untouched row expects the 4 already in force.
        QTest::newRow("no change") << -1 << 4;
        QTest::newRow("two sections chosen") << 1 << 2;
        QTest::newRow("ten sections chosen") << 9 << 10;
    }

    void okRecomposesAndMarks()
    {
        QFETCH(int, listIndex);
        QFETCH(int, sections);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        state.gSettings.NoteHeight = 1234; // copied out and back unchanged
        // Spoil the page and the marks: OK must compose and mark afresh.
        w->txtMain->setText(QStringLiteral("stale"));
        // Seven is not the result of any row, so a mark left over from here makes the final
        // comparison fail.
        for (int n = 1; n <= 10; ++n)
            w->mnuPara[std::size_t(n)]->setChecked(n == 7);
        QPointer<frmoptions> dlg = openOptions(*w);
        QVERIFY(dlg);
        // The list shows 4 although the menu mark was moved to 7: the dialog takes its value from
        // the settings and not from the menu.
        QCOMPARE(dlg->cboParagraphsPerPage->currentText(), QStringLiteral("4"));
        QCOMPARE(dlg->cboParagraphsPerPage->count(), 10);
        if (listIndex >= 0) {
            dlg->cboParagraphsPerPage->setCurrentIndex(listIndex);
            dlg->cboParagraphsPerPage_Click();
        }
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Return); // the default button
        QTRY_VERIFY(!dlg);
        QCOMPARE(int(state.gSettings.ParagraphsPerPage), sections);
        QCOMPARE(state.gSettings.NoteHeight, qint16(1234));
        QCOMPARE(sectionsShown(*w), sections);
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section 1 ")));
        QCOMPARE(checkedEntries(*w, false), QList<int>{sections});
    }

    void fontPresets()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(checkedEntries(*w, true).isEmpty()); // no mark at start
        w->mnuFont[4]->trigger();                    // "Really too large"
        QCOMPARE(w->mnuFont[4]->text(), QStringLiteral("&Really too large"));
        QCOMPARE(int(state.gSettings.FontSize), 30);
        QCOMPARE(w->txtMain->font().pointSize(), 30);
        QCOMPARE(w->txtNote->font().pointSize(), 30);
        QCOMPARE(checkedEntries(*w, true), QList<int>{4});
        w->mnuFont[0]->trigger(); // "Small"
        QCOMPARE(checkedEntries(*w, true), QList<int>{0});
        QCOMPARE(w->txtMain->font().pointSize(), 10);
        // Triggering a checkable action normally flips it, so a second choice could clear the
        // mark. The preset must stay marked.
        w->mnuFont[0]->trigger(); // chosen again: the mark stays
        QCOMPARE(checkedEntries(*w, true), QList<int>{0});
        // A preset changes the size and leaves the font name as it was.
        QCOMPARE(state.gSettings.FontName, QStringLiteral("Times New Roman"));

        // A size from the Options dialog shows, and the preset keeps its mark.
        QPointer<frmoptions> dlg = openOptions(*w);
        QVERIFY(dlg);
        platform.fonts.push_back(FontChoice{state.gSettings.FontName, 21, false, false});
        QTest::mouseClick(dlg->cmdChangeFont, Qt::LeftButton);
        QTest::mouseClick(dlg->cmdOptions[0], Qt::LeftButton);
        QTRY_VERIFY(!dlg);
        QCOMPARE(w->txtMain->font().pointSize(), 21);
        QCOMPARE(checkedEntries(*w, true), QList<int>{0});
    }

    void sectionsPerPageKeys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("sections");
        QTest::newRow("Shift+F11 from the page box") << "txtMain" << int(Qt::Key_F11) << 10;
        QTest::newRow("Shift+F11 from the note box") << "txtNote" << int(Qt::Key_F11) << 10;
        QTest::newRow("Shift+F1") << "txtNote" << int(Qt::Key_F1) << 1;
        QTest::newRow("Shift+F9") << "txtMain" << int(Qt::Key_F9) << 9;
        // Shift+F10 is the usual context menu key on desktops. The row therefore expects the
        // starting 4 sections, and it is why the test ends by closing a popup.
        QTest::newRow("Shift+F10 is not an entry") << "txtMain" << int(Qt::Key_F10) << 4;
    }

    void sectionsPerPageKeys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, sections);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        w->activateWindow();
        // Keyboard focus takes effect only in an active window, so this wait has to come before
        // setFocus.
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        (focus == QLatin1String("txtMain") ? w->txtMain : w->txtNote)->setFocus();
        const QString note = w->txtNote->text();
        const QString section = w->cmbGoto->currentText();
        QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::ShiftModifier);
        QCOMPARE(int(state.gSettings.ParagraphsPerPage), sections);
        QCOMPARE(sectionsShown(*w), sections);
        QCOMPARE(checkedEntries(*w, false), QList<int>{sections});
        // Composing the page anew must not move the reader: the goto list and the record still
        // stand at the section they had, and the inhibit flag is down again, so later choices in
        // the list work.
        QVERIFY(!state.gInhibitGoto);
        QCOMPARE(w->cmbGoto->currentText(), section);
        QCOMPARE(w->records().field(u"roman").toString(), QStringLiteral("1"));
        QCOMPARE(w->txtNote->text(), note); // the key typed nothing
        QVERIFY(platform.messages.isEmpty());
        // Close a context menu a key may have opened, so that the next row starts clean.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOptions)
#include "test_options.moc"

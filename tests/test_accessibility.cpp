// Every window as assistive technology and the keyboard meet it, offscreen: a name for every
// control the user can reach and no two alike, values kept apart from names, Tab leaving the
// text boxes, Esc leaving every dialog as its cancel does, and the page change announced.

#include "app/appstate.h"
#include "fakeplatform.h"
#include "forms/frmAddBookMark.h"
#include "forms/frmBookMark.h"
#include "forms/frmFeast.h"
#include "forms/frmFeastSelect.h"
#include "forms/frmGoto.h"
#include "forms/frmHeaders.h"
#include "forms/frmHelp.h"
#include "forms/frmMain.h"
#include "forms/frmNoteSearch.h"
#include "forms/frmQuery.h"
#include "forms/frmTempWindow.h"
#include "forms/frmoptions.h"
#include "mainwindow.h"
#include "notes/bookmarks.h"
#include "reader/book.h"
#include "widgets/controls.h"
#include "widgets/datacontrol.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#ifdef TESSAVEL_HAVE_QPA
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

#include <functional>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// The controls a user can reach in a window: shown, focusable, and not a part of another
// control (the list of a combo box, the cells of a list).
void reachable(QAccessibleInterface* iface, QList<QAccessibleInterface*>& out)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        auto* widget = qobject_cast<QWidget*>(child->object());
        if (widget && (widget->isWindow() || !widget->isVisible()))
            continue;
        if (widget && child->state().focusable)
            out << child;
        if (child->role() != QAccessible::ComboBox)
            reachable(child, out);
    }
}

QStringList namingFaults(QWidget* window)
{
    QStringList faults;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return {QStringLiteral("no accessible interface")};
    QList<QAccessibleInterface*> controls;
    reachable(root, controls);
    if (controls.isEmpty())
        faults << QStringLiteral("no control found");
    QHash<QString, QString> seen;
    for (QAccessibleInterface* c : controls) {
        const QString who = c->object()->objectName() + QLatin1Char('/') +
                            QString::fromLatin1(c->object()->metaObject()->className());
        const QString name = c->text(QAccessible::Name).trimmed();
        if (name.isEmpty()) {
            faults << who + QStringLiteral(" has no name");
            continue;
        }
        if (seen.contains(name))
            faults << QStringLiteral("'%1' names both %2 and %3").arg(name, seen.value(name), who);
        seen.insert(name, who);
    }
    return faults;
}

// The selection window is modal: it is handed to `drive` once it is up, which must close it.
void whenSelectionOpens(std::function<void(frmFeastSelect&)> drive)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, drive] {
        auto* dlg = qobject_cast<frmFeastSelect*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        drive(*dlg);
    });
    timer->start();
}

struct Session
{
    FakePlatform platform;
    AppState state;
    std::unique_ptr<frmMain> main;

    Session()
    {
        installBook(platform, readerBook());
        main = openMainWindow(state, platform);
        // Two bookmarks, so that the Bookmarks dialog has rows to name.
        main->records().moveFirst();
        fillBookmark(state, 0, QStringLiteral("first"), *main->records().current());
        main->records().moveNext();
        fillBookmark(state, 1, QStringLiteral("second"), *main->records().current());
        main->records().moveFirst();
        main->BuildBookmarkMenu();
    }

    void toWizardStep(frmFeast* f, int step)
    {
        if (step >= 2)
            QTest::mouseClick(f->cmdNext[0], Qt::LeftButton);
        if (step >= 3)
            QTest::mouseClick(f->cmdNext[1], Qt::LeftButton);
        if (step >= 4)
            QTest::mouseClick(f->cmdNext[2], Qt::LeftButton);
        if (step >= 5) {
            f->txtConcept->setText(QStringLiteral("grace"));
            whenSelectionOpens([](frmFeastSelect& dlg) {
                dlg.lstFeast->item(0)->setSelected(true);
                QTest::mouseClick(dlg.cmdFeastSelect[1], Qt::LeftButton);
            });
            QTest::mouseClick(f->cmdNext[3], Qt::LeftButton);
        }
    }

    // Opens a window as the menus and buttons do; "wizard N" is the Feast wizard at step N.
    QWidget* open(const QString& which)
    {
        frmMain& w = *main;
        QWidget* opened = nullptr;
        if (which == QLatin1String("main")) {
            opened = &w;
        } else if (which == QLatin1String("go to page")) {
            w.mnuTools[frmMain::ToolsGoto]->trigger();
            opened = w.gotoDialog();
        } else if (which == QLatin1String("headers")) {
            w.mnuView[frmMain::ViewHeaders]->trigger();
            opened = w.headersDialog();
        } else if (which == QLatin1String("query")) {
            QTest::mouseClick(w.cmdQuery[frmMain::QueryRun], Qt::LeftButton);
            opened = w.queryDialog();
        } else if (which == QLatin1String("note search")) {
            w.mnuTools[frmMain::ToolsFindNote]->trigger();
            opened = w.noteSearchDialog();
        } else if (which == QLatin1String("add bookmark")) {
            w.mnuBookMark[frmMain::BookMarkAdd]->trigger();
            opened = w.addBookmarkDialog();
        } else if (which == QLatin1String("bookmarks")) {
            w.mnuBookMark[frmMain::BookMarkEdit]->trigger();
            opened = w.bookmarkDialog();
        } else if (which == QLatin1String("options")) {
            w.mnuTools[frmMain::ToolsOptions]->trigger();
            opened = w.optionsDialog();
        } else if (which == QLatin1String("temporary window")) {
            w.mnuView[frmMain::ViewTempWindow]->trigger();
            opened = w.tempWindow();
        } else if (which == QLatin1String("about")) {
            w.mnuHelp[frmMain::HelpAbout]->trigger();
            opened = topLevel(QStringLiteral("frmAbout"));
        } else if (which.startsWith(QLatin1String("wizard "))) {
            w.mnuTools[frmMain::ToolsFeast]->trigger();
            toWizardStep(w.feastWizard(), which.mid(7).toInt());
            opened = w.feastWizard();
        }
        if (opened && opened != &w) {
            opened->activateWindow();
            (void)QTest::qWaitFor([opened] { return QApplication::activeWindow() == opened; });
        }
        return opened;
    }
};

QStringList dialogs()
{
    return {QStringLiteral("go to page"),   QStringLiteral("headers"),
            QStringLiteral("query"),        QStringLiteral("note search"),
            QStringLiteral("add bookmark"), QStringLiteral("bookmarks"),
            QStringLiteral("options"),      QStringLiteral("temporary window"),
            QStringLiteral("about"),        QStringLiteral("wizard 1"),
            QStringLiteral("wizard 2"),     QStringLiteral("wizard 3"),
            QStringLiteral("wizard 4"),     QStringLiteral("wizard 5")};
}

// What a screen reader is told to say: the notifications that appear, each with the role of
// the object it stands in (in a status bar a reader leaves the role out).
struct Spoken
{
    QString text;
    QAccessible::Role container;
};
QList<Spoken> g_spoken;
// Text events of any object meanwhile: a reader drops what it is told in a flood of them.
int g_textEvents = 0;

void recordSpoken(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
        ++g_textEvents;
        break;
    default:
        break;
    }
    QAccessibleInterface* iface = event->accessibleInterface();
    if (event->type() != QAccessible::ObjectShow || !iface ||
        iface->role() != QAccessible::Notification)
        return;
    g_spoken.append({iface->text(QAccessible::Name),
                     iface->parent() ? iface->parent()->role() : QAccessible::NoRole});
}

// Switches accessibility on for its lifetime and records what is spoken meanwhile.
class Listening
{
public:
    Listening()
    {
        QTest::qWait(20); // what was due before is said before
#ifdef TESSAVEL_HAVE_QPA
        m_access = QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (m_access)
            m_access->setActive(true);
#endif
        g_spoken.clear();
        g_textEvents = 0;
        QAccessible::installUpdateHandler(recordSpoken);
    }
    ~Listening()
    {
        QAccessible::installUpdateHandler(nullptr);
#ifdef TESSAVEL_HAVE_QPA
        if (m_access)
            m_access->setActive(false);
#endif
    }
    bool active() const
    {
        return QAccessible::isActive();
    }

    // Everything said once the event loop has run a little after the last step.
    QStringList said() const
    {
        QTest::qWait(50);
        QStringList texts;
        for (const Spoken& s : std::as_const(g_spoken)) {
            if (s.container != QAccessible::StatusBar)
                texts << QStringLiteral("(not in a status bar) ") + s.text;
            else
                texts << s.text;
        }
        return texts;
    }

private:
#ifdef TESSAVEL_HAVE_QPA
    QPlatformAccessibility* m_access = nullptr;
#endif
};

// "Tessavel - Section: 12  pp.5-6" in words.
QString placeOfCaption(const QString& caption)
{
    static const QRegularExpression parts(
        QStringLiteral("^Tessavel - Section: (\\S+)  (?:p\\.(\\S+)|pp\\.(\\S+)-(\\S+))$"));
    const QRegularExpressionMatch m = parts.match(caption);
    if (!m.hasMatch())
        return QStringLiteral("(caption '%1')").arg(caption);
    if (!m.captured(2).isEmpty())
        return QStringLiteral("Section %1, page %2").arg(m.captured(1), m.captured(2));
    return QStringLiteral("Section %1, pages %2 to %3")
        .arg(m.captured(1), m.captured(3), m.captured(4));
}

} // namespace

class TestAccessibility final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir::setCurrent(m_cwd.path())); // no book in the working folder
    }

    void everyControlHasItsOwnName_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << QStringLiteral("main");
        for (const QString& d : dialogs())
            QTest::newRow(qPrintable(d)) << d;
    }

    void everyControlHasItsOwnName()
    {
        QFETCH(QString, window);
        Session s;
        QWidget* w = s.open(window);
        QVERIFY(w);
        const QStringList faults = namingFaults(w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void theSelectionWindowNamesItsControls()
    {
        Session s;
        QWidget* wizard = s.open(QStringLiteral("wizard 4"));
        static_cast<frmFeast*>(wizard)->txtConcept->setText(QStringLiteral("grace"));
        QStringList faults{QStringLiteral("the selection window did not open")};
        whenSelectionOpens([&faults](frmFeastSelect& dlg) {
            faults = namingFaults(&dlg);
            QTest::mouseClick(dlg.cmdFeastSelect[0], Qt::LeftButton);
        });
        QTest::mouseClick(static_cast<frmFeast*>(wizard)->cmdNext[3], Qt::LeftButton);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A name says what a control is for; what it holds stays its value, and a label that
    // captions a field is linked to it.
    void namesAreNotValues_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value"); // null: not checked
        QTest::addColumn<QString>("label"); // the label linked to the control, if any
        const QString none;
        QTest::newRow("page box") << "main"
                                  << "txtMain"
                                  << "Page" << none << none;
        QTest::newRow("note box") << "main"
                                  << "txtNote"
                                  << "Note" << none << none;
        QTest::newRow("section list") << "main"
                                      << "cmbGoto"
                                      << "To Section..."
                                      << "1" << none;
        QTest::newRow("go to page field") << "go to page"
                                          << "cmbPage"
                                          << "Go to page"
                                          << "1" << none;
        QTest::newRow("find your note field") << "note search"
                                              << "txtNoteSearch"
                                              << "Find what" << none << "lblNoteSearch";
        QTest::newRow("first query term") << "query"
                                          << "txtQuery(0)"
                                          << "Query term 1" << none << none;
        QTest::newRow("last query term") << "query"
                                         << "txtQuery(6)"
                                         << "Query term 7" << none << none;
        QTest::newRow("first connector") << "query"
                                         << "cboAndOr(0)"
                                         << "Connector after term 1"
                                         << "AND" << none;
        QTest::newRow("last connector") << "query"
                                        << "cboAndOr(5)"
                                        << "Connector after term 6"
                                        << "AND" << none;
        QTest::newRow("sections per page") << "options"
                                           << "cboParagraphsPerPage"
                                           << "# of sections to display per page"
                                           << "4"
                                           << "Label1";
        QTest::newRow("feast list") << "wizard 2"
                                    << "cmbFeastname"
                                    << "Feast Name" << none << none;
    }

    void namesAreNotValues()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, label);
        Session s;
        QWidget* w = s.open(window);
        QVERIFY(w);
        auto* c = w->findChild<QWidget*>(control);
        QVERIFY(c);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        QCOMPARE(iface->text(QAccessible::Name), name);
        if (!value.isNull())
            QCOMPARE(iface->text(QAccessible::Value), value);
        if (!label.isEmpty()) {
            auto* l = w->findChild<QLabel*>(label);
            QVERIFY(l);
            QCOMPARE(l->buddy(), c);
        }
    }

    // The list follows the choice in its value; its name stays.
    void aChoiceChangesTheValueOnly()
    {
        Session s;
        QWidget* w = s.open(QStringLiteral("options"));
        auto* list = w->findChild<QComboBox*>(QStringLiteral("cboParagraphsPerPage"));
        list->setCurrentIndex(6);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("7"));
        QCOMPARE(iface->text(QAccessible::Name),
                 QStringLiteral("# of sections to display per page"));
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QVERIFY(iface->state().expandable);
        // Where a screen reader looks for the value: the selected item of the box's list.
        auto selectedRows = [](QComboBox* box) {
            QAccessibleInterface* items = QAccessible::queryAccessibleInterface(box)->child(0);
            return items && items->tableInterface() ? items->tableInterface()->selectedRows()
                                                    : QList<int>{-1};
        };
        QCOMPARE(selectedRows(list), QList<int>{6});
        {
            const QSignalBlocker quiet(list); // as the program sets some of its lists
            list->setCurrentIndex(2);
        }
        QCOMPARE(selectedRows(list), QList<int>{2});
    }

    // A combo box offers its value as its text, where screen readers read it, and a value
    // stepped with the arrows in the closed box is said; one chosen in the opened list, which
    // the reader has just read there, is not said again.
    void aComboBoxSaysItsNewValue_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("next");
        QTest::newRow("section list") << "main"
                                      << "cmbGoto"
                                      << "2";
        QTest::newRow("query connector") << "query"
                                         << "cboAndOr(2)"
                                         << "OR";
        QTest::newRow("sections per page") << "options"
                                           << "cboParagraphsPerPage"
                                           << "5";
        QTest::newRow("wizard's number of writings") << "wizard 3"
                                                     << "cmbNumber"
                                                     << "6";
    }

    void aComboBoxSaysItsNewValue()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, next);
        Session s;
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        QWidget* w = s.open(window);
        QVERIFY(w);
        auto* box = w->findChild<QComboBox*>(control);
        QVERIFY(box);
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        (void)listening.said(); // what opening the window said
        g_spoken.clear();
        QTest::keyClick(w->windowHandle(), Qt::Key_Down);
        QCOMPARE(box->currentText(), next);
        const QStringList said = listening.said();
        QVERIFY2(!said.isEmpty() && said.front() == next, qPrintable(said.join(" | ")));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(box)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), next);

        // Chosen in the opened list: said there already.
        g_spoken.clear();
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_Up);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->view()->isVisible());
        QVERIFY(box->currentText() != next);
        QVERIFY2(!listening.said().contains(box->currentText()),
                 qPrintable(listening.said().join(" | ")));
    }

    // Each step of the Feast wizard says its title, its number and its explanation as it
    // appears; on opening, the first field's name and explanation are read with the window and
    // only the number is said.
    void wizardStepsSayThemselves_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opening") << 1 << "Step 1 of 5";
        QTest::newRow("step 2") << 2
                                << "Feast Name, Step 2 of 5. Please choose the name of the Feast.";
        QTest::newRow("step 4") << 4
                                << "Topic for this Feast, Step 4 of 5. Enter ONE word describing "
                                   "a theme for the Writings to be selected. eg 'unity'";
        QTest::newRow("step 5") << 5
                                << "Output, Step 5 of 5. How would you like to output the "
                                   "Writings you chose? SAVE TO DISK is strongly recommended as "
                                   "it gives you more control.";
    }

    void wizardStepsSayThemselves()
    {
        QFETCH(int, step);
        QFETCH(QString, expected);
        Session s;
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        QWidget* w = s.open(QStringLiteral("wizard %1").arg(step));
        QVERIFY(w);
        const QStringList said = listening.said();
        QVERIFY2(!said.isEmpty() && said.back() == expected, qPrintable(said.join(" | ")));
    }

    void theHeadersIndexSaysItsChosenEntry()
    {
        Session s;
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        auto* headers = static_cast<frmHeaders*>(s.open(QStringLiteral("headers")));
        QVERIFY(headers);
        QVERIFY(headers->lstAll->count() > 1);
        QCOMPARE(listening.said().join(QStringLiteral(" | ")),
                 QStringLiteral("%1, 1 of %2")
                     .arg(headers->lstAll->item(0)->text())
                     .arg(headers->lstAll->count()));
        // Building it walks the whole book under the note box: that box tells nothing of it.
        QVERIFY2(g_textEvents < 20, qPrintable(QString::number(g_textEvents)));
    }

    // A screen reader builds a line from the text's attribute runs: they cover the characters,
    // so that the last one of a line or a selection is not left out.
    void aLineEditReadsWhole()
    {
        Session s;
        frmMain& w = *s.main;
        w.txtFind->setText(QStringLiteral("watchman"));
        w.txtFind->selectAll();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w.txtFind);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Text to look for"));
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QVERIFY(iface->editableTextInterface());
        for (int offset : {0, 7}) {
            int start = -1, end = -1;
            text->attributes(offset, &start, &end);
            QCOMPARE(text->text(start, end), QStringLiteral("watchman"));
        }
        int start = -1, end = -1;
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), QStringLiteral("watchman"));
        iface->editableTextInterface()->replaceText(0, 5, QStringLiteral("sea"));
        QCOMPARE(w.txtFind->text(), QStringLiteral("seaman"));
    }

    // The help has a caret for the arrows, so that it is read line by line; Ctrl+Down and
    // Ctrl+Up go from heading to heading.
    void theHelpIsReadHeadingByHeading()
    {
        Session s;
        s.main->showHelp();
        frmHelp* help = s.main->helpWindow();
        QVERIFY(help);
        help->activateWindow();
        help->txtHelp->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(help->txtHelp));
        QVERIFY(help->txtHelp->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        const auto caretLine = [help] { return help->txtHelp->textCursor().block().text(); };
        QTest::keyClick(help->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(caretLine(), QStringLiteral("Reading"));
        QTest::keyClick(help->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(caretLine(), QStringLiteral("Finding"));
        QTest::keyClick(help->windowHandle(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(caretLine(), QStringLiteral("Reading"));
        const int before = help->txtHelp->textCursor().position();
        QTest::keyClick(help->windowHandle(), Qt::Key_Down);
        QVERIFY(help->txtHelp->textCursor().position() > before);
    }

    // Hidden entries are still listed to assistive technology: none may be nameless.
    void noNamelessMenuEntry()
    {
        Session s;
        QStringList nameless;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface* c = iface->child(i);
                if (!c)
                    continue;
                if (c->role() == QAccessible::MenuItem && c->text(QAccessible::Name).isEmpty())
                    nameless << c->object()->objectName();
                walk(c);
            }
        };
        walk(QAccessible::queryAccessibleInterface(s.main->menuBar()));
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
        // The free places stay out of sight, and a used one shows its bookmark.
        QVERIFY(!s.main->mnuBookMark[frmMain::BookMarkFirstSlot + 2]->isVisible());
        QVERIFY(s.main->mnuBookMark[frmMain::BookMarkFirstSlot]->isVisible());
        QCOMPARE(s.main->mnuBookMark[frmMain::BookMarkFirstSlot]->text(),
                 QStringLiteral("1 first"));
    }

    void theWizardIsADialog()
    {
        Session s;
        QWidget* w = s.open(QStringLiteral("wizard 1"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w)->role(), QAccessible::Dialog);
    }

    void tabLeavesTheTextBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab in the page box") << "txtMain" << false;
        QTest::newRow("Shift+Tab in the page box") << "txtMain" << true;
        QTest::newRow("Tab in the note box") << "txtNote" << false;
        QTest::newRow("Shift+Tab in the note box") << "txtNote" << true;
    }

    void tabLeavesTheTextBoxes()
    {
        QFETCH(QString, box);
        QFETCH(bool, backwards);
        Session s;
        frmMain& w = *s.main;
        auto* b = w.findChild<TextBox*>(box);
        b->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
        if (b == w.txtNote)
            b->setText(QStringLiteral("A note\r\nof two lines")); // an empty one becomes " "
        b->moveCursor(QTextCursor::Start);
        const QString before = b->text();
        if (backwards)
            QTest::keyClick(w.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
        QCOMPARE(b->text(), before);
        QVERIFY(QApplication::focusWidget() != b);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->window(), static_cast<QWidget*>(&w));
    }

    // Tab enters the search options at the checked one and leaves them after it; the arrows
    // move the choice and the Tab stop with it. The scroll bar is a Tab stop whose arrows move
    // the page.
    void tabStopsOfTheMainWindow()
    {
        Session s;
        frmMain& w = *s.main;
        const auto tabFrom = [&w](QWidget* from) -> QWidget* {
            from->setFocus();
            if (!QTest::qWaitFor([from] { return QApplication::focusWidget() == from; }))
                return nullptr;
            QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
            return QApplication::focusWidget();
        };
        QCOMPARE(w.optFind[1]->isChecked(), true);
        QCOMPARE(tabFrom(w.txtFind), static_cast<QWidget*>(w.optFind[1]));
        QWidget* after = tabFrom(w.optFind[1]);
        QVERIFY(after && after != w.optFind[0]);
        QCOMPARE(after->window(), static_cast<QWidget*>(&w));
        w.optFind[1]->setFocus();
        QTest::keyClick(w.windowHandle(), Qt::Key_Up);
        QVERIFY(w.optFind[0]->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.optFind[0]));
        QCOMPARE(tabFrom(w.txtFind), static_cast<QWidget*>(w.optFind[0]));

        // The scroll bar, reached by Tab from the control before it.
        QWidget* beforeBar = w.hsbMain->previousInFocusChain();
        while (beforeBar && !(beforeBar->focusPolicy() & Qt::TabFocus))
            beforeBar = beforeBar->previousInFocusChain();
        QVERIFY(beforeBar);
        QCOMPARE(tabFrom(beforeBar), static_cast<QWidget*>(w.hsbMain));
        const QString title = w.windowTitle();
        QTest::keyClick(w.windowHandle(), Qt::Key_PageDown); // five printed pages on
        QTRY_VERIFY(w.windowTitle() != title);
    }

    void ctrlTabTypesATabInTheNote()
    {
        Session s;
        frmMain& w = *s.main;
        w.txtNote->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.txtNote));
        w.txtNote->setText(QStringLiteral("ab"));
        w.txtNote->setSel(1, 0);
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.txtNote->text(), QStringLiteral("a\tb"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.txtNote));
    }

    // Esc closes every dialog and, as its cancel does, changes nothing.
    void escapeLeavesEveryDialog_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString& d : dialogs())
            QTest::newRow(qPrintable(d)) << d;
    }

    void escapeLeavesEveryDialog()
    {
        QFETCH(QString, window);
        Session s;
        const QString title = s.main->windowTitle();
        const AppState before = s.state;
        QPointer<QWidget> dlg = s.open(window);
        QVERIFY(dlg);
        QCOMPARE(QApplication::activeWindow(), dlg.data());
        // Something to cancel: a change in the first field the dialog offers.
        if (auto* feast = qobject_cast<frmFeast*>(dlg.data()))
            feast->txtCommunityName->setText(QStringLiteral("not to be kept"));
        if (auto* marks = qobject_cast<frmBookMark*>(dlg.data()))
            QTest::mouseClick(marks->cmdClear[0], Qt::LeftButton);
        if (auto* options = qobject_cast<frmoptions*>(dlg.data()))
            options->cboParagraphsPerPage->setCurrentIndex(0);
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!dlg || !dlg->isVisible());
        QVERIFY(s.main->isVisible());
        QCOMPARE(s.main->windowTitle(), title);
        QCOMPARE(s.state.gBookmarkText, before.gBookmarkText);
        QCOMPARE(s.state.gSettings.ParagraphsPerPage, before.gSettings.ParagraphsPerPage);
        QCOMPARE(s.state.gCommunityName, before.gCommunityName);
    }

    void escapeCancelsTheSelectionWindow()
    {
        Session s;
        auto* wizard = static_cast<frmFeast*>(s.open(QStringLiteral("wizard 4")));
        wizard->txtConcept->setText(QStringLiteral("grace"));
        bool closed = false;
        whenSelectionOpens([&closed](frmFeastSelect& dlg) {
            dlg.lstFeast->item(0)->setSelected(true);
            QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
            closed = !dlg.isVisible();
        });
        QTest::mouseClick(wizard->cmdNext[3], Qt::LeftButton);
        QVERIFY(closed);
        QCOMPARE(wizard->stepNumber(), 4);
        QVERIFY(s.state.gFeastWritings.isEmpty());
    }

    // Space on an entry of the selection window says whether it is chosen now.
    void choosingAWritingIsSaid()
    {
        Session s;
        auto* wizard = static_cast<frmFeast*>(s.open(QStringLiteral("wizard 4")));
        wizard->txtConcept->setText(QStringLiteral("grace"));
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        QStringList said;
        whenSelectionOpens([&said, &listening](frmFeastSelect& dlg) {
            dlg.activateWindow();
            dlg.lstFeast->setFocus();
            listening.said(); // what the window said as it opened
            g_spoken.clear();
            QTest::keyClick(dlg.lstFeast, Qt::Key_Space);
            QTest::keyClick(dlg.lstFeast, Qt::Key_Space);
            said = listening.said();
            QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
        });
        QTest::mouseClick(wizard->cmdNext[3], Qt::LeftButton);
        QCOMPARE(said, (QStringList{QStringLiteral("selected"), QStringLiteral("not selected")}));
    }

    // Every way of moving has the new place said once, in words, wherever the focus is.
    void pageChangeIsSpokenOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("next section arrow, focus on it") << "arrow";
        QTest::newRow("Ctrl+PageDown in the search box") << "ctrl+pagedown search";
        QTest::newRow("Ctrl+PageDown in the note") << "ctrl+pagedown note";
        QTest::newRow("section list") << "section list";
        QTest::newRow("go to page dialog") << "go to page";
        QTest::newRow("scroll bar") << "scroll bar";
    }

    void pageChangeIsSpokenOnce()
    {
        QFETCH(QString, how);
        Session s;
        frmMain& w = *s.main;
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        const QString before = w.windowTitle();
        if (how == QLatin1String("arrow")) {
            w.datMain->click(DataControl::Arrow::Next);
        } else if (how.startsWith(QLatin1String("ctrl+pagedown"))) {
            QWidget* box =
                how.endsWith(QLatin1String("note")) ? static_cast<QWidget*>(w.txtNote) : w.txtFind;
            box->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), box);
            QTest::keyClick(w.windowHandle(), Qt::Key_PageDown, Qt::ControlModifier);
        } else if (how == QLatin1String("section list")) {
            w.cmbGoto->setCurrentIndex(14);
            Q_EMIT w.cmbGoto->activated(14);
        } else if (how == QLatin1String("scroll bar")) {
            w.hsbMain->triggerAction(QAbstractSlider::SliderPageStepAdd);
        } else {
            auto* dlg = static_cast<frmGoto*>(s.open(QStringLiteral("go to page")));
            dlg->cmbPage->setEditText(QStringLiteral("12"));
            QTest::keyClick(dlg->windowHandle(), Qt::Key_Return);
        }
        QTRY_VERIFY(w.windowTitle() != before);
        QCOMPARE(listening.said().join(QStringLiteral(" | ")), placeOfCaption(w.windowTitle()));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.txtMain)->text(QAccessible::Name),
                 QStringLiteral("Page"));
    }

    // A find says what it found and where, once, in place of the move; UnQuery says where the
    // reader is even when the caption stays.
    void findAndUnQuerySayWhere_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hit on the same page") << "Section 3 speaks"
                                              << "Section 3 speaks, Section 3, page 2";
        QTest::newRow("hit on a later page") << "Section 14 speaks"
                                             << "Section 14 speaks, Section 14, page 6";
    }

    void findAndUnQuerySayWhere()
    {
        QFETCH(QString, search);
        QFETCH(QString, expected);
        Session s;
        frmMain& w = *s.main;
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        w.txtFind->setFocus();
        w.optFind[1]->setChecked(true); // any part
        w.txtFind->setText(search);
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        QCOMPARE(listening.said().join(QStringLiteral(" | ")), expected);
        g_spoken.clear();
        w.cmdQuery[frmMain::QueryUndo]->click();
        QCOMPARE(listening.said().join(QStringLiteral(" | ")),
                 QStringLiteral("Whole book, ") + placeOfCaption(w.windowTitle()));
    }

    // Find Your Note says what it found and in whose note, in place of the move.
    void noteSearchSaysWhere()
    {
        FakePlatform platform;
        const QString path = installBook(platform, readerBook());
        {
            auto book = Book::open(path);
            QVERIFY(book);
            QVERIFY(book->writeNote(1, QStringLiteral("on patience")));     // section 2, this page
            QVERIFY(book->writeNote(13, QStringLiteral("patience again"))); // section 14
        }
        AppState state;
        const std::unique_ptr<frmMain> main = openMainWindow(state, platform);
        frmMain& w = *main;
        w.mnuTools_Click(frmMain::ToolsFindNote);
        frmNoteSearch* dlg = w.noteSearchDialog();
        QVERIFY(dlg);
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        dlg->txtNoteSearch->setText(QStringLiteral("patience"));
        QTest::mouseClick(dlg->cmdNoteSearch[0], Qt::LeftButton);
        QCOMPARE(listening.said().join(QStringLiteral(" | ")),
                 QStringLiteral("patience, in the note on Section 2, page 1"));
        g_spoken.clear();
        QTest::mouseClick(dlg->cmdNoteSearch[2], Qt::LeftButton);
        QCOMPARE(listening.said().join(QStringLiteral(" | ")),
                 QStringLiteral("patience, in the note on Section 14, page 6"));
        dlg->close();
    }

    // A hit the page does not show, past its cut, has only its place said: not the page's first
    // letters, not the cut's warning.
    void aHitPastTheCutSaysOnlyWhere_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before the cut") << "lantern"
                                        << "lantern, Section 2, page 2";
        QTest::newRow("at the very start") << "Section 2 begins"
                                           << "Section 2 begins, Section 2, page 2";
        QTest::newRow("past the cut") << "beacon"
                                      << "Section 2, page 2";
        QTest::newRow("past the cut, a word the warning holds") << "truncated"
                                                                << "Section 2, page 2";
    }

    void aHitPastTheCutSaysOnlyWhere()
    {
        QFETCH(QString, search);
        QFETCH(QString, expected);
        QString body = QStringLiteral("Section 2 begins ");
        auto put = [&body](qsizetype at, const QString& word) {
            body += QString(at - body.size(), QLatin1Char('x')) + word;
        };
        put(100, QStringLiteral(" lantern "));
        put(35000, QStringLiteral(" beacon and truncated, the end."));
        MainWindowFixture fixture(
            {section(QStringLiteral("1"), 1, QStringLiteral("Section 1 is short.")),
             section(QStringLiteral("2"), 2, body)});
        frmMain& w = *fixture.w;
        Listening listening;
        if (!listening.active())
            QSKIP("accessibility cannot be switched on here");
        w.optFind[1]->setChecked(true); // any part
        w.txtFind->setText(search);
        w.cmdFind[frmMain::FindFirst]->click();
        QCOMPARE(listening.said().join(QStringLiteral(" | ")), expected);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"

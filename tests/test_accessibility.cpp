// Every window as assistive technology and the keyboard meet it, offscreen: a name for every
// control the user can reach and no two alike, values kept apart from names, Tab leaving the
// text boxes, Esc leaving every dialog as its cancel does, and the page change announced.

#include "app/appstate.h"
#include "fakeplatform.h"
#include "forms/controls.h"
#include "forms/datacontrol.h"
#include "forms/frmAddBookMark.h"
#include "forms/frmBookMark.h"
#include "forms/frmFeast.h"
#include "forms/frmFeastSelect.h"
#include "forms/frmGoto.h"
#include "forms/frmHeaders.h"
#include "forms/frmMain.h"
#include "forms/frmNoteSearch.h"
#include "forms/frmQuery.h"
#include "forms/frmTempWindow.h"
#include "forms/frmoptions.h"
#include "mainwindow.h"
#include "notes/bookmarks.h"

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
#include <QTest>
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
            w.mnuTools[4]->trigger();
            opened = w.gotoDialog();
        } else if (which == QLatin1String("headers")) {
            w.mnuView[1]->trigger();
            opened = w.headersDialog();
        } else if (which == QLatin1String("query")) {
            QTest::mouseClick(w.cmdQuery[0], Qt::LeftButton);
            opened = w.queryDialog();
        } else if (which == QLatin1String("note search")) {
            w.mnuTools[3]->trigger();
            opened = w.noteSearchDialog();
        } else if (which == QLatin1String("add bookmark")) {
            w.mnuBookMark[0]->trigger();
            opened = w.addBookmarkDialog();
        } else if (which == QLatin1String("bookmarks")) {
            w.mnuBookMark[1]->trigger();
            opened = w.bookmarkDialog();
        } else if (which == QLatin1String("options")) {
            w.mnuTools[1]->trigger();
            opened = w.optionsDialog();
        } else if (which == QLatin1String("temporary window")) {
            w.mnuView[0]->trigger();
            opened = w.tempWindow();
        } else if (which == QLatin1String("about")) {
            w.mnuHelp[4]->trigger();
            opened = topLevel(QStringLiteral("frmAbout"));
        } else if (which.startsWith(QLatin1String("wizard "))) {
            w.mnuTools[6]->trigger();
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

// What the update handler saw: the type, the object and its description at that moment.
struct SeenEvent
{
    QAccessible::Event type;
    QObject* object;
    QString description;
};
QList<SeenEvent> g_seen;

void recordEvent(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    g_seen.append({event->type(), event->object(),
                   iface ? iface->text(QAccessible::Description) : QString()});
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
        QVERIFY(!s.main->mnuBookMark[5]->isVisible());
        QVERIFY(s.main->mnuBookMark[3]->isVisible());
        QCOMPARE(s.main->mnuBookMark[3]->text(), QStringLiteral("1 first"));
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

    // Moving to another page tells assistive technology the new caption through the page box.
    void pageChangeIsAnnounced_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("next section arrow") << 0;
        QTest::newRow("section list") << 1;
        QTest::newRow("go to page") << 2;
    }

    void pageChangeIsAnnounced()
    {
#ifndef TESSAVEL_HAVE_QPA
        QSKIP("Qt's private headers are not installed: accessibility cannot be switched on");
#else
        QFETCH(int, how);
        Session s;
        frmMain& w = *s.main;
        QPlatformAccessibility* access =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(access);
        access->setActive(true);
        QAccessible::installUpdateHandler(recordEvent);
        g_seen.clear();
        const QString before = w.windowTitle();
        if (how == 0) {
            w.datMain->click(DataControl::Arrow::Next);
        } else if (how == 1) {
            w.cmbGoto->setCurrentIndex(14);
            Q_EMIT w.cmbGoto->activated(14);
        } else {
            auto* dlg = static_cast<frmGoto*>(s.open(QStringLiteral("go to page")));
            dlg->cmbPage->setEditText(QStringLiteral("12"));
            QTest::keyClick(dlg->windowHandle(), Qt::Key_Return);
        }
        QAccessible::installUpdateHandler(nullptr);
        access->setActive(false);
        QVERIFY(w.windowTitle() != before);
        QStringList announced;
        for (const SeenEvent& e : std::as_const(g_seen))
            if (e.object == w.txtMain && e.type == QAccessible::DescriptionChanged)
                announced << e.description;
        QCOMPARE(announced, QStringList{w.windowTitle()});
        QCOMPARE(QAccessible::queryAccessibleInterface(w.txtMain)->text(QAccessible::Name),
                 QStringLiteral("Page"));
#endif
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"

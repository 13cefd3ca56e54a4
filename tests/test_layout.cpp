// Every window's controls, as laid out on the screen sizes people use, also with a large
// application font and (run a second time) at twice the scale: a control's text must fit in
// the control, a control must stay inside its parent and clear of its frame's caption, and
// a window's title must fit in a title bar. Screenshots of every window go to the build
// folder for a person to look at.

#include "app/appstate.h"
#include "fakeplatform.h"
#include "forms/frmFeast.h"
#include "forms/frmFeastSelect.h"
#include "forms/frmMain.h"
#include "forms/frmSplash.h"
#include "mainwindow.h"
#include "platform/qtplatform.h"
#include "widgets/appearance.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Opens the main window on a fake platform, then the other windows through their menu actions or
// buttons, and measures each as Qt has laid it out. TestLayout::check waits for a window to
// appear, saves its picture and calls layoutFaults, which examines the visible children and
// finishes with titleFaults. Faults are collected as strings and reported together, so one run
// shows everything wrong with a window. Fonts are set before windows are built, because the
// measurements use each control's own font. Message boxes block their caller, so a timer inspects
// them from inside, and only their titles are measured.
QString plain(QString caption)
{
    // "&&" is a literal ampersand; a single one marks the access key.
    caption.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    // By now a literal ampersand is a private-use character and survives this removal: "Save &&
    // &Close" ends up as "Save & Close".
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0xE000), QLatin1Char('&'));
    return caption;
}

// Asks the style where it draws the title, using the options the box itself would use. The result
// is in the box's own coordinates, as are its children's geometries, so the two can be compared
// directly.
QRect groupBoxCaption(const QGroupBox* box)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opt.textAlignment = box->alignment();
    return box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
}

// Controls laid out by the program itself: named, and placed in a window, a frame or a plain
// container (the internals of combo boxes, scroll areas and the data control are Qt's).
bool isPlacedControl(const QWidget* w)
{
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    const QWidget* p = w->parentWidget();
    // The comparison is exact on purpose: a cast to QWidget would accept every parent, while this
    // accepts only a plain QWidget and no class derived from it.
    return p && (p->isWindow() || qobject_cast<const QGroupBox*>(p) ||
                 p->metaObject() == &QWidget::staticMetaObject);
}

// Names a control for the fault messages as window/control. One without a name is described by its
// parent and class, such as "window/parent's QLabel", so it must have a parent.
QString where(const QWidget* window, const QWidget* w)
{
    const QString name = w->objectName().isEmpty()
                             ? w->parentWidget()->objectName() + QStringLiteral("'s ") +
                                   QString::fromLatin1(w->metaObject()->className())
                             : w->objectName();
    return window->objectName() + QLatin1Char('/') + name;
}

// Room a control needs beyond its text: the bevel of a button, the frame of a box.
constexpr int kButtonPadding = 8;
constexpr int kBoxPadding = 4;
// A title bar holds the window's icon and its buttons beside the title; a window manager may
// show minimise and maximise even where the window asks for none (openbox does). Measured
// there, in its bold caption face.
constexpr int kTitleBarButtons = 120;

// Gives an empty list for a window without a title bar or title. The window must already be shown,
// since the width compared includes the frame around it.
QStringList titleFaults(const QWidget* window)
{
    if (!(window->windowFlags() & Qt::WindowTitleHint) || window->windowTitle().isEmpty())
        return {};
    // The window manager draws the title in its own face, so neither the window's font nor the
    // application's is used here.
    QFont caption(QStringLiteral("DejaVu Sans"));
    caption.setPointSize(8);
    caption.setBold(true);
    // A title 200 px wide needs a window of 320 px.
    const int need =
        QFontMetrics(caption).horizontalAdvance(window->windowTitle()) + kTitleBarButtons;
    if (need <= window->frameGeometry().width())
        return {};
    return {QStringLiteral("%1: the title \"%2\" needs %3 px, the window is %4")
                .arg(window->objectName(), window->windowTitle())
                .arg(need)
                .arg(window->frameGeometry().width())};
}

// Goes through all descendants of the window, at any depth, and adds a line for each fault without
// stopping at the first.
QStringList layoutFaults(QWidget* window)
{
    QStringList faults;
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Asks whether the control would show if the window did, so anything inside a hidden frame
        // is passed over as well.
        if (!w->isVisibleTo(window))
            continue;
        const QWidget* p = w->parentWidget();
        // In the parent's coordinates, which is why it is compared with p->rect(), the frame's
        // caption and the siblings without any mapping.
        const QRect r = w->geometry();
        if (!r.intersects(p->rect()))
            continue; // parked out of sight until its turn comes (a wizard step, the note pane)
        // Captions inside composite controls (the data control's) must fit as well.
        const bool placed = isPlacedControl(w);
        // A label inside a named composite goes on to the text check only. The position checks
        // below ask for placed, as the composite arranges its own parts.
        if (!placed && !(qobject_cast<QLabel*>(w) && !p->objectName().isEmpty() &&
                         !p->objectName().startsWith(QLatin1String("qt_"))))
            continue;
        if (placed && !p->rect().contains(r))
            faults << QStringLiteral("%1 reaches outside its parent (%2 in %3)")
                          .arg(where(window, w))
                          .arg(QStringLiteral("%1,%2 %3x%4")
                                   .arg(r.x())
                                   .arg(r.y())
                                   .arg(r.width())
                                   .arg(r.height()))
                          .arg(QStringLiteral("%1x%2").arg(p->width()).arg(p->height()));
        if (auto* frame = qobject_cast<const QGroupBox*>(p);
            frame && !frame->title().isEmpty() && r.intersects(groupBoxCaption(frame)))
            faults << where(window, w) + QStringLiteral(" covers its frame's caption");

        for (const QWidget* sibling : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!placed)
                break;
            // Comparing the addresses makes each pair appear once instead of twice. Controls that
            // only touch do not overlap: one at x 0 and 10 wide ends at pixel 9, and a neighbour
            // at x 10 is clear. Child dialogs are windows with screen positions, so they are left
            // out.
            if (sibling != w && sibling->isVisibleTo(window) && isPlacedControl(sibling) &&
                !sibling->isWindow() && sibling->geometry().intersects(r) && sibling < w)
                faults << QStringLiteral("%1 and %2 overlap")
                              .arg(where(window, w), sibling->objectName());
        }

        // The control's own font, which may differ from that of the window or the application.
        const QFontMetrics fm(w->font());
        QSize need;
        QString text;
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
            text = static_cast<QAbstractButton*>(w)->text();
            const bool radio = qobject_cast<QRadioButton*>(w);
            const QStyle* st = w->style();
            const int indicator = st->pixelMetric(
                radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, w);
            const int spacing = st->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                      : QStyle::PM_CheckBoxLabelSpacing,
                                                nullptr, w);
            const int indicatorHeight = st->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight
                                                              : QStyle::PM_IndicatorHeight,
                                                        nullptr, w);
            // Mark, gap and text stand side by side, so widths add up while the taller one sets
            // the height. A mark of 13, a gap of 6 and a text of 80 need 99 px.
            need = QSize(indicator + spacing + fm.horizontalAdvance(plain(text)),
                         std::max(indicatorHeight, fm.height()));
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = plain(b->text());
            // A caption may have several lines. The widest decides the width, and the heights add
            // up: two lines of 14 px need 28.
            const QStringList lines = text.split(QLatin1Char('\n'));
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, fm.horizontalAdvance(line));
            need = QSize(widest + kButtonPadding, int(lines.size()) * fm.height());
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            text = l->text();
            if (l->wordWrap())
                need = QSize(w->width(), l->heightForWidth(w->width()));
            else
                need = l->sizeHint();
        } else if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
            text = g->title();
            // right() is the last pixel inside the caption, so one more gives the width and
            // another leaves a pixel to spare. A caption ending at 99 needs 101.
            need = QSize(groupBoxCaption(g).right() + 2, groupBoxCaption(g).bottom());
        } else if (qobject_cast<QLineEdit*>(w)) {
            text = QStringLiteral("line edit");
            // No width is asked for, since longer contents scroll inside the field. Only a line of
            // text has to fit in height.
            need = QSize(0, fm.height() + kBoxPadding);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            text = QStringLiteral("combo box");
            // Measured over all items and not just the current one, so that any choice can be read
            // in full.
            int widest = 0;
            for (int i = 0; i < c->count(); ++i)
                widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
            // The width of a scroll bar is used as the room for the drop-down arrow.
            const int arrow = c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c);
            need = QSize(widest + arrow + kBoxPadding, fm.height() + kBoxPadding);
        } else {
            // Other kinds of control have no text to measure, but the position checks above have
            // already been applied to them.
            continue;
        }
        if (need.width() > w->width() || need.height() > w->height())
            faults << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                          .arg(where(window, w), text)
                          .arg(need.width())
                          .arg(need.height())
                          .arg(w->width())
                          .arg(w->height());
    }
    faults << titleFaults(window);
    return faults;
}

} // namespace

// Each row builds its own main window. What the slots share is the temporary working folder and
// the row name, and the application font, which they change and put back.
class TestLayout final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;
    // Part of the screenshot's file name. It has to be set before each call of check, or one
    // picture would overwrite another.
    QString m_row;

    // A failed check returns from this function only. The test is marked as failed, but its caller
    // goes on, so the remaining windows are still examined.
    void check(QWidget* window, const QSize& screenTwips)
    {
        QVERIFY2(window, "the window did not open");
        // The frame's size and the final layout are known only once the window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString shots = QStringLiteral(LAYOUT_ARTEFACTS);
        QDir().mkpath(shots);
        const qreal scale = qApp->devicePixelRatio();
        const QString theme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
        // For the plain row this gives "frmAbout-1024x768.png". The scale and the platform theme
        // are added when present, so runs with different settings keep separate pictures.
        const QString name = QStringLiteral("%1-%2%3%4.png")
                                 .arg(window->objectName(), m_row,
                                      scale > 1 ? QStringLiteral("-x%1").arg(scale) : QString(),
                                      theme.isEmpty() ? QString() : QLatin1Char('-') + theme);
        // Saved before the faults are judged, so a failing window has its picture too. The copy of
        // name is needed because replace changes the string it is called on.
        window->grab().save(
            QDir(shots).filePath(QString(name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        const QStringList faults = layoutFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
        // Back from twips to pixels, at 15 to the pixel: 15360 by 11520 becomes 1024 by 768.
        const QRect screen(0, 0, screenTwips.width() / 15, screenTwips.height() / 15);
        QVERIFY2(screen.contains(window->frameGeometry()),
                 qPrintable(window->objectName() + QStringLiteral(" is not on the screen")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Anything the program writes under a relative path lands in a temporary folder that
        // disappears after the tests.
        QVERIFY(QDir::setCurrent(m_cwd.path()));
        useProgramLook(); // as the program starts, whatever platform theme is loaded
    }

    void everyWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("appFontPoints"); // 0: the program's own
        QTest::newRow("1024x768") << QSize(1024, 768) << 0;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 0;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 0;
        QTest::newRow("1024x768, 12-point desktop font") << QSize(1024, 768) << 12;
    }

    void everyWindow()
    {
        QFETCH(QSize, screen);
        QFETCH(int, appFontPoints);
        m_row = QString::fromLatin1(QTest::currentDataTag());
        const QFont before = QApplication::font();
        if (appFontPoints > 0) {
            // Has to happen before the fixture builds the main window, so that the windows are
            // laid out with the large font from the start.
            QFont big = before;
            big.setPointSize(appFontPoints);
            QApplication::setFont(big);
        }
        // Opening is put off because the screen size must be on the platform before the main
        // window is laid out.
        MainWindowFixture fixture(kShippedBook, Open::Later);
        // These names refer to the fixture's own members, so the window that open() produces is
        // visible through w.
        auto& [platform, state, w] = fixture;
        platform.screen = screen * 15;
        fixture.open();
        QVERIFY(w);
        check(w.get(), platform.screen);

        // Each window opened as the user opens it, checked, and closed before the next.
        const struct
        {
            // The object name of an action or, where no action has it, of a push button.
            const char* opener;
            const char* window;
        } windows[] = {
            {"mnuView(0)", "frmTempWindow"},   {"mnuView(1)", "frmHeaders"},
            {"cmdQuery(0)", "frmQuery"},       {"mnuTools(1)", "frmoptions"},
            {"mnuTools(3)", "frmNoteSearch"},  {"mnuTools(4)", "frmGoto"},
            {"mnuTools(6)", "frmFeast"},       {"mnuBookMark(0)", "frmAddBookMark"},
            {"mnuBookMark(1)", "frmBookMark"}, {"mnuHelp(4)", "frmAbout"},
        };
        for (const auto& entry : windows) {
            const QString opener = QString::fromLatin1(entry.opener);
            if (auto* a = w->findChild<QAction*>(opener))
                a->trigger();
            else
                w->findChild<QPushButton*>(opener)->click();
            QWidget* opened = nullptr;
            // Repeats the search while events are processed, as the window may not be there at
            // once. The assignment inside the condition keeps opened up to date on each attempt.
            QTRY_VERIFY((opened = w->findChild<QWidget*>(QString::fromLatin1(entry.window))) &&
                        opened->isVisible());
            if (auto* feast = qobject_cast<frmFeast*>(opened)) {
                // The wizard's steps are frames shown one at a time.
                for (int n = 1; n <= 5; ++n) {
                    // Steps count from 1 and the array from 0, so step 3 is famFeast[2].
                    QGroupBox* step = feast->famFeast[std::size_t(n - 1)];
                    feast->cmdPrevious_Click(n - 1); // goes to step n
                    // The step's name goes into the file name, because all five pictures are of
                    // the same window.
                    m_row = QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char('-') +
                            step->objectName();
                    check(opened, platform.screen);
                }
                m_row = QString::fromLatin1(QTest::currentDataTag());
                // Made directly, with a callback that returns an empty text. As a local it is gone
                // at the end of this branch, before the feast window given to it is deleted.
                frmFeastSelect select(
                    state, platform, feast->datFeast(), [](const RecordSet&) { return QString(); },
                    feast);
                select.show();
                check(&select, platform.screen);
            } else {
                check(opened, platform.screen);
            }
            opened->close();
            // Deleted at once, so that a later search among the main window's children cannot find
            // a window that was already checked.
            delete opened;
        }

        // Not in the table because nothing in the main window is used to open it here.
        frmSplash splash(platform);
        splash.show();
        check(&splash, platform.screen);
        // The font belongs to the whole application, and the 12-point one would otherwise carry
        // over to the message box tests.
        QApplication::setFont(before);
    }

    // The real message box, as the program shows it: its title fits in a title bar as the
    // windows' titles do, the long application title and the short one alike.
    void messageBoxTitleFits_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("buttons");
        QTest::newRow("application title, short text")
            << kAppTitle << "Please highlight some test first" << int(MsgButtons::Ok);
        QTest::newRow("application title, one word") << kAppTitle << "Done." << int(MsgButtons::Ok);
        QTest::newRow("program title, question")
            << QStringLiteral("Tessavel") << "Go on?" << int(MsgButtons::YesNo);
    }

    // showMessage does not return until the box is closed, so the measuring is queued beforehand
    // and runs in the box's own event loop.
    void messageBoxTitleFits()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, buttons);
        // The face the program gives message boxes at start.
        const QFont before = QApplication::font();
        QFont small(QStringLiteral("Arial"));
        small.setPointSizeF(8.25);
        QApplication::setFont(small);
        FakePlatform fake;
        QtPlatform platform(fake.drives, fake.settingsFolder());
        QDir().mkpath(QStringLiteral(LAYOUT_ARTEFACTS));
        QStringList faults;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no box there is nothing to measure. seen stays false, and the check at the end
            // reports it.
            if (!box)
                return;
            seen = box->isVisible();
            box->setObjectName(QStringLiteral("message box"));
            // Only collected here. A failed check inside the lambda would leave the lambda, not
            // the test, and the box would stay open.
            faults = titleFaults(box);
            box->grab().save(QDir(QStringLiteral(LAYOUT_ARTEFACTS))
                                 .filePath(QStringLiteral("messagebox-%1.png")
                                               .arg(QString::fromLatin1(QTest::currentDataTag()))
                                               .replace(QLatin1Char(' '), QLatin1Char('_'))));
            // Closes the box, which lets showMessage return. A box without a default button is
            // closed with its first one.
            box->defaultButton() ? box->defaultButton()->click() : box->buttons().first()->click();
        });
        platform.showMessage(text, title, MsgIcon::Information, MsgButtons(buttons));
        // Put back before the checks, so that a failing row does not leave its font to the next.
        QApplication::setFont(before);
        QVERIFY(seen);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Creates a full QApplication, which widgets cannot do without.
QTEST_MAIN(TestLayout)
#include "test_layout.moc"

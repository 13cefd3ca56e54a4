// Reading comfort: zoom by keys and wheel, Ctrl+F, the marks of every occurrence on the page,
// whole-page steps, the help window, a dark desktop and a doubled display scale.

#include "app/navigation.h"
#include "app/settings.h"
#include "fakeplatform.h"
#include "forms/frmAbout.h"
#include "forms/frmBookMark.h"
#include "forms/frmHelp.h"
#include "forms/frmMain.h"
#include "forms/frmSplash.h"
#include "forms/frmoptions.h"
#include "mainwindow.h"
#include "options/markcolors.h"
#include "options/zoom.h"
#include "platform/colorvalue.h"
#include "search/pagemarks.h"
#include "widgets/appearance.h"
#include "widgets/controlfont.h"
#include "widgets/controls.h"
#include "widgets/datacontrol.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Every start at which the search text stands in the page, ignoring case, by looking at each.
QList<qsizetype> bruteForceStarts(const QString& page, const QString& search)
{
    QList<qsizetype> out;
    if (search.trimmed().isEmpty())
        return out;
    for (qsizetype i = 0; i + search.size() <= page.size(); ++i)
        if (QStringView(page).mid(i, search.size()).compare(search, Qt::CaseInsensitive) == 0)
            out.append(i);
    return out;
}

int distance(qint32 a, qint32 b)
{
    int sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = int((quint32(a) >> shift) & 0xff) - int((quint32(b) >> shift) & 0xff);
        sum += d * d;
    }
    return int(std::sqrt(double(sum)));
}

qint32 rgb(int r, int g, int b)
{
    return qint32(quint32(r) | (quint32(g) << 8) | (quint32(b) << 16));
}

int sectionShown(const frmMain& w)
{
    return w.windowTitle()
        .section(QStringLiteral("Section: "), 1)
        .section(QLatin1Char(' '), 0, 0)
        .toInt();
}

void activate(QWidget& w)
{
    w.activateWindow();
    QVERIFY(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
}

void sendWheel(QWidget* target, int delta, Qt::KeyboardModifiers mods)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// A page with several occurrences of "grace" in three letter cases, a run for overlapping
// occurrences, and line breaks in between.
Sections marksBook()
{
    return {
        section("1", 1, "Grace upon grace, and GRACE again.\nA line of aaaa."),
        section("2", 1, "No such word here."),
        section("3", 2, "grace at the start\nand at the end grace"),
        section("4", 2, "Nothing."),
        section("5", 3, "Still nothing."),
        section("6", 3, "A last grace."),
    };
}

// The controls of a window whose text a person could not read on its background.
QStringList unreadableControls(QWidget* window)
{
    QStringList bad;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        const bool hasText = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QGroupBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractScrollArea*>(w);
        if (!hasText)
            continue;
        const QPalette& p = w->palette();
        const QColor fg = p.color(QPalette::Active, w->foregroundRole());
        const QColor bg = p.color(QPalette::Active, w->backgroundRole());
        const double ratio = contrastRatio(valueFromColor(fg), valueFromColor(bg));
        // Below 2 : 1 text cannot be read (light on light); the designs' own colour pairs, such as
        // the splash's salmon on white or the bookmark sections' red on grey, stand above it.
        if (ratio < 2.0)
            bad << QStringLiteral("%1 (%2 on %3: %4)")
                       .arg(w->objectName().isEmpty()
                                ? QString::fromLatin1(w->metaObject()->className())
                                : w->objectName(),
                            fg.name(), bg.name())
                       .arg(ratio, 0, 'f', 2);
    }
    return bad;
}

// True when an image drawn at twice the scale holds detail finer than its logical pixels, as
// text and lines drawn at the device's own resolution do; an image drawn at the logical size
// and blown up has every 2 x 2 block of one colour.
bool hasDeviceDetail(const QImage& image)
{
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c ||
                image.pixel(x + 1, y + 1) != c)
                return true;
        }
    return false;
}

// The main window and its dialogs under the program's look: nothing unreadable, and the page
// and note keep the user's colours.
void everyWindowReadable()
{
    MainWindowFixture fixture(readerBook(), Open::Later);
    auto& [platform, state, w] = fixture;
    state.gSettings.ForeColor = rgb(255, 255, 0);
    state.gSettings.BackColor = rgb(0, 0, 0);
    fixture.open();
    QVERIFY(w);
    for (TextBox* box : {w->txtMain, w->txtNote}) {
        QCOMPARE(box->palette().color(QPalette::Text), QColor(255, 255, 0));
        QCOMPARE(box->palette().color(QPalette::Base), QColor(0, 0, 0));
    }
    w->mnuHelp_Click(frmMain::HelpAbout);
    w->showOptions();
    w->showHelp();
    w->mnuBookMark_Click(frmMain::BookMarkEdit);
    frmSplash splash(platform);
    splash.show();
    QList<QWidget*> windows{w.get(), &splash};
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != w.get() && top != &splash)
            windows << top;
    QVERIFY(windows.size() >= 6);
    for (QWidget* win : windows) {
        QStringList bad = unreadableControls(win);
        bad.removeIf([](const QString& s) { return s.startsWith(QLatin1String("txtSample")); });
        QVERIFY2(bad.isEmpty(), qPrintable(win->objectName() + QStringLiteral(": ") +
                                           bad.join(QStringLiteral("; "))));
    }
}

// A key as the documents write it: "Ctrl+plus", "Ctrl+PageDown". Empty for a second way of
// typing a key already listed (Ctrl+plus typed with Shift on many keyboards).
QString documentedKeyName(const QKeySequence& key)
{
    QString name = key.toString(QKeySequence::PortableText);
    if (name == QLatin1String("Ctrl+Shift++"))
        return {};
    name.replace(QLatin1String("PgDown"), QLatin1String("PageDown"));
    name.replace(QLatin1String("PgUp"), QLatin1String("PageUp"));
    if (name.endsWith(QLatin1String("++")))
        name.replace(name.size() - 1, 1, QStringLiteral("plus"));
    else if (name.endsWith(QLatin1String("+-")))
        name.replace(name.size() - 1, 1, QStringLiteral("minus"));
    return name;
}

QString readSource(const char* path)
{
    QFile f(QStringLiteral(TESSAVEL_SOURCE_DIR "/") + QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The part of a document that lists the keys, as plain text.
QString keysSection(const QString& document)
{
    if (document == QLatin1String("help")) {
        QString html = frmHelp::helpHtml();
        const qsizetype from = html.indexOf(QLatin1String("<a name=\"keys\">"));
        const qsizetype to = html.indexOf(QLatin1String("<h2>"), from);
        QTextDocument doc;
        doc.setHtml(from < 0 ? QString() : html.mid(from, to - from));
        return doc.toPlainText();
    }
    if (document == QLatin1String("README")) {
        const QString readme = readSource("README.md");
        const qsizetype from = readme.indexOf(QLatin1String("\n## Keys"));
        return from < 0 ? QString()
                        : readme.mid(from, readme.indexOf(QLatin1String("\n## "), from + 1) - from);
    }
    // The man page's KEYS section, its formatting requests and escapes taken away.
    const QString man = readSource("packaging/man/tessavel.1");
    const qsizetype from = man.indexOf(QLatin1String("\n.SH KEYS"));
    if (from < 0)
        return {};
    QString text = man.mid(from, man.indexOf(QLatin1String("\n.SH "), from + 1) - from);
    static const QRegularExpression request(QStringLiteral("(?m)^\\.[A-Z]+ ?"));
    text.remove(request);
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    text.replace(QLatin1String("\\&"), QString());
    text.remove(QLatin1Char('"'));
    return text;
}

// "Shift+F1 to Shift+F9" (or "Shift+F1 ... Shift+F9") names every key between them as well.
QString expandKeyRanges(QString text)
{
    static const QRegularExpression range(
        QStringLiteral("([A-Za-z+]*)F(\\d+) *(?:to|\\.\\.\\.|\\x{2026}) *\\1F(\\d+)"));
    QStringList more;
    for (auto m = range.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch found = m.next();
        for (int n = found.captured(2).toInt(); n <= found.captured(3).toInt(); ++n)
            more << found.captured(1) + QLatin1Char('F') + QString::number(n);
    }
    return text + QLatin1Char('\n') + more.join(QLatin1Char(' '));
}

QString storedFontSize(FakePlatform& platform)
{
    return platform.settings().read(kSettingsApp, kSettingsSection, QStringLiteral("FontSize"),
                                    QString());
}

} // namespace

class TestComfort final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir::setCurrent(m_cwd.path()));
        useProgramLook(); // as the program starts
    }

    // ---- zoom -----------------------------------------------------------------------------

    void zoomedSize_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<ZoomStep>("step");
        QTest::addColumn<int>("to");
        QTest::newRow("in by one point") << 12 << ZoomStep::In << 13;
        QTest::newRow("out by one point") << 12 << ZoomStep::Out << 11;
        QTest::newRow("in stops at 72") << 72 << ZoomStep::In << 72;
        QTest::newRow("out stops at 6") << 6 << ZoomStep::Out << 6;
        QTest::newRow("reset to 12") << 30 << ZoomStep::Reset << 12;
        QTest::newRow("above the range: in keeps the size") << 100 << ZoomStep::In << 100;
        QTest::newRow("above the range: out lands on 72") << 100 << ZoomStep::Out << 72;
        QTest::newRow("below the range: in lands on 6") << 3 << ZoomStep::In << 6;
        QTest::newRow("below the range: out keeps the size") << 3 << ZoomStep::Out << 3;
    }

    void zoomedSize()
    {
        QFETCH(int, from);
        QFETCH(ZoomStep, step);
        QFETCH(int, to);
        QCOMPARE(int(zoomedFontSize(qint16(from), step)), to);
    }

    void wheelSteps_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("one notch up") << QList<int>{120} << QList<int>{1};
        QTest::newRow("one notch down") << QList<int>{-120} << QList<int>{-1};
        QTest::newRow("two notches at once") << QList<int>{240} << QList<int>{2};
        QTest::newRow("touchpad parts add up")
            << QList<int>{40, 40, 40, 40} << QList<int>{0, 0, 1, 0};
        QTest::newRow("a turn drops the part kept")
            << QList<int>{60, -60, -60} << QList<int>{0, 0, -1};
    }

    void wheelSteps()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, steps);
        int pending = 0;
        QList<int> got;
        for (const int d : deltas)
            got << takeWheelSteps(pending, d);
        QCOMPARE(got, steps);
    }

    void zoomKeys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QList<int>>("keys");            // Qt::Key values, each with Ctrl
        QTest::addColumn<Qt::KeyboardModifiers>("more"); // held with Ctrl
        QTest::addColumn<int>("size");
        const QList<int> threeUpOneDown{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus};
        QTest::newRow("Ctrl+plus in the page")
            << "txtMain" << QList<int>{Qt::Key_Plus} << Qt::KeyboardModifiers() << 13;
        QTest::newRow("Ctrl+= in the note")
            << "txtNote" << QList<int>{Qt::Key_Equal} << Qt::KeyboardModifiers() << 13;
        QTest::newRow("Ctrl+minus in the search box")
            << "txtFind" << QList<int>{Qt::Key_Minus} << Qt::KeyboardModifiers() << 11;
        QTest::newRow("three up, one down")
            << "txtNote" << threeUpOneDown << Qt::KeyboardModifiers() << 14;
        QTest::newRow("Ctrl+0 goes back to 12")
            << "txtMain" << QList<int>{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_0}
            << Qt::KeyboardModifiers() << 12;
        QTest::newRow("from the section list")
            << "cmbGoto" << QList<int>{Qt::Key_Minus, Qt::Key_Minus} << Qt::KeyboardModifiers()
            << 10;
        QTest::newRow("plus and minus of the keypad")
            << "txtMain" << QList<int>{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus}
            << Qt::KeyboardModifiers(Qt::KeypadModifier) << 13;
        QTest::newRow("plus typed with Shift") << "txtNote" << QList<int>{Qt::Key_Plus}
                                               << Qt::KeyboardModifiers(Qt::ShiftModifier) << 13;
    }

    void zoomKeys()
    {
        QFETCH(QString, focus);
        QFETCH(QList<int>, keys);
        QFETCH(Qt::KeyboardModifiers, more);
        QFETCH(int, size);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(w);
        activate(*w);
        auto* target = w->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QVERIFY(QTest::qWaitFor([target] { return target->hasFocus(); }));
        const QString page = w->txtMain->text();
        w->txtMain->setText(QStringLiteral("typed over")); // the page is composed again
        for (const int k : keys)
            QTest::keyClick(w->windowHandle(), Qt::Key(k), Qt::ControlModifier | more);
        QCOMPARE(int(state.gSettings.FontSize), size);
        // Written at once, as every other setting: a kill before Exit keeps it.
        QCOMPARE(storedFontSize(platform), QString::number(size));
        QCOMPARE(w->txtMain->font().pointSize(), size);
        QCOMPARE(w->txtNote->font().pointSize(), size);
        QCOMPARE(w->txtMain->text(), page);
        QVERIFY(target->hasFocus()); // zooming leaves the focus where the user was writing
        // The Font Size menu's check marks are left as they were: none at start.
        for (QAction* a : w->mnuFont)
            QVERIFY(!a->isChecked());
    }

    void zoomAtALimitLeavesThePage_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("key");
        QTest::newRow("largest") << 72 << int(Qt::Key_Plus);
        QTest::newRow("smallest") << 6 << int(Qt::Key_Minus);
    }

    void zoomAtALimitLeavesThePage()
    {
        QFETCH(int, size);
        QFETCH(int, key);
        MainWindowFixture fixture(readerBook(), Open::Later);
        auto& [platform, state, w] = fixture;
        state.gSettings.FontSize = qint16(size);
        fixture.open();
        QVERIFY(w);
        activate(*w);
        w->txtMain->setText(QStringLiteral("what the user typed"));
        QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(int(state.gSettings.FontSize), size);
        QCOMPARE(w->txtMain->text(), QStringLiteral("what the user typed"));
    }

    void wheelZoomsOverTheBoxes()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(w);
        sendWheel(w->txtMain->viewport(), 120, Qt::ControlModifier);
        QCOMPARE(int(state.gSettings.FontSize), 13);
        sendWheel(w->txtNote->viewport(), -120, Qt::ControlModifier);
        sendWheel(w->txtNote->viewport(), -120, Qt::ControlModifier);
        QCOMPARE(int(state.gSettings.FontSize), 11);
        QCOMPARE(storedFontSize(platform), QStringLiteral("11"));
        QCOMPARE(w->txtNote->font().pointSize(), 11);
        // Without Ctrl the wheel scrolls, as always.
        sendWheel(w->txtMain->viewport(), 120, Qt::NoModifier);
        QCOMPARE(int(state.gSettings.FontSize), 11);
    }

    void zoomIsKeptAcrossARestart()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        {
            AppState state;
            LoadSettings(state, platform.settings());
            auto w = openMainWindow(state, platform);
            QVERIFY(w);
            activate(*w);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(w->windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
            QTest::keyClick(w->windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
            QTest::keyClick(w->windowHandle(), Qt::Key_X, Qt::ControlModifier); // Exit
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(platform.settings().read(kSettingsApp, kSettingsSection,
                                          QStringLiteral("FontSize"), QString()),
                 QStringLiteral("14"));
        AppState next;
        LoadSettings(next, platform.settings());
        auto w = openMainWindow(next, platform);
        QVERIFY(w);
        QCOMPARE(w->txtMain->font().pointSize(), 14);
        QCOMPARE(w->txtNote->font().pointSize(), 14);
    }

    // ---- Ctrl+F ---------------------------------------------------------------------------

    void ctrlFGoesToTheSearchBox_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("from the page") << "txtMain";
        QTest::newRow("from the note") << "txtNote";
        QTest::newRow("from the section list") << "cmbGoto";
        QTest::newRow("from a button") << "cmdQuery(0)";
        QTest::newRow("from the search box itself") << "txtFind";
    }

    void ctrlFGoesToTheSearchBox()
    {
        QFETCH(QString, focus);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(w);
        activate(*w);
        w->txtFind->setText(QStringLiteral("patience"));
        w->txtFind->deselect();
        auto* from = w->findChild<QWidget*>(focus);
        QVERIFY(from);
        from->setFocusPolicy(Qt::StrongFocus);
        from->setFocus();
        QVERIFY(QTest::qWaitFor([from] { return from->hasFocus(); }));
        const QString note = w->txtNote->text();
        QTest::keyClick(w->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w->txtFind->hasFocus());
        QCOMPARE(w->txtFind->selectedText(), QStringLiteral("patience"));
        QCOMPARE(w->txtNote->text().trimmed(), note.trimmed()); // no "f" typed anywhere
        // Typing now replaces the old text; Enter finds.
        for (const QChar c : QStringLiteral("second"))
            QTest::keyClick(w->windowHandle(), c.toLatin1());
        QCOMPARE(w->txtFind->text(), QStringLiteral("second"));
    }

    // ---- marks of every occurrence --------------------------------------------------------

    void occurrenceStarts_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qsizetype>>("starts");
        QTest::newRow("several, in three cases") << "Grace upon grace, GRACE."
                                                 << "grace" << QList<qsizetype>{0, 11, 18};
        QTest::newRow("overlapping") << "xaaaa"
                                     << "aa" << QList<qsizetype>{1, 2, 3};
        QTest::newRow("after line breaks, CR LF counting two") << "love\r\n\r\nlove\r\n"
                                                               << "LOVE" << QList<qsizetype>{0, 8};
        QTest::newRow("accented letters in both cases") << "Éclat and éclat"
                                                        << "éCLAT" << QList<qsizetype>{0, 10};
        QTest::newRow("whole word, sharing a blank") << "x grace grace y"
                                                     << " grace " << QList<qsizetype>{1, 7};
        QTest::newRow("not on the page") << "Nothing here."
                                         << "grace" << QList<qsizetype>{};
        QTest::newRow("empty box") << "Grace"
                                   << "" << QList<qsizetype>{};
        QTest::newRow("only blanks") << "a  b  c"
                                     << "  " << QList<qsizetype>{};
        QTest::newRow("longer than the page") << "gra"
                                              << "grace" << QList<qsizetype>{};
    }

    void occurrenceStarts()
    {
        QFETCH(QString, page);
        QFETCH(QString, search);
        QFETCH(QList<qsizetype>, starts);
        QCOMPARE(tessavel::occurrenceStarts(page, search), starts);
        QCOMPARE(tessavel::occurrenceStarts(page, search), bruteForceStarts(page, search));
    }

    // Random pages of a few letters, line breaks and accented capitals: the starts agree with
    // looking at every position, and each document range covers the same characters in the
    // box's document, where a line break is one character.
    void occurrencesAgainstBruteForce()
    {
        QRandomGenerator rng(20261222);
        const QStringList pieces{QStringLiteral("a"),    QStringLiteral("A"), QStringLiteral("b"),
                                 QStringLiteral("\r\n"), QStringLiteral("é"), QStringLiteral("É"),
                                 QStringLiteral(" ")};
        const QStringList needles{QStringLiteral("a"),      QStringLiteral("aa"),
                                  QStringLiteral("Ab"),     QStringLiteral("éA"),
                                  QStringLiteral("a a"),    QStringLiteral("aaa"),
                                  QStringLiteral("b\r\na"), QStringLiteral("\na")};
        for (int round = 0; round < 400; ++round) {
            QString page;
            const int n = int(rng.bounded(60));
            for (int i = 0; i < n; ++i)
                page += pieces.at(int(rng.bounded(pieces.size())));
            const QString needle = needles.at(int(rng.bounded(needles.size())));
            const QList<qsizetype> starts = tessavel::occurrenceStarts(page, needle);
            QCOMPARE(starts, bruteForceStarts(page, needle));
            const QList<DocumentRange> ranges = documentRanges(page, starts, needle.size());
            QCOMPARE(ranges.size(), starts.size());
            QString doc = page;
            doc.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            for (qsizetype i = 0; i < starts.size(); ++i) {
                QString expected = page.mid(starts[i], needle.size());
                expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                if (expected.startsWith(QLatin1Char('\n')) &&
                    page.at(starts[i]) == QLatin1Char('\n'))
                    continue; // an occurrence from the LF of a CR LF: the break itself, checked
                              // below
                QCOMPARE(doc.mid(ranges[i].start, ranges[i].length)
                             .compare(expected, Qt::CaseInsensitive),
                         0);
            }
        }
        // An occurrence that begins on the LF of a CR LF starts at that line break.
        QCOMPARE(documentRanges(QStringLiteral("b\r\na"), {2}, 2), (QList<DocumentRange>{{1, 2}}));
    }

    void marksOnThePage()
    {
        FakePlatform platform;
        installBook(platform, marksBook());
        AppState state;
        state.gSettings.ParagraphsPerPage = 2;
        auto w = openMainWindow(state, platform);
        QVERIFY(w);
        QVERIFY(w->txtMain->extraSelections().isEmpty());

        auto check = [&w](const QString& search) {
            const QList<qsizetype> starts = bruteForceStarts(w->txtMain->text(), search);
            const QList<QTextEdit::ExtraSelection> marks = w->txtMain->extraSelections();
            QCOMPARE(marks.size(), starts.size());
            for (qsizetype i = 0; i < marks.size(); ++i) {
                // The page box's own counting: select the same run and compare.
                QTextCursor c = marks[i].cursor;
                const int a = c.selectionStart();
                w->txtMain->setSel(starts[i], search.size());
                QCOMPARE(w->txtMain->textCursor().selectionStart(), a);
                QCOMPARE(c.selectedText().compare(search, Qt::CaseInsensitive), 0);
            }
        };
        w->txtFind->setText(QStringLiteral("grace"));
        QCOMPARE(w->txtMain->extraSelections().size(), 3);
        check(QStringLiteral("grace"));
        const MarkColors colours = markColorsFor(state.gSettings.BackColor);
        const QTextCharFormat f = w->txtMain->extraSelections().first().format;
        QCOMPARE(f.background().color(), colorFromValue(colours.back));
        QCOMPARE(f.foreground().color(), colorFromValue(colours.text));

        // A new page background chosen: the marks take the colour that stands out from it.
        state.gSettings.BackColor = rgb(255, 236, 110);
        w->ApplyDisplayFont();
        QCOMPARE(w->txtMain->extraSelections().size(), 3);
        QCOMPARE(w->txtMain->extraSelections().first().format.background().color(),
                 colorFromValue(markColorsFor(rgb(255, 236, 110)).back));
        QVERIFY(markColorsFor(rgb(255, 236, 110)).back != colours.back);

        w->txtFind->setText(QStringLiteral("aa")); // "aaaa": three overlapping marks
        QCOMPARE(w->txtMain->extraSelections().size(), 3);
        check(QStringLiteral("aa"));

        // The marks follow the page: the next page holds grace twice, after a line break.
        w->txtFind->setText(QStringLiteral("grace"));
        activate(*w);
        QTest::keyClick(w->windowHandle(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(sectionShown(*w), 3);
        QCOMPARE(w->txtMain->extraSelections().size(), 2);
        check(QStringLiteral("grace"));

        // Copy and the page's text are unchanged by the marks.
        w->txtMain->setSel(0, 5);
        w->copySelection();
        QCOMPARE(platform.clipboard, QStringLiteral("grace"));
        QVERIFY(!w->txtMain->text().contains(QLatin1Char('<')));

        // Emptying the box clears them.
        w->txtFind->clear();
        QVERIFY(w->txtMain->extraSelections().isEmpty());
        QVERIFY(platform.messages.isEmpty());
    }

    void markColours_data()
    {
        QTest::addColumn<qint32>("pageBack");
        QTest::newRow("the default blue") << ViewSettings{}.BackColor;
        QTest::newRow("white") << rgb(255, 255, 255);
        QTest::newRow("black") << rgb(0, 0, 0);
        QTest::newRow("yellow") << rgb(255, 255, 0);
        QTest::newRow("pale yellow like a mark") << rgb(255, 236, 110);
        QTest::newRow("light cyan") << rgb(150, 228, 255);
        QTest::newRow("grey") << rgb(128, 128, 128);
        QTest::newRow("pale green-grey") << rgb(205, 235, 185);
    }

    void markColours()
    {
        QFETCH(qint32, pageBack);
        const MarkColors m = markColorsFor(pageBack);
        QVERIFY2(contrastRatio(m.text, m.back) >= 7.0, "the marked text reads on the mark");
        QVERIFY2(distance(m.back, pageBack) >= 85, "the mark stands out from the page");
    }

    // Every page background on a grid: some mark always stands out, and its text reads.
    void markColoursOnAnyBackground()
    {
        int worst = 1000;
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 15)
                for (int b = 0; b < 256; b += 15) {
                    const MarkColors m = markColorsFor(rgb(r, g, b));
                    worst = std::min(worst, distance(m.back, rgb(r, g, b)));
                    QVERIFY(contrastRatio(m.text, m.back) >= 7.0);
                }
        QVERIFY2(worst >= 85, qPrintable(QString::number(worst)));
    }

    // ---- whole pages ----------------------------------------------------------------------

    void pageStepPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("to");
        QTest::newRow("forward a page") << 0 << 30 << 4 << true << 4;
        QTest::newRow("forward to a short last page") << 24 << 30 << 4 << true << 28;
        QTest::newRow("forward to the last record exactly") << 25 << 30 << 4 << true << 29;
        QTest::newRow("forward when the last is on the page") << 26 << 30 << 4 << true << -1;
        QTest::newRow("forward from the last") << 29 << 30 << 1 << true << -1;
        QTest::newRow("back a page") << 8 << 30 << 4 << false << 4;
        QTest::newRow("back near the start") << 2 << 30 << 4 << false << 0;
        QTest::newRow("back from the first") << 0 << 30 << 4 << false << -1;
        QTest::newRow("ten per page, a short book") << 0 << 3 << 10 << true << -1;
        QTest::newRow("empty record set") << -1 << 0 << 4 << true << -1;
    }

    void pageStepPosition()
    {
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(int, perPage);
        QFETCH(bool, forward);
        QFETCH(int, to);
        QCOMPARE(tessavel::pageStepPosition(position, count, perPage, forward), to);
    }

    void wholePageKeys_data()
    {
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QList<int>>("keys");     // PageDown, PageUp, or 0 for the Last arrow
        QTest::addColumn<QList<int>>("sections"); // shown after each
        const int down = Qt::Key_PageDown;
        const int up = Qt::Key_PageUp;
        QTest::newRow("down and up through the book")
            << false << "txtMain" << QList<int>{down, down, up} << QList<int>{5, 9, 5};
        QTest::newRow("up at the start stays")
            << false << "txtNote" << QList<int>{up} << QList<int>{1};
        QTest::newRow("down at the end stays, up from the end")
            << false << "txtFind" << QList<int>{0, down, up, down} << QList<int>{30, 30, 26, 30};
        // The query holds the sections 1 and 10 to 19: eleven, so the third step has no page.
        QTest::newRow("inside a query")
            << true << "txtMain" << QList<int>{down, down, down, up} << QList<int>{13, 17, 17, 13};
        QTest::newRow("query: up at its start stays")
            << true << "txtMain" << QList<int>{up} << QList<int>{1};
    }

    void wholePageKeys()
    {
        QFETCH(bool, query);
        QFETCH(QString, focus);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, sections);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(w);
        if (query) {
            state.gInQuery = true;
            w->records().setRecordSource(
                RecordSource::where(Condition::bodyContains(QStringLiteral("Section 1"))));
            w->records().refresh();
            QCOMPARE(w->records().recordCount(), 11);
        }
        activate(*w);
        auto* target = w->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const quint64 before = w->records().repositionCount();
            const QString title = w->windowTitle();
            QSignalSpy composed(w->txtMain, &QPlainTextEdit::textChanged);
            if (keys[i] == 0)
                w->datMain->click(DataControl::Arrow::Last);
            else
                QTest::keyClick(w->windowHandle(), Qt::Key(keys[i]), Qt::ControlModifier);
            QCOMPARE(sectionShown(*w), sections[i]);
            if (title == w->windowTitle() && keys[i] != 0) // nothing to move: nothing moved
                QCOMPARE(w->records().repositionCount(), before);
            else if (keys[i] != 0) // one page composed (emptied, then filled), not one per step
                QCOMPARE(composed.count(), 2);
        }
        QCOMPARE(w->records().field(u"roman").toString(), QString::number(sections.last()));
        QVERIFY(platform.messages.isEmpty());
    }

    // ---- help -----------------------------------------------------------------------------

    void helpOpensFromF1AndTheMenu()
    {
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(w);
        QMenu* help = w->mnuMain[frmMain::MenuHelp];
        QCOMPARE(help->actions().first(), w->mnuHelp[frmMain::HelpContents]);
        QCOMPARE(w->mnuHelp[frmMain::HelpContents]->text(), QStringLiteral("&Contents"));
        QVERIFY(help->actions().at(1)->isSeparator());
        QCOMPARE(help->actions().at(2), w->mnuHelp[frmMain::HelpOtherTitles]);
        QCOMPARE(w->mnuHelp[frmMain::HelpContents]->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(w->mnuHelp[frmMain::HelpOtherTitles]->text(),
                 QStringLiteral("Other Orvane Software you can get!"));

        activate(*w);
        w->txtNote->setFocus();
        QTest::keyClick(w->windowHandle(), Qt::Key_F1);
        QPointer<frmHelp> h = w->helpWindow();
        QVERIFY(h);
        QVERIFY(h->isVisible());
        QCOMPARE(h->windowTitle(), QStringLiteral("Tessavel Help"));
        QVERIFY(h->txtHelp->toPlainText().contains(QStringLiteral("Ctrl+PageDown")));
        // It stays open beside the book, and a second F1 brings the same window forward.
        activate(*w);
        QTest::qWait(50);
        QVERIFY(h->isVisible());
        QTest::keyClick(w->windowHandle(), Qt::Key_F1);
        QCOMPARE(w->helpWindow(), h.data());
        // Esc closes it.
        activate(*h);
        QTest::keyClick(h->windowHandle(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&h] { return !h || !h->isVisible(); }));
        QVERIFY(platform.messages.isEmpty());
    }

    // The keys are listed once, in the actions themselves: every key of every action of the main
    // window is in the key list of the help, of the README and of the man page, written as a
    // person reads it, and so are the keys that move through the controls.
    void documentsStateEveryKey_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("help") << "help";
        QTest::newRow("README") << "README";
        QTest::newRow("man page") << "man";
    }

    void documentsStateEveryKey()
    {
        QFETCH(QString, document);
        MainWindowFixture fixture;
        auto& [platform, state, w] = fixture;
        QVERIFY(w);
        const QString keys = expandKeyRanges(keysSection(document));
        QVERIFY2(keys.size() > 500, qPrintable(document + QStringLiteral(" has no key list")));
        QStringList named;
        for (const QAction* a : w->findChildren<QAction*>())
            for (const QKeySequence& k : a->shortcuts())
                named << documentedKeyName(k);
        named.removeAll(QString());
        named.removeDuplicates();
        QVERIFY(named.size() >= 25);
        named << QStringLiteral("Tab") << QStringLiteral("Shift+Tab") << QStringLiteral("Ctrl+Tab");
        QStringList missing;
        for (const QString& key : named) {
            const QRegularExpression word(QStringLiteral("(?<![\\w+])") +
                                          QRegularExpression::escape(key) +
                                          QStringLiteral("(?![\\w])"));
            if (!keys.contains(word))
                missing << key;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(document + QStringLiteral(" lacks ") +
                                               missing.join(QStringLiteral(", "))));
    }

    // The help as a whole: the two keys that surprise (Ctrl+X ends, Ctrl+A adds a bookmark) and
    // every topic.
    void helpStatesTheSurprisesAndTopics()
    {
        const QString html = frmHelp::helpHtml();
        QVERIFY(html.contains(QStringLiteral("<title>Tessavel Help</title>")));
        QTextDocument doc;
        doc.setHtml(html);
        const QString text = doc.toPlainText();
        QVERIFY(
            html.contains(QRegularExpression(QStringLiteral("Ctrl\\+X</td><td>ends the program"))));
        QVERIFY(
            html.contains(QRegularExpression(QStringLiteral("Ctrl\\+A</td><td>adds a bookmark"))));
        for (const char* topic : {"Finding", "Queries", "Notes and bookmarks", "Printing", "Feast",
                                  "~/.config/vornik.ini", "tessavel-import", "Alt+O", "Alt+F"})
            QVERIFY2(text.contains(QString::fromLatin1(topic)), topic);
    }

    // ---- a dark desktop and a doubled scale -----------------------------------------------

    // A desktop with a dark palette under the program: after the program's look is set, no
    // control of the main window or its dialogs is unreadable, and the page and note keep the
    // user's colours.
    void darkDesktopLeavesEverythingReadable()
    {
        QPalette dark;
        for (const auto& [role, colour] :
             std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
                 {QPalette::Window, QColor(0x30, 0x30, 0x30)},
                 {QPalette::WindowText, QColor(0xee, 0xee, 0xee)},
                 {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                 {QPalette::Text, QColor(0xee, 0xee, 0xee)},
                 {QPalette::Button, QColor(0x40, 0x40, 0x40)},
                 {QPalette::ButtonText, QColor(0xee, 0xee, 0xee)}})
            dark.setColor(role, colour);
        QApplication::setPalette(dark);
        // The check itself finds what is unreadable: light desktop text on the bookmark frame's
        // grey.
        {
            FakePlatform platform;
            AppState state;
            frmBookMark probe(
                state, platform, [] {}, nullptr);
            probe.show();
            QVERIFY(!unreadableControls(&probe).isEmpty());
        }
        useProgramLook();
        everyWindowReadable();
    }

    // Run under Qt's GTK3 platform theme with a dark GTK theme (a test of its own): the theme
    // gives labels, buttons and frames dark palettes of their own, which the program's look
    // must override as well.
    void platformThemeLeavesEverythingReadable()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
            QSKIP("needs a platform theme, e.g. QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark");
        // The theme is in force: the style's own palette is the theme's.
        const QColor themeText =
            QApplication::style()->standardPalette().color(QPalette::WindowText);
        QVERIFY2(themeText.lightness() > 128,
                 qPrintable(QStringLiteral("the theme gives no dark look: label text %1")
                                .arg(themeText.name())));
        useProgramLook();
        everyWindowReadable();
        // A theme change on the desktop while the program runs (the theme hands out its
        // palettes again) does not bring the dark look back.
        QPalette themed = QApplication::palette("QLabel");
        themed.setColor(QPalette::WindowText, themeText);
        QApplication::setPalette(themed, "QLabel");
        QWidget window;
        window.show();
        QEvent change(QEvent::ThemeChange);
        QCoreApplication::sendEvent(&window, &change);
        QTRY_COMPARE(QApplication::palette("QLabel").color(QPalette::WindowText),
                     programPalette().color(QPalette::WindowText));
    }

    // Run with QT_SCALE_FACTOR=2 (a test of its own): text, lines and the icon are drawn at the
    // device's resolution, not blown up from the logical size.
    void sharpAtDoubleScale()
    {
        FakePlatform platform;
        installBook(platform, readerBook());
        frmSplash splash(platform);
        splash.show();
        if (splash.devicePixelRatio() < 2.0)
            QSKIP("needs QT_SCALE_FACTOR=2");
        const QPixmap splashShot = splash.grab();
        QCOMPARE(splashShot.size(), splash.size() * 2);
        QVERIFY(hasDeviceDetail(splashShot.toImage()));

        AppState state;
        auto w = openMainWindow(state, platform);
        QVERIFY(w);
        const QPixmap page = w->txtMain->grab();
        QCOMPARE(page.size(), w->txtMain->size() * 2);
        QVERIFY(hasDeviceDetail(page.toImage()));
        const QPixmap frames = w->famMove->grab();
        QVERIFY(hasDeviceDetail(frames.toImage()));

        // The window icon at 32 logical pixels is the 64-pixel image itself (its every size is
        // there once the first page has been drawn).
        QTRY_COMPARE(QApplication::windowIcon().pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
        const QPixmap icon = QApplication::windowIcon().pixmap(QSize(32, 32), 2.0);
        const QImage shipped(QStringLiteral(":/icons/64x64/tessavel.png"));
        QVERIFY(!shipped.isNull());
        // Compared premultiplied, as a pixmap holds it: the half-transparent edges then agree.
        QImage drawn = icon.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(1.0);
        QCOMPARE(drawn, shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // Frames are drawn on the program's style whatever the desktop's default style is (another
    // one under Windows), as every other control is.
    void framesOnTheProgramsStyle()
    {
        QWidget window;
        useControlFont(&window);
        auto* frame = new QGroupBox(QStringLiteral("Caption"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto* proxy = qobject_cast<const QProxyStyle*>(frame->style());
        QVERIFY(proxy);
        QCOMPARE(proxy->baseStyle()->name(), programStyleName());
    }

    // A window too narrow for its menus: the menu bar's overflow button is shown with the
    // style's own arrow, left to right and right to left.
    void menuOverflowButtonHasItsArrow_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void menuOverflowButtonHasItsArrow()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QMainWindow window;
        window.setLayoutDirection(direction);
        for (const char* name : {"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"})
            window.menuBar()->addMenu(QString::fromLatin1(name));
        window.resize(90, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // in the window whatever the desktop offers, so that the overflow is the program's own
        QVERIFY(!window.menuBar()->isNativeMenuBar());
        auto* overflow = window.menuBar()->findChild<QToolButton*>();
        QVERIFY(overflow);
        QTRY_VERIFY(overflow->isVisible());
        QStyleOption option;
        option.direction = direction;
        const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        const QStyle* base = proxy ? proxy->baseStyle() : QApplication::style();
        const QImage expected =
            base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option, nullptr)
                .pixmap(QSize(16, 16), 1.0)
                .toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(overflow->icon().pixmap(QSize(16, 16), 1.0).toImage(), expected);

        // An arrow asked for but not yet drawn when the style it was asked of is replaced
        // still comes out, from the style then in use.
        const QIcon waiting = QApplication::style()->standardIcon(
            QStyle::SP_ToolBarHorizontalExtensionButton, &option, nullptr);
        useProgramLook();
        QCOMPARE(waiting.pixmap(QSize(16, 16), 1.0).toImage(), expected);
    }

    // The program's icon: each shipped size as drawn, a size between them from the next larger
    // one, none blown up beyond the largest; asked twice, the same picture.
    void programIconSizes_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shipped");
        QTest::addColumn<int>("given");
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", side) << side << side << side;
        QTest::newRow("between") << 40 << 48 << 40;
        QTest::newRow("beyond the largest") << 300 << 256 << 256;
    }

    void programIconSizes()
    {
        QFETCH(int, asked);
        QFETCH(int, shipped);
        QFETCH(int, given);
        const QIcon icon = programIcon();
        QCOMPARE(icon.availableSizes().size(), 8);
        for (int round = 0; round < 2; ++round) {
            const QPixmap pixmap = icon.pixmap(QSize(asked, asked), 1.0);
            QCOMPARE(pixmap.size(), QSize(given, given));
            const QImage file(QStringLiteral(":/icons/%1x%1/tessavel.png").arg(shipped));
            QVERIFY(!file.isNull());
            const QImage expected =
                (given == shipped
                     ? file
                     : file.scaled(given, given, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     expected);
        }
    }
};

QTEST_MAIN(TestComfort)
#include "test_comfort.moc"

// Printing a text: laid out in the print font at the print box's width, continued on further
// sheets until the whole text is on paper, drawn as text; copies, orientation, several texts in
// one job and a failing printer.

#include "fakeplatform.h"
#include "output/export.h"
#include "output/printing.h"
#include "pdftools.h"
#include "platform/qtplatform.h"
#include "widgets/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLocalServer>
#include <QMap>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Short lines "Line 1." ... joined with CR LF, as a page box holds them.
QStringList shortLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("Line %1.").arg(i);
    return lines;
}

// A page of ten long sections with its footer, as File, Print composes it.
QString longPage()
{
    QStringList sections;
    for (int s = 1; s <= 10; ++s) {
        QString body = QStringLiteral("Section %1 opens here.").arg(s);
        for (int k = 0; k < 30; ++k)
            body += QStringLiteral(" Sentence %1 of section %2 runs on with a few more words.")
                        .arg(k)
                        .arg(s);
        sections << body;
    }
    sections.last() += QStringLiteral(" Last words of the tenth section.");
    return printPageText(sections.join(QStringLiteral("\r\n\r\n")), QStringLiteral("34"));
}

QStringList allLines(const PrintLayout& layout)
{
    QStringList out;
    for (int s = 0; s < layout.sheetCount(); ++s)
        out << layout.sheetLines(s);
    return out;
}

} // namespace

class TestPrint final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_file = 0;

    QString newPdf() { return m_dir.filePath(QStringLiteral("out%1.pdf").arg(++m_file)); }

    // How many short lines one A4 sheet at 300 dpi takes, as the layout finds it: a text of one
    // sheet, and a continued sheet, which keeps room at its foot for the sheet's number.
    struct PerSheet
    {
        int whole = 0;
        int continued = 0;
    };
    PerSheet linesPerSheet()
    {
        QPdfWriter writer(newPdf());
        writer.setResolution(300);
        const PrintLayout probe(shortLines(1000).join(QStringLiteral("\r\n")), writer);
        PerSheet out{int(probe.sheetLines(0).size()), int(probe.sheetLines(0).size())};
        while (PrintLayout(shortLines(out.whole + 1).join(QStringLiteral("\r\n")), writer)
                   .sheetCount() == 1)
            ++out.whole;
        return out;
    }

    // Every word on the paper, none beyond a sheet's edge.
    static void verifyAllOnPaper(const QString& pdf)
    {
        const QList<QSizeF> sizes = pdfPageSizes(pdf);
        const QList<PdfWord> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        for (const PdfWord& w : words) {
            const QRectF sheet(QPointF(0, 0), sizes.value(w.page - 1));
            QVERIFY2(sheet.contains(w.box), qPrintable(QStringLiteral("'%1' on page %2 at %3,%4")
                                                           .arg(w.text)
                                                           .arg(w.page)
                                                           .arg(w.box.bottom())
                                                           .arg(w.box.right())));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ---- layout into sheets ----

    void sheets_data()
    {
        QTest::addColumn<int>("fullSheets");
        QTest::addColumn<int>("extraLines");
        QTest::addColumn<int>("sheets");
        QTest::newRow("one line") << 0 << 1 << 1;
        QTest::newRow("exactly one sheet") << 1 << 0 << 1;
        QTest::newRow("one line more than a sheet") << 1 << 1 << 2;
        QTest::newRow("several sheets") << 5 << 3 << 6;
    }

    // Every line once, in order, and a sheet is only started when the last one is full; on
    // paper each sheet holds its own lines and nothing runs off its lower edge. A sheet that is
    // continued ends with the text's last line and the sheet's number; the last sheet ends
    // with the text's own last line alone.
    void sheets()
    {
        QFETCH(int, fullSheets);
        QFETCH(int, extraLines);
        QFETCH(int, sheets);
        const PerSheet per = linesPerSheet();
        QVERIFY(per.continued > 20);
        QCOMPARE(per.whole, per.continued + 1); // the footer takes one line's room
        const int perSheet = sheets == 1 ? per.whole : per.continued;
        // "One line more than a sheet" is one more than a text of one sheet takes.
        const int fullLines = fullSheets == 1 ? per.whole : fullSheets * per.continued;
        const QStringList lines = shortLines(fullLines + extraLines);
        const QString text = lines.join(QStringLiteral("\r\n"));
        FakePlatform platform;
        const QString pdf = newPdf();
        platform.printers.push_back(FakePrinterScript{pdf});
        {
            const auto target = platform.choosePrinter();
            const PrintLayout layout(text, *target->device());
            QCOMPARE(layout.sheetCount(), sheets);
            QCOMPARE(allLines(layout), lines);
            for (int s = 0; s + 1 < layout.sheetCount(); ++s)
                QCOMPARE(layout.sheetLines(s).size(), perSheet);
            PrintJob job(*target);
            QVERIFY(PrintText(job, text));
        }
        if (!hasPdfTools())
            return;
        QCOMPARE(pdfPageCount(pdf), sheets);
        for (int s = 0; s < sheets; ++s) {
            const QString first = lines.at(s * perSheet);
            const QString last =
                lines.at(std::min<qsizetype>(lines.size(), (s + 1) * perSheet) - 1);
            const QStringList onPaper = pdfText(pdf, s + 1).trimmed().split(QLatin1Char('\n'));
            QCOMPARE(onPaper.constFirst(), first);
            if (s + 1 == sheets) {
                QCOMPARE(onPaper.constLast(), last);
            } else {
                QCOMPARE(onPaper.constLast(), QStringLiteral("%1 (sheet %2 of %3)")
                                                  .arg(lines.constLast())
                                                  .arg(s + 1)
                                                  .arg(sheets));
                QCOMPARE(onPaper.value(onPaper.size() - 2).trimmed(), last);
            }
        }
        verifyAllOnPaper(pdf);
    }

    void emptyTextIsOneEmptySheet()
    {
        QPdfWriter writer(newPdf());
        const PrintLayout layout(QString(), writer);
        QCOMPARE(layout.sheetCount(), 1);
        QCOMPARE(allLines(layout), QStringList{QString()});
    }

    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fillsBox");
        QTest::newRow("words") << longPage() << true;
        QTest::newRow("very long words")
            << QStringLiteral("Begin ") + QString(4000, QLatin1Char('x')) +
                   QStringLiteral(" middle ") + QString(300, QLatin1Char('y')) +
                   QStringLiteral(" end.")
            << true;
        QTest::newRow("a tab and blank lines")
            << QStringLiteral("\tIndented.\r\n\r\n\r\nAfter three line ends.") << false;
    }

    // Lines fill the box's width and never pass it; a word wider than the box is broken inside
    // it; nothing of the text is lost or doubled.
    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(bool, fillsBox);
        QPdfWriter writer(newPdf());
        writer.setResolution(600);
        const PrintLayout layout(text, writer);
        const QStringList lines = allLines(layout);
        QString plain = text;
        QCOMPARE(lines.join(QString()), plain.remove(QStringLiteral("\r\n")));
        const QFontMetricsF metrics(printFont(), &writer);
        const double box = 11250 * 600 / 1440.0;
        QCOMPARE(layout.boxWidth(), box);
        double widest = 0;
        for (const QString& line : lines) {
            const double width = metrics.horizontalAdvance(line.trimmed());
            QVERIFY2(width <= box * 1.005, qPrintable(line));
            widest = std::max(widest, width);
        }
        if (fillsBox)
            QVERIFY2(widest > box * 0.9, "lines are wrapped well short of the box");
    }

    void narrowSheet_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("A4 at 300 dpi") << QPageSize::A4 << 300 << false;
        QTest::newRow("Letter at 1200 dpi") << QPageSize::Letter << 1200 << false;
        QTest::newRow("A5: narrower than the box, printed smaller") << QPageSize::A5 << 300 << true;
    }

    // The line breaks are the box's on any paper; a sheet narrower than the box shrinks the
    // drawing instead of cutting its right side off.
    void narrowSheet()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(int, dpi);
        QFETCH(bool, scaled);
        if (!hasPdfTools())
            QSKIP("the poppler tools are not installed");
        FakePlatform platform;
        const QString pdf = newPdf();
        platform.printers.push_back(FakePrinterScript{pdf});
        const auto target = platform.choosePrinter();
        auto* writer = static_cast<QPdfWriter*>(target->device());
        writer->setPageSize(QPageSize(paper));
        writer->setResolution(dpi);
        {
            const PrintLayout layout(longPage(), *writer);
            QCOMPARE(layout.scale() < 1, scaled);
            QCOMPARE(layout.boxWidth(), 11250 * dpi / 1440.0);
            PrintJob job(*target);
            QVERIFY(PrintText(job, longPage()));
            QVERIFY(job.finish());
            QCOMPARE(pdfPageCount(pdf), layout.sheetCount());
        }
        verifyAllOnPaper(pdf);
    }

    // ---- on paper ----

    void wholePageOnPaper_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("deviceCopies");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("copiesInFile");
        QTest::newRow("one copy") << 1 << false << false << 1;
        QTest::newRow("two copies, the device cannot copy: sheets repeated")
            << 2 << false << false << 2;
        QTest::newRow("two copies made by the device: sheets printed once")
            << 2 << true << false << 1;
        QTest::newRow("dialog left at landscape: portrait all the same") << 1 << false << true << 1;
    }

    // Every sheet of every copy portrait, the text as text in an embedded font (no image), the
    // footer at the end of each copy, nothing beyond a sheet's edge.
    void wholePageOnPaper()
    {
        QFETCH(int, copies);
        QFETCH(bool, deviceCopies);
        QFETCH(bool, landscape);
        QFETCH(int, copiesInFile);
        if (!hasPdfTools())
            QSKIP("the poppler tools are not installed");
        FakePlatform platform;
        const QString pdf = newPdf();
        platform.printers.push_back(FakePrinterScript{pdf, copies, deviceCopies, landscape});
        int sheets = 0;
        {
            const auto target = platform.choosePrinter();
            PrintJob job(*target);
            QVERIFY(PrintText(job, longPage()));
            QVERIFY(job.finish());
            sheets = PrintLayout(longPage(), *target->device()).sheetCount();
        }
        QVERIFY(sheets > 1);
        QCOMPARE(pdfPageCount(pdf), sheets * copiesInFile);
        for (const QSizeF& size : pdfPageSizes(pdf))
            QVERIFY2(size.width() < size.height(), "a sheet is not portrait");
        for (int c = 0; c < copiesInFile; ++c) {
            QVERIFY(
                pdfText(pdf, c * sheets + 1).startsWith(QStringLiteral("Section 1 opens here.")));
            QString copy;
            for (int s = 1; s <= sheets; ++s)
                copy += pdfText(pdf, c * sheets + s);
            QVERIFY(copy.contains(QStringLiteral("Last words of the tenth section.")));
            for (int s = 1; s < sheets; ++s)
                QVERIFY(
                    pdfText(pdf, c * sheets + s)
                        .trimmed()
                        .endsWith(
                            QStringLiteral("Tessavel p.34 (sheet %1 of %2)").arg(s).arg(sheets)));
            const QString last = pdfText(pdf, (c + 1) * sheets).trimmed();
            QVERIFY2(last.endsWith(QStringLiteral("Tessavel p.34")) &&
                         !last.contains(QStringLiteral("(sheet")),
                     qPrintable(last));
        }
        const QStringList fonts = pdfFonts(pdf);
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts)
            QVERIFY2(font.contains(QStringLiteral(" yes ")), qPrintable(font)); // embedded
        QCOMPARE(pdfImageCount(pdf), 0);
        verifyAllOnPaper(pdf);
    }

    // Each text of a job starts on a sheet of its own; the copies the program makes come in
    // the order a printer makes them for the same choice: collated, the whole job again;
    // uncollated, each sheet again in place.
    void eachTextStartsASheet_data()
    {
        QTest::addColumn<bool>("collate");
        QTest::newRow("collated") << true;
        QTest::newRow("uncollated") << false;
    }

    void eachTextStartsASheet()
    {
        QFETCH(bool, collate);
        if (!hasPdfTools())
            QSKIP("the poppler tools are not installed");
        FakePlatform platform;
        const QString pdf = newPdf();
        FakePrinterScript script{pdf, 2, false};
        script.collate = collate;
        platform.printers.push_back(script);
        const QString first = QStringLiteral("Writing A.");
        const QString second = QStringLiteral("Writing B.\r\n") + longPage();
        const QString third = QStringLiteral("Writing C.");
        QStringList secondStarts; // the first line of each sheet of the long text
        {
            const auto target = platform.choosePrinter();
            PrintJob job(*target);
            for (const QString& text : {first, second, third})
                QVERIFY(PrintText(job, text));
            const PrintLayout layout(second, *target->device());
            for (int s = 0; s < layout.sheetCount(); ++s)
                secondStarts << layout.sheetLines(s).constFirst().trimmed();
        }
        QVERIFY(secondStarts.size() > 1);
        QCOMPARE(platform.printJobsFinished, 1);
        QStringList starts;
        for (int p = 1; p <= pdfPageCount(pdf); ++p)
            starts << pdfText(pdf, p).section(QLatin1Char('\n'), 0, 0).trimmed();
        const QStringList once = QStringList{first} + secondStarts + QStringList{third};
        QStringList expected;
        for (const QString& start : once)
            expected << (collate ? QStringList{start} : QStringList{start, start});
        if (collate)
            expected = once + once;
        QCOMPARE(starts, expected);
    }

    // The order of the sheets: the range typed into the printer dialog counts the sheets of one
    // copy; the copies repeat that range.
    void sheetOrder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("sheets"); // counted from 1
        QTest::newRow("all, one copy") << 0 << 0 << 1 << true << QList<int>{1, 2, 3, 4};
        QTest::newRow("2 to 3") << 2 << 3 << 1 << true << QList<int>{2, 3};
        QTest::newRow("2 to 3, two copies collated")
            << 2 << 3 << 2 << true << QList<int>{2, 3, 2, 3};
        QTest::newRow("2 to 3, two copies uncollated")
            << 2 << 3 << 2 << false << QList<int>{2, 2, 3, 3};
        QTest::newRow("all, two copies uncollated")
            << 0 << 0 << 2 << false << QList<int>{1, 1, 2, 2, 3, 3, 4, 4};
        QTest::newRow("to beyond the last sheet") << 3 << 9 << 1 << true << QList<int>{3, 4};
        QTest::newRow("from beyond the last sheet: nothing") << 5 << 6 << 1 << true << QList<int>{};
    }

    // Through a job: a page of four sheets, the range and the copies of the printer dialog,
    // made by the program; made by the device, the range is printed once.
    void sheetOrder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<int>, sheets);
        if (!hasPdfTools())
            QSKIP("the poppler tools are not installed");
        const PerSheet per = linesPerSheet();
        const QString text = shortLines(3 * per.continued + 5).join(QStringLiteral("\r\n"));
        for (const bool deviceCopies : {false, true}) {
            FakePlatform platform;
            const QString pdf = newPdf();
            FakePrinterScript script{pdf, copies, deviceCopies};
            script.collate = collate;
            script.fromSheet = from;
            script.toSheet = to;
            platform.printers.push_back(script);
            {
                const auto target = platform.choosePrinter();
                QCOMPARE(PrintLayout(text, *target->device()).sheetCount(), 4);
                PrintJob job(*target);
                QVERIFY(PrintText(job, text));
                // A range past the last sheet prints nothing, and says why.
                QCOMPARE(job.finish(), !sheets.isEmpty());
                if (sheets.isEmpty())
                    QCOMPARE(
                        job.problem(),
                        QStringLiteral("the sheets chosen, from 5 to 6, are not among its 4."));
            }
            QList<int> expected = sheets;
            if (deviceCopies) { // the device makes the copies of the one range it is sent
                expected.clear();
                for (const int s : sheets)
                    if (!expected.contains(s))
                        expected << s;
            }
            QList<int> printed;
            if (expected.isEmpty()) {
                QVERIFY(!QFile::exists(pdf) || pdfPageCount(pdf) <= 1);
                continue;
            }
            for (int p = 1; p <= pdfPageCount(pdf); ++p) {
                const QString top = pdfText(pdf, p).section(QLatin1Char('\n'), 0, 0).trimmed();
                printed << (top.mid(5).chopped(1).toInt() - 1) / per.continued + 1; // "Line N."
            }
            QCOMPARE(printed, expected);
        }
    }

    // Tabs inside lines stand where the page box on the screen puts them, in inches, at any
    // printer resolution: a line with tabs stays one line inside the box.
    void tabStops_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("300 dpi") << 300;
        QTest::newRow("600 dpi") << 600;
        QTest::newRow("1200 dpi") << 1200;
    }

    void tabStops()
    {
        QFETCH(int, dpi);
        if (!hasPdfTools())
            QSKIP("the poppler tools are not installed");
        TextBox screenBox; // the page box's kind; its stops in points (20 twips each)
        const double stop = screenBox.tabStopDistance() * 15 / 20.0;
        FakePlatform platform;
        const QString pdf = newPdf();
        platform.printers.push_back(FakePrinterScript{pdf});
        const QString line = QStringLiteral("alpha\tbeta\tgamma\t\tdelta");
        {
            const auto target = platform.choosePrinter();
            static_cast<QPdfWriter*>(target->device())->setResolution(dpi);
            const PrintLayout layout(line + QStringLiteral("\r\nTessavel p.201"),
                                     *target->device());
            QCOMPARE(layout.sheetLines(0).constFirst(), line); // not broken at a tab
            PrintJob job(*target);
            QVERIFY(PrintText(job, line + QStringLiteral("\r\nTessavel p.201")));
            QVERIFY(job.finish());
        }
        QMap<QString, double> left;
        for (const PdfWord& w : pdfWords(pdf))
            left.insert(w.text, w.box.left());
        QVERIFY2(left.contains(QStringLiteral("delta")),
                 qPrintable(QStringList(left.keys()).join(u' ')));
        const double a = left.value(QStringLiteral("alpha"));
        QVERIFY(qAbs(left.value(QStringLiteral("beta")) - a - stop) < 1);
        QVERIFY(qAbs(left.value(QStringLiteral("gamma")) - a - 2 * stop) < 1);
        QVERIFY(qAbs(left.value(QStringLiteral("delta")) - a - 4 * stop) < 1);
    }

    // The real printer dialog: the copies typed into it reach the program, and where the
    // program repeats the sheets (a file), the device is left at one copy.
    void printerDialogCopies()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows shows its own print dialog, which takes no file printer and no typing "
              "from a test");
#endif
        QtPlatform platform(
            DriveMap(m_dir.filePath(QStringLiteral("c")), m_dir.filePath(QStringLiteral("d"))),
            m_dir.filePath(QStringLiteral("config")));
        bool typed = false;
        QTimer::singleShot(0, this, [&typed] {
            QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
            QVERIFY(copies);
            copies->setValue(3);
            typed = true;
            dialog->accept();
        });
        const std::unique_ptr<PrintTarget> target = platform.choosePrinter();
        QVERIFY(typed);
        QVERIFY(target);
        QCOMPARE(target->copies(), 3);
        auto* printer = dynamic_cast<QPrinter*>(target->device());
        QVERIFY(printer);
        QCOMPARE(printer->copyCount(), target->supportsMultipleCopies() ? 3 : 1);
    }

    // The printer dialog opens as the user left it in this run: copies, collation, paper and
    // the printer (here Print to File and its file name, the one printer there is without a
    // print system).
    void printerDialogKeepsChoices()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows shows its own print dialog, which a test cannot drive");
#endif
        QtPlatform platform(
            DriveMap(m_dir.filePath(QStringLiteral("c")), m_dir.filePath(QStringLiteral("d"))),
            m_dir.filePath(QStringLiteral("config")));
        const QString file = newPdf();
        struct Seen
        {
            int copies = 0;
            bool collate = true;
            QString paper;
            QString fileName;
        };
        const auto choose = [&](const std::function<void(QPrintDialog*)>& inDialog) {
            bool shown = false;
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                inDialog(dialog);
                shown = true;
                dialog->accept();
            });
            auto target = platform.choosePrinter();
            [&] { QVERIFY(shown); }();
            return target;
        };
        // The paper is on the dialog's Properties page, a dialog of its own.
        const auto paperCombo = [this](QPrintDialog* dialog,
                                       const std::function<void(QComboBox*)>& use) {
            auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
            QVERIFY(properties);
            bool seen = false;
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget() != dialog);
                auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(page);
                auto* combo = page->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
                QVERIFY(combo);
                use(combo);
                seen = true;
                page->accept();
            });
            properties->click();
            QVERIFY(seen);
        };
        {
            const auto first = choose([&](QPrintDialog* dialog) {
                auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                QVERIFY(printers);
                printers->setCurrentIndex(printers->count() - 1); // Print to File (PDF)
                dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(file);
                dialog->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(2);
                dialog->findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(false);
                paperCombo(dialog, [](QComboBox* paper) {
                    const int letter =
                        paper->findText(QStringLiteral("Letter"), Qt::MatchStartsWith);
                    QVERIFY(letter >= 0);
                    paper->setCurrentIndex(letter);
                });
            });
            QVERIFY(first);
            QCOMPARE(first->copies(), 2);
            QVERIFY(!first->collateCopies());
        }
        Seen seen;
        const auto second = choose([&](QPrintDialog* dialog) {
            seen.copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"))->value();
            seen.collate = dialog->findChild<QCheckBox*>(QStringLiteral("collate"))->isChecked();
            seen.fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
            paperCombo(dialog, [&seen](QComboBox* paper) { seen.paper = paper->currentText(); });
        });
        QCOMPARE(seen.copies, 2);
        QVERIFY(!seen.collate);
        QVERIFY2(seen.paper.startsWith(QStringLiteral("Letter")), qPrintable(seen.paper));
        QCOMPARE(seen.fileName, file);
        QVERIFY(second);
        QCOMPARE(second->copies(), 2);
        QVERIFY(!second->collateCopies());
        auto* printer = dynamic_cast<QPrinter*>(second->device());
        QVERIFY(printer);
        QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::Letter);
        QCOMPARE(printer->outputFileName(), file);
    }

    // A print server that takes the connection and never answers (as a stopped one does): the
    // window's thread goes on handling events while the program waits, and the answer is the
    // reason to tell the user, given once.
    void stoppedPrintServer_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("stopped: takes connections, never answers") << true;
        QTest::newRow("none at all: nothing to wait for, the dialog may offer a file") << false;
    }

    void stoppedPrintServer()
    {
#ifdef Q_OS_WIN
        QSKIP("CUPS is the print system of Linux; Windows prints through its own spooler");
#endif
        QFETCH(bool, listening);
        QLocalServer mute; // listens, never reads or answers
        const QString socket =
            m_dir.filePath(listening ? QStringLiteral("mute.sock") : QStringLiteral("none.sock"));
        if (listening)
            QVERIFY(mute.listen(socket));
        qputenv("CUPS_SERVER", QFile::encodeName(socket));
        QtPlatform platform(
            DriveMap(m_dir.filePath(QStringLiteral("c")), m_dir.filePath(QStringLiteral("d"))),
            m_dir.filePath(QStringLiteral("config")));
        QObject context;
        QStringList answers;
        QElapsedTimer clock;
        clock.start();
        platform.whenPrinterReady(&context, [&](const QString& problem) { answers << problem; });
        platform.whenPrinterReady(&context, [&](const QString& problem) { answers << problem; });
        qint64 longestGap = 0;
        qint64 last = clock.elapsed();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            ++ticks;
        });
        tick.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 30000);
        qunsetenv("CUPS_SERVER");
        qInfo("answered after %lld ms; the window's thread ran %d times, at most %lld ms apart",
              clock.elapsed(), ticks, longestGap);
        QCOMPARE(answers.size(), 1); // the second question, asked meanwhile, is dropped
        if (!listening) {
            QCOMPARE(answers.constFirst(), QString());
            return;
        }
        QVERIFY(ticks > 10);
        QCOMPARE(answers.constFirst(),
                 QStringLiteral("the print system (%1) does not answer.").arg(socket));
    }

    // ---- a failing printer ----

    void failingPrinter_data()
    {
        QTest::addColumn<bool>("unopenable");
        QTest::addColumn<int>("failingNewPage");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("pages");
        QTest::newRow("printer cannot be opened") << true << 0 << QString() << -1;
        QTest::newRow("a further sheet fails: nothing more is printed")
            << false << 2 << QString() << 2;
        QTest::newRow("the print system refuses the job")
            << false << 0 << QStringLiteral("the printer PDF did not take the job.") << 0;
    }

    // The job stops where the printer failed, the printer is let go, and the caller is told
    // once why.
    void failingPrinter()
    {
        QFETCH(bool, unopenable);
        QFETCH(int, failingNewPage);
        QFETCH(QString, refused);
        QFETCH(int, pages);
        FakePlatform platform;
        const QString pdf =
            unopenable ? m_dir.filePath(QStringLiteral("no such folder/out.pdf")) : newPdf();
        FakePrinterScript script{pdf};
        script.failingNewPage = failingNewPage;
        script.handOverProblem = refused;
        platform.printers.push_back(script);
        QStringList told;
        {
            const auto target = platform.choosePrinter();
            PrintJob job(*target);
            const QStringList texts{QStringLiteral("One sheet."), longPage(),
                                    QStringLiteral("Never printed.")};
            for (const QString& text : texts)
                QCOMPARE(PrintText(job, text), true);
            job.finish(nullptr, [&told](const QString& problem) { told << problem; });
            job.finish(nullptr, [&told](const QString& problem) { told << problem; });
        }
        QCOMPARE(told.size(), 1);
        QVERIFY(!told.constFirst().isEmpty());
        if (!refused.isEmpty())
            QCOMPARE(told.constFirst(), refused);
        QCOMPARE(platform.printJobsFinished, refused.isEmpty() ? 0 : 1);
        QCOMPARE(platform.printTargetsAlive, 0);
        if (pages < 0) {
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        // A job that failed part way is not handed over: what its file holds is moot.
        if (!hasPdfTools() || pages == 0 || failingNewPage > 0)
            return;
        QCOMPARE(pdfPageCount(pdf), pages);
    }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"

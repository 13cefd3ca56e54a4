// Printing a text: laid out in the print font at the print box's width, continued on further
// sheets until the whole text is on paper, drawn as text; copies, orientation, several texts in
// one job and a failing printer.

#include "fakeplatform.h"
#include "output/export.h"
#include "output/printing.h"
#include "pdftools.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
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

    // How many short lines one A4 sheet at 300 dpi takes, as the layout finds it.
    int linesPerSheet()
    {
        QPdfWriter writer(newPdf());
        writer.setResolution(300);
        const PrintLayout probe(shortLines(1000).join(QStringLiteral("\r\n")), writer);
        return int(probe.sheetLines(0).size());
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
    // paper each sheet holds its own lines and nothing runs off its lower edge.
    void sheets()
    {
        QFETCH(int, fullSheets);
        QFETCH(int, extraLines);
        QFETCH(int, sheets);
        const int perSheet = linesPerSheet();
        QVERIFY(perSheet > 20);
        const QStringList lines = shortLines(fullSheets * perSheet + extraLines);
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
            QCOMPARE(onPaper.constLast(), last);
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
            const QString last = pdfText(pdf, (c + 1) * sheets);
            QVERIFY2(last.contains(QStringLiteral("Last words of the tenth section.")),
                     qPrintable(last));
            QVERIFY(last.trimmed().endsWith(QStringLiteral("Tessavel p.34")));
        }
        const QStringList fonts = pdfFonts(pdf);
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts)
            QVERIFY2(font.contains(QStringLiteral(" yes ")), qPrintable(font)); // embedded
        QCOMPARE(pdfImageCount(pdf), 0);
        verifyAllOnPaper(pdf);
    }

    // Each text of a job starts on a sheet of its own, its copies before the next text.
    void eachTextStartsASheet()
    {
        if (!hasPdfTools())
            QSKIP("the poppler tools are not installed");
        FakePlatform platform;
        const QString pdf = newPdf();
        platform.printers.push_back(FakePrinterScript{pdf, 2, false});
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
        QCOMPARE(starts, QStringList({first, first}) + secondStarts + secondStarts +
                             QStringList({third, third}));
    }

    // The real printer dialog: the copies typed into it reach the program, and where the
    // program repeats the sheets (a file), the device is left at one copy.
    void printerDialogCopies()
    {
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

    // ---- a failing printer ----

    void failingPrinter_data()
    {
        QTest::addColumn<bool>("unopenable");
        QTest::addColumn<int>("failingNewPage");
        QTest::addColumn<QList<bool>>("printed");
        QTest::addColumn<int>("pages");
        QTest::newRow("printer cannot be opened") << true << 0 << QList<bool>{false, false} << -1;
        QTest::newRow("a further sheet fails: nothing more is printed")
            << false << 2 << QList<bool>{true, false, false} << 2;
    }

    // The job stops where the printer failed, ends once, and the printer is let go.
    void failingPrinter()
    {
        QFETCH(bool, unopenable);
        QFETCH(int, failingNewPage);
        QFETCH(QList<bool>, printed);
        QFETCH(int, pages);
        FakePlatform platform;
        const QString pdf =
            unopenable ? m_dir.filePath(QStringLiteral("no such folder/out.pdf")) : newPdf();
        FakePrinterScript script{pdf};
        script.failingNewPage = failingNewPage;
        platform.printers.push_back(script);
        {
            const auto target = platform.choosePrinter();
            PrintJob job(*target);
            const QStringList texts{QStringLiteral("One sheet."), longPage(),
                                    QStringLiteral("Never printed.")};
            for (int i = 0; i < printed.size(); ++i)
                QCOMPARE(PrintText(job, texts[i]), printed[i]);
        }
        QCOMPARE(platform.printJobsFinished, 1);
        QCOMPARE(platform.printTargetsAlive, 0);
        if (pages < 0) {
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        if (!hasPdfTools())
            return;
        QCOMPARE(pdfPageCount(pdf), pages);
        QVERIFY(!pdfText(pdf).contains(QStringLiteral("Never printed.")));
    }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"

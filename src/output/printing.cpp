#include "output/printing.h"

#include "platform/platform.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tessavel {

namespace {

constexpr double kTwipsPerInch = 1440.0;

double toDevice(int twips, int dpi)
{
    return twips * dpi / kTwipsPerInch;
}

} // namespace

QFont printFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

PrintLayout::PrintLayout(const QString& text, QPagedPaintDevice& device)
{
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    m_boxWidth = toDevice(kPrintBoxWidthTwips, dpiX);
    m_inset = toDevice(kPrintBoxInsetTwips, dpiY);
    m_scale = std::min(1.0, device.width() / toDevice(kPrintSheetWidthTwips, dpiX));
    if (!(m_scale > 0)) // a device that reports no page size: print at full size
        m_scale = 1;
    // The room below the box's top on one sheet, in the unscaled units the lines are laid out in.
    const double room = device.height() / m_scale - 2 * m_inset;

    // The same wrapping as a plain text box: at word boundaries, inside a word only when it is
    // wider than the box; tab stops every 80 pixels of the screen.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(80.0 * dpiX / 96.0);
    const QFont font = printFont();

    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));

    m_sheets.emplace_back();
    double y = 0;
    for (int p = 0; p < paragraphs.size(); ++p) {
        auto layout = std::make_unique<QTextLayout>(paragraphs[p], font, &device);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(m_boxWidth);
            const double height = line.height();
            // A line that does not fit whole goes to the next sheet; a sheet always takes one.
            if (y + height > room && !m_sheets.back().empty()) {
                m_sheets.emplace_back();
                y = 0;
            }
            line.setPosition(QPointF(0, y));
            m_sheets.back().push_back(Line{p, line.lineNumber(), y});
            y += height;
        }
        layout->endLayout();
        m_paragraphs.push_back(std::move(layout));
    }
}

PrintLayout::~PrintLayout() = default;

QStringList PrintLayout::sheetLines(int sheet) const
{
    QStringList out;
    for (const Line& l : m_sheets.at(std::size_t(sheet))) {
        const QTextLayout& layout = *m_paragraphs[std::size_t(l.paragraph)];
        const QTextLine line = layout.lineAt(l.line);
        out << layout.text().mid(line.textStart(), line.textLength());
    }
    return out;
}

void PrintLayout::drawSheet(QPainter& painter, int sheet) const
{
    painter.save();
    painter.scale(m_scale, m_scale);
    painter.setPen(Qt::black);
    const QPointF box(m_inset, m_inset);
    for (const Line& l : m_sheets.at(std::size_t(sheet)))
        m_paragraphs[std::size_t(l.paragraph)]->lineAt(l.line).draw(&painter, box);
    painter.restore();
}

PrintJob::PrintJob(PrintTarget& printer) : m_printer(printer) {}

PrintJob::~PrintJob()
{
    finish();
}

bool PrintJob::finish()
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    if (!m_printer.finish())
        m_failed = true;
    return !m_failed;
}

void PreparePrinter(PrintTarget& printer)
{
    // Only the orientation bears on the sheets; the copies come from the printer dialog.
    if (QPagedPaintDevice* device = printer.device())
        device->setPageOrientation(QPageLayout::Portrait);
}

bool PrintText(PrintJob& job, const QString& text)
{
    if (job.m_failed || job.m_finished)
        return false;
    PrintTarget& printer = job.printer();
    QPagedPaintDevice* device = printer.device();
    if (!device) {
        job.m_failed = true;
        return false;
    }
    if (!job.m_painter) {
        // The sheet's orientation is fixed once painting begins.
        PreparePrinter(printer);
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(device)) {
            job.m_failed = true;
            return false;
        }
        job.m_painter = std::move(painter);
    }
    const PrintLayout layout(text, *device);
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copies());
    for (int copy = 0; copy < copies; ++copy) {
        for (int sheet = 0; sheet < layout.sheetCount(); ++sheet) {
            if (job.m_sheets > 0 && !printer.newPage()) {
                job.m_failed = true;
                return false;
            }
            layout.drawSheet(*job.m_painter, sheet);
            ++job.m_sheets;
        }
    }
    return true;
}

} // namespace tessavel

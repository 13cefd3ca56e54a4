#include "output/printing.h"

#include "platform/platform.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tessavel {

namespace {

double toDevice(int twips, int dpi)
{
    return twips * dpi / double(kTwipsPerInch);
}

} // namespace

QFont printFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

QString continuedSheetFooter(const QString& text, int sheet, int sheets)
{
    const qsizetype end =
        std::max(text.lastIndexOf(QLatin1Char('\n')), text.lastIndexOf(QLatin1Char('\r')));
    return text.mid(end + 1) + QStringLiteral(" (sheet %1 of %2)").arg(sheet).arg(sheets);
}

std::vector<int> sheetOrder(int sheets, int fromSheet, int toSheet, int copies, bool collate)
{
    int first = 1;
    int last = sheets;
    if (fromSheet > 0 || toSheet > 0) {
        first = std::max(1, fromSheet);
        last = std::min(sheets, toSheet > 0 ? toSheet : sheets);
    }
    copies = std::max(1, copies);
    std::vector<int> out;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int s = first; s <= last; ++s)
                out.push_back(s - 1);
    } else {
        for (int s = first; s <= last; ++s)
            out.insert(out.end(), std::size_t(copies), s - 1);
    }
    return out;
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
    m_room = device.height() / m_scale - 2 * m_inset;

    // The same wrapping as a plain text box: at word boundaries, inside a word only when it is
    // wider than the box. The tab distance is given in pixels of the screen: the layout scales
    // it to the device's resolution itself.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(double(kTabStopTwips) / kTwipsPerPixel);
    const QFont font = printFont();

    QString plain = text;
    plain.replace(kCrLf, QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));

    const auto layOut = [&](double room) {
        m_paragraphs.clear();
        m_sheets.clear();
        m_sheets.emplace_back();
        double y = 0;
        for (int p = 0; p < paragraphs.size(); ++p) {
            auto layout = std::make_unique<QTextLayout>(paragraphs[p], font, &device);
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid();
                 line = layout->createLine()) {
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
    };
    layOut(m_room);
    if (m_sheets.size() < 2)
        return;

    // Continued: every sheet keeps the room of one line at its foot for the sheet's number.
    const auto footer = [&](int sheet, int sheets) {
        auto layout = std::make_unique<QTextLayout>(continuedSheetFooter(plain, sheet, sheets),
                                                    font, &device);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(m_boxWidth);
        line.setPosition(QPointF(0, m_room - line.height()));
        layout->endLayout();
        return layout;
    };
    const double footerHeight = footer(1, 2)->lineAt(0).height();
    layOut(m_room - footerHeight);
    const int sheets = int(m_sheets.size());
    for (int s = 1; s < sheets; ++s)
        m_footers.push_back(footer(s, sheets));
}

PrintLayout::~PrintLayout() = default;

QString PrintLayout::sheetFooter(int sheet) const
{
    if (sheet < 0 || std::size_t(sheet) >= m_footers.size())
        return {};
    return m_footers[std::size_t(sheet)]->text();
}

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
    if (std::size_t(sheet) < m_footers.size())
        m_footers[std::size_t(sheet)]->lineAt(0).draw(&painter, box);
    painter.restore();
}

PrintJob::PrintJob(PrintTarget& printer) : m_printer(printer) {}

PrintJob::~PrintJob()
{
    finish(nullptr, {});
}

void PrintJob::finish(QObject* context, PrintDone done)
{
    if (m_finished)
        return;
    m_finished = true;
    // What the caller is told is also kept here, for a target that answers at once.
    const std::shared_ptr<QString> kept = m_problem;
    PrintDone tell = [kept, done](const QString& problem) {
        *kept = problem;
        if (done)
            done(problem);
    };
    if (m_failed) {
        tell(m_printer.openProblem());
        return;
    }
    if (m_texts.empty()) {
        m_printer.finish(context, tell);
        return;
    }
    // The job's sheets one after the other, each text starting on a sheet of its own.
    std::vector<std::pair<const PrintLayout*, int>> sheets;
    for (const auto& text : m_texts)
        for (int s = 0; s < text->sheetCount(); ++s)
            sheets.emplace_back(text.get(), s);
    const int copies = m_printer.supportsMultipleCopies() ? 1 : m_printer.copies();
    const std::vector<int> order =
        sheetOrder(int(sheets.size()), m_printer.fromSheet(), m_printer.toSheet(), copies,
                   m_printer.collateCopies());
    if (order.empty()) {
        tell(QStringLiteral("the sheets chosen, from %1 to %2, are not among its %3.")
                 .arg(m_printer.fromSheet())
                 .arg(m_printer.toSheet())
                 .arg(sheets.size()));
        return;
    }
    QPagedPaintDevice* device = m_printer.device();
    QPainter painter;
    if (!device || !painter.begin(device)) {
        tell(m_printer.openProblem());
        return;
    }
    bool first = true;
    for (const int index : order) {
        if (!first && !m_printer.newPage()) {
            painter.end();
            tell(QStringLiteral("the printer stopped taking sheets."));
            return;
        }
        first = false;
        sheets[std::size_t(index)].first->drawSheet(painter, sheets[std::size_t(index)].second);
    }
    painter.end();
    m_printer.finish(context, tell);
}

bool PrintJob::finish()
{
    finish(nullptr, {});
    return m_problem->isEmpty();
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
    // The sheet's orientation is fixed before the first text is laid out on it.
    if (job.m_texts.empty())
        PreparePrinter(printer);
    job.m_texts.push_back(std::make_unique<PrintLayout>(text, *device));
    return true;
}

} // namespace tessavel

#pragma once

// Printing a text: laid out in the print font at the print box's width, drawn as text on the
// printer's own resolution, and continued on further sheets until all of it is on paper. Every
// sheet but a text's last ends with the text's reference and the sheet's number, so that loose
// sheets can be put back in order.

#include "platform/platform.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextLayout;

namespace tessavel {

// The printed text box: its font, its width (the wrapping width) and its distance from the
// sheet's top left corner, in twips.
inline constexpr int kPrintBoxWidthTwips = 11250;
inline constexpr int kPrintBoxInsetTwips = 105;
// The box and its insets; a sheet narrower than this is printed smaller rather than cut.
inline constexpr int kPrintSheetWidthTwips = 11400;
QFont printFont();
// Tab stops every 80 pixels of the screen (a plain text box's), in inches the same on paper.
inline constexpr int kTabStopTwips = 80 * kTwipsPerPixel;

// The line that ends a continued sheet: "Tessavel p.201 (sheet 2 of 4)". The reference is the
// text's last line, the one that ends its last sheet.
QString continuedSheetFooter(const QString& text, int sheet, int sheets);

// The sheets of one job in the order they go to paper, as indexes from 0 into the job's sheets.
// Only the sheets from..to of one copy (counted from 1; 0 and 0 for all) are printed. Collated
// copies repeat that run whole; uncollated ones repeat each sheet in place, as a printer that
// makes uncollated copies does.
std::vector<int> sheetOrder(int sheets, int fromSheet, int toSheet, int copies, bool collate);

// A text laid out for the sheets of one paint device. The line breaks are those of the box's
// width whatever the sheet: a narrow sheet scales the whole drawing down.
class PrintLayout
{
public:
    PrintLayout(const QString& text, QPagedPaintDevice& device);
    ~PrintLayout();
    PrintLayout(const PrintLayout&) = delete;
    PrintLayout& operator=(const PrintLayout&) = delete;

    // At least one: an empty text is one empty sheet.
    int sheetCount() const { return int(m_sheets.size()); }
    // The lines of the text on one sheet, as they are printed (without the line ends).
    QStringList sheetLines(int sheet) const;
    // The footer line of a continued sheet; empty on the last sheet, whose end is the text's.
    QString sheetFooter(int sheet) const;
    // The width of the box in device pixels, before scaling.
    double boxWidth() const { return m_boxWidth; }
    double scale() const { return m_scale; }
    void drawSheet(QPainter& painter, int sheet) const;

private:
    struct Line
    {
        int paragraph;
        int line;
        double y; // from the box's top on its sheet, before scaling
    };
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
    std::vector<std::vector<Line>> m_sheets;
    std::vector<std::unique_ptr<QTextLayout>> m_footers; // one per sheet but the last
    double m_room = 0;
    double m_boxWidth = 0;
    double m_inset = 0;
    double m_scale = 1;
};

// One print job on the printer chosen in the printer dialog: the sheets of one or more
// PrintText calls, painted in the order of the copies and the sheets asked for and handed to
// the print system when the job ends.
class PrintJob
{
public:
    explicit PrintJob(PrintTarget& printer);
    // A job not finished is finished here, without anyone to tell.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    PrintTarget& printer() { return m_printer; }
    // Paints the job and hands it over; `done` is told once, with why it failed or with
    // nothing (see PrintTarget::finish).
    void finish(QObject* context, PrintDone done);
    // The same for a printer that takes the job at once (a file, a test's printer): false, and
    // problem() says why, when it failed.
    bool finish();
    const QString& problem() const { return *m_problem; }

private:
    friend bool PrintText(PrintJob& job, const QString& text);
    PrintTarget& m_printer;
    std::vector<std::unique_ptr<PrintLayout>> m_texts;
    std::shared_ptr<QString> m_problem = std::make_shared<QString>();
    bool m_failed = false;
    bool m_finished = false;
};

// Sets up the printer before a print: portrait, whatever the printer dialog was left at.
void PreparePrinter(PrintTarget& printer);

// Adds one text to the job, starting on a fresh sheet, in the number of copies chosen in the
// printer dialog: the device makes them where it can, otherwise the job's sheets are repeated.
// False when the printer cannot take it; nothing more is printed in that job then.
bool PrintText(PrintJob& job, const QString& text);

} // namespace tessavel

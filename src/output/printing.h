#pragma once

// Printing a text: laid out in the print font at the print box's width, drawn as text on the
// printer's own resolution, and continued on further sheets until all of it is on paper.

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextLayout;

namespace tessavel {

class PrintTarget;

// The printed text box: its font, its width (the wrapping width) and its distance from the
// sheet's top left corner, in twips.
inline constexpr int kPrintBoxWidthTwips = 11250;
inline constexpr int kPrintBoxInsetTwips = 105;
// The box and its insets; a sheet narrower than this is printed smaller rather than cut.
inline constexpr int kPrintSheetWidthTwips = 11400;
QFont printFont();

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
    // The lines on one sheet, as they are printed (without the line ends).
    QStringList sheetLines(int sheet) const;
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
    double m_boxWidth = 0;
    double m_inset = 0;
    double m_scale = 1;
};

// One print job on the printer chosen in the printer dialog: the sheets of one or more
// PrintText calls, sent when the job ends.
class PrintJob
{
public:
    explicit PrintJob(PrintTarget& printer);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    PrintTarget& printer() { return m_printer; }
    // Ends the job (the sheets printed so far go to the printer); false when the printer failed.
    bool finish();

private:
    friend bool PrintText(PrintJob& job, const QString& text);
    PrintTarget& m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_sheets = 0;
    bool m_failed = false;
    bool m_finished = false;
};

// Sets up the printer before a print: portrait, whatever the printer dialog was left at.
void PreparePrinter(PrintTarget& printer);

// Prints one text, starting on a fresh sheet, in the number of copies chosen in the printer
// dialog: the device makes them where it can, otherwise the text's sheets are repeated. False
// when the printer failed; nothing more is printed in that job then.
bool PrintText(PrintJob& job, const QString& text);

} // namespace tessavel

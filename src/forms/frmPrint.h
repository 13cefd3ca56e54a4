#pragma once

#include <QWidget>

class QPainter;
class QPlainTextEdit;

namespace tessavel {

class PrintTarget;

// The print surface: a borderless white window whose image is what goes to the printer.
class frmPrint final : public QWidget
{
    Q_OBJECT
public:
    frmPrint();
    QPlainTextEdit* txtPrint = nullptr;
};

// One print job on the printer chosen in the printer dialog: the pages of one or more
// PrintText calls, sent when the job ends.
class PrintJob
{
public:
    explicit PrintJob(PrintTarget& printer);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    PrintTarget& printer() { return m_printer; }
    // Ends the job; false when the printer failed.
    bool finish();

private:
    friend bool PrintText(PrintJob& job, const QString& text);
    PrintTarget& m_printer;
    QPainter* m_painter = nullptr;
    int m_pages = 0;
    bool m_failed = false;
};

// Sets up the printer before a print.
void PreparePrinter(PrintTarget& printer);

// Prints one text as one page through the print surface, in the number of copies chosen in the
// printer dialog (repeating the page where the device cannot make copies). False when the
// printer failed.
bool PrintText(PrintJob& job, const QString& text);

} // namespace tessavel

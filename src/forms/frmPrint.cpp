/*
 * Prints text by putting it into a window, frmPrint, and rendering that window onto the printer's
 * paint device. PrintText adds pages to a PrintJob, which opens its painter at the first text and
 * keeps it for later ones. The job refers to the printer without owning it, so the printer must
 * outlive the job.
 */
#include "forms/frmPrint.h"

#include "forms/controls.h"
#include "platform/platform.h"

#include <QApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>

namespace tessavel {

frmPrint::frmPrint() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    // Showing the surface during a print does not take the activation from the user's window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromValue(0x00FFFFFF));
    setPalette(p);
    placeTwips(this, 225, 525, 11400, 8775);
    txtPrint = new QPlainTextEdit(this);
    txtPrint->setObjectName(QStringLiteral("txtPrint"));
    txtPrint->setFrameShape(QFrame::NoFrame);
    txtPrint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPrint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(11.25);
    f.setBold(true);
    txtPrint->setFont(f);
    QPalette tp = txtPrint->palette();
    tp.setColor(QPalette::Base, Qt::white);
    tp.setColor(QPalette::Text, Qt::black);
    txtPrint->setPalette(tp);
    placeTwips(txtPrint, 105, 105, 11250, 8100);
}

void PreparePrinter(PrintTarget& printer)
{
    // The printer's font, size and scale mode play no part: the page is the surface's image.
    // Portrait orientation and the copies come with the printer chosen in the dialog.
    Q_UNUSED(printer);
}

PrintJob::PrintJob(PrintTarget& printer) : m_printer(printer) {}

PrintJob::~PrintJob()
{
    // Ends a job the caller did not finish. The result is dropped here, so a caller who needs it
    // must call finish() first.
    finish();
}

bool PrintJob::finish()
{
    // Without a painter there is nothing to end, so a second call only returns the stored result.
    if (m_painter) {
        m_painter->end();
        delete m_painter;
        m_painter = nullptr;
        // The printer's finish() stands first so that it runs even after a failed page; with
        // m_failed first it would be skipped.
        m_failed = !m_printer.finish() || m_failed;
    }
    return !m_failed;
}

bool PrintText(PrintJob& job, const QString& text)
{
    PrintTarget& printer = job.printer();
    PreparePrinter(printer);
    QPagedPaintDevice* device = printer.device();
    if (!device || job.m_failed)
        return false;
    frmPrint surface;
    surface.show();
    surface.txtPrint->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QCoreApplication::processEvents();
    if (!job.m_painter) {
        job.m_painter = new QPainter;
        if (!job.m_painter->begin(device)) {
            delete job.m_painter;
            job.m_painter = nullptr;
            job.m_failed = true;
            return false;
        }
    }
    QPainter& painter = *job.m_painter;
    // A device that makes its own copies gets the page once. Otherwise the loop repeats it, and a
    // count of 0 still prints one.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copies());
    // The surface at its real size on paper, made smaller only if the page is narrower.
    const double dpiScale = device->logicalDpiX() / 96.0;
    // The tighter direction decides. At 600 dpi dpiScale is 6.25, so a surface 760 wide needs 4750
    // dots; if the device has 4560 and height is no tighter, fit is 0.96 and scale 6.
    const double fit = std::min(double(device->width()) / (surface.width() * dpiScale),
                                double(device->height()) / (surface.height() * dpiScale));
    const double scale = dpiScale * std::min(1.0, fit);
    for (int copy = 0; copy < copies; ++copy) {
        // The painter starts on the first page, so a new one is asked for only after that. m_pages
        // counts across PrintText calls, which puts a second text on its own page too.
        if (job.m_pages > 0 && !printer.newPage()) {
            job.m_failed = true;
            break;
        }
        painter.save();
        painter.scale(scale, scale);
        surface.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
        painter.restore();
        ++job.m_pages;
    }
    surface.close();
    return !job.m_failed;
}

} // namespace tessavel

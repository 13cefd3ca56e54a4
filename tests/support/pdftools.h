#pragma once

// What a PDF holds, read with the poppler tools (pdftotext, pdfinfo, pdffonts, pdfimages).

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace tessavel::test {

// False when the poppler tools are not installed (the caller skips).
bool hasPdfTools();

// The text of one page (1-based), or of all pages for page 0.
QString pdfText(const QString& path, int page = 0);
int pdfPageCount(const QString& path);
// Page sizes in points, first page first.
QList<QSizeF> pdfPageSizes(const QString& path);
// The fonts the PDF uses: one "name type embedded" line each.
QStringList pdfFonts(const QString& path);
int pdfImageCount(const QString& path);

// A word on a page and where it stands, in points from the page's top left corner.
struct PdfWord
{
    int page; // 1-based
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString& path);

} // namespace tessavel::test

#pragma once

#include <QByteArray>
#include <QString>

namespace tessavel {

// The text in the 8-bit code page of the exported files (Windows-1252). A character that code
// page has no place for becomes '?'; `unmappable` counts them.
QByteArray toWindows1252(const QString& text, int* unmappable = nullptr);

// Writes a whole file through a temporary file in the same folder that replaces the old file
// only once it is complete: a failed write leaves an existing file exactly as it was.
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace tessavel

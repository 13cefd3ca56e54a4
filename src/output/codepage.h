#pragma once

#include <QByteArray>
#include <QString>

namespace tessavel {

// The text in the 8-bit code page of the exported files (Windows-1252). A character that code
// page has no place for becomes '?' (a character outside the basic plane is one character, one
// '?'); `unmappable` counts them. The table is the program's own, so that every build writes the
// same bytes whatever text codecs its Qt carries.
QByteArray toWindows1252(const QString& text, int* unmappable = nullptr);

} // namespace tessavel

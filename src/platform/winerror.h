#pragma once

#include <QString>

#include <string>

namespace tessavel::win {

// A path as the wide-character Windows calls take it (backslashes).
std::wstring nativePath(const QString& path);

// The system's own words for a Windows error code, ending in a full stop.
QString errorText(unsigned long code);

} // namespace tessavel::win

/*
 * Turns Qt paths and Windows error codes into the forms that wide-character calls and messages
 * need.
 */
#include "platform/winerror.h"

#include <QDir>

#include <windows.h>

namespace tessavel::win {

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString errorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the text, hence the pointer's own address; inserts stay unexpanded
    // because no arguments are passed.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = n > 0 ? QString::fromWCharArray(buffer, int(n)).trimmed()
                         : QStringLiteral("Windows error %1").arg(code);
    // Still null when the lookup failed, which LocalFree accepts.
    LocalFree(buffer);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace tessavel::win

#include "platform/filesystem.h"
#include "platform/winerror.h"

#include <QFileDevice>

#include <io.h>
#include <windows.h>

namespace tessavel {

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    // No access asked: the identity of a file another program holds open can still be read.
    const HANDLE h = CreateFileW(win::nativePath(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool flushToDisk(QFileDevice& file)
{
    if (!file.flush())
        return false;
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
}

bool replaceByRename(const QString& from, const QString& to, QString* error)
{
    // Write-through: the call returns once the new name is on the disk.
    if (MoveFileExW(win::nativePath(from).c_str(), win::nativePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        if (error)
            *error = win::errorText(GetLastError());
        return false;
    }
    return true;
}

void preferLargePages(void*, std::size_t)
{
    // Large pages on Windows need a privilege a reader's account does not have.
}

} // namespace tessavel

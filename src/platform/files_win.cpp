// The file primitives on Windows: a new file is written whole under a temporary name beside the
// target, put on the disk, and only then takes the target's name in one step (ReplaceFileW keeps
// the replaced file's access list and attributes; MoveFileExW with write-through otherwise).
// Files are always written as bytes: nothing turns LF into CR LF.

#include "platform/files.h"
#include "platform/winerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <windows.h>

namespace tessavel {

namespace {

const QString kNotOrdinary =
    QStringLiteral("It is not an ordinary file (a link, a folder, a device or a pipe).");

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool failWin(QString* error, DWORD code)
{
    return fail(error, win::errorText(code));
}

// Writes the bytes into a new file beside `path`, on the disk before it is closed; the new
// file's name, or an empty one (and the reason) when it could not be written whole.
QString writeBeside(const QString& path, const QByteArray& bytes, QString* error)
{
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(path);
    HANDLE h = INVALID_HANDLE_VALUE;
    QString temp;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = info.dir().filePath(QStringLiteral(".%1.%2-%3.part")
                                       .arg(info.fileName())
                                       .arg(GetCurrentProcessId())
                                       .arg(counter++));
        // CREATE_NEW never opens what is there, nor follows a reparse point of that name.
        h = CreateFileW(win::nativePath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            failWin(error, GetLastError());
            return {};
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        failWin(error, ERROR_FILE_EXISTS);
        return {};
    }
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<qint64>(left, 1 << 20));
        ok = WriteFile(h, data, chunk, &written, nullptr) != 0 && written == chunk;
        data += written;
        left -= written;
    }
    // On the disk before it takes the name: after a crash the name holds the old text or the new.
    ok = ok && FlushFileBuffers(h) != 0;
    const DWORD err = ok ? 0 : GetLastError();
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(win::nativePath(temp).c_str());
        failWin(error, err ? err : ERROR_WRITE_FAULT);
        return {};
    }
    return temp;
}

// Gives the finished file the target's name. An existing file is replaced in one step and its
// access list kept; a name that has just been taken by something else is left alone.
bool takeName(const QString& temp, const QString& path, bool replacing, QString* error)
{
    const std::wstring from = win::nativePath(temp);
    const std::wstring to = win::nativePath(path);
    bool ok;
    if (replacing) {
        ok = ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr) != 0;
        // Gone in the meantime: then it is a new name after all.
        if (!ok && GetLastError() == ERROR_FILE_NOT_FOUND)
            ok = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    } else {
        ok = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) {
        const DWORD err = GetLastError();
        DeleteFileW(from.c_str());
        return failWin(error, err);
    }
    return true;
}

} // namespace

FileKind localFileKind(const QString& path)
{
    if (path.isEmpty())
        return FileKind::Missing;
    // The name itself, not what a reparse point (a link, a junction) leads to.
    const HANDLE h = CreateFileW(
        win::nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Held from us: the attributes still say what it is.
        const DWORD attributes = GetFileAttributesW(win::nativePath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return FileKind::Missing;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return FileKind::Link;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return FileKind::Folder;
        return attributes & FILE_ATTRIBUTE_DEVICE ? FileKind::Special : FileKind::Regular;
    }
    FileKind kind = FileKind::Special; // a device (NUL, CON, COM1) or a pipe
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            kind = FileKind::Link;
        else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            kind = FileKind::Folder;
        else
            kind = FileKind::Regular;
    }
    CloseHandle(h);
    return kind;
}

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    const FileKind kind = localFileKind(path);
    if (kind == FileKind::Folder || kind == FileKind::Special)
        return fail(error, kNotOrdinary);
    const QString temp = writeBeside(path, bytes, error);
    return !temp.isEmpty() && takeName(temp, path, kind != FileKind::Missing, error);
}

bool writeOrdinaryFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const FileKind before = localFileKind(path);
    if (before != FileKind::Missing && before != FileKind::Regular)
        return fail(error, kNotOrdinary);
    const QString temp = writeBeside(path, bytes, error);
    if (temp.isEmpty())
        return false;
    // Looked at again just before the name is taken: something planted meanwhile stays as it is.
    const FileKind now = localFileKind(path);
    if (now != FileKind::Missing && now != FileKind::Regular) {
        DeleteFileW(win::nativePath(temp).c_str());
        return fail(error, kNotOrdinary);
    }
    return takeName(temp, path, now == FileKind::Regular, error);
}

bool copyWholeFile(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, source.errorString());
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("The folder %1 cannot be made.").arg(folder));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fail(error, source.errorString());
    const QString temp = writeBeside(to, bytes, error);
    if (temp.isEmpty())
        return false;
    // A new copy: it keeps the access list a new file in the user's folder gets.
    if (MoveFileExW(win::nativePath(temp).c_str(), win::nativePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD err = GetLastError();
        DeleteFileW(win::nativePath(temp).c_str());
        return failWin(error, err);
    }
    return true;
}

} // namespace tessavel

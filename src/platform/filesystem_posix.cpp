/*
 * Does the file operations with POSIX calls, keeping no state between them. For a replacement to
 * survive a crash, flushToDisk on the new file must come before replaceByRename, which does not
 * sync the contents.
 */
#include "platform/filesystem.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessavel {

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat st
    {
    };
    // stat follows links, so a link and its target give the same identity.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

bool flushToDisk(QFileDevice& file)
{
    // Qt's own buffer goes first, since fsync reaches only what the system already holds.
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool replaceByRename(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // So the rename itself survives a crash; not every file system allows it.
    const int fd = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened, so a failure here leaves the result true.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

void preferLargePages(void* begin, std::size_t size)
{
#if defined(MADV_HUGEPAGE)
    // The whole pages inside the buffer only: advice is given page by page.
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    const auto mask = std::uintptr_t(page) - 1;
    // With 4096-byte pages, a begin of 0x1234 rounds up to 0x2000 and an end of 0x4234 down to
    // 0x4000.
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + mask) & ~mask;
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~mask;
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)size;
#endif
}

} // namespace tessavel

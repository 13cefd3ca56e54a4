#pragma once

#include <QString>

#include <cstddef>
#include <optional>

class QFileDevice;

namespace tessavel {

// Which file a path names: equal for two paths to the same file, different once the name has
// been given to another file (a replaced book).
struct FileIdentity
{
    quint64 volume = 0;
    quint64 file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> fileIdentity(const QString& path);

// Puts what was written to an open file on the disk, not only in the system's cache.
bool flushToDisk(QFileDevice& file);

// Gives `from` the name `to` in one step, replacing a file of that name, so that a reader sees
// the old file or the new one; the new name itself survives a crash (best effort where the file
// system does not allow it).
bool replaceByRename(const QString& from, const QString& to, QString* error);

// Asks the system to back a large buffer, about to be written from its start, with large pages
// where it has them: one fault then gives 2 MB instead of 4 KB, and writing a book's text into
// fresh memory is no longer bound by the faults. Only advice; nothing where there is none.
void preferLargePages(void* begin, std::size_t size);

} // namespace tessavel

#pragma once

// Whole files written and copied so that a failure never leaves half a file. files.cpp holds
// the bodies for POSIX systems, the one place with their file system calls.

#include "platform/platform.h"

#include <QByteArray>
#include <QString>

namespace tessavel {

// Writes a whole file through a temporary file in the same folder that replaces the old file
// only once it is complete: a failed write leaves an existing file exactly as it was.
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// What stands at the path itself (a link is a link, whatever it points to).
FileKind localFileKind(const QString& path);

// Writes a file the user named: a new file, or one replacing an ordinary file (keeping its
// permissions) only once the new one is complete. A link, a folder, a device or a pipe of that
// name is refused and left as it is; so is one planted while the file was being written.
bool writeOrdinaryFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies a whole file to a new place, making the folder as needed. The copy is made under a
// temporary name and takes its name only once complete; it gets the permissions of any new file
// of the user (their umask), since it may come to hold what they write.
bool copyWholeFile(const QString& from, const QString& to, QString* error = nullptr);

} // namespace tessavel

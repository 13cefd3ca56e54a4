#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tessavel {

// Keeps the text of notes that could not be saved in the book in a new file in `folder`
// (made when missing), named after `when`: "unsaved-notes-yyyyMMdd-HHmmss.txt", with "-2",
// "-3", ... where that name is taken. An existing file or link is never replaced: two copies
// closing in the same second each keep their own notes. The path written, or nothing.
std::optional<QString> writeRescueFile(const QString& folder, const QByteArray& content,
                                       const QDateTime& when);

} // namespace tessavel

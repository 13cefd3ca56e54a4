#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tessavel {

class Platform;

// Keeps the text of notes that could not be saved in the book in a new file in `folder`
// (made when missing), named after `when`: "unsaved-notes-yyyyMMdd-HHmmss.txt", with "-2",
// "-3", ... where that name is taken. An existing file or link is never replaced: two copies
// closing in the same second each keep their own notes. The path written, or nothing.
std::optional<QString> writeRescueFile(const QString& folder, const QByteArray& content,
                                       const QDateTime& when);

// The program's own folder of the user's data, where those files go.
QString rescueFolder(const Platform& platform);

// The same in the program's own folder of the user's data ("c:\\vornik"), named after the
// platform's clock.
std::optional<QString> writeRescueFile(const Platform& platform, const QByteArray& content);

// What the user is told at closing of the notes listed in `summary`: where their text was
// kept, or, when no file could hold it, that it is lost (with the text itself, `notes`).
QString unsavedNotesMessage(const QString& summary, const std::optional<QString>& keptIn,
                            const QString& notes);

} // namespace tessavel

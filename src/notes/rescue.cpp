/*
 * Writes the text of unsaved notes to a fresh file and words what the user is told about it. The
 * two-argument writeRescueFile takes folder and time from the platform and hands them to the
 * three-argument one, which does the writing. The optional path that comes back suits keptIn of
 * unsavedNotesMessage: with a path the message names the file, without one it carries the notes
 * themselves.
 */
#include "notes/rescue.h"
#include "platform/filesystem.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessavel {

std::optional<QString> writeRescueFile(const QString& folder, const QByteArray& content,
                                       const QDateTime& when)
{
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString stem =
        QStringLiteral("unsaved-notes-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first try uses the bare stem, the second "-2", and so on up to "-1000"; with all of them
    // taken, nothing is returned.
    for (int n = 1; n <= 1000; ++n) {
        const QString path = QDir(folder).filePath(
            n == 1 ? stem + QStringLiteral(".txt") : QStringLiteral("%1-%2.txt").arg(stem).arg(n));
        QFile f(path);
        // NewOnly creates the file exclusively (O_EXCL): it never opens what is there, nor
        // follows a link of that name.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A name already taken leads to the next number; another cause, such as a folder
            // without write permission, would fail for the later names too. isSymLink() is asked
            // as well because exists() follows links and is false for a dangling one.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            return std::nullopt;
        }
        // A short write counts as failure and skips the flush. The error is read only after
        // close(), so that a failure in closing counts too.
        const bool written = f.write(content) == content.size() && flushToDisk(f);
        f.close();
        if (!written || f.error() != QFileDevice::NoError) {
            f.remove(); // a part of the notes would only mislead
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

QString rescueFolder(const Platform& platform)
{
    return platform.userFolder();
}

std::optional<QString> writeRescueFile(const Platform& platform, const QByteArray& content)
{
    return writeRescueFile(rescueFolder(platform), content, platform.now());
}

QString unsavedNotesMessage(const QString& summary, const std::optional<QString>& keptIn,
                            const QString& notes)
{
    if (keptIn)
        return QStringLiteral("These notes could not be saved in the book file:\r\n\r\n") +
               summary +
               QStringLiteral("\r\n\r\nTheir text has been written to %1, so that you can "
                              "enter them again.")
                   .arg(*keptIn);
    return QStringLiteral("These notes could not be saved in the book file and are lost when the "
                          "program ends:\r\n\r\n") +
           summary + kCrLf + kCrLf + notes;
}

} // namespace tessavel

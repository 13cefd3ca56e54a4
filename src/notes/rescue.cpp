#include "notes/rescue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace tessavel {

std::optional<QString> writeRescueFile(const QString& folder, const QByteArray& content,
                                       const QDateTime& when)
{
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString stem =
        QStringLiteral("unsaved-notes-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 1000; ++n) {
        const QString path = QDir(folder).filePath(
            n == 1 ? stem + QStringLiteral(".txt") : QStringLiteral("%1-%2.txt").arg(stem).arg(n));
        QFile f(path);
        // NewOnly creates the file exclusively (O_EXCL): it never opens what is there, nor
        // follows a link of that name.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            return std::nullopt;
        }
        const bool written =
            f.write(content) == content.size() && f.flush() && ::fsync(f.handle()) == 0;
        f.close();
        if (!written || f.error() != QFileDevice::NoError) {
            f.remove(); // a part of the notes would only mislead
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

} // namespace tessavel

#include "platform/drivemap.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TESSAVEL_SHARED_DATA_DIR
#define TESSAVEL_SHARED_DATA_DIR "/usr/share"
#endif

namespace tessavel {

DriveMap::DriveMap(QString driveC, QString driveD) : m_c(std::move(driveC)), m_d(std::move(driveD))
{
}

DriveMap DriveMap::standard()
{
    return DriveMap(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                    QStringLiteral(TESSAVEL_SHARED_DATA_DIR));
}

QString DriveMap::map(const QString& programPath) const
{
    QString p = programPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':')) {
        const QChar drive = p.at(0).toLower();
        QString rest = p.mid(2);
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        const QString& root = drive == QLatin1Char('c')   ? m_c
                              : drive == QLatin1Char('d') ? m_d
                                                          : QString();
        if (root.isEmpty())
            return QString(); // a drive that is not mapped holds nothing
        return rest.isEmpty() ? root : QDir(root).filePath(rest);
    }
    return p;
}

bool localFileExists(const QString& localPath)
{
    if (localPath.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(localPath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == EACCES; // there, but held from us
    struct stat st
    {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool localFileWritable(const QString& localPath)
{
    const QByteArray file = QFile::encodeName(localPath);
    const QByteArray folder = QFile::encodeName(QFileInfo(localPath).absolutePath());
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0;
}

} // namespace tessavel

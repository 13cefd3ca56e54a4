#include "platform/drivemap.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "platform/winerror.h"

#include <QCoreApplication>

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef TESSAVEL_SHARED_DATA_DIR
#define TESSAVEL_SHARED_DATA_DIR "/usr/share"
#endif

namespace tessavel {

DriveMap::DriveMap(QString driveC, QString driveD) : m_c(std::move(driveC)), m_d(std::move(driveD))
{
}

DriveMap DriveMap::realDrives(QString userFolder, QString programFolder)
{
    DriveMap map{QString(), QString()};
    map.m_real = true;
    map.m_user = std::move(userFolder);
    map.m_program = std::move(programFolder);
    return map;
}

DriveMap DriveMap::standard()
{
#ifdef Q_OS_WIN
    // The user's local application data folder (not roaming: a book is large and belongs to
    // this machine) holds the user's own copy of a read-only book and the rescue files; the
    // installer puts the book beside the program.
    return realDrives(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                      QCoreApplication::applicationDirPath());
#else
    return DriveMap(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                    QStringLiteral(TESSAVEL_SHARED_DATA_DIR));
#endif
}

QString DriveMap::map(const QString& programPath) const
{
    QString p = programPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (m_real) {
        const bool placed =
            (p.size() >= 2 && p.at(1) == QLatin1Char(':')) || p.startsWith(QLatin1Char('/'));
        if (p.isEmpty() || placed || QFileInfo::exists(p) || m_program.isEmpty())
            return p;
        const QString beside = QDir(m_program).filePath(p);
        return QFileInfo::exists(beside) ? beside : p;
    }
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

QString DriveMap::userFolder() const
{
    if (m_real)
        return m_user.isEmpty() ? QString() : QDir(m_user).filePath(QStringLiteral("vornik"));
    return map(QStringLiteral("c:\\vornik"));
}

bool DriveMap::isInstalledBook(const QString& place, const QString& local) const
{
    QString installed;
    if (m_real) {
        if (!m_program.isEmpty())
            installed = QDir(m_program).filePath(QStringLiteral("vornik.mdb"));
    } else {
        if (place.startsWith(QLatin1String("d:\\"), Qt::CaseInsensitive))
            return true;
        installed = map(QStringLiteral("d:\\vornik.mdb"));
    }
    const QFileInfo file(installed);
    return !installed.isEmpty() && file.exists() &&
           file.canonicalFilePath() == QFileInfo(local).canonicalFilePath();
}

QString DriveMap::saveFolder(const QString& programPath) const
{
    if (m_real)
        return map(programPath); // drive letters are real there: "c:\" is that folder itself
    QString p = programPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.compare(QLatin1String("c:/"), Qt::CaseInsensitive) != 0 &&
        p.compare(QLatin1String("c:"), Qt::CaseInsensitive) != 0)
        return map(programPath);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

#ifdef Q_OS_WIN

bool localFileExists(const QString& localPath)
{
    if (localPath.isEmpty())
        return false;
    // Opened without asking for access and, as on other systems, through a link to the file: a
    // folder or a device is not a book, a file another program holds or hides from us is there.
    const HANDLE h = CreateFileW(win::nativePath(localPath).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(h) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(h, &info) != 0 &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(h);
    return regular;
}

bool localFileWritable(const QString& localPath)
{
    // Asked of the system rather than read from attributes: the folder's access list decides
    // (a book under Program Files is read-only to a user who is not an administrator).
    const HANDLE h = CreateFileW(win::nativePath(localPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    // SQLite keeps its journal beside the file: the folder must take a new file too.
    const QString probe = QFileInfo(localPath).absolutePath() +
                          QStringLiteral("/.vornik-%1.probe").arg(GetCurrentProcessId());
    const HANDLE p =
        CreateFileW(win::nativePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (p == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(p);
    return true;
}

#else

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

#endif

} // namespace tessavel

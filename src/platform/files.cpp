#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessavel {

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Never write in place: a direct write would destroy the old file if it failed half way.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Flushed here: QSaveFile's commit does not notice a buffered write that fails when it
    // flushes (a full disk), and would put an empty or short file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.');
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Creates a new file beside `path` under a name no other file has, with the permissions a new
// file of the user gets; -1 (errno set) when none can be made.
int createBeside(const QString& path, QByteArray* tempName)
{
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            QStringLiteral(".%1.%2-%3.part").arg(info.fileName()).arg(::getpid()).arg(counter++);
        *tempName = QFile::encodeName(info.dir().filePath(name));
        const int fd = ::open(tempName->constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Writes the bytes into a new file beside `path` and closes it; the file's name, or an empty
// one (and the reason) when it could not be written whole.
QByteArray writeBeside(const QString& path, const QByteArray& bytes, mode_t keepMode,
                       QString* error)
{
    QByteArray temp;
    const int fd = createBeside(path, &temp);
    if (fd < 0) {
        fail(error, errnoText(errno));
        return {};
    }
    bool ok = writeAll(fd, bytes.constData(), bytes.size());
    if (ok && keepMode != 0)
        ok = ::fchmod(fd, keepMode) == 0;
    // Synced before it takes the name: after a crash the name holds the old text or the new.
    ok = ok && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        fail(error, errnoText(err));
        ::unlink(temp.constData());
        return {};
    }
    return temp;
}

} // namespace

FileKind localFileKind(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISLNK(st.st_mode))
        return FileKind::Link;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Special;
}

bool writeOrdinaryFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    mode_t keepMode = 0;
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(error,
                        QStringLiteral(
                            "It is not an ordinary file (a link, a folder, a device or a pipe)."));
        keepMode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(error, errnoText(errno));
    }
    const QByteArray temp = writeBeside(path, bytes, keepMode, error);
    if (temp.isEmpty())
        return false;
    // Looked at again just before the rename: something planted in the meantime stays as it is.
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ::unlink(temp.constData());
        return fail(
            error,
            QStringLiteral("It is not an ordinary file (a link, a folder, a device or a pipe)."));
    }
    // A rename replaces the name itself: it never writes through a link.
    if (::rename(temp.constData(), native.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(error, errnoText(err));
    }
    return true;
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
    const QByteArray temp = writeBeside(to, bytes, 0, error);
    if (temp.isEmpty())
        return false;
    if (::rename(temp.constData(), QFile::encodeName(to).constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(error, errnoText(err));
    }
    return true;
}

} // namespace tessavel

#include "platform/runningcopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessavel {

// The request to come to the front is one line on a Unix socket in the user's runtime folder.
// Plain sockets rather than Qt's network module: that module and the libraries it brings
// would be loaded by every start, for one line a second start may send.
namespace {

const QByteArray kShow = QByteArrayLiteral("show");
constexpr int kConnectRetryMs = 100;
constexpr int kReplyWaitMs = 1000;
// Nobody who means to ask is silent for a second; the request is a word.
constexpr int kIdleMs = 1000;
constexpr qsizetype kLongestRequest = 64;
// Far more than starts at once; beyond it a connection is closed at once, so that no flood of
// connections takes the descriptors the program needs.
constexpr int kMostOpen = 32;

bool socketAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (std::size_t(name.size()) >= sizeof(address->sun_path))
        return false; // too long a folder: no socket, only the guard
    std::memcpy(address->sun_path, name.constData(), std::size_t(name.size()));
    return true;
}

// A folder of this user's: made (only they may enter it) when missing, refused when it is a
// link or another user's, and, when `strict`, when others may enter it.
bool privateFolder(const QString& path, bool strict)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(QFileInfo(path).path()) || ::mkdir(native.constData(), 0700) != 0 ||
            ::lstat(native.constData(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (!strict || (st.st_mode & 077) == 0);
}

} // namespace

// One connection of a later start: read until its line has come (it may come in pieces), a
// few bytes too many, or a second of silence; then answer and close.
class RunningCopy::Caller final : public QObject
{
public:
    Caller(int fd, RunningCopy* copy)
        : QObject(copy), m_fd(fd), m_copy(copy), m_notifier(fd, QSocketNotifier::Read)
    {
        ++m_copy->m_open;
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, [this] { end(false); });
        m_idle.start(kIdleMs);
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
    }
    ~Caller() override
    {
        ::close(m_fd);
        --m_copy->m_open;
    }

private:
    void readSome()
    {
        char buffer[kLongestRequest + 1];
        const ssize_t n =
            ::read(m_fd, buffer, std::size_t(kLongestRequest + 1 - m_received.size()));
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            end(false); // hung up before its line ended
            return;
        }
        m_received.append(buffer, qsizetype(n));
        const qsizetype lineEnd = m_received.indexOf('\n');
        if (lineEnd < 0 && m_received.size() <= kLongestRequest)
            return;
        end(lineEnd >= 0 && m_received.left(lineEnd).trimmed() == kShow);
    }

    void end(bool show)
    {
        m_idle.stop();
        m_notifier.setEnabled(false);
        if (show)
            ::send(m_fd, "ok\n", 3, MSG_NOSIGNAL);
        deleteLater();
        if (show)
            Q_EMIT m_copy->showRequested();
    }

    int m_fd;
    RunningCopy* m_copy;
    QSocketNotifier m_notifier;
    QTimer m_idle;
    QByteArray m_received;
};

RunningCopy::RunningCopy(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{
}

RunningCopy::~RunningCopy()
{
    // The callers first: they count themselves off this copy as they go.
    const QObjectList children = this->children();
    for (QObject* child : children)
        delete dynamic_cast<Caller*>(child);
    stopListening();
}

QString RunningCopy::standardFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privateFolder(runtime, false))
        return runtime;
    // Without a runtime folder of the desktop's, one of the user's own, as the toolkit makes.
    const QString own =
        QDir::tempPath() + QStringLiteral("/tessavel-runtime-") + QString::number(::getuid());
    return privateFolder(own, true) ? own : QString();
}

QString RunningCopy::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("tessavel.socket"));
}

void RunningCopy::stopListening()
{
    if (m_listener < 0)
        return;
    delete m_incoming;
    m_incoming = nullptr;
    ::close(m_listener);
    m_listener = -1;
    // Only the socket this copy made: a later copy may have made its own since.
    ::unlink(QFile::encodeName(socketPath()).constData());
}

void RunningCopy::listen()
{
    stopListening();
    // The lock is ours, so a socket of that name is a dead copy's.
    sockaddr_un address{};
    if (!socketAddress(socketPath(), &address))
        return; // the guard still holds; only the bringing forward is lost
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // Only this user may ask: the socket is made without rights for anyone else.
    const mode_t mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    m_listener = fd;
    m_incoming = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_incoming, &QSocketNotifier::activated, this, &RunningCopy::accept);
}

void RunningCopy::accept()
{
    for (;;) {
        const int caller = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller < 0)
            return;
        if (m_open >= kMostOpen) {
            ::close(caller);
            continue;
        }
        new Caller(caller, this);
    }
}

void RunningCopy::keepGuarding()
{
    // The runtime folder may be emptied or removed under a running program (the desktop
    // session that made it ended): the lock and socket are made again, so that a later start
    // still finds this copy.
    if (QFileInfo::exists(lockPath())) {
        if (m_listener >= 0 && !QFileInfo::exists(socketPath()))
            listen();
        return;
    }
    if (!QDir().mkpath(m_folder))
        return;     // tried again at the next round
    m_lock.reset(); // its file is gone: letting go removes nothing of anyone's
    if (takeLock())
        listen();
}

bool RunningCopy::askRunningCopy(int forMs)
{
    sockaddr_un address{};
    if (!socketAddress(socketPath(), &address))
        return false;
    QElapsedTimer clock;
    clock.start();
    do {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            const QByteArray line = kShow + '\n';
            const bool sent = ::send(fd, line.constData(), std::size_t(line.size()),
                                     MSG_NOSIGNAL) == ssize_t(line.size());
            // The running copy answers and closes once it has the line: wait for that, not for
            // ever.
            pollfd done{fd, POLLIN, 0};
            ::poll(&done, 1, kReplyWaitMs);
            ::close(fd);
            return sent;
        }
        ::close(fd);
        QThread::msleep(kConnectRetryMs);
    } while (clock.elapsed() < forMs);
    return false;
}

} // namespace tessavel

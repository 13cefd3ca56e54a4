#include "platform/runningcopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace tessavel {

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
constexpr int kAskForMs = 5000; // the running copy may still be starting

} // namespace

RunningCopy::RunningCopy(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{
}

RunningCopy::~RunningCopy() = default;

QString RunningCopy::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

RunningCopy::Role RunningCopy::claim()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return Role::Unguarded;
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("tessavel.lock")));
    // Stale only when its process is gone, however long a copy has been running.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool other = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (!other)
            return Role::Unguarded;
        // Told or not, a second copy ends: two copies would each write over the other's notes.
        askRunningCopy();
        return Role::Second;
    }
    // The lock is ours, so a socket of that name is a dead copy's.
    const QString name = QDir(m_folder).filePath(QStringLiteral("tessavel.socket"));
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        return Role::First; // the guard still holds; only the bringing forward is lost
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            auto read = [this, s] {
                if (s->readAll().contains(kShow.trimmed())) {
                    s->disconnectFromServer();
                    Q_EMIT showRequested();
                }
            };
            connect(s, &QLocalSocket::readyRead, this, read);
            if (s->bytesAvailable() > 0)
                read();
        }
    });
    return Role::First;
}

bool RunningCopy::askRunningCopy()
{
    const QString name = QDir(m_folder).filePath(QStringLiteral("tessavel.socket"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kAskForMs) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(500)) {
            socket.write(kShow);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace tessavel

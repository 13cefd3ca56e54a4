// The running-copy guard on Windows: the same lock file and the same rules, with a local socket
// (a named pipe, through Qt's network module) in place of the Unix socket.

#include "platform/runningcopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <windows.h>

namespace tessavel {

namespace {

const QByteArray kShow = QByteArrayLiteral("show");
constexpr int kConnectRetryMs = 100;
constexpr int kReplyWaitMs = 1000;
constexpr int kIdleMs = 1000; // nobody who means to ask is silent for a second
constexpr qsizetype kLongestRequest = 64;
constexpr int kMostOpen = 32;

} // namespace

RunningCopy::RunningCopy(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{
}

RunningCopy::~RunningCopy() = default; // the server and its connections are children

QString RunningCopy::standardFolder()
{
    // One copy per user and per session: a user logged on twice (a second desktop through
    // remote access) runs one in each. The folder is the user's own, and the pipe's name, made
    // from it, is then unique too (Windows names pipes for the whole machine).
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        session = 0;
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (local.isEmpty())
        return {};
    return QDir(local).filePath(QStringLiteral("vornik/running/session-%1").arg(session));
}

QString RunningCopy::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("tessavel.socket"));
}

void RunningCopy::stopListening()
{
    delete findChild<QLocalServer*>(QString(), Qt::FindDirectChildrenOnly);
}

void RunningCopy::listen()
{
    stopListening();
    // The lock is ours, so a pipe of that name is a dead copy's.
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption); // only this user may ask
    if (!server->listen(socketPath())) {
        delete server;
        return; // the guard still holds; only the bringing forward is lost
    }
    connect(server, &QLocalServer::newConnection, this, &RunningCopy::accept);
}

void RunningCopy::accept()
{
    auto* server = findChild<QLocalServer*>(QString(), Qt::FindDirectChildrenOnly);
    while (QLocalSocket* s = server ? server->nextPendingConnection() : nullptr) {
        if (m_open >= kMostOpen) {
            s->abort();
            s->deleteLater();
            continue;
        }
        ++m_open;
        // Read until the word has come, for a second at most, then close.
        auto* idle = new QTimer(s);
        idle->setSingleShot(true);
        idle->start(kIdleMs);
        auto received = std::make_shared<QByteArray>();
        auto finish = [this, s] {
            if (s->property("done").toBool())
                return;
            s->setProperty("done", true);
            --m_open;
            s->disconnectFromServer();
            s->deleteLater();
        };
        connect(idle, &QTimer::timeout, s, finish);
        connect(s, &QLocalSocket::disconnected, s, finish);
        auto read = [this, s, received, finish] {
            received->append(s->readAll());
            const bool show = received->contains(kShow);
            if (show || received->size() > kLongestRequest) {
                finish();
                if (show)
                    Q_EMIT showRequested();
            }
        };
        connect(s, &QLocalSocket::readyRead, s, read);
        if (s->bytesAvailable() > 0)
            read();
    }
}

void RunningCopy::keepGuarding()
{
    // The folder may be emptied under a running program: the lock and the pipe are made again,
    // so that a later start still finds this copy.
    if (QFileInfo::exists(lockPath()))
        return;
    if (!QDir().mkpath(m_folder))
        return;     // tried again at the next round
    m_lock.reset(); // its file is gone: letting go removes nothing of anyone's
    if (takeLock())
        listen();
}

bool RunningCopy::askRunningCopy(int forMs)
{
    // Windows lets only the program the user just started take the front: pass it on.
    AllowSetForegroundWindow(ASFW_ANY);
    QElapsedTimer clock;
    clock.start();
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(kReplyWaitMs / 2)) {
            socket.write(kShow + '\n');
            // A pipe write can finish inside write() itself, and then the wait reports false
            // though nothing is left to send: what counts is that nothing is left.
            const bool sent =
                socket.waitForBytesWritten(kReplyWaitMs) || socket.bytesToWrite() == 0;
            if (sent) {
                // The running copy closes once it has the word: wait for that, not for ever.
                socket.waitForDisconnected(kReplyWaitMs);
                return true;
            }
        }
        QThread::msleep(kConnectRetryMs);
    } while (clock.elapsed() < forMs);
    return false;
}

} // namespace tessavel

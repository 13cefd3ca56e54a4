// What the one-copy guard does alike on every system: the lock file, who holds it, and taking
// over a lock that nobody holds. How a later start reaches the running copy is each system's
// own (runningcopy.cpp, runningcopy_win.cpp).

#include "platform/runningcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

namespace tessavel {

namespace {

constexpr int kAskForMs = 5000; // the running copy may still be starting
// A lock nobody holds has nobody answering on its socket either: a second is enough to tell.
constexpr int kNoAnswerMs = 1000;
constexpr int kGuardEveryMs = 1000;

} // namespace

QString RunningCopy::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("tessavel.lock"));
}

bool RunningCopy::takeLock()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Stale by its owner only, never by age: a copy may run for weeks.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

RunningCopy::Role RunningCopy::claim()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return Role::Unguarded;
    if (!takeLock()) {
        // A lock of this host whose process lives (a dead one's the lock file removes itself)
        // is another copy: it is asked to come to the front.
        qint64 pid = 0;
        QString host;
        QString app;
        const bool owned = m_lock->getLockInfo(&pid, &host, &app) &&
                           host == QSysInfo::machineHostName() && pid > 0;
        if (askRunningCopy(owned ? kAskForMs : kNoAnswerMs)) {
            m_lock.reset();
            return Role::Second;
        }
        if (owned) {
            m_lock.reset();
            m_problem = QStringLiteral("Another copy of the program (process %1) seems to be "
                                       "running, but it does not answer.\r\n\r\nEnd that copy, "
                                       "or close it from the desktop, and start the program "
                                       "again.")
                            .arg(pid);
            return Role::Blocked;
        }
        // Empty, unreadable, another host's, a folder or a dangling link: nobody holds it.
        if (!m_lock->removeStaleLockFile()) {
            if (QFileInfo(lockPath()).isSymLink())
                QFile::remove(lockPath()); // the link, never what it names
            else
                QDir().rmdir(lockPath()); // only an empty folder goes
        }
        if (!takeLock()) {
            m_lock.reset();
            m_problem = QStringLiteral("The program's lock file %1 cannot be replaced.\r\n\r\n"
                                       "Remove it and start the program again.")
                            .arg(QDir::toNativeSeparators(lockPath()));
            return Role::Blocked;
        }
    }
    listen();
    m_guard = new QTimer(this);
    m_guard->setInterval(kGuardEveryMs);
    connect(m_guard, &QTimer::timeout, this, &RunningCopy::keepGuarding);
    m_guard->start();
    return Role::First;
}

} // namespace tessavel

#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace tessavel {

// One running copy of the program per user. The first copy holds a lock file in the user's
// runtime folder for as long as it runs and listens on a Unix socket beside it; a later start
// asks that copy to come to the front and ends. A lock whose owner cannot be established (its
// process is gone, the file is unreadable, names another host or is no file at all) and on
// whose socket nobody answers is taken over. Should the folder or the lock vanish while the
// copy runs, they are made again.
class RunningCopy final : public QObject
{
    Q_OBJECT
public:
    enum class Role
    {
        First,    // this is the running copy
        Second,   // another copy runs and has been asked to come to the front
        Blocked,  // another copy seems to run but does not answer: problem() says so
        Unguarded // no folder of the user's own can be used: run without the guard
    };

    explicit RunningCopy(const QString& folder, QObject* parent = nullptr);
    ~RunningCopy() override;
    Q_DISABLE_COPY_MOVE(RunningCopy)

    // The user's runtime folder (XDG_RUNTIME_DIR); without one, a private folder of the user's
    // own in the temporary folder.
    static QString standardFolder();

    Role claim();
    // Why the program cannot start, for Blocked, in words for the user.
    QString problem() const { return m_problem; }

    // Connections open on the socket now (they close after a request or a second of silence).
    int openConnections() const { return m_open; }

Q_SIGNALS:
    // A later start asked this copy to come to the front.
    void showRequested();

private:
    class Caller;

    bool askRunningCopy(int forMs);
    bool takeLock();
    void listen();
    void stopListening();
    void accept();
    void keepGuarding();
    QString lockPath() const;
    QString socketPath() const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1; // the socket later starts call, while this copy runs
    QSocketNotifier* m_incoming = nullptr;
    QTimer* m_guard = nullptr;
    int m_open = 0;
    QString m_problem;
};

} // namespace tessavel

#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace tessavel {

// One running copy of the program per user. The first copy holds a lock file in the user's
// runtime folder for as long as it runs and listens on a local socket beside it; a later start
// asks that copy to come to the front and ends. A lock left by a copy that died is taken over.
class RunningCopy final : public QObject
{
    Q_OBJECT
public:
    enum class Role
    {
        First,    // this is the running copy
        Second,   // another copy runs and has been asked to come to the front
        Unguarded // the runtime folder cannot be used: run without the guard
    };

    explicit RunningCopy(const QString& folder, QObject* parent = nullptr);
    ~RunningCopy() override;
    Q_DISABLE_COPY_MOVE(RunningCopy)

    // The user's runtime folder (XDG_RUNTIME_DIR).
    static QString standardFolder();

    Role claim();

Q_SIGNALS:
    // A later start asked this copy to come to the front.
    void showRequested();

private:
    bool askRunningCopy();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace tessavel

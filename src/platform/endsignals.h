#pragma once

#include <QObject>

namespace tessavel {

// SIGTERM, SIGHUP and SIGINT, which would end the program on the spot, become a signal in the
// event loop, so that the program ends as Exit ends it. On Windows the same for the console's
// Ctrl+C, Ctrl+Break, closing the console, log-off and shutdown (a desktop session's end comes
// through Qt's commitDataRequest). One instance at a time.
class EndSignals final : public QObject
{
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;
    Q_DISABLE_COPY_MOVE(EndSignals)

    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void endRequested(int signalNumber);

private:
    QObject* m_notifier = nullptr; // what wakes the event loop
};

} // namespace tessavel

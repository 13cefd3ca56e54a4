#pragma once

#include <QObject>

class QSocketNotifier;

namespace tessavel {

// SIGTERM, SIGHUP and SIGINT, which would end the program on the spot, become a signal in the
// event loop, so that the program ends as Exit ends it. One instance at a time.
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
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tessavel

/*
 * Signal handlers pass the signal's number through a pipe to the event loop, where a notifier
 * emits endRequested. The pipe is shared by the whole process. A second instance finds it open and
 * stays inactive.
 */
#include "platform/endsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tessavel {

namespace {

// The self-pipe: a signal handler may do no more than write a byte.
int gPipe[2] = {-1, -1};
constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

void onSignal(int number)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent)
{
    if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    m_notifier = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The pipe is non-blocking, so this drains queued signals and stops when empty.
        while (::read(gPipe[0], &byte, 1) == 1)
            Q_EMIT endRequested(int(byte));
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first, so that a late signal never writes to a closed pipe.
    for (int s : kSignals)
        ::signal(s, SIG_DFL);
    delete m_notifier;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

} // namespace tessavel

#include "platform/endsignals.h"

#include <QWinEventNotifier>

#include <atomic>
#include <csignal>

#include <windows.h>

namespace tessavel {

namespace {

// The console's handler runs on a thread of its own: it may only set an event for the event
// loop, then wait (Windows ends the process as soon as it returns) until the program is done.
HANDLE gRequested = nullptr;
HANDLE gDone = nullptr;
std::atomic<int> gEvent{0};
constexpr DWORD kWaitForTheEndMs = 4500; // Windows allows about five seconds on close and log-off
constexpr int kConsoleClosed = 1;        // as SIGHUP: the terminal went away

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        gEvent = SIGINT;
        break;
    case CTRL_CLOSE_EVENT:
        gEvent = kConsoleClosed;
        break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        gEvent = SIGTERM;
        break;
    default:
        return FALSE;
    }
    SetEvent(gRequested);
    WaitForSingleObject(gDone, kWaitForTheEndMs);
    return TRUE;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent)
{
    if (gRequested)
        return;
    gRequested = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    gDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!gRequested || !gDone || !SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
        if (gRequested)
            CloseHandle(gRequested);
        if (gDone)
            CloseHandle(gDone);
        gRequested = gDone = nullptr;
        return;
    }
    auto* notifier = new QWinEventNotifier(gRequested, this);
    m_notifier = notifier;
    connect(notifier, &QWinEventNotifier::activated, this,
            [this] { Q_EMIT endRequested(gEvent.load()); });
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    delete m_notifier;
    // The program has saved what it had: a waiting handler may now let Windows end it.
    SetEvent(gDone);
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    CloseHandle(gRequested);
    gRequested = nullptr;
    // gDone stays open: a handler may still be waiting on it.
}

} // namespace tessavel

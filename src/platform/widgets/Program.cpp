/*
 * Keeps process-wide hooks for ending the program and the desktop session. onSessionEnd() stores
 * one handler and routes the session manager's commit-data request and, on Unix, SIGTERM, SIGHUP
 * and SIGINT to endSessionNow(), which runs it at most once; endProgram() calls the replacement
 * set by setProgramEnder() or leaves the event loop.
 */
#include "platform/widgets/Program.h"

#include "platform/ProcessState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zelt::platform::ui
{

namespace
{
std::function<void()> &ender()
{
    static std::function<void()> f;
    return f;
}

struct SessionEnd {
    std::function<void()> handler;
    bool ending = false;
};

SessionEnd &session()
{
    static SessionEnd s;
    return s;
}

// The lambda handed to ProcessStore puts the session state and the replacement ender back to
// empty.
const ProcessStore sessionStore([] {
    session() = SessionEnd();
    ender() = nullptr;
});
// Guards the connection so repeated onSessionEnd() calls do not connect the request again.
bool commitDataConnected = false;

#ifdef Q_OS_UNIX
// A signal handler may only write to a descriptor; the event loop reads the other end and runs the handler.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

void watchTerminationSignals()
{
    // Runs once: an open pair or a failed socketpair returns before any handler is installed.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        endSessionNow();
    });
    struct sigaction action {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
}
#endif
} // namespace

void endProgram()
{
    if (ender()) {
        ender()();
        return;
    }
    QCoreApplication::exit(0);
}

void setProgramEnder(std::function<void()> f)
{
    ender() = std::move(f);
}

void onSessionEnd(std::function<void()> handler)
{
    session().handler = std::move(handler);
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app && !commitDataConnected) {
        commitDataConnected = true;
        QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager &) { endSessionNow(); });
    }
#ifdef Q_OS_UNIX
    watchTerminationSignals();
#endif
}

bool sessionEnding()
{
    return session().ending;
}

void endSessionNow()
{
    if (session().ending) {
        return;
    }
    // Set before the handler runs, so a second request arriving during it is ignored.
    session().ending = true;
    if (session().handler) {
        session().handler();
    }
}

} // namespace zelt::platform::ui

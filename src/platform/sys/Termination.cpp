/*
 * SIGTERM and SIGHUP become a call on the Qt event loop: the signal handler sets a flag and writes
 * one byte to a socket pair, and a notifier on the other end reads it and runs the stored handler.
 * requestTermination joins the same path without a signal. Socket pair and notifier are kept once
 * made; an empty handler only puts back the default signal action.
 */
#include "platform/sys/Termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sys {
namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_requested = 0;
QSocketNotifier* g_notifier = nullptr;
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}

extern "C" void onSignal(int signo)
{
    // write may change errno, which the code interrupted by the signal may be about to read.
    const int saved = errno;
    g_requested = 1;
    const char c = char(signo);
    (void)!::write(g_pipe[1], &c, 1);
    errno = saved;
}

void install()
{
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
            return;
        ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    }
    if (!g_notifier) {
        g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
            char c = 0;
            if (::read(g_pipe[0], &c, 1) != 1)
                return;
            // A copy is called, so the handler may replace itself through onTerminationRequest
            // while it runs.
            if (auto h = handler())
                h();
        });
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Restartable system calls go on after the signal instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

void uninstall()
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

} // namespace

void onTerminationRequest(std::function<void()> h)
{
    handler() = std::move(h);
    g_requested = 0;
    if (handler())
        install();
    else
        uninstall();
}

void requestTermination()
{
    if (handler())
        onSignal(SIGTERM);
}

bool terminationRequested() { return g_requested != 0; }

} // namespace sys

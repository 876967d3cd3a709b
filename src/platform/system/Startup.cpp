#include "platform/system/Startup.h"

#include "platform/system/Log.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

int g_signalPipe[2] = {-1, -1};

// Only what a signal handler may do: one write of the signal's number.
void OnTerminationSignal(int sig)
{
    const unsigned char c = static_cast<unsigned char>(sig);
    const ssize_t written = ::write(g_signalPipe[1], &c, 1);
    (void)written;
}

} // namespace

void PrepareProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void EndOnTerminationSignal(QObject *context, std::function<void(int)> end)
{
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        LogLine(QStringLiteral("The termination signals could not be caught: no pipe"));
        return;
    }
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, end = std::move(end)] {
        unsigned char c = 0;
        int sig = 0;
        while (::read(g_signalPipe[0], &c, 1) == 1)
            sig = c;
        notifier->setEnabled(false);
        if (sig)
            end(sig);
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

} // namespace qv

#include "cli/interrupt_cleanup.h"

#include "core/network/running_downloads.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace solvanta::cli {

#ifdef Q_OS_UNIX

namespace {

// The handler only writes the signal's number to this pipe; the event loop does the rest.
int signalPipe[2] = {-1, -1};

void onSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &number, 1);
}

} // namespace

void endDownloadsOnInterrupt() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1) {
            return;
        }
        endRunningDownloads();
        // Die of the signal itself, so the caller sees how the run ended.
        std::signal(number, SIG_DFL);
        std::raise(number);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM}) {
        ::sigaction(signal, &action, nullptr);
    }
}

#else

// A console interrupt reaches curl as well there; a console control handler that also removes the
// body files would go here.
void endDownloadsOnInterrupt() {
}

#endif

} // namespace solvanta::cli

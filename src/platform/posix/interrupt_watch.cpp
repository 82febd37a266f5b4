/*
 * Turns SIGINT and SIGTERM into a call of the wake callback from a thread of its own, which
 * sigwaits with the signals blocked by the constructor. A second interrupt ends the process at
 * once. The destructor sets stopping_ and sends SIGUSR1 so sigwait returns, then joins the thread.
 */
#include "platform/interrupt_watch.h"

#include <csignal>
#include <cstdlib>

#include <pthread.h>
#include <unistd.h>

namespace kelt {

namespace {

// 128 plus SIGINT's number 2, the status shells give to a process ended by Ctrl-C.
constexpr int kInterruptedExit = 130;

sigset_t WatchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);  // our own: the watch is ending
    return set;
}

} // namespace

TInterruptWatch::TInterruptWatch(std::function<void()> wake) : wake_(std::move(wake))
{
    const sigset_t set = WatchedSignals();
    // Blocked before the thread starts, so the thread inherits the mask and sigwait can take these
    // signals.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread_ = std::thread([this] { Run(); });
}

TInterruptWatch::~TInterruptWatch()
{
    stopping_ = true;
    pthread_kill(thread_.native_handle(), SIGUSR1);
    thread_.join();
}

void TInterruptWatch::Run()
{
    const sigset_t set = WatchedSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (stopping_)
            return;
        if (signal == SIGUSR1)
            continue;
        Interrupt();
    }
}

void TInterruptWatch::Interrupt()
{
    if (interrupted_.exchange(true)) {
        // Asked twice: the technician does not want to wait for the printer.
        static const char text[] = "\nkelt-cli: interrumpido\n";
        (void)!::write(STDERR_FILENO, text, sizeof text - 1);
        // _Exit skips destructors and atexit handlers; the message goes out with a plain write.
        std::_Exit(kInterruptedExit);
    }
    if (wake_)
        wake_();
}

} // namespace kelt

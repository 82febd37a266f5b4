#include "platform/interrupt_watch.h"

#include <windows.h>

#include <cstdlib>

#include "platform/console.h"

namespace kelt {

namespace {

constexpr int kInterruptedExit = 130;

// The console handler is process-wide and takes no context.
std::atomic<TInterruptWatch*> gWatch{nullptr};
// Each call runs on a thread of the system's own: Interrupt is reached there.
void (*gInterrupt)(TInterruptWatch*) = nullptr;

// Set when the watch ends, that is when the work has unwound and whatever it
// had to cancel in the printer is cancelled.
HANDLE gWorkEnded = nullptr;
// Windows ends a program whose console is closed some five seconds after
// telling it, or as soon as the handler returns.
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    const bool closing = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && !closing)
        return FALSE;
    TInterruptWatch* watch = gWatch.load();
    if (!watch || !gInterrupt)
        return FALSE;
    gInterrupt(watch);
    // A closed console window gets what Ctrl+C gets: the printer's operation
    // cancelled before the program goes.
    if (closing && gWorkEnded)
        ::WaitForSingleObject(gWorkEnded, kCloseGraceMs);
    return TRUE;
}

} // namespace

TInterruptWatch::TInterruptWatch(std::function<void()> wake) : wake_(std::move(wake))
{
    gInterrupt = [](TInterruptWatch* watch) { watch->Interrupt(); };
    if (!gWorkEnded)
        gWorkEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else
        ::ResetEvent(gWorkEnded);
    gWatch = this;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TInterruptWatch::~TInterruptWatch()
{
    gWatch = nullptr;
    if (gWorkEnded)
        ::SetEvent(gWorkEnded);
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

void TInterruptWatch::Run() {}

void TInterruptWatch::Interrupt()
{
    if (interrupted_.exchange(true)) {
        // Asked twice: the technician does not want to wait for the printer.
        static const char text[] = "\nkelt-cli: interrumpido\n";
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
        RestoreConsole();
        std::_Exit(kInterruptedExit);
    }
    if (wake_)
        wake_();
}

} // namespace kelt

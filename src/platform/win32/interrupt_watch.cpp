#include "platform/interrupt_watch.h"

#include <windows.h>

#include <cstdlib>

namespace kelt {

namespace {

constexpr int kInterruptedExit = 130;

// The console handler is process-wide and takes no context.
std::atomic<TInterruptWatch*> gWatch{nullptr};
// Each call runs on a thread of the system's own: Interrupt is reached there.
void (*gInterrupt)(TInterruptWatch*) = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    TInterruptWatch* watch = gWatch.load();
    if (!watch || !gInterrupt)
        return FALSE;
    gInterrupt(watch);
    return TRUE;
}

} // namespace

TInterruptWatch::TInterruptWatch(std::function<void()> wake) : wake_(std::move(wake))
{
    gInterrupt = [](TInterruptWatch* watch) { watch->Interrupt(); };
    gWatch = this;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TInterruptWatch::~TInterruptWatch()
{
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    gWatch = nullptr;
}

void TInterruptWatch::Run() {}

void TInterruptWatch::Interrupt()
{
    if (interrupted_.exchange(true)) {
        // Asked twice: the technician does not want to wait for the printer.
        static const char text[] = "\nkelt-cli: interrumpido\n";
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
        std::_Exit(kInterruptedExit);
    }
    if (wake_)
        wake_();
}

} // namespace kelt

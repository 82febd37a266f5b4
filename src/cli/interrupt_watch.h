#pragma once
// Ctrl+C (SIGINT) and SIGTERM on a thread of their own: the first one asks the
// running work to stop and wakes the component's wait; a second one ends the
// process at once. Create it before any other thread, so every thread
// inherits the blocked signals.

#include <atomic>
#include <functional>
#include <thread>

namespace kelt {

class TInterruptWatch {
public:
    explicit TInterruptWatch(std::function<void()> wake);
    ~TInterruptWatch();
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;

    bool Interrupted() const { return interrupted_.load(); }

private:
    void Run();

    std::function<void()> wake_;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace kelt

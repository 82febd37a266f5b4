#pragma once
// Ctrl+C (and on POSIX SIGTERM, on Windows closing the console): the first one
// asks the running work to stop and wakes the component's wait; a second one
// ends the process at once. Create it before any other thread: on POSIX every
// thread inherits the signals it blocks.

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
    void Interrupt();

    std::function<void()> wake_;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace kelt

/*
 * A flag under a mutex with one condition variable: Set and Reset change it and wake all waiters,
 * and each wait rechecks the flag through a predicate, so spurious wake-ups do not end it.
 */
#pragma once
// A manual-reset event: stays signalled until reset, wakes every waiter.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelt {

class TManualResetEvent {
public:
    void Set()
    {
        { std::lock_guard lock(mutex_); signalled_ = true; }
        changed_.notify_all();
    }
    void Reset()
    {
        { std::lock_guard lock(mutex_); signalled_ = false; }
        changed_.notify_all();
    }
    bool IsSet() const
    {
        std::lock_guard lock(mutex_);
        return signalled_;
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return signalled_; });
    }
    bool WaitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        // True when the event was set before the timeout, false when the time ran out.
        return changed_.wait_for(lock, timeout, [this] { return signalled_; });
    }
    // Waits until the event is no longer signalled.
    bool WaitResetFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        // This wait can only end early because Reset also notifies.
        return changed_.wait_for(lock, timeout, [this] { return !signalled_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

} // namespace kelt

#pragma once
// The wake-up a device's blocked read or write also waits on: raised from any
// thread, it stays raised until cleared by the thread that drives the device.

#include <atomic>
#include <mutex>

namespace kelt {

class TAbortSignal {
public:
    TAbortSignal();
    ~TAbortSignal();
    TAbortSignal(const TAbortSignal&) = delete;
    TAbortSignal& operator=(const TAbortSignal&) = delete;

    // An eventfd to poll for POLLIN beside the device; -1 when none could be had.
    int Fd() const { return fd_; }
    void Raise();
    void Clear();
    // A look at a flag, so that a check at every write spares a system call.
    bool Pending() const { return raised_; }

private:
    int fd_ = -1;
    // The flag goes up and down with the eventfd, under the lock.
    std::mutex mutex_;
    std::atomic<bool> raised_{false};
};

} // namespace kelt

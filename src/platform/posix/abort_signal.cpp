/*
 * Wraps a non-blocking eventfd: Raise adds one to its counter and Clear reads it back to zero,
 * each under the mutex and setting raised_ to match; with no eventfd both do nothing.
 */
#include "platform/posix/abort_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kelt {

TAbortSignal::TAbortSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TAbortSignal::~TAbortSignal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TAbortSignal::Raise()
{
    if (fd_ < 0)
        return;
    std::lock_guard lock(mutex_);
    const uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    raised_ = true;
}

void TAbortSignal::Clear()
{
    if (fd_ < 0 || !raised_)
        return;
    std::lock_guard lock(mutex_);
    uint64_t value = 0;
    while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
    raised_ = false;
}

} // namespace kelt

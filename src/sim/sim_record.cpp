/*
 * Stores what the emulator saw and sent, for tests on other threads. The emulator thread calls the
 * Add methods, and test code reads copies through the getters or blocks in the WaitFor methods
 * until a count is reached. One mutex guards every field, and the condition variable is signalled
 * whenever a frame, command, ACK or NAK count goes up. Counts are kept even when keepTraffic_
 * turns off recording of bytes and frames.
 */
#include "sim_record.h"

namespace kelt {

std::string TSimRecord::ReceivedBytes() const
{
    std::lock_guard guard(lock_);
    // Returns a copy made under the lock, so the caller can use it while the emulator keeps
    // appending.
    return received_;
}

std::string TSimRecord::SentBytes() const
{
    std::lock_guard guard(lock_);
    return sent_;
}

std::vector<TReceivedFrame> TSimRecord::Frames() const
{
    std::lock_guard guard(lock_);
    return frames_;
}

size_t TSimRecord::CommandsHandled() const
{
    std::lock_guard guard(lock_);
    return commands_;
}

size_t TSimRecord::AcksReceived() const
{
    std::lock_guard guard(lock_);
    return acks_;
}

size_t TSimRecord::NaksReceived() const
{
    std::lock_guard guard(lock_);
    return naks_;
}

template <class Pred>
bool TSimRecord::WaitFor(std::chrono::milliseconds timeout, Pred pred) const
{
    std::unique_lock guard(lock_);
    // The predicate is checked under the lock before the first wait and after every wake-up. At
    // the timeout its last value is returned, so a count reached just in time still gives true.
    return changed_.wait_for(guard, timeout, pred);
}

bool TSimRecord::WaitForCommands(size_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor(timeout, [&] { return commands_ >= count; });
}

bool TSimRecord::WaitForAcks(size_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor(timeout, [&] { return acks_ >= count; });
}

bool TSimRecord::WaitForNaks(size_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor(timeout, [&] { return naks_ >= count; });
}

bool TSimRecord::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor(timeout, [&] { return frameCount_ >= count; });
}

void TSimRecord::Clear()
{
    // No notification is sent: a waiter stays blocked until the counts climb again from zero.
    std::lock_guard guard(lock_);
    received_.clear();
    sent_.clear();
    frames_.clear();
    frameCount_ = commands_ = acks_ = naks_ = 0;
}

void TSimRecord::AddReceived(const char* bytes, size_t count)
{
    // keepTraffic_ is const, so it can be read without the lock.
    if (!keepTraffic_)
        return;
    std::lock_guard guard(lock_);
    received_.append(bytes, count);
}

void TSimRecord::AddSent(const char* bytes, size_t count)
{
    if (!keepTraffic_)
        return;
    std::lock_guard guard(lock_);
    sent_.append(bytes, count);
}

void TSimRecord::AddFrame(const TReceivedFrame& frame)
{
    {
        std::lock_guard guard(lock_);
        if (keepTraffic_)
            frames_.push_back(frame);
        // The count rises even when frames are not kept, so WaitForFrames also works with traffic
        // recording off.
        ++frameCount_;
    }
    // Notifying after the lock is released spares woken waiters an immediate block on the mutex.
    changed_.notify_all();
}

void TSimRecord::AddCommandHandled()
{
    {
        std::lock_guard guard(lock_);
        ++commands_;
    }
    changed_.notify_all();
}

void TSimRecord::AddAck()
{
    {
        std::lock_guard guard(lock_);
        ++acks_;
    }
    changed_.notify_all();
}

void TSimRecord::AddNak()
{
    {
        std::lock_guard guard(lock_);
        ++naks_;
    }
    changed_.notify_all();
}

} // namespace kelt

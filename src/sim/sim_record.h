#pragma once
// What the emulator saw and did, for tests to read from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "command_parser.h"

namespace kelt {

class TSimRecord {
public:
    explicit TSimRecord(bool keepTraffic = true) : keepTraffic_(keepTraffic) {}

    // Every byte from the host, as it arrived (speed mismatches included).
    std::string ReceivedBytes() const;
    // Every byte written to the host.
    std::string SentBytes() const;
    // Every complete frame from the host, good checksum or not.
    std::vector<TReceivedFrame> Frames() const;
    // Commands taken with a good checksum and finished (answered, or
    // deliberately left unanswered by a fault).
    size_t CommandsHandled() const;
    // Handshake bytes from the host between frames.
    size_t AcksReceived() const;
    size_t NaksReceived() const;

    // Bounded waits; true when the count was reached in time.
    bool WaitForCommands(size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForAcks(size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForNaks(size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;

    void Clear();

    // The emulator's side.
    void AddReceived(const char* bytes, size_t count);
    void AddSent(const char* bytes, size_t count);
    void AddFrame(const TReceivedFrame& frame);
    void AddCommandHandled();
    void AddAck();
    void AddNak();

private:
    template <class Pred>
    bool WaitFor(std::chrono::milliseconds timeout, Pred pred) const;

    const bool keepTraffic_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::string received_;
    std::string sent_;
    std::vector<TReceivedFrame> frames_;
    size_t frameCount_ = 0;
    size_t commands_ = 0;
    size_t acks_ = 0;
    size_t naks_ = 0;
};

} // namespace kelt

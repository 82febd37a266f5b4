#pragma once
// One thing that happened on the printer link, as the traffic log records it
// or as the host control reports it.

#include <cstdint>
#include <string>

namespace kelt {

enum class TTrafficEventKind : uint8_t {
    FrameOut,      // a command frame written
    FrameIn,       // a final answer read
    AckIn,         // the printer took the command's frame
    NakIn,         // the printer refused the command's frame
    AckOut,        // the host took the answer
    NakOut,        // the host refused an answer with a bad checksum
    Intermediate,  // a keep-alive or an intermediate answer
    ReadError,     // the exchange ended without an answer
    WriteError,    // the command could not be written
    Failure,       // another failure of the link or the host; text says which
    PortOpened,
    PortClosed,
    LogStarted,
    LogEnded,
    Unreadable     // a log line that is none of the above; text holds it
};

struct TTrafficEvent {
    TTrafficEventKind kind = TTrafficEventKind::Unreadable;
    // Milliseconds since the midnight that began the traffic; past 24 h on a
    // later day.
    int64_t timeMs = 0;
    bool exactTime = false;  // to the millisecond, not only to the second
    std::string bytes;       // the frame, for FrameOut and FrameIn; for WriteError the one not written, if known
    std::string text;        // UTF-8: what Failure and Unreadable say; for the errors, a reason if known
};

} // namespace kelt

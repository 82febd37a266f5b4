#pragma once
// The printer's reading of the line: command frames from the host, and the
// handshake bytes the host sends after an answer.

#include <cstdint>
#include <string>

#include "link/link_types.h"

namespace kelt {

struct TReceivedFrame {
    uint8_t sequence = 0;
    TFieldList fields;       // unescaped
    bool checksumOk = false;
};

class TCommandParser {
public:
    enum class TEvent : uint8_t { None, Ack, Nak, Frame };

    TEvent Feed(uint8_t byte);
    // The frame completed by the last Frame event.
    const TReceivedFrame& Frame() const { return frame_; }
    void Reset();

private:
    enum class ParseState : uint8_t { Idle, Sequence, Data, Escaped,
                                      Checksum1, Checksum2, Checksum3, Checksum4 };

    void StartFrame();

    ParseState state_ = ParseState::Idle;
    uint16_t sum_ = 0;
    size_t size_ = 0;
    std::string field_;
    std::string digits_;
    TReceivedFrame frame_;
};

} // namespace kelt

#include "command_parser.h"

#include <cctype>

#include "link/frame_format.h"

namespace kelt {

namespace {

bool AllHexDigits(const std::string& text)
{
    for (unsigned char c : text)
        if (!std::isxdigit(c))
            return false;
    return true;
}

} // namespace

void TCommandParser::Reset()
{
    state_ = ParseState::Idle;
    field_.clear();
    digits_.clear();
}

void TCommandParser::StartFrame()
{
    state_ = ParseState::Sequence;
    sum_ = STX;
    size_ = 1;
    field_.clear();
    digits_.clear();
    frame_ = TReceivedFrame{};
}

TCommandParser::TEvent TCommandParser::Feed(uint8_t byte)
{
    switch (state_) {
    case ParseState::Idle:
        if (byte == ACK)
            return TEvent::Ack;
        if (byte == NAK)
            return TEvent::Nak;
        if (byte == STX)
            StartFrame();
        return TEvent::None;   // anything else between frames is line noise

    case ParseState::Sequence:
        frame_.sequence = byte;
        sum_ = static_cast<uint16_t>(sum_ + byte);
        state_ = ParseState::Data;
        break;

    case ParseState::Data:
        if (byte == STX) {
            // The host never sends a bare STX inside a frame: the frame before
            // it was cut short, and this is the start of the next one.
            StartFrame();
            return TEvent::None;
        }
        sum_ = static_cast<uint16_t>(sum_ + byte);
        if (byte == ESC) {
            state_ = ParseState::Escaped;
        } else if (byte == FS) {
            frame_.fields.push_back(std::move(field_));
            field_.clear();
        } else if (byte == ETX) {
            frame_.fields.push_back(std::move(field_));
            field_.clear();
            state_ = ParseState::Checksum1;
        } else {
            field_.push_back(static_cast<char>(byte));
        }
        break;

    case ParseState::Escaped:
        sum_ = static_cast<uint16_t>(sum_ + byte);
        field_.push_back(static_cast<char>(byte));
        state_ = ParseState::Data;
        break;

    case ParseState::Checksum1:
    case ParseState::Checksum2:
    case ParseState::Checksum3:
        digits_.push_back(static_cast<char>(byte));
        state_ = static_cast<ParseState>(static_cast<uint8_t>(state_) + 1);
        return TEvent::None;

    case ParseState::Checksum4:
        digits_.push_back(static_cast<char>(byte));
        frame_.checksumOk = AllHexDigits(digits_) && ParseChecksumDigits(digits_) == sum_;
        state_ = ParseState::Idle;
        return TEvent::Frame;
    }

    // A frame that overruns any frame the host can build is noise: forget it.
    if (++size_ > kFrameBufferSize)
        Reset();
    return TEvent::None;
}

} // namespace kelt

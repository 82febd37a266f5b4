/*
 * Assembles the simulated printer's answer frames from a command, its status words, return code
 * and data fields, and derives altered variants of an answer: an older sequence number, or
 * checksum digits that do not match.
 */
#include "answer_frame.h"

#include "link/frame_format.h"

namespace kelt {

namespace {

// High byte first: 0x1234 gives the bytes 0x12 then 0x34.
std::string RawWord(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string HexWord(uint16_t value)
{
    return ChecksumDigits(value);  // four upper-case digits
}

} // namespace

std::string BuildAnswerFrame(const TSimCommand& command, uint8_t sequence, TStatusWords status,
                             uint16_t returnCode, const TFieldList& data)
{
    TFieldList fields;
    fields.reserve(5 + data.size());
    if (command.protocol == protocol_Extended) {
        fields.push_back(RawWord(status.printer));
        fields.push_back(RawWord(status.fiscal));
        fields.push_back(RawWord(command.code));
        fields.push_back(RawWord(returnCode));
        fields.push_back(RawWord(command.extension));
    } else {
        fields.push_back(command.fields.empty() ? std::string() : command.fields[0]);
        fields.push_back(HexWord(status.printer));
        fields.push_back(HexWord(status.fiscal));
    }
    fields.insert(fields.end(), data.begin(), data.end());
    // Compatible texts need no escaping, but a handler's stray control byte
    // must not break the framing; the host unescapes in both protocols.
    return BuildExtendedFrame(sequence, fields);
}

// Steps back one number, wrapping from the bottom of each protocol's range to its top: compatible
// 0x21 gives 0x20 and 0x20 gives 0x7F; extended 0x82 gives 0x81 and 0x81 gives 0xFF.
uint8_t StaleSequence(const TSimCommand& command, int previousSequence)
{
    if (previousSequence >= 0 && previousSequence != command.sequence)
        return static_cast<uint8_t>(previousSequence);
    if (command.protocol == protocol_Compatible)
        return command.sequence <= 0x20 ? 0x7F : static_cast<uint8_t>(command.sequence - 1);
    return command.sequence <= 0x81 ? 0xFF : static_cast<uint8_t>(command.sequence - 1);
}

std::string WithBadChecksum(const std::string& frame)
{
    if (frame.size() < 5)
        return frame;
    // The last four characters are taken as the checksum digits; the rest's sum plus one, cast
    // back to 16 bits so 0xFFFF wraps to 0, always differs from the true sum.
    std::string body = frame.substr(0, frame.size() - 4);
    return body + ChecksumDigits(static_cast<uint16_t>(FrameChecksum(body) + 1));
}

} // namespace kelt

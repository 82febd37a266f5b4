/*
 * Turns a received frame into a host command. The sequence number chooses the protocol, and the
 * protocol chooses how the first two fields are read: as two raw bytes, or as a short hexadecimal
 * text. The remaining fields are passed on unchanged as data.
 */
#include "sim_command.h"

#include <cctype>

namespace kelt {

namespace {

// The first two bytes, padded at the front with zero bytes when shorter.
uint16_t LeadingWord(const std::string& field)
{
    // For example "A" becomes "\0A", which gives 0x0041; a field longer than two bytes keeps only
    // its first two.
    std::string two = field.size() >= 2 ? field.substr(0, 2) : std::string(2 - field.size(), '\0') + field;
    return static_cast<uint16_t>((static_cast<uint8_t>(two[0]) << 8) | static_cast<uint8_t>(two[1]));
}

std::optional<uint16_t> RawWord(const std::string& field)
{
    // Only an exact two-byte field is a valid Extended word.
    if (field.size() != 2)
        return std::nullopt;
    return LeadingWord(field);
}

std::optional<uint16_t> HexWord(const std::string& field)
{
    if (field.empty() || field.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    for (unsigned char c : field) {
        if (!std::isxdigit(c))
            return std::nullopt;
        // Four digits at most, so value never exceeds 0xFFFF; "a01" gives 0x0A01.
        value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return static_cast<uint16_t>(value);
}

} // namespace

std::optional<TSimCommand> DecodeCommand(const TReceivedFrame& frame)
{
    TSimCommand cmd;
    cmd.sequence = frame.sequence;
    // 0x00..0x1F and 0x80 match neither range and are rejected.
    if (frame.sequence >= 0x20 && frame.sequence <= 0x7F)
        cmd.protocol = protocol_Compatible;
    else if (frame.sequence >= 0x81)
        cmd.protocol = protocol_Extended;
    else
        return std::nullopt;

    cmd.fields = frame.fields;
    auto word = cmd.protocol == protocol_Extended ? RawWord : HexWord;
    if (!cmd.fields.empty()) {
        // With a Compatible code that cannot be read, code stays 0 and codeValid stays false.
        if (auto code = word(cmd.fields[0])) {
            cmd.code = *code;
            cmd.codeValid = true;
        } else if (cmd.protocol == protocol_Extended) {
            cmd.code = LeadingWord(cmd.fields[0]);   // still echoed in the answer
        }
    }
    if (cmd.fields.size() > 1)
        cmd.extension = word(cmd.fields[1]).value_or(0);
    if (cmd.fields.size() > 2)
        cmd.data.assign(cmd.fields.begin() + 2, cmd.fields.end());
    return cmd;
}

} // namespace kelt

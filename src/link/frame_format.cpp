/*
 * Builds and reads the bytes of a link frame: the control bytes that need escaping, the additive
 * checksum and its four hex digits, hex literals in field text and a spaced hex dump.
 * BuildExtendedFrame escapes each raw field with EscapeField, then BuildFrame adds STX, the
 * sequence, FS separators, ETX and the checksum digits.
 */
#include "frame_format.h"

namespace kelt {

bool NeedsEscape(uint8_t byte)
{
    // The set takes in STX, ETX, ESC and FS, so an escaped field byte is never read as a frame
    // delimiter.
    return byte == 0x02 || byte == 0x03 || (byte >= 0x1A && byte <= 0x1F);
}

uint16_t FrameChecksum(const std::string& bytes)
{
    uint16_t sum = 0;
    for (unsigned char c : bytes)
        sum = static_cast<uint16_t>(sum + c);
    return sum;
}

std::string ChecksumDigits(uint16_t sum)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text(4, '0');
    // Fills the digits from the right, one nibble at a time: 0x01A3 gives "01A3".
    for (int i = 3; i >= 0; --i) {
        text[i] = digits[sum & 0xF];
        sum >>= 4;
    }
    return text;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint16_t ParseChecksumDigits(const std::string& digits)
{
    // Empty text and any non-hex character both give 0, the same as a true sum of 0.
    if (digits.empty())
        return 0;
    unsigned value = 0;
    for (char c : digits) {
        int v = HexValue(c);
        if (v < 0)
            return 0;
        // Longer text keeps only the value of its last four digits once cast, so "1ABCD" reads as
        // 0xABCD.
        value = (value << 4) | static_cast<unsigned>(v);
    }
    return static_cast<uint16_t>(value);
}

std::string EscapeField(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size() + 4);
    for (unsigned char c : raw) {
        if (NeedsEscape(c))
            out.push_back(static_cast<char>(ESC));
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string BuildFrame(uint8_t sequence, const TFieldList& escapedFields)
{
    std::string frame;
    frame.push_back(static_cast<char>(STX));
    frame.push_back(static_cast<char>(sequence));
    for (size_t i = 0; i < escapedFields.size(); ++i) {
        if (i > 0)
            frame.push_back(static_cast<char>(FS));
        frame += escapedFields[i];
    }
    frame.push_back(static_cast<char>(ETX));
    // The checksum covers every byte from STX through ETX and is computed before its own digits
    // are appended.
    frame += ChecksumDigits(FrameChecksum(frame));
    return frame;
}

std::string BuildExtendedFrame(uint8_t sequence, const TFieldList& rawFields)
{
    TFieldList escaped;
    escaped.reserve(rawFields.size());
    for (const auto& f : rawFields)
        escaped.push_back(EscapeField(f));
    return BuildFrame(sequence, escaped);
}

std::optional<std::string> ExpandHexLiterals(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if ((c != 'x' && c != 'X') || i + 1 == n) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Because x and its next character are consumed together, "xx'0A'" is copied unchanged
        // rather than expanded.
        if (text[i + 1] != '\'') {
            // An x and the character after it are plain text together.
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        size_t close = text.find('\'', i + 2);
        if (close == std::string::npos)
            break;  // an unterminated literal is dropped with the rest of the text
        std::string digits = text.substr(i + 2, close - i - 2);
        // An odd digit count is padded at the front: x'A01' gives bytes 0x0A, 0x01, and x'' gives
        // no bytes.
        if (digits.size() % 2 != 0)
            digits.insert(digits.begin(), '0');
        for (size_t d = 0; d < digits.size(); d += 2) {
            int hi = HexValue(digits[d]);
            int lo = HexValue(digits[d + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>((hi << 4) | lo));
        }
        // Scanning resumes after the closing quote, so several literals may follow each other in
        // one text.
        i = close + 1;
    }
    return out;
}

std::string HexBytes(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        // The high nibble comes first: byte 0x1B gives "1B ".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
        out.push_back(' ');
    }
    return out;
}

} // namespace kelt

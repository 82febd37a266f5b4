#pragma once
// The byte layout shared by command frames and answers:
// STX, sequence, fields separated by FS (escaped with ESC), ETX, four checksum digits.

#include <cstdint>
#include <optional>
#include <string>

#include "link_types.h"

namespace kelt {

constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t DC2 = 0x12;
constexpr uint8_t NAK = 0x15;
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t FS = 0x1C;

constexpr uint8_t kIntermediateSequence = 0x80;
constexpr size_t kMaxCommandData = 2048;
constexpr size_t kFrameBufferSize = 8192;

bool NeedsEscape(uint8_t byte);
// Sum of the bytes modulo 65536.
uint16_t FrameChecksum(const std::string& bytes);
// Four upper-case hexadecimal digits.
std::string ChecksumDigits(uint16_t sum);
// Reads four hexadecimal digits of either case; a text that is not a number is 0.
uint16_t ParseChecksumDigits(const std::string& digits);

// Escapes one field's raw bytes for the Extended protocol.
std::string EscapeField(const std::string& raw);
// A complete frame from already escaped fields (no limits checked).
std::string BuildFrame(uint8_t sequence, const TFieldList& escapedFields);
// A complete Extended frame from raw fields.
std::string BuildExtendedFrame(uint8_t sequence, const TFieldList& rawFields);

// Expands hex literals (x'0A01'). nullopt when a pair is not hexadecimal.
std::optional<std::string> ExpandHexLiterals(const std::string& text);

// Upper-case hexadecimal with a space after every byte: "02 81 00 ".
std::string HexBytes(const std::string& bytes);

} // namespace kelt

#pragma once
// A host command as the printer understands it, and the printer's answer.

#include <cstdint>
#include <optional>

#include "command_parser.h"
#include "link/link_types.h"
#include "work_time.h"

namespace kelt {

constexpr uint16_t kReturnOk = 0x0000;
constexpr uint16_t kReturnInternalError = 0x0001;
constexpr uint16_t kReturnFrameTooShort = 0x0201;
constexpr uint16_t kReturnInvalidCommand = 0x0202;

constexpr uint16_t kCmdGetStatus = 0x0001;

struct TSimCommand {
    TProtocolType protocol = protocol_Extended;
    uint8_t sequence = 0;
    uint16_t code = 0;
    uint16_t extension = 0;
    bool codeValid = false;  // the code field could be read
    TFieldList data;         // the fields after the code and the extension
    TFieldList fields;       // every field as received
};

struct TSimAnswer {
    uint16_t returnCode = kReturnOk;
    TFieldList data;
    std::optional<TWorkTime> work;   // overrides the configured work time
};

// The protocol follows from the sequence number: 0x20..0x7F Compatible,
// 0x81..0xFF Extended. Any other number is not a command (nullopt).
//
// Extended: the code and the extension are two raw bytes each, big-endian.
// Compatible: both are texts of one to four hexadecimal digits ("0001", "a01");
// a code text of any other form is a code the printer does not know.
std::optional<TSimCommand> DecodeCommand(const TReceivedFrame& frame);

} // namespace kelt

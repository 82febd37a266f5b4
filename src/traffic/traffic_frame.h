#pragma once
// One frame of the printer link in words: a command with its code, name,
// extension and fields, or an answer with its status words, return code and
// fields. A frame that cannot be read says why; nothing here throws.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/link_types.h"
#include "traffic/field_text.h"
#include "traffic/status_flags.h"

namespace kelt {

enum class TTrafficDirection : uint8_t { Out, In };

enum class TFrameKind : uint8_t {
    Command,       // host to printer
    FinalAnswer,   // printer to host, with the command's sequence number
    Intermediate   // printer to host while it works (sequence 0x80)
};

struct TDecodedField {
    TFieldKind kind = TFieldKind::Text;
    std::string text;  // UTF-8, or a hex literal for raw bytes
    std::string raw;   // the field's bytes, unescaped
};

struct TDecodedFrame {
    TTrafficDirection direction = TTrafficDirection::Out;
    TFrameKind kind = TFrameKind::Command;
    TProtocolType protocol = protocol_Extended;
    uint8_t sequence = 0;
    // Why the frame cannot be trusted (UTF-8); empty for a good frame. What
    // could still be read of a bad one is filled in.
    std::string error;

    // The command's code and extension; for an answer, the ones it echoes.
    uint16_t code = 0;
    bool hasCode = false;
    std::string commandName;
    uint16_t extension = 0;
    bool hasExtension = false;

    // Answers only. A Compatible answer carries no return code.
    uint16_t printerStatus = 0;
    uint16_t fiscalStatus = 0;
    bool hasStatus = false;
    uint16_t returnCode = 0;
    bool hasReturnCode = false;
    std::string returnText;
    std::vector<TStatusFlag> flags;

    // The data fields: after code and extension in a command, after the
    // status fields in an answer.
    std::vector<TDecodedField> fields;
    // Bytes after the checksum (the log keeps what the read brought along).
    size_t trailingBytes = 0;

    bool Good() const { return error.empty(); }
    bool IsAnswer() const { return kind != TFrameKind::Command; }
    bool Refused() const { return hasReturnCode && returnCode != 0; }
};

// Decodes the bytes of one frame, from its STX. Out frames are commands, In
// frames answers. The protocol follows from the sequence number; an
// intermediate answer's is taken from the hint (the command it belongs to).
TDecodedFrame DecodeFrame(const std::string& bytes, TTrafficDirection direction,
                          std::optional<TProtocolType> protocolHint = std::nullopt);

// "0A01" style: four upper-case hexadecimal digits.
std::string WordText(uint16_t value);
// The data fields' texts joined by " | ".
std::string FieldsText(const TDecodedFrame& frame);

} // namespace kelt

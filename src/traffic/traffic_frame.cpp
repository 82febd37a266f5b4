/*
 * Decodes one raw frame of the printer link into a TDecodedFrame. DecodeFrame checks the STX, lets
 * Split unescape the fields and add up the checksum, and picks the protocol and frame kind from
 * the sequence byte. It then hands the fields to the command decoder or to the answer decoder for
 * that protocol. Compatible frames carry their words as hexadecimal text, Extended frames as two
 * raw bytes. Each problem goes through Fail, which keeps only the first reason, and decoding goes
 * on so that a bad frame still shows what could be read.
 */
#include "traffic/traffic_frame.h"

#include <algorithm>
#include <cctype>

#include "control/message_table.h"
#include "control/mirra_messages.h"
#include "link/frame_format.h"
#include "platform/message_catalog.h"

namespace kelt {

namespace {

struct TSplitFrame {
    // The unescaped fields between the sequence byte and ETX; never empty, since the last field is
    // always pushed.
    TFieldList fields;
    // Running 16-bit sum of every byte from STX through ETX, escape bytes included; it wraps on
    // overflow.
    uint16_t sum = 0;
    std::string digits;
    bool ended = false;   // the ETX was seen
    size_t end = 0;       // one past the checksum digits
};

TSplitFrame Split(const std::string& bytes)
{
    TSplitFrame split;
    // Needs at least two bytes, which DecodeFrame checks before calling.
    split.sum = static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) + static_cast<uint8_t>(bytes[1]));
    std::string field;
    size_t i = 2;
    for (; i < bytes.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        split.sum = static_cast<uint16_t>(split.sum + b);
        // ESC makes the next byte part of the field, so an FS or ETX after it neither splits nor
        // ends the frame; both bytes count in the sum.
        if (b == ESC) {
            // An ESC as the last byte leaves the frame without ETX, which DecodeFrame then reports
            // as cut short.
            if (++i == bytes.size())
                break;
            split.sum = static_cast<uint16_t>(split.sum + static_cast<uint8_t>(bytes[i]));
            field.push_back(bytes[i]);
        } else if (b == FS) {
            split.fields.push_back(std::move(field));
            field.clear();
        } else if (b == ETX) {
            split.ended = true;
            ++i;
            break;
        } else {
            field.push_back(static_cast<char>(b));
        }
    }
    // The field open at ETX, or at the end of the bytes, is pushed even when empty, so fields[0]
    // always exists for the decoders.
    split.fields.push_back(std::move(field));
    // Takes up to four checksum bytes after ETX, and fewer when the bytes run out.
    split.digits = bytes.substr(std::min(i, bytes.size()), 4);
    split.end = std::min(i + 4, bytes.size());
    return split;
}

bool AllHex(const std::string& text)
{
    // An empty text is not a number, so an empty field fails HexWord.
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!std::isxdigit(c))
            return false;
    return true;
}

// A Compatible word: one to four hexadecimal digits.
std::optional<uint16_t> HexWord(const std::string& field)
{
    if (field.size() > 4 || !AllHex(field))
        return std::nullopt;
    return ParseChecksumDigits(field);
}

// An Extended word: exactly two raw bytes, high byte first.
std::optional<uint16_t> RawWord(const std::string& field)
{
    // For example, the bytes 0A 01 give 0x0A01.
    if (field.size() != 2)
        return std::nullopt;
    return static_cast<uint16_t>(static_cast<uint8_t>(field[0]) << 8 | static_cast<uint8_t>(field[1]));
}

void Fail(TDecodedFrame& frame, const std::string& why)
{
    // Only the first reason is kept, so the error names the earliest problem found.
    if (frame.error.empty())
        frame.error = why;
}

// An intermediate answer does not say its protocol: Compatible status words
// are texts of hexadecimal digits.
TProtocolType GuessAnswerProtocol(const TFieldList& fields)
{
    // A Compatible status field holds four hex digits, while an Extended one holds two raw bytes,
    // so the four-character length tells them apart.
    if (fields.size() >= 3 && HexWord(fields[1]) && HexWord(fields[2]) && fields[1].size() == 4)
        return protocol_Compatible;
    return protocol_Extended;
}

void AddFields(TDecodedFrame& frame, const TFieldList& fields, size_t first)
{
    for (size_t i = first; i < fields.size(); ++i) {
        TFieldText text = FieldText(fields[i]);
        // The field's raw bytes are kept beside its readable text.
        frame.fields.push_back({text.kind, std::move(text.text), fields[i]});
    }
}

void DecodeCommand(TDecodedFrame& frame, const TFieldList& fields)
{
    // Both parsers share one signature, so code and extension are read the same way for the
    // frame's protocol.
    auto word = frame.protocol == protocol_Extended ? RawWord : HexWord;
    if (auto code = word(fields[0])) {
        frame.code = *code;
        frame.hasCode = true;
    } else {
        Fail(frame, Tr("Command code unreadable") + ": " + FieldText(fields[0]).text);
    }
    // The extension is optional: a command of one field has neither an extension nor data.
    if (fields.size() > 1) {
        if (auto extension = word(fields[1])) {
            frame.extension = *extension;
            frame.hasExtension = true;
        } else {
            Fail(frame, Tr("Extension unreadable") + ": " + FieldText(fields[1]).text);
        }
    }
    AddFields(frame, fields, 2);
}

void DecodeExtendedAnswer(TDecodedFrame& frame, const TFieldList& fields)
{
    // Extended answer layout: printer status, fiscal status, code, return code, extension, then
    // data from the sixth field on.
    const auto printer = fields.size() > 0 ? RawWord(fields[0]) : std::nullopt;
    const auto fiscal = fields.size() > 1 ? RawWord(fields[1]) : std::nullopt;
    const auto code = fields.size() > 2 ? RawWord(fields[2]) : std::nullopt;
    const auto returnCode = fields.size() > 3 ? RawWord(fields[3]) : std::nullopt;
    const auto extension = fields.size() > 4 ? RawWord(fields[4]) : std::nullopt;
    // Status is set only when both words are readable, because the flags need the pair.
    if (printer && fiscal) {
        frame.printerStatus = *printer;
        frame.fiscalStatus = *fiscal;
        frame.hasStatus = true;
    }
    if (code) {
        frame.code = *code;
        frame.hasCode = true;
    }
    if (returnCode) {
        frame.returnCode = *returnCode;
        frame.hasReturnCode = true;
    }
    if (extension) {
        frame.extension = *extension;
        frame.hasExtension = true;
    }
    // Every word that could be read is kept, even when the frame fails here.
    if (fields.size() < 5)
        Fail(frame, Tr("Answer too short"));
    else if (!(printer && fiscal && code && returnCode && extension))
        Fail(frame, Tr("Status fields unreadable"));
    AddFields(frame, fields, 5);
}

void DecodeCompatibleAnswer(TDecodedFrame& frame, const TFieldList& fields)
{
    // An unreadable code leaves hasCode false without a failure; only a short answer or an
    // unreadable status fails the frame.
    if (auto code = HexWord(fields[0])) {
        frame.code = *code;
        frame.hasCode = true;
    }
    const auto printer = fields.size() > 1 ? HexWord(fields[1]) : std::nullopt;
    const auto fiscal = fields.size() > 2 ? HexWord(fields[2]) : std::nullopt;
    if (printer && fiscal) {
        frame.printerStatus = *printer;
        frame.fiscalStatus = *fiscal;
        frame.hasStatus = true;
    }
    // Compatible layout: code, printer status, fiscal status, then data; there is no return code
    // or extension.
    if (fields.size() < 3)
        Fail(frame, Tr("Answer too short"));
    else if (!(printer && fiscal))
        Fail(frame, Tr("Status fields unreadable"));
    AddFields(frame, fields, 3);
}

} // namespace

std::string WordText(uint16_t value)
{
    return ChecksumDigits(value);
}

std::string FieldsText(const TDecodedFrame& frame)
{
    std::string text;
    for (size_t i = 0; i < frame.fields.size(); ++i) {
        if (i > 0)
            text += " | ";
        text += frame.fields[i].text;
    }
    return text;
}

TDecodedFrame DecodeFrame(const std::string& bytes, TTrafficDirection direction,
                          std::optional<TProtocolType> protocolHint)
{
    TDecodedFrame frame;
    frame.direction = direction;
    frame.kind = direction == TTrafficDirection::Out ? TFrameKind::Command : TFrameKind::FinalAnswer;
    if (bytes.empty() || static_cast<uint8_t>(bytes[0]) != STX) {
        Fail(frame, Tr("Not a frame: no STX"));
        return frame;
    }
    if (bytes.size() < 2) {
        Fail(frame, Tr("Frame cut short"));
        return frame;
    }

    frame.sequence = static_cast<uint8_t>(bytes[1]);
    const TSplitFrame split = Split(bytes);
    // A missing ETX or a short checksum is reported before any checksum comparison is made.
    if (!split.ended || split.digits.size() < 4) {
        Fail(frame, Tr("Frame cut short"));
    } else if (!AllHex(split.digits) || ParseChecksumDigits(split.digits) != split.sum) {
        Fail(frame, Tr("Bad checksum") + ": " + split.digits + " / " + WordText(split.sum));
    } else {
        // Trailing bytes are counted only for a frame whose checksum matched.
        frame.trailingBytes = bytes.size() - split.end;
    }

    // A sequence of 0x20 to 0x7F means Compatible and one of 0x81 or more means Extended. The
    // intermediate sequence counts only on answers, and any other value fails but is still
    // decoded, using the hint or else Extended.
    if (frame.sequence >= 0x20 && frame.sequence <= 0x7F) {
        frame.protocol = protocol_Compatible;
    } else if (frame.sequence >= 0x81) {
        frame.protocol = protocol_Extended;
    } else if (frame.sequence == kIntermediateSequence && direction == TTrafficDirection::In) {
        frame.kind = TFrameKind::Intermediate;
        frame.protocol = protocolHint ? *protocolHint : GuessAnswerProtocol(split.fields);
    } else {
        Fail(frame, Tr("Bad sequence number") + ": " + HexLiteral(bytes.substr(1, 1)));
        frame.protocol = protocolHint ? *protocolHint : protocol_Extended;
    }

    // Commands use one decoder for both protocols; answers, intermediate ones included, split by
    // protocol.
    if (frame.kind == TFrameKind::Command)
        DecodeCommand(frame, split.fields);
    else if (frame.protocol == protocol_Extended)
        DecodeExtendedAnswer(frame, split.fields);
    else
        DecodeCompatibleAnswer(frame, split.fields);

    // Names come from the Mirra tables, with kUnknownCommand and kUnknownReturnCode passed for
    // codes the tables lack.
    if (frame.hasCode)
        frame.commandName = LookupMessage(frame.code, MirraCommandNameTable(), kUnknownCommand);
    if (frame.hasReturnCode)
        frame.returnText = LookupMessage(frame.returnCode, MirraReturnCodeTable(), kUnknownReturnCode);
    // Flags exist only when both status words were read.
    if (frame.hasStatus)
        frame.flags = StatusFlags(frame.printerStatus, frame.fiscalStatus);
    return frame;
}

} // namespace kelt

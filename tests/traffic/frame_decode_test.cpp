// Frames of both protocols decoded into commands and answers.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "control/charset.h"
#include "link/frame_format.h"
#include "scoped_settings.h"
#include "traffic/traffic_frame.h"

namespace kelt::testing {
namespace {

// Big-endian two-byte word: 0x0A02 becomes the bytes 0A 02, the form the command, status and
// return code words take in these frames.
std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// Used wherever fields carry binary words or control bytes; the Compatible builder below is given
// only printable text.
std::string Extended(uint8_t sequence, TFieldList fields) { return BuildExtendedFrame(sequence, fields); }

// Compatible fields are printable texts: no escaping.
std::string Compatible(uint8_t sequence, TFieldList fields) { return BuildFrame(sequence, fields); }

// An Extended answer: printer status, fiscal status, code, return code, extension, data.
std::string Answer(uint8_t sequence, uint16_t printer, uint16_t fiscal, uint16_t code, uint16_t rc,
                   TFieldList data = {})
{
    // The five fixed answer fields come first, then any data; the extension word is always 0 here.
    // Example: Answer(0x85, 0x2009, 0x4081, 0x0A01, 0x0101) carries the Refusal case's two status
    // words, command 0A01 and return code 0101.
    TFieldList fields{Word(printer), Word(fiscal), Word(code), Word(rc), Word(0)};
    fields.insert(fields.end(), data.begin(), data.end());
    return Extended(sequence, fields);
}

std::string WithChecksum(std::string frame, const char* digits)
{
    // Overwrites the last four bytes, which are the frame's checksum digits, with the given
    // digits; the frame must be at least four bytes long.
    return frame.replace(frame.size() - 4, 4, digits);
}

std::string LowerCaseChecksum(std::string frame)
{
    // Lowers only the four checksum characters, so the frame differs from a good one only in the
    // case of those digits.
    for (size_t i = frame.size() - 4; i < frame.size(); ++i)
        frame[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(frame[i])));
    return frame;
}

// One expected decoding. Code and return code are optional because a cut or unknown frame may not
// yield them. The fields are compared only when good is true, which is the default.
struct FrameCase {
    const char* name;
    std::string bytes;
    TTrafficDirection direction;
    TFrameKind kind;
    TProtocolType protocol;
    std::optional<uint16_t> code;
    std::string commandName;
    std::vector<std::string> fields;
    std::optional<uint16_t> returnCode{};
    std::string returnText{};
    std::vector<std::string> flags{};
    bool good = true;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

constexpr auto Out = TTrafficDirection::Out;
constexpr auto In = TTrafficDirection::In;

// The status request is spelled out byte by byte, and its length, 12, must be given because the
// literal holds zero bytes that would otherwise end it. The bad cases cover a wrong checksum, a
// frame cut to 9 bytes before its checksum, one cut after three bytes, one without STX, an answer
// missing its return code, and a sequence number that commands do not use. Each of them still
// expects whatever code and flags can be read.
const FrameCase kFrames[] = {
    {"ExtendedStatusRequest",
     std::string("\x02\x81\x00\x01\x1C\x00\x00\x03" "00A3", 12), Out, TFrameKind::Command, protocol_Extended,
     0x0001, "Obtener estado", {}},
    {"ItemWithAccentedText",
     Extended(0x90, {Word(0x0A02), Word(0x0010), "", "", "", "", ToPrinterCharset("Caf\xE9 de Ni\xF1o"), "10000",
                     "100", "0", "", ""}),
     Out, TFrameKind::Command, protocol_Extended, 0x0A02, "Item tique",
     {"", "", "", "", "Café de Niño", "10000", "100", "0", "", ""}},
    {"EscapedBytesStayInTheirField",
     Extended(0xA0, {Word(0x0741), Word(0), std::string("\x1C\x02", 2), std::string("\x03", 1), "\x1B" "EX", "\x1F"}),
     Out, TFrameKind::Command, protocol_Extended, 0x0741, "Config. area de scan",
     {"x'1C02'", "x'03'", "x'1B45'X", "x'1F'"}},
    {"UnknownCommand", Extended(0x82, {Word(0x0999), Word(0)}), Out, TFrameKind::Command, protocol_Extended,
     0x0999, "Unknown command", {}},
    {"AnswerWithData",
     Answer(0x83, 0x0000, 0xC080, 0x0502, 0x0000, {"311213", "235959"}), In, TFrameKind::FinalAnswer,
     protocol_Extended, 0x0502, "Obtener Fecha y Hora", {"311213", "235959"}, 0x0000, "Resultado exitoso",
     {"mode_fiscal", "sales_period"}},
    {"AccentedAnswerText",
     Answer(0x84, 0x0000, 0xC000, 0x0509, 0x0000, {ToPrinterCharset("Se\xF1or \xC1ngel")}), In,
     TFrameKind::FinalAnswer, protocol_Extended, 0x0509, "Obtener líneas de encabezado", {"Señor Ángel"}, 0x0000,
     "Resultado exitoso", {"mode_fiscal"}},
    {"Refusal", Answer(0x85, 0x2009, 0x4081, 0x0A01, 0x0101), In, TFrameKind::FinalAnswer, protocol_Extended,
     0x0A01, "Abrir tique", {}, 0x0101, "Comando inválido para el estado actual",
     {"cover_open", "journal_no_paper", "receipt_near_end", "mode_manufacture", "sales_period", "document_ticket"}},
    {"PaperOut", Answer(0x86, 0x8002, 0x1C30, 0x0A02, 0x0304), In, TFrameKind::FinalAnswer, protocol_Extended,
     0x0A02, "Item tique", {}, 0x0304, "Falta de papel",
     {"offline", "receipt_no_paper", "mode_blocked", "tech_mode", "memory_failure", "substate_logo"}},
    {"UnlistedReturnCode", Answer(0x87, 0, 0xC000, 0x0001, 0x0504), In, TFrameKind::FinalAnswer,
     protocol_Extended, 0x0001, "Obtener estado", {}, 0x0504, "Unknown return code", {"mode_fiscal"}},
    {"IntermediateAnswer", Answer(0x80, 0x0000, 0xC081, 0x0A06, 0x0000), In, TFrameKind::Intermediate,
     protocol_Extended, 0x0A06, "Cerrar tique", {}, 0x0000, "Resultado exitoso",
     {"mode_fiscal", "sales_period", "document_ticket"}},
    {"CompatibleCommand", Compatible(0x25, {"0A01", "0180"}), Out, TFrameKind::Command, protocol_Compatible,
     0x0A01, "Abrir tique", {}},
    {"CompatibleAnswer", Compatible(0x25, {"0A0A", "8000", "C088", "12", "4550"}), In, TFrameKind::FinalAnswer,
     protocol_Compatible, 0x0A0A, "Inf. tique", {"12", "4550"}, std::nullopt, "",
     {"offline", "mode_fiscal", "sales_period", "document_nonfiscal_roll"}},
    {"CompatibleIntermediateAnswer", Compatible(0x80, {"0A06", "0000", "C000"}), In, TFrameKind::Intermediate,
     protocol_Compatible, 0x0A06, "Cerrar tique", {}, std::nullopt, "", {"mode_fiscal"}},
    {"BadChecksum", WithChecksum(Extended(0x88, {Word(0x0001), Word(0)}), "00A0"), Out, TFrameKind::Command,
     protocol_Extended, 0x0001, "Obtener estado", {}, std::nullopt, "", {}, false},
    {"LowerCaseChecksumIsGood", LowerCaseChecksum(Extended(0xFE, {Word(0x0A0A), Word(0)})), Out,
     TFrameKind::Command, protocol_Extended, 0x0A0A, "Inf. tique", {}},
    {"CutBeforeTheChecksum", Extended(0x89, {Word(0x0001), Word(0)}).substr(0, 9), Out, TFrameKind::Command,
     protocol_Extended, 0x0001, "Obtener estado", {}, std::nullopt, "", {}, false},
    {"CutInsideTheData", std::string("\x02\x8A\x0A", 3), Out, TFrameKind::Command, protocol_Extended,
     std::nullopt, "", {}, std::nullopt, "", {}, false},
    {"NoStx", std::string("\x06\x02\x81", 3), In, TFrameKind::FinalAnswer, protocol_Extended, std::nullopt, "", {},
     std::nullopt, "", {}, false},
    {"AnswerTooShort", Extended(0x8B, {Word(0), Word(0xC000), Word(0x0001)}), In, TFrameKind::FinalAnswer,
     protocol_Extended, 0x0001, "Obtener estado", {}, std::nullopt, "", {"mode_fiscal"}, false},
    {"SequenceNoCommandUses", Extended(0x10, {Word(0x0001), Word(0)}), Out, TFrameKind::Command,
     protocol_Extended, 0x0001, "Obtener estado", {}, std::nullopt, "", {}, false},
};

class FrameDecode : public ::testing::TestWithParam<FrameCase> {};

// One decode serves every case; only the direction tells a command (Out) from an answer (In).
TEST_P(FrameDecode, GivesTheFramesMeaning)
{
    const FrameCase& c = GetParam();
    const TDecodedFrame frame = DecodeFrame(c.bytes, c.direction);

    EXPECT_EQ(frame.Good(), c.good) << frame.error;
    EXPECT_EQ(frame.kind, c.kind);
    EXPECT_EQ(frame.protocol, c.protocol);
    // ASSERT ends the case when a code is present on one side only, since comparing the code would
    // then mean nothing.
    ASSERT_EQ(frame.hasCode, c.code.has_value());
    if (c.code) {
        EXPECT_EQ(frame.code, *c.code);
        EXPECT_EQ(frame.commandName, c.commandName);
    }
    std::vector<std::string> fields;
    for (const TDecodedField& field : frame.fields)
        fields.push_back(field.text);
    // The fields of a bad frame are not checked here; what a bad frame keeps is tested separately
    // below.
    if (c.good) {
        EXPECT_EQ(fields, c.fields);
    }
    ASSERT_EQ(frame.hasReturnCode, c.returnCode.has_value());
    if (c.returnCode) {
        EXPECT_EQ(frame.returnCode, *c.returnCode);
        EXPECT_EQ(frame.returnText, c.returnText);
        // Refused() must agree with the return code: any non-zero code counts as a refusal.
        EXPECT_EQ(frame.Refused(), *c.returnCode != 0);
    }
    std::vector<std::string> flags;
    for (const TStatusFlag& flag : frame.flags)
        flags.push_back(flag.id);
    // Flags are checked for bad frames too: AnswerTooShort still yields mode_fiscal from its
    // fiscal status word.
    EXPECT_EQ(flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameDecode, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad frame still shows what could be read of it, and why it is bad.
TEST(FrameDecodeBad, BadChecksumKeepsItsFieldsAndSaysBothSums)
{
    // The checksum is replaced by FFFF, so the error must name both FFFF and the sum recomputed
    // over all but the last four bytes.
    const std::string frame = WithChecksum(Extended(0x88, {Word(0x0508), Word(0), "1", "Hola"}), "FFFF");
    const TDecodedFrame decoded = DecodeFrame(frame, Out);
    EXPECT_FALSE(decoded.Good());
    EXPECT_NE(decoded.error.find("FFFF"), std::string::npos) << decoded.error;
    EXPECT_NE(decoded.error.find(ChecksumDigits(FrameChecksum(frame.substr(0, frame.size() - 4)))),
              std::string::npos) << decoded.error;
    // The command and extension words are not listed as fields, so only "1" and "Hola" remain and
    // "Hola" is the second.
    ASSERT_EQ(decoded.fields.size(), 2u);
    EXPECT_EQ(decoded.fields[1].text, "Hola");
}

// What the link logs of a read carries the bytes that came after the answer.
TEST(FrameDecodeBad, BytesAfterTheChecksumAreCountedNotRead)
{
    // Two extra bytes after a good answer leave it good; they are only counted in trailingBytes,
    // not decoded.
    const TDecodedFrame decoded = DecodeFrame(Answer(0x90, 0, 0xC000, 0x0001, 0) + "\x12\x12", In);
    EXPECT_TRUE(decoded.Good()) << decoded.error;
    EXPECT_EQ(decoded.trailingBytes, 2u);
}

TEST(FrameDecodeSpanish, FlagsAndFailuresSpeakTheCatalogue)
{
    // With the Spanish catalogue active, flag names and the checksum error come out in Spanish.
    // rfind at 0 checks that the error starts with the phrase.
    TLanguageScope spanish("es");
    const TDecodedFrame refusal = DecodeFrame(Answer(0x85, 0x2000, 0xC000, 0x0A01, 0x0101), In);
    const TDecodedFrame bad = DecodeFrame(WithChecksum(Extended(0x88, {Word(1), Word(0)}), "0000"), Out);
    EXPECT_EQ(FlagsText(refusal.flags), "Tapa abierta, Modo: Fiscalizado");
    EXPECT_EQ(bad.error.rfind("Checksum erróneo", 0), 0u) << bad.error;
}

} // namespace
} // namespace kelt::testing

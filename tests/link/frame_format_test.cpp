/*
 * Tests the byte-level helpers around extended frames. They cover building the exact bytes of a
 * command, computing, printing and reading checksum digits, escaping framing bytes, and expanding
 * x'..' hex literals in field text. They also cover encoding a field under each protocol, reading
 * a status word, formatting numeric literals, picking answer fields by position, and the default
 * link time-outs. Each helper is tested on its own with fixed inputs and expected outputs, most of
 * them as parameterized cases.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include "link/comm_port_control.h"
#include "link/frame_format.h"
#include "link/link_timeouts.h"
#include "link/operation.h"

using namespace kelt;

namespace {
// Builds the string byte by byte, so NUL and high bytes survive where a string literal would stop
// at the first NUL.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}
} // namespace

TEST(FrameFormat, StatusCommandTravelsAsTheDocumentedBytes)
{
    TFieldList raw = {Bytes({0x00, 0x01}), Bytes({0x00, 0x00})};
    const std::string frame = BuildExtendedFrame(0x81, raw);
    // HexBytes puts a space after every byte, the last one included. The last four bytes are the
    // checksum as ASCII hex digits after ETX.
    EXPECT_EQ(HexBytes(frame), "02 81 00 01 1C 00 00 03 30 30 41 33 ");
    // The sum runs from STX through ETX: 0x02+0x81+0x01+0x1C+0x03 = 0xA3, with the zero bytes
    // adding nothing.
    EXPECT_EQ(FrameChecksum(frame.substr(0, 8)), 0x00A3);
}

TEST(FrameFormat, ChecksumDigitsAreReadInEitherCase)
{
    EXPECT_EQ(ParseChecksumDigits("00a3"), 0x00A3);
    EXPECT_EQ(ParseChecksumDigits("FfFf"), 0xFFFF);
    // A non-hex digit anywhere makes the whole value 0, not just that digit.
    EXPECT_EQ(ParseChecksumDigits("0G12"), 0);  // not a number counts as 0
    EXPECT_EQ(ChecksumDigits(0xBEEF), "BEEF");
}

TEST(FrameFormat, EscapesOnlyTheFramingBytes)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string escaped = EscapeField(all);
    // Each of the eight framing bytes gains one 0x1B prefix, so 256 bytes become 264. The escape
    // byte 0x1B is itself among them.
    EXPECT_EQ(escaped.size(), 256u + 8u);
    for (int b : {0x02, 0x03, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F})
        EXPECT_NE(escaped.find(Bytes({0x1B, b})), std::string::npos) << b;
    // NUL, the handshake bytes ACK, DC2 and NAK, and high bytes all pass through unescaped.
    for (int b : {0x00, 0x01, 0x06, 0x12, 0x15, 0x80, 0xFF})
        EXPECT_FALSE(NeedsEscape(static_cast<uint8_t>(b))) << b;
}

struct LiteralCase {
    const char* text;
    std::optional<std::string> bytes;
};

class HexLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(HexLiteral, Expands)
{
    EXPECT_EQ(ExpandHexLiterals(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexLiteral, ::testing::Values(
    LiteralCase{"x'0A01'", Bytes({0x0A, 0x01})},
    LiteralCase{"X'ff'", Bytes({0xFF})},
    LiteralCase{"x'ABC'", Bytes({0x0A, 0xBC})},
    LiteralCase{"x''", std::string()},
    LiteralCase{"ab x'41'c", std::string("ab Ac")},
    LiteralCase{"box", std::string("box")},
    LiteralCase{"xyz", std::string("xyz")},
    LiteralCase{"xx'41'", std::string("xx'41'")},
    LiteralCase{"Xx'41'", std::string("Xx'41'")},
    LiteralCase{"xxx'41'", std::string("xxA")},
    LiteralCase{"end x", std::string("end x")},
    LiteralCase{"tail x'4142", std::string("tail ")},
    LiteralCase{"x'0G'", std::nullopt},
    LiteralCase{"x'4 1'", std::nullopt}),
    kelt::testing::NamedBy([](const LiteralCase& c) { return c.text; }));

struct EncodeCase {
    const char* name;
    std::string text;
    TProtocolType protocol;
    TErrorType result;
    std::string encoded;
    size_t length;
};

class EncodeField : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeField, EncodesOrRefuses)
{
    const auto& c = GetParam();
    std::string encoded;
    size_t length = 0;
    ASSERT_EQ(TCommPortControl::EncodeField(c.text, c.protocol, encoded, length), c.result);
    // The encoded bytes and length are checked only on success; a refusal is judged by its error
    // code alone.
    if (c.result == EFP_Success) {
        EXPECT_EQ(encoded, c.encoded);
        EXPECT_EQ(length, c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeField, ::testing::Values(
    EncodeCase{"ExtendedFsEscapedCountsOnce", "x'1C'", protocol_Extended, EFP_Success, Bytes({0x1B, 0x1C}), 1},
    EncodeCase{"ExtendedZeroNotEscaped", "x'0001'", protocol_Extended, EFP_Success, Bytes({0x00, 0x01}), 2},
    EncodeCase{"ExtendedHighBytesPlain", "\xE1x'80'", protocol_Extended, EFP_Success, Bytes({0xE1, 0x80}), 2},
    EncodeCase{"CompatiblePlainText", "Hola 1", protocol_Compatible, EFP_Success, "Hola 1", 6},
    EncodeCase{"CompatibleRefusesHighByte", "x'80'", protocol_Compatible, EFP_E_InvalidDataInField, "", 0},
    EncodeCase{"CompatibleRefusesControl", "a\x1C", protocol_Compatible, EFP_E_InvalidDataInField, "", 0},
    EncodeCase{"BadLiteral", "x'0G'", protocol_Extended, EFP_E_InvalidDataInField, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusWord, ReadsTwoBytesPaddingShortFields)
{
    // The first two bytes form the word with the high byte first; later bytes are ignored.
    EXPECT_EQ(TCommPortControl::StatusWord(Bytes({0x12, 0x34})), 0x1234);
    EXPECT_EQ(TCommPortControl::StatusWord(Bytes({0x12, 0x34, 0x56})), 0x1234);
    // A single byte becomes the low byte, and an empty field gives 0.
    EXPECT_EQ(TCommPortControl::StatusWord(Bytes({0x07})), 0x0007);
    EXPECT_EQ(TCommPortControl::StatusWord(""), 0);
}

TEST(OperationFields, LiteralsHaveTheDocumentedWidths)
{
    EXPECT_EQ(WordLiteral(0x0A01), "x'0A01'");
    EXPECT_EQ(BinLiteral(5), "x'05'");
    EXPECT_EQ(BinLiteral(255), "x'FF'");
    // Digits are not padded to an even count, so 300 becomes 12C.
    EXPECT_EQ(BinLiteral(300), "x'12C'");
    EXPECT_EQ(BinLiteral(32767), "x'7FFF'");
    // Negative values print as their 32-bit two's complement.
    EXPECT_EQ(BinLiteral(-1), "x'FFFFFFFF'");
    EXPECT_EQ(BinLiteral(-2), "x'FFFFFFFE'");
}

TEST(OperationFields, AnswerFieldsCountFromOne)
{
    TFieldList extras = {"S", "N", "12"};
    // Position 0 and any position past the end both give an empty field rather than failing.
    EXPECT_EQ(TBaseOperation::GetAnswerField(extras, 0), "");
    EXPECT_EQ(TBaseOperation::GetAnswerField(extras, 3), "12");
    EXPECT_EQ(TBaseOperation::GetAnswerField(extras, 4), "");
    // "S" reads as true, "N" as false, and a missing field as false.
    EXPECT_TRUE(TBaseOperation::GetAnswerBoolField(extras, 1));
    EXPECT_FALSE(TBaseOperation::GetAnswerBoolField(extras, 2));
    EXPECT_FALSE(TBaseOperation::GetAnswerBoolField(extras, 9));
}

TEST(LinkTimeouts, DefaultsAreThePrintersOwn)
{
    TLinkTimeouts t;
    EXPECT_EQ(t.readMs, 3500);
    EXPECT_EQ(t.freezePollMs, 3);
    EXPECT_EQ(t.autodetectWaitMs, 500);
    // The write budget for 100 bytes shrinks as the baud rate rises, then stays at 2500 ms from
    // 9600 baud up.
    EXPECT_EQ(t.WriteBudgetMs(br1200, 100), 4000);
    EXPECT_EQ(t.WriteBudgetMs(br2400, 100), 3500);
    EXPECT_EQ(t.WriteBudgetMs(br4800, 100), 2900);
    EXPECT_EQ(t.WriteBudgetMs(br9600, 100), 2500);
    EXPECT_EQ(t.WriteBudgetMs(br115200, 100), 2500);
}

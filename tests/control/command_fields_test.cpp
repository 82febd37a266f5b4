// Building command fields: the texts each builder appends, what the current
// protocol refuses, and print texts reaching the printer exactly as typed.

#include <gtest/gtest.h>

#include "case_name.h"

#include <functional>

#include "control/charset.h"
#include "host_control_fixture.h"
#include "link/frame_format.h"

namespace kelt::testing {
namespace {

// A control with no emulator behind it, checked through the fields it builds; dir is declared
// before control because members are initialised in declaration order, so the directory exists
// when control is built from a file inside it.
class FieldFixture : public ::testing::Test {
protected:
    TTempDir dir;
    TTestHostControl control{dir.File("registry.ini")};

    // Extended is the starting protocol; the Compatible tests switch it themselves.
    void SetUp() override { control.SetProtocolType(protocol_Extended); }
};

// One builder call and the text it must append as a field.
struct BuilderCase {
    const char* name;
    std::function<bool(TFPCustomControl&)> add;
    std::string field;  // the text appended
};

class FieldBuilder : public FieldFixture, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(FieldBuilder, AppendsItsText)
{
    // InitCommand leaves the code and the extension as two fields, so the builder's text must be
    // the third.
    ASSERT_TRUE(control.InitCommand(0x0A01, 0));
    ASSERT_TRUE(GetParam().add(control));
    EXPECT_EQ(control.LastError(), EFP_Success);
    ASSERT_EQ(control.CommandFields().size(), 3u);
    EXPECT_EQ(control.CommandFields().back(), GetParam().field);
}

// A width pads with zeros on the left, counting the minus sign, so -5 at width 4 is "00-5", and
// never cuts a longer number; binary values become x'..' hex literals, one byte padded to two
// digits, 300 as "x'12C'", negatives as 32 bits (-300 is 0xFFFFFED4); an absent optional still
// appends an empty field; the Int32 minimum is written as -2147483647 - 1 because 2147483648 does
// not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Encodings, FieldBuilder, ::testing::Values(
    BuilderCase{"Int", [](auto& c) { return c.AddIntDataField(int16_t{7}); }, "7"},
    BuilderCase{"IntNegative", [](auto& c) { return c.AddIntDataField(int16_t{-32768}); }, "-32768"},
    BuilderCase{"IntWidth", [](auto& c) { return c.AddIntDataField(int16_t{7}, int16_t{3}); }, "007"},
    BuilderCase{"IntWidthNegative", [](auto& c) { return c.AddIntDataField(int16_t{-5}, int16_t{4}); }, "00-5"},
    BuilderCase{"IntWidthNarrow", [](auto& c) { return c.AddIntDataField(int16_t{1234}, int16_t{2}); }, "1234"},
    BuilderCase{"Int32", [](auto& c) { return c.AddInt32DataField(-2147483647 - 1); }, "-2147483648"},
    BuilderCase{"BinOneByte", [](auto& c) { return c.AddBinDataField(5); }, "x'05'"},
    BuilderCase{"BinByteTop", [](auto& c) { return c.AddBinDataField(255); }, "x'FF'"},
    BuilderCase{"BinTwoBytes", [](auto& c) { return c.AddBinDataField(300); }, "x'12C'"},
    BuilderCase{"BinNegative", [](auto& c) { return c.AddBinDataField(-1); }, "x'FFFFFFFF'"},
    BuilderCase{"BinNegativeLow", [](auto& c) { return c.AddBinDataField(-300); }, "x'FFFFFED4'"},
    BuilderCase{"BoolTrue", [](auto& c) { return c.AddBoolDataField(true); }, "S"},
    BuilderCase{"BoolFalse", [](auto& c) { return c.AddBoolDataField(false); }, "N"},
    BuilderCase{"OptionalAbsent", [](auto& c) { return c.AddOptionalLn(false, "anything"); }, ""},
    BuilderCase{"OptionalPresent", [](auto& c) { return c.AddOptionalLn(true, "Piso 3"); }, "Piso 3"},
    BuilderCase{"DataKeepsLiterals", [](auto& c) { return c.AddDataField("x'1B'E"); }, "x'1B'E"},
    BuilderCase{"PrintCharset", [](auto& c) { return c.AddPrintField("A\xF1o"); }, "A\xA4o"},
    BuilderCase{"PrintApostrophe", [](auto& c) { return c.AddPrintField("Alex's Bar"); }, "Alex'7827's Bar"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FieldFixture, InitCommandWritesCodeAndExtensionAsWords)
{
    // The leftover field shows that InitCommand starts a new list rather than appending to the old
    // one.
    control.AddDataField("left over");
    ASSERT_TRUE(control.InitCommand(0x0A01, 0x0000));
    EXPECT_EQ(control.CommandFields(), (TFieldList{"x'0A01'", "x'0000'"}));

    std::string encoded;
    size_t length = 0;
    // EncodeField expands the x'0A01' literal into its two bytes.
    ASSERT_EQ(TCommPortControl::EncodeField(control.CommandFields()[0], protocol_Extended, encoded, length), EFP_Success);
    EXPECT_EQ(encoded, std::string("\x0A\x01", 2));
}

TEST_F(FieldFixture, MasksCombineBits)
{
    // AddMask ORs the bits; AddBoolMask does so only when the flag is true.
    EXPECT_EQ(TFPCustomControl::AddMask(0x0001, 0x0100), 0x0101);
    EXPECT_EQ(TFPCustomControl::AddBoolMask(0x0001, true, 0x0100), 0x0101);
    EXPECT_EQ(TFPCustomControl::AddBoolMask(0x0001, false, 0x0100), 0x0001);
}

TEST_F(FieldFixture, InitCommandRefusedInCompatible)
{
    control.SetProtocolType(protocol_Compatible);
    // 0x0A01 holds bytes below 0x20, which Compatible cannot carry, and the field list stays
    // empty.
    EXPECT_FALSE(control.InitCommand(0x0A01, 0));
    EXPECT_EQ(control.LastError(), EFP_E_InvalidDataInField);
    EXPECT_TRUE(control.CommandFields().empty());
    // Codes made of printable bytes pass.
    EXPECT_TRUE(control.InitCommand(0x4142, 0x2020));
}

TEST_F(FieldFixture, SendEmptyCommandStopsAtARefusedCode)
{
    control.SetProtocolType(protocol_Compatible);
    // Refused at InitCommand with the same error, before anything is sent.
    EXPECT_FALSE(control.SendEmptyCommand(0x0A01, 0));
    EXPECT_EQ(control.LastError(), EFP_E_InvalidDataInField);
}

struct RefusalCase {
    const char* name;
    std::function<bool(TFPCustomControl&)> add;
};

class CompatibleRefusal : public FieldFixture, public ::testing::WithParamInterface<RefusalCase> {};

// The Compatible protocol carries only bytes 0x20 to 0x7F.
TEST_P(CompatibleRefusal, AppendsNothing)
{
    control.SetProtocolType(protocol_Compatible);
    // The earlier field stays as it was while the refused call adds nothing.
    ASSERT_TRUE(control.AddDataField("0001"));
    EXPECT_FALSE(GetParam().add(control));
    EXPECT_EQ(control.LastError(), EFP_E_InvalidDataInField);
    EXPECT_EQ(control.CommandFields(), TFieldList{"0001"});
}

// The literal x'1C' is refused though its own text is printable, because the check applies to the
// bytes the literal stands for; AddBinDataField(5) is refused the same way through x'05'.
INSTANTIATE_TEST_SUITE_P(Protocol, CompatibleRefusal, ::testing::Values(
    RefusalCase{"ControlByte", [](auto& c) { return c.AddDataField("a\x01"); }},
    RefusalCase{"HighByte", [](auto& c) { return c.AddDataField("\x80"); }},
    RefusalCase{"LiteralOfControlBytes", [](auto& c) { return c.AddDataField("x'1C'"); }},
    RefusalCase{"AccentedPrintText", [](auto& c) { return c.AddPrintField("\xF1"); }},
    RefusalCase{"SmallBinary", [](auto& c) { return c.AddBinDataField(5); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(FieldFixture, BadLiteralIsRefusedInEveryProtocol)
{
    // G is not a hex digit, so the literal cannot be expanded under any protocol.
    EXPECT_FALSE(control.AddDataField("x'0G'"));
    EXPECT_EQ(control.LastError(), EFP_E_InvalidDataInField);
    EXPECT_TRUE(control.CommandFields().empty());
    EXPECT_TRUE(control.AddDataField("ok"));
    // The next good field sets the error back to Success.
    EXPECT_EQ(control.LastError(), EFP_Success);
}

// What the port makes of the appended text must be the typed text in the
// printer's character set, whatever apostrophes and x's it holds.
class PrintFieldText : public FieldFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(PrintFieldText, ExpandsToTheTypedText)
{
    ASSERT_TRUE(control.AddPrintField(GetParam()));
    // ExpandHexLiterals gives no value for text it cannot expand, hence the check before use.
    const auto expanded = ExpandHexLiterals(control.CommandFields().back());
    ASSERT_TRUE(expanded.has_value());
    EXPECT_EQ(*expanded, ToPrinterCharset(GetParam()));
}

// Each text holds x's and apostrophes that look like literals or parts of them; the typed text
// must come back as typed, not as the bytes such a literal would give.
INSTANTIATE_TEST_SUITE_P(Texts, PrintFieldText, ::testing::Values(
    std::string("Alex's Bar"), std::string("x'1B'"), std::string("X'41'"), std::string("xx'41'"),
    std::string("x'"), std::string("x''x'"), std::string("tax"), std::string("'x"),
    std::string("\x1B\x80x'x'x"), std::string("Caf\xE9 x'"), std::string("x'0G")),
    kelt::testing::NamedBy([](const std::string& text) { return text; }));

} // namespace
} // namespace kelt::testing

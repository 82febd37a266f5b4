// Print texts as the emulator receives them: exactly as typed, converted only
// by the character-set table; data fields keep the hex-literal notation.

#include <gtest/gtest.h>

#include "host_control_fixture.h"

namespace kelt::testing {
namespace {

// Command code the simulator registers in SetUp and the test sends; both uses must name the same
// code.
constexpr uint16_t kTextCommand = 0x7F02;

// One parameter row: the name becomes the test's suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct WireCase {
    const char* name;
    std::string typed;    // Windows-1252
    std::string onWire;   // the printer's code page
};

class PrintTextOnTheWire : public TLinkedControlTest, public ::testing::WithParamInterface<WireCase> {
protected:
    void SetUp() override
    {
        TLinkedControlTest::SetUp();
        // The handler answers every command with an empty TSimAnswer, so SendCommand gets a reply
        // for this code.
        Sim().Commands().Register(kTextCommand, [](const TSimCommand&) { return TSimAnswer{}; });
        ASSERT_TRUE(Control().OpenPort());
    }
};

TEST_P(PrintTextOnTheWire, ArrivesAsTyped)
{
    ASSERT_TRUE(Control().InitCommand(kTextCommand, 0));
    ASSERT_TRUE(Control().AddPrintField(GetParam().typed));
    ASSERT_TRUE(Control().AddDataField("x'1B45'"));
    ASSERT_TRUE(Control().SendCommand());
    const TFieldList fields = LastReceivedFields();
    // Of the four fields received, the print and data fields added above are the last two, at
    // indexes 2 and 3.
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2], GetParam().onWire);
    // Only the data field's x'1B45' notation becomes the two bytes ESC and 'E'.
    EXPECT_EQ(fields[3], "\x1B" "E");
}

// The lookalike rows check that x'..' typed into a print field is never decoded. AttributeKept
// checks that the bytes of an escape sequence pass unchanged, while the same byte after the
// sequence is converted.
INSTANTIATE_TEST_SUITE_P(Texts, PrintTextOnTheWire, ::testing::Values(
    WireCase{"Apostrophe", "Alex's Bar", "Alex's Bar"},
    WireCase{"LiteralLookalike", "x'1B'", "x'1B'"},
    WireCase{"UpperLiteralLookalike", "Total X'00' ok", "Total X'00' ok"},
    WireCase{"DoubleX", "xx'41'", "xx'41'"},
    WireCase{"TripleX", "xxx'41' fax'x", "xxx'41' fax'x"},
    WireCase{"UnclosedLookalike", "fax'", "fax'"},
    WireCase{"Accents", "\xA1" "Ma\xF1" "ana \xE9l ir\xE1 a Bogot\xE1!", "\xAD" "Ma\xA4" "ana \x82l ir\xA0 a Bogot\xA0!"},
    WireCase{"Uppercase", "\xD1" "AND\xDA \xC1\xC9\xCD\xD3\xDC\xBF", "\xA5" "AND\xE9 \xB5\x90\xD6\xE0\x9A\xA8"},
    WireCase{"AttributeKept", "\x1B\x81\xE9x'\xE9\xE9\xE9\xE9", "\x1B\x81\xE9x'\xE9\xE9\x82\x82"},
    WireCase{"FieldSeparatorEscaped", "a\x1C" "b", "a\x1C" "b"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kelt::testing

// The two forms of a printable line: markup as the technician edits it,
// printer line as the printer takes it.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "procedures/rt_format_tools.h"

namespace kelt {
namespace {

// Test texts write ESC as "~" and an attribute or parameter byte as "{xx}"
// (two hexadecimal digits), so tables stay readable.
std::string Bytes(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~') {
            out += TKELTRTFormatTools::kEsc;
        } else if (text[i] == '{') {
            // Two hex digits become one byte; "i += 3" and the loop's ++i together skip all four
            // characters of "{xx}". For example, "~{01}A" becomes ESC, 0x01, 'A'.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Conversion {
    const char* name;
    const char* from;
    const char* to;
};

// The case name becomes the test's name, so each name must be unique and made only of letters and
// digits.
std::string CaseName(const ::testing::TestParamInfo<Conversion>& info)
{
    return info.param.name;
}

class ToPrinterText : public ::testing::TestWithParam<Conversion> {};

TEST_P(ToPrinterText, WritesTheAttributeBytesBeforeTheCharactersTheyStyle)
{
    TKELTRTFormatTools tools;
    EXPECT_EQ(tools.ToPrinterText(Bytes(GetParam().from)), Bytes(GetParam().to));
}

// The cases show how codes combine. In "^e^u^w^h^i^cX", six codes before one character make one
// byte, 0x3F. A change with no character after it leaves no byte. "^^" is a literal caret. In
// "^b464321", the type digit 4 becomes 'E' (0 gives 'A', 8 gives 'I'), "64" is the height in hex,
// and 3, 2 and 1 follow as single bytes. A bad type, or a barcode missing its parameters, ends the
// line.
INSTANTIATE_TEST_SUITE_P(
    Markup, ToPrinterText,
    ::testing::Values(
        Conversion{"PlainText", "Linea 1", "Linea 1"},
        Conversion{"Empty", "", ""},
        Conversion{"OnAndOff", "^eAB^EC", "~{01}AB~{00}C"},
        Conversion{"CodesWithoutTextLeaveNothing", "^e^u", ""},
        Conversion{"TrailingChangeIsDropped", "AB^e", "AB"},
        Conversion{"CodesAtOneCharacterMakeOneByte", "^e^u^w^h^i^cX", "~{3F}X"},
        Conversion{"ClearingEachBit", "^e^u^w^h^i^cA^E^U^W^H^I^CB", "~{3F}A~{00}B"},
        Conversion{"OnAndOffAgainStillWritesTheByte", "^e^EX", "~{00}X"},
        Conversion{"LiteralCaret", "A^^B", "A^B"},
        Conversion{"LiteralCaretTakesAPendingChange", "^u^^", "~{02}^"},
        Conversion{"UnknownCodeIsDropped", "A^xB", "AB"},
        Conversion{"UpperCaseBarcodeCodeIsDropped", "A^BC", "AC"},
        Conversion{"CaretAtTheEndIsACharacter", "AB^", "AB^"},
        Conversion{"CaretAtTheEndTakesAPendingChange", "^i^", "~{10}^"},
        Conversion{"NonAsciiCharactersPassThrough", "Jos\xE9 ^eN\xFA\xF1" "ez", "Jos\xE9 ~{01}N\xFA\xF1" "ez"},
        Conversion{"Barcode", "^b464321DATA", "~{80}E{64}{03}{02}{01}DATA"},
        Conversion{"BarcodeTakesPendingAttributes", "^e^b0FF000X", "~{81}A{FF}{00}{00}{00}X"},
        Conversion{"BarcodeLowerCaseHeight", "^b8ff000", "~{80}I{FF}{00}{00}{00}"},
        Conversion{"BarcodeHeightNotHexadecimalIsZero", "^b3zz912", "~{80}D{00}{09}{01}{02}"},
        Conversion{"BarcodeDigitsNotDigitsAreZero", "^b0AAxyzD", "~{80}A{AA}{00}{00}{00}D"},
        Conversion{"BarcodeBitStaysForTheRestOfTheLine", "^b000000A^eB", "~{80}A{00}{00}{00}{00}A~{81}B"},
        Conversion{"BarcodeWithoutParametersEndsTheLine", "AB^b12", "AB~{80}"},
        Conversion{"BarcodeWithBadTypeEndsTheLine", "AB^b964321DATA", "AB~{80}"}),
    CaseName);

// Going back, codes are written only for bits that changed since the last attribute byte. Set
// codes come first, then cleared ones, each group in bit order: "~{31}X~{0E}Y" gives
// "^e^i^cX^u^w^h^E^I^CY". A barcode's width byte comes back as decimal, 0x0C as "12". Bit 6 has no
// code.
class FromPrinterText : public ::testing::TestWithParam<Conversion> {};

TEST_P(FromPrinterText, WritesTheCodesOfTheBitsThatChange)
{
    TKELTRTFormatTools tools;
    EXPECT_EQ(tools.FromPrinterText(Bytes(GetParam().from)), Bytes(GetParam().to));
}

INSTANTIATE_TEST_SUITE_P(
    PrinterLine, FromPrinterText,
    ::testing::Values(
        Conversion{"PlainText", "Linea 1", "Linea 1"},
        Conversion{"Empty", "", ""},
        Conversion{"SetInBitOrderThenCleared", "~{03}X~{01}Y", "^e^uX^UY"},
        Conversion{"SetCodesBeforeClearedCodes", "~{31}X~{0E}Y", "^e^i^cX^u^w^h^E^I^CY"},
        Conversion{"UnchangedByteWritesNothing", "~{01}A~{01}B", "^eAB"},
        Conversion{"BitSixHasNoCode", "~{40}A~{00}B", "AB"},
        Conversion{"Caret", "A^B", "A^^B"},
        Conversion{"EscAtTheEndIsCopied", "AB~", "AB~"},
        Conversion{"BarcodeWithLetterAndNumberBytes", "~{80}E{64}{03}{02}{01}DATA", "^b464321DATA"},
        Conversion{"BarcodeWithDigitAndNumberBytes", "~{80}{06}{0A}{05}30DATA", "^b60A530DATA"},
        Conversion{"BarcodeTypeI", "~{80}I{FF}{02}{03}{01}", "^b8FF231"},
        Conversion{"BarcodeWidthIsDecimal", "~{80}A{10}{0C}00X", "^b0101200X"},
        Conversion{"BarcodeWithAttributes", "~{81}A{00}{00}{00}{00}X", "^e^b000000X"},
        Conversion{"BarcodeOnlyWhenNewlySet", "~{80}A{00}{00}{00}{00}X~{80}Y", "^b000000XY"},
        Conversion{"BarcodeBadTypeEndsTheLine", "~{80}J{00}{00}{00}{00}X", "^b"},
        Conversion{"BarcodeBadPositionEndsTheLine", "~{80}B{00}{00}4{00}X", "^b1000"},
        Conversion{"BarcodeBadFontEndsTheLine", "~{80}B{00}{00}{00}{02}X", "^b10000"},
        Conversion{"BarcodeShortEndsTheLine", "~{80}B{00}", "^b"}),
    CaseName);

// n counts markup characters, codes included, so in "^eAB" a cut at 1 falls inside "^e" and still
// gives 0, while a cut at 2 gives 0x01.
struct FlagsCase {
    const char* name;
    const char* markup;
    size_t n;
    uint8_t flags;
};

class FlagsAt : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(FlagsAt, IsTheAttributeByteAfterTheFirstCharacters)
{
    TKELTRTFormatTools tools;
    EXPECT_EQ(tools.FlagsAt(GetParam().markup, GetParam().n), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Caret, FlagsAt,
    ::testing::Values(
        FlagsCase{"BeforeTheCode", "^eAB", 0, 0x00},
        FlagsCase{"InsideTheCode", "^eAB", 1, 0x00},
        FlagsCase{"RightAfterTheCode", "^eAB", 2, 0x01},
        FlagsCase{"AfterTheCodeAndText", "^eAB^EC", 4, 0x01},
        FlagsCase{"AfterTheOffCode", "^eAB^EC", 6, 0x00},
        FlagsCase{"BeyondTheEnd", "^e^u", 99, 0x03},
        FlagsCase{"AllSix", "^e^u^w^h^i^c", 12, 0x3F},
        FlagsCase{"LiteralCaretIsNoCode", "^^e", 3, 0x00},
        FlagsCase{"Barcode", "^b464321DATA", 9, 0x80},
        FlagsCase{"BarcodeCutShort", "^b46", 4, 0x80},
        FlagsCase{"BarcodeBitStays", "^b000000^eX", 11, 0x81}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

// The type is one digit, the height two upper-case hex digits (64 gives "40"), and width, position
// and font one digit each.
TEST(BarcodeCode, IsTypeHeightWidthPositionAndFont)
{
    EXPECT_EQ(TKELTRTFormatTools::BarcodeCode(4, 100, 3, 2, 1), "^b464321");
    EXPECT_EQ(TKELTRTFormatTools::BarcodeCode(0, 255, 0, 0, 0), "^b0FF000");
    EXPECT_EQ(TKELTRTFormatTools::BarcodeCode(8, 64, 6, 3, 0), "^b840630");
}

// Generated markup lines with the markup they must come back as: the same
// characters in the same attributes, codes that change nothing dropped,
// codes at one character in the fixed order.
struct GeneratedLine {
    std::string markup;
    std::string expected;
};

// Builds random markup and, alongside it, the settled markup that FromPrinterText must return.
// attributes follows what the markup has set so far. shown follows what the expected text last
// wrote.
class MarkupGenerator {
public:
    explicit MarkupGenerator(uint32_t seed) : random_(seed) {}

    GeneratedLine Next()
    {
        GeneratedLine line;
        uint8_t attributes = 0;
        uint8_t shown = 0;
        // A change of the attributes since the last character printed.
        auto emitChange = [&](uint8_t now) {
            const char* letters = TKELTRTFormatTools::kCodeLetters;
            // Set bits are written first, then cleared bits, each in bit order, as in the
            // FromPrinterText cases.
            for (int bit = 0; bit < 6; ++bit)
                if ((now & ~shown) & (1u << bit))
                    line.expected += {'^', letters[bit]};
            for (int bit = 0; bit < 6; ++bit)
                if ((shown & ~now) & (1u << bit))
                    line.expected += {'^', static_cast<char>(letters[bit] - 'a' + 'A')};
            shown = now;
        };
        auto print = [&](char c) {
            // Changes are written only when a character follows them, so codes with no character
            // after them vanish from the expected text.
            if (attributes != shown)
                emitChange(attributes);
            line.expected += c == '^' ? std::string("^^") : std::string(1, c);
        };
        // Appends one random code, on or off, and applies it to attributes; the expected text gets
        // it only when a character is printed.
        auto code = [&]() {
            const int bit = Pick(6);
            const bool on = Pick(2) == 0;
            const char letter = TKELTRTFormatTools::kCodeLetters[bit];
            line.markup += {'^', on ? letter : static_cast<char>(letter - 'a' + 'A')};
            if (on)
                attributes |= static_cast<uint8_t>(1u << bit);
            else
                attributes &= static_cast<uint8_t>(~(1u << bit));
        };

        // Optionally codes, then a barcode, at the start of the line.
        if (Pick(4) == 0) {
            // Zero to two codes come before the barcode.
            for (int n = Pick(3); n > 0; --n)
                code();
            const std::string barcode =
                TKELTRTFormatTools::BarcodeCode(Pick(9), Pick(256), Pick(10), Pick(4), Pick(2));
            line.markup += barcode;
            // The codes set so far are written before "^b", matching "^e^b000000X". Marking the
            // barcode bit as shown keeps later characters from writing it again.
            emitChange(attributes);
            attributes |= TKELTRTFormatTools::fmtBarcode;
            shown = attributes;
            line.expected += barcode;
        }

        // Up to 29 tokens. Picks 0 to 2 are codes, 3 is a literal caret, 4 is a code that may mean
        // nothing, and 5 to 9 are text characters, so half are text.
        const int tokens = Pick(30);
        for (int t = 0; t < tokens; ++t) {
            switch (Pick(10)) {
            case 0:
            case 1:
            case 2:
                code();
                break;
            case 3:
                line.markup += "^^";
                print('^');
                break;
            case 4: {
                // A code that means nothing is dropped.
                static const std::string unknown = "xyzaq0 ?BE";
                const char c = unknown[static_cast<size_t>(Pick(static_cast<int>(unknown.size())))];
                // "^E" is a real code: it clears the emphasized bit in attributes and is not
                // dropped. Every other pick here, including upper-case 'B', is dropped from the
                // expected text.
                if (c == 'E') {
                    line.markup += "^E";
                    attributes &= static_cast<uint8_t>(~TKELTRTFormatTools::fmtEmphasized);
                } else {
                    line.markup += {'^', c};
                }
                break;
            }
            default: {
                // Includes bytes above 0x7F, which must pass through unchanged.
                static const std::string text = "abcXYZ 019.,-/#\xE1\xE9\xF1\xD1\xBA";
                const char c = text[static_cast<size_t>(Pick(static_cast<int>(text.size())))];
                line.markup += c;
                print(c);
            }
            }
        }
        // A "^" as the last character is an ordinary one.
        if (Pick(8) == 0) {
            line.markup += '^';
            print('^');
        }
        return line;
    }

private:
    // Returns a uniform value from 0 to n-1; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::mt19937 random_;
};

TEST(RoundTrip, MarkupComesBackWithItsCharactersInTheirAttributes)
{
    TKELTRTFormatTools tools;
    // A fixed seed makes all 5000 lines the same on every run, so a failure can be reproduced from
    // the printed markup.
    MarkupGenerator generator(20240611);
    for (int i = 0; i < 5000; ++i) {
        const GeneratedLine line = generator.Next();
        const std::string printer = tools.ToPrinterText(line.markup);
        ASSERT_EQ(tools.FromPrinterText(printer), line.expected) << "markup: " << line.markup;
        // What comes back is already in its settled form.
        ASSERT_EQ(tools.FromPrinterText(tools.ToPrinterText(line.expected)), line.expected)
            << "markup: " << line.markup;
    }
}

} // namespace
} // namespace kelt

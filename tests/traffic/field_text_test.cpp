// A field's bytes as a person reads them.

#include <gtest/gtest.h>

#include "control/charset.h"
#include "traffic/field_text.h"

namespace kelt::testing {
namespace {

struct FieldCase {
    const char* name;
    std::string raw;
    TFieldKind kind;
    std::string text;
};

// Prints only the case name, so gtest shows the name and not the raw bytes in messages and test
// names.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldTextCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextCases, ReadsAsAPersonWould)
{
    const TFieldText field = FieldText(GetParam().raw);
    EXPECT_EQ(field.kind, GetParam().kind);
    EXPECT_EQ(field.text, GetParam().text);
}

// Printer bytes of the host's (Windows-1252) text.
std::string Printer(const char* host) { return ToPrinterCharset(host); }

// The cases show the rules. Printable text, even in the printer charset, stays Text and is shown
// in UTF-8. An escape that starts an attribute is shown as x'..' hex inside Text: short (1B then
// one letter), long (seven bytes), or cut off at the end. Any other control byte, the field
// separator included, makes the whole field Binary and shows all of it in hex, as the 2- and
// 4-byte words do.
INSTANTIATE_TEST_SUITE_P(Fields, FieldTextCases, ::testing::Values(
    FieldCase{"Empty", "", TFieldKind::Text, ""},
    FieldCase{"PlainText", "descripcion", TFieldKind::Text, "descripcion"},
    FieldCase{"Digits", "10000", TFieldKind::Text, "10000"},
    FieldCase{"AccentedPrintText", Printer("A\xF1o \xE1\xE9\xED\xF3\xFA \xD1 \xBF\xA1"), TFieldKind::Text,
              "Año áéíóú Ñ ¿¡"},
    FieldCase{"CommandWord", std::string("\x0A\x01", 2), TFieldKind::Binary, "x'0A01'"},
    FieldCase{"ZeroWord", std::string(2, '\0'), TFieldKind::Binary, "x'0000'"},
    FieldCase{"NegativeBinary", std::string(4, '\xFF'), TFieldKind::Binary, "x'FFFFFFFF'"},
    FieldCase{"FieldSeparatorInside", std::string("\x01\x1C", 2), TFieldKind::Binary, "x'011C'"},
    FieldCase{"ShortAttribute", "\x1B" "ETOTAL", TFieldKind::Text, "x'1B45'TOTAL"},
    FieldCase{"LongAttribute", std::string("\x1B\x81\x01\x02\x03\x04\x05", 7) + "A", TFieldKind::Text,
              "x'1B810102030405'A"},
    FieldCase{"AttributeCutShort", "A\x1B", TFieldKind::Text, "Ax'1B'"},
    FieldCase{"StrayControlByte", "AB\x07" "C", TFieldKind::Binary, "x'41420743'"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0x80 and 0x96 are signs of the code page itself and map to their own characters. 0x81 is a gap
// in the code page and comes out as the control U+0081, the UTF-8 bytes C2 81.
TEST(Win1252ToUtf8, TheCodePagesOwnSignsAndItsGaps)
{
    EXPECT_EQ(Win1252ToUtf8("\x80 \x96 \xE9"), "€ – é");
    EXPECT_EQ(Win1252ToUtf8("\x81"), "\xC2\x81");
}

} // namespace
} // namespace kelt::testing

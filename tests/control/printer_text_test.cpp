// UTF-8 text into the component's print and data fields and back from the
// printer's bytes: each character the printer has arrives as itself, the
// others are replaced and counted.

#include <gtest/gtest.h>

#include "control/charset.h"
#include "control/printer_text.h"

namespace kelt {
namespace {

struct PrinterTextCase {
    const char* name;
    std::string utf8;
    std::string printer;       // what the printer receives, in code page 850
    size_t unprintable = 0;
    std::string readBack = {}; // the printer's bytes as UTF-8, when not the text itself
};

class Utf8ForPrinter : public ::testing::TestWithParam<PrinterTextCase> {};

TEST_P(Utf8ForPrinter, PrintFieldReachesThePrinterAsItself)
{
    const TPrinterText host = Utf8ToPrinterText(GetParam().utf8, TPrinterField::Print);
    EXPECT_EQ(ToPrinterCharset(host.text), GetParam().printer);
    EXPECT_EQ(host.unprintable, GetParam().unprintable);
}

TEST_P(Utf8ForPrinter, DataFieldIsThePrintersBytes)
{
    const TPrinterText data = Utf8ToPrinterText(GetParam().utf8, TPrinterField::Data);
    // A data field carries every byte of the code page, so only characters the
    // printer lacks altogether are replaced.
    if (GetParam().unprintable == 0) {
        EXPECT_EQ(data.text, GetParam().printer);
    }
    EXPECT_LE(data.unprintable, GetParam().unprintable);
}

TEST_P(Utf8ForPrinter, ReadsBackFromThePrinter)
{
    const std::string expected = GetParam().readBack.empty() ? GetParam().utf8 : GetParam().readBack;
    EXPECT_EQ(PrinterBytesToUtf8(GetParam().printer), expected);
}

const std::string kEsc = "\x1B";

INSTANTIATE_TEST_SUITE_P(Table, Utf8ForPrinter, ::testing::Values(
    PrinterTextCase{"Ascii", "Tique 123 $45,00", "Tique 123 $45,00"},
    PrinterTextCase{"SpanishLetters", "Panadería Ñandú", "Panader\xA1" "a \xA5" "and\xA3"},
    PrinterTextCase{"EveryLetterOfTheTable", "¡¿ÁÉÍÑÓÚÜáéíñóúü",
                    "\xAD\xA8\xB5\x90\xD6\xA5\xE0\xE9\x9A\xA0\x82\xA1\xA4\xA2\xA3\x81"},
    // Letters of the printer's code page outside the component's table.
    PrinterTextCase{"OtherLettersOfTheCodePage", "Açaí à la crème 20°", "A\x87" "a\xA1 \x85 la cr\x8Ame 20\xF8"},
    PrinterTextCase{"AccentsThePrinterLacks", "Łódź ãõ", "L\xA2" "dz \xC6\xE4", 2, "Lódz ãõ"},
    PrinterTextCase{"SpelledOut", "Straße “Ñ” – 5 € …", "Strasse \"\xA5\" - 5 EUR ...", 6,
                    "Strasse \"Ñ\" - 5 EUR ..."},
    PrinterTextCase{"NoSpellingAtAll", "té 🍵", "t\x82 ?", 1, "té ?"},
    PrinterTextCase{"NotUtf8", "a\xC3(b\xFF", "a?(b?", 2, "a?(b?"},
    // Attribute sequences pass byte for byte; the text after them is converted.
    PrinterTextCase{"ShortSequence", kEsc + "Eñ", kEsc + "E\xA4"},
    PrinterTextCase{"LongSequence", kEsc + "\x81\xE1\xE9\xED\xF3\xFA" + "ñ", kEsc + "\x81\xE1\xE9\xED\xF3\xFA\xA4", 0,
                    kEsc + "\x81\xE1\xE9\xED\xF3\xFA" + "ñ"},
    PrinterTextCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(Utf8ForPrinter, ALetterTheTableTakesStillGoesInADataField)
{
    // ß is 0xE1 in code page 850, the table's á in a print field.
    EXPECT_EQ(Utf8ToPrinterText("ß", TPrinterField::Data).text, "\xE1");
    EXPECT_EQ(Utf8ToPrinterText("ß", TPrinterField::Print).text, "ss");
}

} // namespace
} // namespace kelt

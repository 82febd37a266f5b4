// The printer character set, both ways, with attribute sequences untouched.

#include <gtest/gtest.h>

#include "control/charset.h"

namespace kelt {
namespace {

struct CharsetCase {
    const char* name;
    std::string host;
    std::string printer;
};

class PrinterCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(PrinterCharset, ConvertsToThePrinter)
{
    EXPECT_EQ(ToPrinterCharset(GetParam().host), GetParam().printer);
}

TEST_P(PrinterCharset, ConvertsBackToTheHost)
{
    EXPECT_EQ(FromPrinterCharset(GetParam().printer), GetParam().host);
}

const std::string kEsc = "\x1B";

INSTANTIATE_TEST_SUITE_P(Table, PrinterCharset, ::testing::Values(
    CharsetCase{"Signs", "\xA1\xBF", "\xAD\xA8"},
    CharsetCase{"UpperCase", "\xC1\xC9\xCD\xD1\xD3\xDA\xDC", "\xB5\x90\xD6\xA5\xE0\xE9\x9A"},
    CharsetCase{"LowerCase", "\xE1\xE9\xED\xF1\xF3\xFA\xFC", "\xA0\x82\xA1\xA4\xA2\xA3\x81"},
    CharsetCase{"Word", "A\xF1o", "A\xA4o"},
    CharsetCase{"OtherBytesPass", std::string("ab\x00\x7F\xC0\xFF", 6), std::string("ab\x00\x7F\xC0\xFF", 6)},
    // ESC and its selector, then the text goes on converted.
    CharsetCase{"ShortSequence", kEsc + "E\xF1", kEsc + "E\xA4"},
    // A selector from 0x80 up carries five more bytes, copied as they are.
    CharsetCase{"LongSequence", kEsc + "\x81\xE1\xE9\xED\xF3\xFA\xF1", kEsc + "\x81\xE1\xE9\xED\xF3\xFA\xA4"},
    CharsetCase{"SequenceCutShort", "\xE9" + kEsc + "\x90\xF1", "\x82" + kEsc + "\x90\xF1"},
    CharsetCase{"LoneEscAtTheEnd", "\xE9" + kEsc, "\x82" + kEsc},
    CharsetCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kelt

// Reading the extra fields of a real answer: the emulator answers a command
// of its own with the field under test.

#include <gtest/gtest.h>

#include <functional>

#include "host_control_fixture.h"

namespace kelt::testing {
namespace {

// The code each test here registers with the emulator and then sends, so the answer carries
// exactly the data fields the test chose.
constexpr uint16_t kEchoCommand = 0x7F01;

// Makes a date comparable as text: the zero date becomes a fixed phrase, otherwise year, month and
// day are joined without padding, so 29 February 2024 gives "2024-2-29".
std::string Text(const TDate& date)
{
    if (date.IsZero())
        return "zero date";
    return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

// One row of the suite: field is the single data field the emulator answers with, and read turns
// one extra-field reader's result into text, so every reader is checked against one expected
// string.
struct ReaderCase {
    // Becomes the test's name through the naming lambda of the instantiation, so each row needs a
    // name of its own.
    const char* name;
    std::string field;
    std::function<std::string(TFPCustomControl&)> read;  // reads field 1, as text
    std::string expected;
};

class AnswerField : public TLinkedControlTest, public ::testing::WithParamInterface<ReaderCase> {
protected:
    void SetUp() override
    {
        TLinkedControlTest::SetUp();
        // The handler ignores the incoming command, keeps its own copy of the row's field and
        // answers with that field alone.
        Sim().Commands().Register(kEchoCommand, [field = GetParam().field](const TSimCommand&) {
            TSimAnswer answer;
            answer.data = {field};
            return answer;
        });
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(Control().OpenPort());
    }
};

TEST_P(AnswerField, ReadsInItsEncoding)
{
    ASSERT_TRUE(Control().SendEmptyCommand(kEchoCommand, 0));
    // One field shows the answer arrived whole, so the reader below reads that field and not an
    // index out of range.
    ASSERT_EQ(Control().ExtraFieldsCount(), 1);
    EXPECT_EQ(GetParam().read(Control()), GetParam().expected);
    // The error stays Success even where the reader gives -1, 0 or the zero date for bad text: bad
    // content shows only in the value.
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

auto Raw = [](TFPCustomControl& c) { return c.GetExtraField(1); };
auto Print = [](TFPCustomControl& c) { return c.GetExtraPrintField(1); };
auto Int32 = [](TFPCustomControl& c) { return std::to_string(c.GetExtraInt32Field(1)); };
// Keeps the low 16 bits: 65537 is 0x10001, read as 1.
auto Int16 = [](TFPCustomControl& c) { return std::to_string(c.GetExtraIntField(1)); };
// Only the exact text "S" is true; "s" and "SI" are false.
auto Bool = [](TFPCustomControl& c) { return std::string(c.GetExtraBoolField(1) ? "true" : "false"); };
// Reads the bytes as a big-endian unsigned number and keeps the last four: "\x01\x02" gives 0x0102
// = 258, and the five bytes 09 01 02 03 04 give 0x01020304 = 16909060.
auto Bin = [](TFPCustomControl& c) { return std::to_string(c.GetExtraBinField(1)); };
// Day, month and four-digit year as eight digits; a day the month lacks, a non-digit or a short
// text gives the zero date.
auto Date = [](TFPCustomControl& c) { return Text(c.GetExtraDateField(1)); };
// Returns a reader for the given number of decimals: the field is an integer count of units of
// that size, shown rounded to four decimals with half to even, so "123456" at 6 is 0.123456 and
// becomes 0.1235, and "250" at 6 is 0.00025 and becomes 0.0002.
auto Curr = [](int16_t decimals) {
    return [decimals](TFPCustomControl& c) { return c.GetExtraCurrField(1, decimals).ToString(); };
};

// In PrintKeepsSequences the ESC and its selector from 0x80 up carry five bytes copied
// unconverted, so only the sixth and last byte of the run is converted.
INSTANTIATE_TEST_SUITE_P(Readers, AnswerField, ::testing::Values(
    ReaderCase{"RawKeepsControlBytes", std::string("a\x1C\x03" "b", 4), Raw, std::string("a\x1C\x03" "b", 4)},
    ReaderCase{"PrintBackToHost", "A\xA4o \x82", Print, "A\xF1o \xE9"},
    ReaderCase{"PrintKeepsSequences", "\x1B\x81\xA4\xA4\xA4\xA4\xA4\xA4", Print, "\x1B\x81\xA4\xA4\xA4\xA4\xA4\xF1"},
    ReaderCase{"Int32", "-2147483648", Int32, "-2147483648"},
    ReaderCase{"Int32Plain", "0042", Int32, "42"},
    ReaderCase{"Int32NotANumber", "12a", Int32, "-1"},
    ReaderCase{"Int32TooLarge", "2147483648", Int32, "-1"},
    ReaderCase{"Int32Empty", "", Int32, "-1"},
    ReaderCase{"Int16", "-5", Int16, "-5"},
    ReaderCase{"Int16Truncates", "65537", Int16, "1"},
    ReaderCase{"BoolUpperS", "S", Bool, "true"},
    ReaderCase{"BoolLowerS", "s", Bool, "false"},
    ReaderCase{"BoolLonger", "SI", Bool, "false"},
    ReaderCase{"BinTwoBytes", std::string("\x01\x02", 2), Bin, "258"},
    ReaderCase{"BinEmpty", "", Bin, "0"},
    ReaderCase{"BinKeepsLastFour", std::string("\x09\x01\x02\x03\x04", 5), Bin, "16909060"},
    ReaderCase{"BinHighBytes", "\xFF\xFF\xFF\xFE", Bin, "4294967294"},
    ReaderCase{"Date", "31122013", Date, "2013-12-31"},
    ReaderCase{"DateLeapDay", "29022024", Date, "2024-2-29"},
    ReaderCase{"DateNoSuchDay", "31022013", Date, "zero date"},
    ReaderCase{"DateNotDigits", "3I122013", Date, "zero date"},
    ReaderCase{"DateEmpty", "", Date, "zero date"},
    ReaderCase{"DateTooShort", "3112", Date, "zero date"},
    ReaderCase{"CurrTwoDecimals", "12345", Curr(2), "123.45"},
    ReaderCase{"CurrNoDecimals", "-7", Curr(0), "-7"},
    ReaderCase{"CurrFourDecimals", "1", Curr(4), "0.0001"},
    ReaderCase{"CurrRoundsToFour", "123456", Curr(6), "0.1235"},
    ReaderCase{"CurrHalfToEven", "250", Curr(6), "0.0002"},
    ReaderCase{"CurrLarge", "9000000000000000", Curr(4), "900000000000"},
    ReaderCase{"CurrNotANumber", "1.5", Curr(2), "0"},
    ReaderCase{"CurrEmpty", "", Curr(2), "0"}),
    [](const auto& info) { return info.param.name; });

class AnswerFieldIndex : public TLinkedControlTest {};

TEST_F(AnswerFieldIndex, OutOfRangeGivesTheEmptyValueAndInvalidIndex)
{
    Sim().Commands().Register(kEchoCommand, [](const TSimCommand&) {
        TSimAnswer answer;
        answer.data = {"7", "S"};
        return answer;
    });
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().SendEmptyCommand(kEchoCommand, 0));
    ASSERT_EQ(Control().ExtraFieldsCount(), 2);

    // 0 and -1 lie below the first index and 3 one past the two fields; each reader must give its
    // empty value.
    for (int32_t n : {0, -1, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Control().GetExtraField(n), "");
        EXPECT_EQ(Control().LastError(), EFP_E_InvalidIndex);
        EXPECT_EQ(Control().GetExtraInt32Field(n), -1);
        EXPECT_FALSE(Control().GetExtraBoolField(n));
        EXPECT_EQ(Control().GetExtraBinField(n), 0u);
        EXPECT_TRUE(Control().GetExtraDateField(n).IsZero());
        EXPECT_EQ(Control().GetExtraCurrField(n, 2), TCurrency());
        // Checked again after the last reader, so the currency reader sets the error as well.
        EXPECT_EQ(Control().LastError(), EFP_E_InvalidIndex);
    }
    // A valid read afterwards sets the error back to Success, so a failure does not stick.
    EXPECT_EQ(Control().GetExtraField(2), "S");
    EXPECT_EQ(Control().LastError(), EFP_Success);
}

// An answer without data leaves the extras of the operation empty: they are
// cleared when it starts, not kept from the previous answer.
TEST_F(AnswerFieldIndex, NewOperationStartsWithoutExtras)
{
    Sim().Commands().Register(kEchoCommand, [](const TSimCommand&) {
        TSimAnswer answer;
        answer.data = {"7"};
        return answer;
    });
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().SendEmptyCommand(kEchoCommand, 0));
    // One field first, so the zero count below shows the extras were cleared.
    ASSERT_EQ(Control().ExtraFieldsCount(), 1);
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().ExtraFieldsCount(), 0);
}

} // namespace
} // namespace kelt::testing

// The printer's clock: the texts it is sent, the answers it gives read with
// the 2000 + yy rule, and answers that name no date or time.

#include <chrono>

#include "procedures/printer_clock.h"
#include "procedures/procedure_error.h"
#include "procedures_fixture.h"

namespace kelt {
namespace {

using testing::ProceduresTest;
using testing::Wire;

// One printer answer: a ddmmyy date, an hhmmss time, whether it names a real moment and, if so,
// the result.
struct TAnswerCase {
    const char* name;
    const char* date;
    const char* time;
    bool valid;
    TFPDateTime expected;
};

std::ostream& operator<<(std::ostream& os, const TAnswerCase& c)
{
    return os << c.name;
}

class ClockAnswer : public ::testing::TestWithParam<TAnswerCase> {};

TEST_P(ClockAnswer, ReadsAsTheDateAndTimeItNames)
{
    const TAnswerCase& c = GetParam();
    if (!c.valid) {
        EXPECT_THROW(ParseFPDateTime(c.date, c.time), EProcedureError);
        return;
    }
    EXPECT_EQ(ParseFPDateTime(c.date, c.time), c.expected);
}

// Each field must be two digits within its range, and the calendar is checked with the year as
// 2000 + yy: 290200 passes since 2000 is a leap year, while 290201 fails.
INSTANTIATE_TEST_SUITE_P(
    Answers, ClockAnswer,
    ::testing::Values(TAnswerCase{"LastSecondOf2099", "311299", "235959", true, {2099, 12, 31, 23, 59, 59}},
                      TAnswerCase{"YearZeroIs2000", "290200", "000000", true, {2000, 2, 29, 0, 0, 0}},
                      TAnswerCase{"AfternoonIn2014", "030314", "140509", true, {2014, 3, 3, 14, 5, 9}},
                      TAnswerCase{"NoLeapDayIn2001", "290201", "120000", false, {}},
                      TAnswerCase{"MonthThirteen", "011399", "120000", false, {}},
                      TAnswerCase{"DayZero", "000199", "120000", false, {}},
                      TAnswerCase{"HourTwentyFour", "010199", "240000", false, {}},
                      TAnswerCase{"SecondSixty", "010199", "235960", false, {}},
                      TAnswerCase{"LetterInTheDate", "01a199", "120000", false, {}},
                      TAnswerCase{"SignInTheTime", "010199", "-10000", false, {}},
                      TAnswerCase{"ShortDate", "01019", "120000", false, {}},
                      TAnswerCase{"EmptyTime", "010199", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClockLabel, TwelveHourClockWithTwoDigitYear)
{
    // Hours map to a 12-hour clock: 0 becomes 12 am, 12 becomes 12 pm and 23 becomes 11 pm; every
    // field is two digits.
    EXPECT_EQ(FPDateTimeLabel({2099, 12, 31, 23, 59, 59}), "31/12/99 11:59:59 pm");
    EXPECT_EQ(FPDateTimeLabel({2014, 3, 3, 0, 5, 9}), "03/03/14 12:05:09 am");
    EXPECT_EQ(FPDateTimeLabel({2014, 3, 3, 12, 0, 0}), "03/03/14 12:00:00 pm");
    EXPECT_EQ(FPDateTimeLabel({2000, 1, 1, 9, 30, 0}), "01/01/00 09:30:00 am");
}

class PrinterClock : public ProceduresTest {};

TEST_F(PrinterClock, SendsTwoDigitTextsAndReadsThemBack)
{
    PrinterOn(Com1, br9600);
    // The printer's own clock stands still, so what is read is what was set.
    Sim().Printer().SetClock([] { return TSimTimePoint(std::chrono::seconds(1715769000)); });
    SendDateTime(Steps(), {2014, 3, 3, 14, 5, 9});
    // The set command carries the date and time as ddmmyy and hhmmss; the read command 0x0502
    // sends no fields.
    EXPECT_EQ(LastReceivedFields(), Wire(0x0501, 0, {"030314", "140509"}));
    EXPECT_EQ(GetDateTime(Steps()), (TFPDateTime{2014, 3, 3, 14, 5, 9}));
    EXPECT_EQ(LastReceivedFields(), Wire(0x0502, 0));

    SendDateTime(Steps(), {2099, 12, 31, 23, 59, 59});
    EXPECT_EQ(LastReceivedFields(), Wire(0x0501, 0, {"311299", "235959"}));
    EXPECT_EQ(GetDateTime(Steps()), (TFPDateTime{2099, 12, 31, 23, 59, 59}));
}

TEST_F(PrinterClock, AYearTwoDigitsCannotSayIsRefusedBeforeSending)
{
    PrinterOn(Com1, br9600);
    // Under 2000 + yy two digits state only 2000-2099, so 1999 and 2100 throw.
    for (int year : {1999, 2100}) {
        EXPECT_THROW(SendDateTime(Steps(), {year, 6, 1, 12, 0, 0}), EProcedureError) << year;
    }
    // No frame reached the emulator for either year.
    EXPECT_EQ(FramesReceived(), 0u);
}

TEST_F(PrinterClock, AnAnswerThatIsNoDateEndsTheReading)
{
    PrinterOn(Com1, br9600);
    // The answer names 31 February 1999, which does not exist; the error text quotes the answer.
    Sim().Commands().Register(0x0502, [](const TSimCommand&) {
        TSimAnswer answer;
        answer.data = {"310299", "120000"};
        return answer;
    });
    try {
        GetDateTime(Steps());
        FAIL() << "no error";
    } catch (const EProcedureError& e) {
        EXPECT_STREQ(e.what(), "'310299' no es una fecha válida");
    }
}

} // namespace
} // namespace kelt

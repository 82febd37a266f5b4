/*
 * Converts the printer's date and time between its six-digit DDMMYY and HHMMSS texts and
 * TFPDateTime. It also formats a 12-hour label and reads the local clock. Setting or reading the
 * printer's clock is one TPrinterSteps step. Reading parses the answer's first two extra fields
 * and throws EProcedureError when they are not a valid date or time.
 */
#include "procedures/printer_clock.h"

#include <cstdio>
#include <ctime>

#include "control/fp_date.h"
#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "platform/local_clock.h"
#include "procedures/procedure_error.h"

namespace kelt {

namespace {

std::string TwoDigits(int a, int b, int c)
{
    char text[16];
    // Each value is cut to its last two digits, so 2024 prints as 24. Example: 5 March 2024 gives
    // "050324".
    std::snprintf(text, sizeof text, "%02d%02d%02d", a % 100, b % 100, c % 100);
    return text;
}

// Three two-digit numbers; false unless the text is exactly six digits.
bool SplitSix(const std::string& text, int& a, int& b, int& c)
{
    if (text.size() != 6)
        return false;
    for (char ch : text)
        if (ch < '0' || ch > '9')
            return false;
    // The digits were checked above, so each pair is 0 to 99. Example: "093015" gives 9, 30 and
    // 15.
    auto pair = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    a = pair(0);
    b = pair(2);
    c = pair(4);
    return true;
}

} // namespace

std::string FPDateText(const TFPDateTime& when)
{
    return TwoDigits(when.day, when.month, when.year);
}

std::string FPTimeText(const TFPDateTime& when)
{
    return TwoDigits(when.hour, when.minute, when.second);
}

TFPDateTime ParseFPDateTime(const std::string& date, const std::string& time)
{
    TFPDateTime when;
    int yy = 0;
    // A two-digit year is always read as 20yy. TDate::IsValid checks the day against that month
    // and year.
    if (!SplitSix(date, when.day, when.month, yy) || !TDate::IsValid(2000 + yy, when.month, when.day))
        throw EProcedureError("'" + date + "' no es una fecha válida");
    when.year = 2000 + yy;
    if (!SplitSix(time, when.hour, when.minute, when.second) || when.hour > 23 || when.minute > 59 ||
        when.second > 59)
        throw EProcedureError("'" + time + "' no es una hora válida");
    return when;
}

std::string FPDateTimeLabel(const TFPDateTime& when)
{
    // Example: hour 0 shows as 12 am, hour 12 as 12 pm, and hour 13 as 01 pm.
    const int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d %s", when.day % 100, when.month % 100,
                  when.year % 100, hour12, when.minute % 100, when.second % 100, when.hour < 12 ? "am" : "pm");
    return text;
}

TFPDateTime LocalDateTimeNow()
{
    const std::time_t now = std::time(nullptr);
    const std::tm local = LocalTime(now);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void SendDateTime(TPrinterSteps& steps, const TFPDateTime& when)
{
    // Two digits of year cannot say 1999 or 2100: the printer would take 2099 or 2000.
    if (when.year < 2000 || when.year > 2099)
        throw EProcedureError("La IF sólo acepta fechas entre 2000 y 2099");
    const std::string date = FPDateText(when);
    const std::string time = FPTimeText(when);
    // The text is built before the step runs, so a range error above throws without sending
    // anything.
    steps.Run([&] { return steps.FP().CmdSetDateTime(date, time); });
}

TFPDateTime GetDateTime(TPrinterSteps& steps)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.Run([&] { return fp.CmdGetDateTime(); });
    // Field 1 holds the date and field 2 the time. Unreadable text throws even though the command
    // itself succeeded.
    return ParseFPDateTime(fp.GetExtraField(1), fp.GetExtraField(2));
}

} // namespace kelt

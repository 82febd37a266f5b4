#pragma once
// The printer's clock: its date as "ddmmyy" and its time as "hhnnss" (hours 00
// to 23). A two-digit year yy is the year 2000 + yy.

#include <string>

namespace kelt {

class TPrinterSteps;

struct TFPDateTime {
    int year = 2000;     // 2000 to 2099
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const TFPDateTime&, const TFPDateTime&) = default;
};

std::string FPDateText(const TFPDateTime& when);   // "ddmmyy"
std::string FPTimeText(const TFPDateTime& when);   // "hhnnss"
// The date and time an answer names; throws EProcedureError when a text is not
// six digits or names no valid date or time.
TFPDateTime ParseFPDateTime(const std::string& date, const std::string& time);

// "dd/mm/yy hh:nn:ss am" with a 12-hour clock: "31/12/99 11:59:59 pm".
std::string FPDateTimeLabel(const TFPDateTime& when);

// The PC's local clock now, to the second.
TFPDateTime LocalDateTimeNow();

// Sets the printer's clock. Throws EProcedureError (also for a year the
// printer cannot hold, outside 2000 to 2099).
void SendDateTime(TPrinterSteps& steps, const TFPDateTime& when);
// Reads the printer's clock. Throws EProcedureError.
TFPDateTime GetDateTime(TPrinterSteps& steps);

} // namespace kelt

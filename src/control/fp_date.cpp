/*
 * Checks a day, month and year against the Gregorian calendar, and builds a date only from a valid
 * set of three, giving the zero date otherwise.
 */
#include "fp_date.h"

namespace kelt {

bool TDate::IsValid(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years; 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : days[month - 1];
    return day <= last;
}

TDate TDate::FromYmd(int year, int month, int day)
{
    if (!IsValid(year, month, day))
        return {};
    return TDate{static_cast<int16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
}

} // namespace kelt

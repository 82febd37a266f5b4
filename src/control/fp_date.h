#pragma once
// A calendar date read from a printer's answer. The default value, all zero,
// is the "zero date" that stands for a field without a valid date.

#include <cstdint>

namespace kelt {

struct TDate {
    int16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;

    bool IsZero() const { return year == 0 && month == 0 && day == 0; }
    // Years 1 to 9999 of the Gregorian calendar.
    static bool IsValid(int year, int month, int day);
    // The zero date when the three do not form a date.
    static TDate FromYmd(int year, int month, int day);

    friend bool operator==(const TDate&, const TDate&) = default;
};

} // namespace kelt

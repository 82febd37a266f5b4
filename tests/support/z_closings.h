#pragma once
// A fiscal memory of daily closings for the audit tests: closings 1 to count,
// the nth on day n of one month.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/printer_state.h"

namespace kelt::testing {

// monthYear: "MMYY", as the closings' DDMMYY dates end.
inline std::vector<TSimZClosing> DailyZClosings(uint16_t count, const std::string& monthYear)
{
    std::vector<TSimZClosing> closings;
    for (uint16_t n = 1; n <= count; ++n) {
        TSimZClosing z;
        z.number = n;
        // Appended piece by piece: "0" + a temporary string makes GCC 12 warn at -O3.
        z.date = n < 10 ? "0" : "";
        z.date += std::to_string(n);
        z.date += monthYear;
        closings.push_back(z);
    }
    return closings;
}

} // namespace kelt::testing

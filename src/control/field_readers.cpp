// Reading an answer's extra fields: decimal numbers, binary numbers, dates
// and amounts, from whatever bytes the printer sent.

#include "control/field_readers.h"

#include <limits>

namespace kelt {

namespace {

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An optional sign and decimal digits, nothing else.
bool ParseDecimal(const std::string& text, int64_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (!AllDigits(text.substr(i)))
        return false;
    // Accumulate towards the negative side, which holds one more value.
    int64_t v = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.size(); ++i) {
        const int digit = text[i] - '0';
        if (v < (lowest + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    if (!negative) {
        if (v == lowest)
            return false;
        v = -v;
    }
    value = v;
    return true;
}

} // namespace

int32_t ReadInt32Field(const std::string& field)
{
    int64_t value = 0;
    if (!ParseDecimal(field, value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(value);
}

uint32_t ReadBinField(const std::string& field)
{
    uint32_t value = 0;
    for (unsigned char byte : field)
        value = (value << 8) + byte;  // more than four bytes keep the last four
    return value;
}

TDate ReadDateField(const std::string& field)
{
    auto part = [&](size_t position, size_t length, int& value) {
        if (position >= field.size())
            return false;
        const std::string digits = field.substr(position, length);
        if (!AllDigits(digits))
            return false;
        value = std::stoi(digits);
        return true;
    };
    int day = 0, month = 0, year = 0;
    if (!part(0, 2, day) || !part(2, 2, month) || !part(4, 4, year))
        return {};
    return TDate::FromYmd(year, month, day);
}

TCurrency ReadCurrencyField(const std::string& field, int16_t decimals)
{
    int64_t mantissa = 0;
    if (!ParseDecimal(field, mantissa))
        return {};
    // mantissa / 10^decimals, kept with four decimal places. The magnitude is
    // worked in 64 unsigned bits, which 32-bit Windows has as well.
    const int shift = 4 - decimals;
    const bool negative = mantissa < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(mantissa) : static_cast<uint64_t>(mantissa);
    if (shift >= 0) {
        const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
        for (int i = 0; i < shift; ++i) {
            if (magnitude > limit / 10)
                return {};  // beyond what a currency value holds
            magnitude *= 10;
        }
    } else {
        const int drop = -shift;
        if (drop > 19)
            return {};
        uint64_t divisor = 1;
        for (int i = 0; i < drop; ++i)
            divisor *= 10;
        uint64_t quotient = magnitude / divisor;
        const uint64_t remainder = magnitude % divisor;
        // Halves go to the even neighbour, as the floating-point unit rounds.
        if (remainder > divisor - remainder || (remainder == divisor - remainder && quotient % 2 != 0))
            ++quotient;
        magnitude = quotient;
    }
    return TCurrency::FromScaled(negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude));
}

} // namespace kelt

#include "currency.h"

namespace kelt {

std::string TCurrency::ToString() const
{
    // Magnitude in unsigned arithmetic so that the most negative value prints too.
    const bool negative = scaled_ < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(scaled_)
                                        : static_cast<uint64_t>(scaled_);
    std::string text = std::to_string(magnitude / Scale);
    uint64_t fraction = magnitude % Scale;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 4 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += '.' + digits;
    }
    return negative ? '-' + text : text;
}

} // namespace kelt

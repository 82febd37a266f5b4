#pragma once
// A money amount as the printer's answers carry it: fixed point with four
// decimal places, never a binary fraction.

#include <cstdint>
#include <string>

namespace kelt {

class TCurrency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr TCurrency() = default;
    static constexpr TCurrency FromScaled(int64_t scaled) { return TCurrency(scaled); }
    static constexpr TCurrency FromUnits(int64_t units) { return TCurrency(units * Scale); }

    // The amount times 10 000.
    constexpr int64_t Scaled() const { return scaled_; }
    // "123.45", "-0.5", "7": a point and only the decimals that are not 0.
    std::string ToString() const;

    friend constexpr bool operator==(TCurrency a, TCurrency b) = default;
    friend constexpr auto operator<=>(TCurrency a, TCurrency b) = default;

private:
    constexpr explicit TCurrency(int64_t scaled) : scaled_(scaled) {}
    int64_t scaled_ = 0;
};

} // namespace kelt

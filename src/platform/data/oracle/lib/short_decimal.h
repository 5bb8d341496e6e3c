#pragma once
// The decimal a binary double stands for when NUMBER reads it: the fewest
// decimals (at most nine), within 15 digits, that give the double back
// exactly — the short way most values (weights with three decimals) take.

#include <cmath>
#include <cstdint>
#include <optional>

namespace kavro::oracle {

struct ShortDecimal {
    std::int64_t mantissa = 0;   // signed: the value is mantissa / 10^scale
    int scale = 0;
};

// None for NaN, an infinity, `limit` and beyond, or a double that needs more
// than nine decimals or a scaled value of `limit` or more (1e15: 15 digits).
inline std::optional<ShortDecimal> shortDecimal(double v, double limit = 1e15)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double a = std::fabs(v);
    if (!(a < limit))
        return std::nullopt;
    for (int s = 0; s <= 9; ++s) {
        const double scaled = a * kPow10[s];
        if (scaled >= limit)
            break;
        const double r = std::nearbyint(scaled);
        if (r / kPow10[s] == a) {
            const auto m = static_cast<std::int64_t>(r);
            return ShortDecimal{v < 0 ? -m : m, s};
        }
    }
    return std::nullopt;
}

} // namespace kavro::oracle

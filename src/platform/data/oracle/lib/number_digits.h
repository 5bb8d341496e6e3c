#pragma once
// The decimal digits of a Number, for rounding and formatting: what TO_CHAR,
// ROUND and TRUNC work on. Internal to the library.

#include "platform/data/oracle/lib/number.h"

#include <string>

namespace kavro::oracle::detail {

// |value| = 0.d[0]d[1]…d[n-1] × 10^point, d[0] ≠ 0 unless n is 0 (the value
// 0), no trailing zero digit. Digits are 0..9, not characters.
struct Digits {
    static constexpr int kCapacity = 48;
    bool negative = false;
    int point = 0;
    int n = 0;
    unsigned char d[kCapacity] = {};

    int at(int index) const { return index >= 0 && index < n ? d[index] : 0; }
    bool isZero() const { return n == 0; }
    // Digits left of the decimal point (0 for a value below 1).
    int integerDigits() const { return n == 0 || point < 0 ? 0 : point; }
};

Digits toDigits(const Number& v);
// Exact while the digits fit Oracle's precision, else rounded to it.
Number fromDigits(const Digits& digits);

// Rounds half away from zero (round) or cuts (!round) to `places` digits after
// the decimal point (negative: left of it).
void roundDigits(Digits& digits, int places, bool round = true);
// The same to `significant` significant digits.
void roundSignificant(Digits& digits, int significant);

// Appends UTF-8 for a code point.
void appendCodePoint(std::string& out, char32_t c);

} // namespace kavro::oracle::detail

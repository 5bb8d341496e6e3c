#pragma once
// Exact decimal sums and differences of the numbers the embedded database keeps
// as doubles. Oracle's NUMBER adds decimally, so 10.1 + 10.2 equals 10.05 + 10.25
// there; summed in binary they differ in the last bit and UNION, DISTINCT and
// GROUP BY would keep both. Each double is read as the decimal it stands for
// (its shortest form of at most 15 significant digits), the decimals are added
// exactly, and the result is the double nearest to the exact sum.

#include <cstdint>

namespace kavro::oracle::detail {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// All-zero bytes are the empty sum, so SQLite's zeroed aggregate context
// serves as one without construction.
class ExactSum {
public:
    void add(double v, int sign = 1);
    void add(std::int64_t v, int sign = 1);
    // The double nearest the exact sum.
    double value() const;
    // True while every value added was an integer and the sum fits 64 bits
    // (it stays an integer).
    bool integral() const;
    std::int64_t integerValue() const { return static_cast<std::int64_t>(m_mantissa); }
    // Values added minus values taken out (a window's frame); 0: the sum is NULL.
    std::int64_t rows() const { return m_rows; }

private:
    void addDecimal(Int128 mantissa, int scale);
    Int128 m_mantissa = 0;   // sum = m_mantissa * 10^-m_scale
    double m_binary = 0;     // the same sum in binary, used past 35 digits
    std::int64_t m_rows = 0;
    int m_scale = 0;
    bool m_real = false;
    bool m_overflow = false;
};

// a + b and a - b, decimally.
double exactAdd(double a, double b);
double exactSubtract(double a, double b);

} // namespace kavro::oracle::detail

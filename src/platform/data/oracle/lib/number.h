#pragma once
// Oracle's NUMBER: an exact decimal with Oracle's precision, its arithmetic and
// its numeric functions.

#include "platform/data/oracle/lib/error.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace kavro::oracle {

struct NumberAccess;

// A NUMBER value. Kept as Oracle keeps it: up to 20 base-100 digits (38 to 40
// significant decimal digits, depending on where the decimal point falls) and
// an exponent for magnitudes from 1E-130 to below 1E126. Sums, differences and
// products of values that fit are exact (0,1 + 0,2 = 0,3; 10 × 0,1 = 1);
// every other result is rounded half away from zero to those 20 base-100
// digits, as Oracle rounds 1/3 to ,3333…3 (40 threes) and 2/3 to ,6666…67.
// Results beyond 1E126 raise ORA-01426; results below 1E-130 become 0.
//
// Trivially copyable, and all-zero bytes are the number 0, so zeroed memory
// (SQLite's aggregate context) holds a valid 0 without construction.
class Number {
public:
    constexpr Number() = default;   // 0
    Number(int v) : Number(fromInt(v)) {}

    static Number fromInt(std::int64_t v);
    // mantissa × 10^-scale, exactly (rounded to Oracle's precision); fromDecimal(15, 1) is 1,5.
    static Number fromDecimal(std::int64_t mantissa, int scale);
    // The decimal a double stands for: its shortest form of at most 15
    // significant digits (what the embedded database's REAL column was
    // written from), so 0.1 is 0,1 and not 0,1000000000000000055…
    // NaN raises ORA-01722, an infinity ORA-01426.
    static Number fromDouble(double v);
    // Plain decimal text: [blanks][+|-]digits[decimal digits][E[+|-]digits][blanks]
    // with `decimal` as the decimal mark; nullopt when the text is not such a
    // number (no throw). The implicit text-to-number conversion with the
    // session's decimal character is toNumber() in number_format.h.
    static std::optional<Number> fromText(std::string_view text, char32_t decimal = U'.');

    // The double nearest the value (correctly rounded).
    double toDouble() const;
    // The value truncated to an integer, when that fits 64 bits.
    std::optional<std::int64_t> toInt64() const;
    // The value truncated to an integer and clamped to ±2^31-1: what an
    // argument that "must resolve to an integer" (a position, a length, a
    // number of places) becomes.
    int toIntClamped() const;
    // Oracle's text of the number without a format (TO_CHAR(n), TM9, the
    // implicit number-to-text conversion): shortest form, no leading 0 before
    // the decimal mark (,5), no trailing zeros, scientific notation past 64
    // characters. `decimal` is the decimal mark (the session's).
    std::string toText(char32_t decimal = U'.') const;
    void appendText(std::string& out, char32_t decimal = U'.') const;

    // The value as at most kMaxEncoded bytes and back, exactly: for passing a
    // NUMBER between the SQLite functions of one expression (a BLOB) without
    // the rounding of a REAL. decode() gives nullopt for bytes that are no
    // encoded NUMBER.
    static constexpr std::size_t kMaxEncoded = 24;
    std::size_t encode(unsigned char* out) const;
    static std::optional<Number> decode(const void* data, std::size_t size);

    int sign() const { return m_sign; }   // -1, 0 or 1
    bool isZero() const { return m_sign == 0; }
    bool isInteger() const;

    friend bool operator==(const Number& a, const Number& b);
    friend std::strong_ordering operator<=>(const Number& a, const Number& b);

    Number operator-() const;
    friend Number operator+(const Number& a, const Number& b);
    friend Number operator-(const Number& a, const Number& b);
    friend Number operator*(const Number& a, const Number& b);
    // ORA-01476 when b is 0.
    friend Number operator/(const Number& a, const Number& b);

private:
    friend struct NumberAccess;
    // value = sign × Σ digits[i] × 100^(exponent − i), digits[0] ≠ 0,
    // digits[count − 1] ≠ 0; 0 is sign 0 with no digits.
    std::int16_t m_exponent = 0;
    std::int8_t m_sign = 0;
    std::uint8_t m_count = 0;
    std::uint8_t m_digits[20] = {};
};
static_assert(std::is_trivially_copyable_v<Number>);

// Oracle's numeric functions. A NULL argument gives NULL for each of them; that
// is the caller's to decide before calling. An argument documented as an
// integer is truncated to one (Number::toIntClamped()).
Number abs(const Number& n);
Number sign(const Number& n);                               // -1, 0, 1
Number ceil(const Number& n);
Number floor(const Number& n);
// ROUND(n[, places]) half away from zero, TRUNC(n[, places]) toward zero;
// negative places work left of the decimal point: ROUND(1234.5678, -2) = 1200.
Number round(const Number& n, int places = 0);
Number round(const Number& n, const Number& places);
Number trunc(const Number& n, int places = 0);
Number trunc(const Number& n, const Number& places);
// MOD(m, n) = m − n × TRUNC(m / n), m itself when n is 0 (sign of m).
Number mod(const Number& m, const Number& n);
// REMAINDER(m, n) = m − n × N, N the integer nearest m / n (the even one on a
// tie); ORA-01476 when n is 0.
Number remainder(const Number& m, const Number& n);
// POWER(m, n): exact for an integer n (to Oracle's precision), m ≥ 0 for any
// other n (ORA-01428 otherwise); 0 to a negative power raises ORA-01476.
Number power(const Number& m, const Number& n);
// SQRT, EXP, LN, LOG to Oracle's precision (computed with guard digits and
// rounded: EXP(4) = 54,59815003314423907811026120286087840279).
Number sqrt(const Number& n);                               // ORA-01428 for n < 0
Number exp(const Number& n);                                // ORA-01426 past 1E126
Number ln(const Number& n);                                 // ORA-01428 for n ≤ 0
Number log(const Number& base, const Number& n);            // ORA-01428 unless base > 0, base ≠ 1, n > 0

// SUM and AVG of NUMBERs, exact to Oracle's precision. NULLs are not added
// (the caller skips them); remove() takes a value out again (a window frame
// sliding on). All-zero bytes are the empty state, so SQLite's zeroed
// aggregate context serves without construction.
class NumberSum {
public:
    void add(const Number& v);
    void remove(const Number& v);
    std::int64_t count() const { return m_count; }
    // NULL (nullopt) when nothing was added, as SUM and AVG over no rows.
    std::optional<Number> sum() const;
    std::optional<Number> average() const;

private:
    Number m_sum;
    std::int64_t m_count = 0;
};
static_assert(std::is_trivially_copyable_v<NumberSum>);

} // namespace kavro::oracle

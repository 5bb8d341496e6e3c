// Exact decimal arithmetic on doubles read as the decimals they stand for.

#include "platform/data/oracle/lib/exact_decimal.h"
#include "platform/data/oracle/lib/short_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kavro::oracle::detail {
namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxScale = 36;

Int128 pow10i(int n)
{
    Int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The decimal a double stands for: mantissa * 10^-scale with at most 15
// significant digits. Most values (weights with three decimals) take the
// fast path: the fewest decimals that give the double back exactly.
bool toDecimal(double v, Int128& mantissa, int& scale)
{
    if (!std::isfinite(v))
        return false;
    // The short way, with whole numbers up to 9e15 kept whole.
    if (const auto d = shortDecimal(v, 9e15)) {
        mantissa = static_cast<Int128>(d->mantissa);
        scale = d->scale;
        return true;
    }
    const double a = std::fabs(v);
    if (a == 0) {
        mantissa = 0;
        scale = 0;
        return true;
    }
    // d.dddddddddddddde+XX: 15 significant digits.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
    *res.ptr = '\0';
    std::int64_t digits = buf[0] - '0';
    for (int i = 0; i < 14; ++i)
        digits = digits * 10 + (buf[i + 2] - '0');
    int exponent = std::atoi(buf + 17) - 14;   // value = digits * 10^exponent
    while (exponent < 0 && digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    if (exponent > 20 || -exponent > kMaxScale)
        return false;
    mantissa = exponent >= 0 ? static_cast<Int128>(digits) * pow10i(exponent) : static_cast<Int128>(digits);
    scale = exponent >= 0 ? 0 : -exponent;
    if (v < 0)
        mantissa = -mantissa;
    return true;
}

double toDouble(Int128 mantissa, int scale)
{
    const Int128 limit = static_cast<Int128>(1) << 53;
    if (mantissa > -limit && mantissa < limit && scale <= 22)
        return static_cast<double>(static_cast<std::int64_t>(mantissa)) / kPow10[scale];   // both exact: correctly rounded
    // Longer: the decimal text, read back correctly rounded.
    char buf[64];
    char* p = buf + sizeof buf;
    *--p = '\0';
    const bool negative = mantissa < 0;
    UInt128 m = negative ? static_cast<UInt128>(-mantissa) : static_cast<UInt128>(mantissa);
    do {
        *--p = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    char text[96];
    std::snprintf(text, sizeof text, "%s%se-%d", negative ? "-" : "", p, scale);
    return std::strtod(text, nullptr);
}

} // namespace

void ExactSum::addDecimal(Int128 mantissa, int scale)
{
    constexpr Int128 kLimit = static_cast<Int128>(1000000000000000000LL) * 100000000000000000LL;   // 10^35
    if (scale > m_scale) {
        const Int128 f = pow10i(scale - m_scale);
        if (m_mantissa > kLimit / f || m_mantissa < -kLimit / f) {
            m_overflow = true;
            return;
        }
        m_mantissa *= f;
        m_scale = scale;
    } else if (scale < m_scale) {
        const Int128 f = pow10i(m_scale - scale);
        if (mantissa > kLimit / f || mantissa < -kLimit / f) {
            m_overflow = true;
            return;
        }
        mantissa *= f;
    }
    m_mantissa += mantissa;
    if (m_mantissa > kLimit || m_mantissa < -kLimit)
        m_overflow = true;
}

void ExactSum::add(double v, int sign)
{
    m_rows += sign;
    m_binary += sign * v;
    m_real = true;
    if (m_overflow)
        return;
    Int128 mantissa = 0;
    int scale = 0;
    if (!toDecimal(v, mantissa, scale)) {
        m_overflow = true;
        return;
    }
    addDecimal(sign * mantissa, scale);
}

void ExactSum::add(std::int64_t v, int sign)
{
    m_rows += sign;
    m_binary += sign * static_cast<double>(v);
    if (!m_overflow)
        addDecimal(sign * static_cast<Int128>(v), 0);
}

double ExactSum::value() const
{
    return m_overflow ? m_binary : toDouble(m_mantissa, m_scale);
}

bool ExactSum::integral() const
{
    return !m_real && !m_overflow && m_scale == 0 && m_mantissa <= std::numeric_limits<std::int64_t>::max()
        && m_mantissa >= std::numeric_limits<std::int64_t>::min();
}

double exactAdd(double a, double b)
{
    ExactSum s;
    s.add(a);
    s.add(b);
    return s.value();
}

double exactSubtract(double a, double b)
{
    ExactSum s;
    s.add(a);
    s.add(b, -1);
    return s.value();
}

} // namespace kavro::oracle::detail

// NUMBER arithmetic on base-100 digits, as Oracle keeps the value.

#include "platform/data/oracle/lib/number.h"
#include "platform/data/oracle/lib/number_digits.h"
#include "platform/data/oracle/lib/short_decimal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kavro::oracle {

namespace {

constexpr int kPrecision = 20;      // base-100 digits a NUMBER keeps
constexpr int kMaxExponent = 62;    // below 1E126
constexpr int kMinExponent = -65;   // 1E-130
constexpr int kWideCapacity = 64;

// A value with more digits than a NUMBER keeps: the arithmetic's scratch, and
// the guard digits of SQRT, EXP and LN. Same layout as Number; the exponent
// has no range limit.
struct Wide {
    int sign = 0;
    int exp = 0;
    int count = 0;
    std::uint8_t d[kWideCapacity] = {};
};

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Strips leading zero digits, rounds half away from zero to `precision`
// digits, strips trailing zeros. `a` holds digits 0..99 with a[0] at `exp`.
Wide pack(int sign, int exp, const int* a, int n, int precision)
{
    Wide w;
    int first = 0;
    while (first < n && a[first] == 0)
        ++first;
    if (first == n || sign == 0)
        return w;
    exp -= first;
    a += first;
    n -= first;
    precision = std::min(precision, kWideCapacity);
    int count = std::min(n, precision);
    for (int i = 0; i < count; ++i)
        w.d[i] = static_cast<std::uint8_t>(a[i]);
    if (n > count && a[count] >= 50) {
        int i = count - 1;
        while (i >= 0 && w.d[i] == 99)
            w.d[i--] = 0;
        if (i < 0) {
            w.d[0] = 1;
            count = 1;
            ++exp;
        } else {
            ++w.d[i];
        }
    }
    while (count > 0 && w.d[count - 1] == 0)
        --count;
    w.sign = sign;
    w.exp = exp;
    w.count = count;
    return w;
}

Wide roundWide(const Wide& v, int precision)
{
    int a[kWideCapacity];
    for (int i = 0; i < v.count; ++i)
        a[i] = v.d[i];
    return pack(v.sign, v.exp, a, v.count, precision);
}

int compareMagnitude(const Wide& a, const Wide& b)
{
    if (a.exp != b.exp)
        return a.exp < b.exp ? -1 : 1;
    const int n = std::min(a.count, b.count);
    for (int i = 0; i < n; ++i)
        if (a.d[i] != b.d[i])
            return a.d[i] < b.d[i] ? -1 : 1;
    return a.count == b.count ? 0 : (a.count < b.count ? -1 : 1);
}

Wide negate(Wide w)
{
    w.sign = -w.sign;
    return w;
}

Wide add(const Wide& a, const Wide& b, int precision)
{
    if (b.sign == 0)
        return roundWide(a, precision);
    if (a.sign == 0)
        return roundWide(b, precision);
    const Wide& big = compareMagnitude(a, b) >= 0 ? a : b;
    const Wide& small = &big == &a ? b : a;
    // An operand wholly below the rounding digit's guard cannot move the
    // rounded result: the sum rounds back to the larger operand.
    if (small.exp < big.exp - precision - 1)
        return roundWide(big, precision);

    const int top = big.exp + 1;   // room for a carry
    const int low = std::min(big.exp - big.count + 1, small.exp - small.count + 1);
    const int n = top - low + 1;
    int acc[2 * kWideCapacity + 8] = {};
    for (int i = 0; i < big.count; ++i)
        acc[top - (big.exp - i)] += big.d[i];
    const int s = big.sign == small.sign ? 1 : -1;
    for (int i = 0; i < small.count; ++i)
        acc[top - (small.exp - i)] += s * small.d[i];
    for (int i = n - 1; i > 0; --i) {
        if (acc[i] >= 100) {
            acc[i] -= 100;
            ++acc[i - 1];
        } else if (acc[i] < 0) {
            acc[i] += 100;
            --acc[i - 1];
        }
    }
    return pack(big.sign, top, acc, n, precision);
}

Wide multiply(const Wide& a, const Wide& b, int precision)
{
    if (a.sign == 0 || b.sign == 0)
        return {};
    const int n = a.count + b.count;
    std::int64_t acc[2 * kWideCapacity] = {};
    for (int i = 0; i < a.count; ++i)
        for (int j = 0; j < b.count; ++j)
            acc[i + j + 1] += a.d[i] * b.d[j];
    int digits[2 * kWideCapacity];
    std::int64_t carry = 0;
    for (int k = n - 1; k >= 0; --k) {
        const std::int64_t v = acc[k] + carry;
        digits[k] = static_cast<int>(v % 100);
        carry = v / 100;
    }
    return pack(a.sign * b.sign, a.exp + b.exp + 1, digits, n, precision);
}

Wide divide(const Wide& a, const Wide& b, int precision)
{
    if (b.sign == 0)
        raise(ora::DivisorIsZero);
    if (a.sign == 0)
        return {};
    const int n = b.count;
    int divisor[kWideCapacity] = {};
    for (int i = 0; i < n; ++i)
        divisor[i] = b.d[i];
    int r[kWideCapacity + 1] = {};
    for (int i = 0; i < n; ++i)
        r[i + 1] = i < a.count ? a.d[i] : 0;
    int nextA = n;

    const double bEstimate = divisor[0] + (n > 1 ? divisor[1] * 1e-2 : 0) + (n > 2 ? divisor[2] * 1e-4 : 0)
        + (n > 3 ? divisor[3] * 1e-6 : 0);
    int q[kWideCapacity + 4];
    int produced = 0;
    int significant = 0;
    const int wanted = std::min(precision, kWideCapacity) + 1;   // and the rounding digit
    while (significant < wanted) {
        const double rEstimate = r[0] * 1e2 + r[1] + (n > 1 ? r[2] * 1e-2 : 0) + (n > 2 ? r[3] * 1e-4 : 0);
        int digit = std::clamp(static_cast<int>(rEstimate / bEstimate), 0, 99);
        // r -= digit × divisor, then correct the estimate by whole divisors.
        int carry = 0;
        for (int i = n; i >= 1; --i) {
            const int v = r[i] - digit * divisor[i - 1] + carry;
            carry = floorDiv(v, 100);
            r[i] = v - carry * 100;
        }
        r[0] += carry;
        while (r[0] < 0) {
            carry = 0;
            for (int i = n; i >= 1; --i) {
                const int v = r[i] + divisor[i - 1] + carry;
                carry = v / 100;
                r[i] = v % 100;
            }
            r[0] += carry;
            --digit;
        }
        for (;;) {
            bool geq = r[0] > 0;
            if (r[0] == 0) {
                geq = true;
                for (int i = 0; i < n; ++i)
                    if (r[i + 1] != divisor[i]) {
                        geq = r[i + 1] > divisor[i];
                        break;
                    }
            }
            if (!geq)
                break;
            int borrow = 0;
            for (int i = n; i >= 1; --i) {
                int v = r[i] - divisor[i - 1] - borrow;
                borrow = v < 0 ? 1 : 0;
                r[i] = v + borrow * 100;
            }
            r[0] -= borrow;
            ++digit;
        }
        q[produced++] = digit;
        if (digit != 0 || significant > 0)
            ++significant;
        bool remainderZero = true;
        for (int i = 0; i <= n; ++i)
            if (r[i] != 0) {
                remainderZero = false;
                break;
            }
        if (remainderZero && nextA >= a.count)
            break;
        for (int i = 0; i < n; ++i)
            r[i] = r[i + 1];
        r[n] = nextA < a.count ? a.d[nextA] : 0;
        ++nextA;
    }
    return pack(a.sign * b.sign, a.exp - b.exp, q, produced, precision);
}

Wide wideOfInt(std::int64_t v)
{
    Wide w;
    if (v == 0)
        return w;
    w.sign = v < 0 ? -1 : 1;
    std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    int tmp[12];
    int k = 0;
    while (m != 0) {
        tmp[k++] = static_cast<int>(m % 100);
        m /= 100;
    }
    int a[12];
    for (int i = 0; i < k; ++i)
        a[i] = tmp[k - 1 - i];
    return pack(w.sign, k - 1, a, k, kWideCapacity);
}

} // namespace

struct NumberAccess {
    static Wide wide(const Number& v)
    {
        Wide w;
        w.sign = v.m_sign;
        w.exp = v.m_exponent;
        w.count = v.m_count;
        std::memcpy(w.d, v.m_digits, v.m_count);
        return w;
    }

    // Rounds to a NUMBER's precision and checks its range.
    static Number number(const Wide& value)
    {
        const Wide w = value.count > kPrecision ? roundWide(value, kPrecision) : value;
        Number r;
        if (w.sign == 0 || w.exp < kMinExponent)
            return r;
        if (w.exp > kMaxExponent)
            raise(ora::NumericOverflow);
        r.m_sign = static_cast<std::int8_t>(w.sign);
        r.m_exponent = static_cast<std::int16_t>(w.exp);
        r.m_count = static_cast<std::uint8_t>(w.count);
        std::memcpy(r.m_digits, w.d, static_cast<std::size_t>(w.count));
        return r;
    }

    static Wide wideOfDigits(const detail::Digits& digits)
    {
        if (digits.n == 0)
            return {};
        // The first digit's power of ten, k = point − 1: a tens digit of the
        // base-100 digit at exponent (k − 1) / 2 when k is odd, else a ones digit.
        const int k = digits.point - 1;
        const bool tens = ((k % 2) + 2) % 2 == 1;
        const int exp = tens ? floorDiv(k - 1, 2) : floorDiv(k, 2);
        int a[kWideCapacity + 1];
        int count = 0;
        int i = 0;
        if (!tens) {
            a[count++] = digits.d[0];
            i = 1;
        }
        for (; i < digits.n && count < kWideCapacity + 1; i += 2)
            a[count++] = digits.d[i] * 10 + digits.at(i + 1);
        return pack(digits.negative ? -1 : 1, exp, a, count, kWideCapacity);
    }

    static detail::Digits digits(const Number& v)
    {
        detail::Digits r;
        if (v.m_sign == 0)
            return r;
        r.negative = v.m_sign < 0;
        int n = 0;
        for (int i = 0; i < v.m_count; ++i) {
            r.d[n++] = static_cast<unsigned char>(v.m_digits[i] / 10);
            r.d[n++] = static_cast<unsigned char>(v.m_digits[i] % 10);
        }
        r.point = 2 * v.m_exponent + 2;
        if (r.d[0] == 0) {
            std::memmove(r.d, r.d + 1, static_cast<std::size_t>(n - 1));
            --n;
            --r.point;
        }
        while (n > 0 && r.d[n - 1] == 0)
            --n;
        r.n = n;
        return r;
    }
};

namespace {

Wide wide(const Number& v) { return NumberAccess::wide(v); }
Number number(const Wide& w) { return NumberAccess::number(w); }

// Working precision of SQRT, EXP and LN: the NUMBER's 20 digits and guard
// digits enough for the squarings of EXP's argument reduction.
constexpr int kGuarded = 28;

Wide wideOne() { return wideOfInt(1); }

// e^x for |x| ≤ about 300: e^(x / 2^k) by its series for a small argument,
// then squared k times.
Wide expWide(const Wide& x)
{
    if (x.sign == 0)
        return wideOne();
    int k = 0;
    Wide y = x;
    const double magnitude = std::pow(100.0, x.exp) * x.d[0];
    while (std::ldexp(magnitude, -k) > 1e-3)
        ++k;
    if (k > 0) {
        Wide scale = wideOfInt(static_cast<std::int64_t>(1) << std::min(k, 62));
        y = divide(x, scale, kGuarded);
    }
    Wide sum = wideOne();
    Wide term = wideOne();
    for (int i = 1; i < 60; ++i) {
        term = divide(multiply(term, y, kGuarded), wideOfInt(i), kGuarded);
        if (term.sign == 0 || term.exp < sum.exp - kGuarded - 1)
            break;
        sum = add(sum, term, kGuarded);
    }
    for (int i = 0; i < k; ++i)
        sum = multiply(sum, sum, kGuarded);
    return sum;
}

double approximate(const Wide& w)
{
    if (w.sign == 0)
        return 0;
    double v = 0;
    for (int i = std::min(w.count, 4) - 1; i >= 0; --i)
        v = v / 100 + w.d[i];
    return w.sign * v * std::pow(100.0, w.exp);
}

// ln x for x > 0: Halley's iteration on e^y = x from the double estimate;
// each step triples the correct digits.
Wide lnWide(const Wide& x)
{
    // The double estimate from the exponent and leading digits, safe for
    // magnitudes a double cannot hold.
    double lead = 0;
    for (int i = std::min(x.count, 4) - 1; i >= 0; --i)
        lead = lead / 100 + x.d[i];
    const double estimate = std::log(lead) + x.exp * std::log(100.0);
    Wide y = wide(Number::fromDouble(estimate));
    for (int i = 0; i < 3; ++i) {
        const Wide ey = expWide(y);
        const Wide num = add(x, negate(ey), kGuarded);
        if (num.sign == 0)
            break;
        const Wide den = add(x, ey, kGuarded);
        const Wide step = divide(multiply(wideOfInt(2), num, kGuarded), den, kGuarded);
        y = add(y, step, kGuarded);
        if (step.sign == 0 || step.exp < y.exp - kGuarded)
            break;
    }
    return y;
}

Wide powerInteger(Wide base, std::uint64_t n, int precision)
{
    Wide result = wideOne();
    while (n != 0) {
        if (n & 1)
            result = multiply(result, base, precision);
        n >>= 1;
        if (n != 0)
            base = multiply(base, base, precision);
    }
    return result;
}

std::string argumentText(const Number& n) { return n.toText(); }

// e^x as a NUMBER: past e^300 it overflows, below e^-300 it is 0.
Number expOf(const Wide& x)
{
    if (x.exp > 1 || (x.exp == 1 && x.d[0] >= 3)) {
        if (x.sign > 0)
            raise(ora::NumericOverflow);
        return {};
    }
    if (x.sign < 0)
        return number(divide(wideOne(), expWide(negate(x)), kGuarded));
    return number(expWide(x));
}

} // namespace

namespace detail {

Digits toDigits(const Number& v) { return NumberAccess::digits(v); }

Number fromDigits(const Digits& digits) { return number(NumberAccess::wideOfDigits(digits)); }

void roundDigits(Digits& r, int places, bool round)
{
    const std::int64_t wanted = std::int64_t{r.point} + places;
    if (wanted >= r.n)
        return;
    const int keep = static_cast<int>(std::max<std::int64_t>(wanted, -1));
    if (keep < 0) {
        r.n = 0;
        return;
    }
    const bool up = round && r.d[keep] >= 5;
    r.n = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && r.d[i] == 9)
            --i;
        if (i < 0) {
            r.d[0] = 1;
            r.n = 1;
            r.point += 1;
        } else {
            ++r.d[i];
            r.n = i + 1;
        }
    }
    while (r.n > 0 && r.d[r.n - 1] == 0)
        --r.n;
}

void roundSignificant(Digits& r, int significant) { roundDigits(r, significant - r.point, true); }

void appendCodePoint(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace detail

Number Number::fromInt(std::int64_t v) { return number(wideOfInt(v)); }

Number Number::fromDecimal(std::int64_t mantissa, int scale)
{
    if (mantissa == 0)
        return {};
    // mantissa × 10^-scale with an even scale is mantissa × 100^(-scale/2).
    __extension__ typedef __int128 Int128;
    Int128 m = mantissa;
    if (scale % 2 != 0) {
        m *= 10;
        ++scale;
    }
    const bool negative = m < 0;
    if (negative)
        m = -m;
    int tmp[24];
    int k = 0;
    while (m != 0) {
        tmp[k++] = static_cast<int>(m % 100);
        m /= 100;
    }
    int a[24];
    for (int i = 0; i < k; ++i)
        a[i] = tmp[k - 1 - i];
    return number(pack(negative ? -1 : 1, k - 1 - scale / 2, a, k, kWideCapacity));
}

Number Number::fromDouble(double v)
{
    if (std::isnan(v))
        raise(ora::InvalidNumber);
    if (std::isinf(v))
        raise(ora::NumericOverflow);
    if (v == 0)
        return {};
    if (const auto d = shortDecimal(v))
        return fromDecimal(d->mantissa, d->scale);
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    *res.ptr = '\0';   // d.dddddddddddddde±XX
    detail::Digits d;
    d.negative = v < 0;
    d.d[0] = static_cast<unsigned char>(buf[0] - '0');
    for (int i = 0; i < 14; ++i)
        d.d[i + 1] = static_cast<unsigned char>(buf[i + 2] - '0');
    d.n = 15;
    while (d.n > 0 && d.d[d.n - 1] == 0)
        --d.n;
    d.point = std::atoi(buf + 17) + 1;
    return detail::fromDigits(d);
}

std::optional<Number> Number::fromText(std::string_view s, char32_t decimal)
{
    std::string mark;
    detail::appendCodePoint(mark, decimal);
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    std::size_t end = s.size();
    while (end > i && s[end - 1] == ' ')
        --end;
    s = s.substr(0, end);
    detail::Digits d;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        d.negative = s[i] == '-';
        ++i;
    }
    int intDigits = 0;
    int anyDigits = 0;
    bool seenMark = false;
    bool leading = true;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++anyDigits;
            if (!seenMark)
                ++intDigits;
            if (leading && c == '0') {
                if (seenMark)
                    --d.point;   // .001: each leading zero after the mark lowers the point
                continue;
            }
            leading = false;
            if (d.n < detail::Digits::kCapacity)
                d.d[d.n++] = static_cast<unsigned char>(c - '0');
            if (!seenMark)
                ++d.point;
        } else if (!seenMark && s.compare(i, mark.size(), mark) == 0) {
            seenMark = true;
            i += mark.size() - 1;
        } else {
            break;
        }
    }
    if (anyDigits == 0)
        return std::nullopt;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E')
            return std::nullopt;
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        if (i == s.size())
            return std::nullopt;
        int exponent = 0;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            exponent = std::min(exponent * 10 + (s[i] - '0'), 100000);
        }
        d.point += negativeExponent ? -exponent : exponent;
    }
    (void)intDigits;
    while (d.n > 0 && d.d[d.n - 1] == 0)
        --d.n;
    if (d.n == 0)
        return Number();
    if (d.point > 200)
        raise(ora::NumericOverflow);
    if (d.point < -200)
        return Number();
    return detail::fromDigits(d);
}

double Number::toDouble() const
{
    if (m_sign == 0)
        return 0;
    const detail::Digits d = detail::toDigits(*this);
    char buf[80];
    char* p = buf;
    if (d.negative)
        *p++ = '-';
    *p++ = '.';
    for (int i = 0; i < d.n; ++i)
        *p++ = static_cast<char>('0' + d.d[i]);
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, d.point).ptr;
    double v = 0;
    std::from_chars(buf, p, v);
    return v;
}

std::optional<std::int64_t> Number::toInt64() const
{
    if (m_sign == 0 || m_exponent < 0)
        return std::int64_t{0};
    if (m_exponent > 9)
        return std::nullopt;
    std::uint64_t v = 0;   // at most 20 decimal digits: below 1E20 < 2^64 × 10
    for (int i = 0; i <= m_exponent; ++i) {
        const unsigned digit = i < m_count ? m_digits[i] : 0;
        if (v > (UINT64_MAX - digit) / 100)
            return std::nullopt;
        v = v * 100 + digit;
    }
    const std::uint64_t limit = m_sign < 0 ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (v > limit)
        return std::nullopt;
    return m_sign < 0 ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

int Number::toIntClamped() const
{
    const auto v = toInt64();
    if (!v)
        return m_sign < 0 ? -INT_MAX : INT_MAX;
    return static_cast<int>(std::clamp<std::int64_t>(*v, -INT_MAX, INT_MAX));
}

std::size_t Number::encode(unsigned char* out) const
{
    out[0] = static_cast<unsigned char>(m_sign + 1);
    out[1] = static_cast<unsigned char>(static_cast<std::uint16_t>(m_exponent) & 0xFF);
    out[2] = static_cast<unsigned char>(static_cast<std::uint16_t>(m_exponent) >> 8);
    out[3] = m_count;
    std::memcpy(out + 4, m_digits, m_count);
    return 4 + std::size_t{m_count};
}

std::optional<Number> Number::decode(const void* data, std::size_t size)
{
    const auto* in = static_cast<const unsigned char*>(data);
    if (size < 4 || in[0] > 2 || in[3] > kPrecision || size != 4 + std::size_t{in[3]})
        return std::nullopt;
    Number r;
    r.m_sign = static_cast<std::int8_t>(in[0] - 1);
    r.m_exponent = static_cast<std::int16_t>(in[1] | (in[2] << 8));
    r.m_count = in[3];
    std::memcpy(r.m_digits, in + 4, r.m_count);
    const bool zero = r.m_sign == 0;
    if (zero != (r.m_count == 0) || (zero && r.m_exponent != 0))
        return std::nullopt;
    if (!zero && (r.m_exponent < kMinExponent || r.m_exponent > kMaxExponent || r.m_digits[0] == 0
                  || r.m_digits[r.m_count - 1] == 0))
        return std::nullopt;
    for (int i = 0; i < r.m_count; ++i)
        if (r.m_digits[i] > 99)
            return std::nullopt;
    return r;
}

bool Number::isInteger() const { return m_sign == 0 || m_exponent - m_count + 1 >= 0; }

void Number::appendText(std::string& out, char32_t decimal) const
{
    detail::Digits r = detail::toDigits(*this);
    if (r.n == 0) {
        out += '0';
        return;
    }
    const int plainSize = (r.negative ? 1 : 0)
        + (r.point <= 0 ? 1 + (-r.point) + r.n : r.point >= r.n ? r.point : r.n + 1);
    if (r.negative)
        out += '-';
    if (plainSize > 64) {
        // Past 64 characters: one digit, the decimal mark, 37 more digits (a
        // NUMBER's 38), E and the signed exponent.
        detail::roundSignificant(r, 38);
        out += static_cast<char>('0' + r.d[0]);
        detail::appendCodePoint(out, decimal);
        for (int k = 1; k < 38; ++k)
            out += static_cast<char>('0' + r.at(k));
        const int e = r.point - 1;
        out += 'E';
        out += e < 0 ? '-' : '+';
        if (std::abs(e) < 10)
            out += '0';
        char buf[8];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, std::abs(e)).ptr);
        return;
    }
    if (r.point <= 0) {
        detail::appendCodePoint(out, decimal);
        out.append(static_cast<std::size_t>(-r.point), '0');
        for (int k = 0; k < r.n; ++k)
            out += static_cast<char>('0' + r.d[k]);
    } else {
        for (int k = 0; k < std::max(r.point, r.n); ++k) {
            if (k == r.point)
                detail::appendCodePoint(out, decimal);
            out += static_cast<char>('0' + r.at(k));
        }
    }
}

std::string Number::toText(char32_t decimal) const
{
    std::string s;
    appendText(s, decimal);
    return s;
}

bool operator==(const Number& a, const Number& b)
{
    return a.m_sign == b.m_sign && a.m_exponent == b.m_exponent && a.m_count == b.m_count
        && std::memcmp(a.m_digits, b.m_digits, a.m_count) == 0;
}

std::strong_ordering operator<=>(const Number& a, const Number& b)
{
    if (a.m_sign != b.m_sign)
        return a.m_sign <=> b.m_sign;
    if (a.m_sign == 0)
        return std::strong_ordering::equal;
    const int c = compareMagnitude(wide(a), wide(b));
    const int signed_ = a.m_sign > 0 ? c : -c;
    return signed_ <=> 0;
}

Number Number::operator-() const
{
    Number r = *this;
    r.m_sign = static_cast<std::int8_t>(-r.m_sign);
    return r;
}

Number operator+(const Number& a, const Number& b) { return number(add(wide(a), wide(b), kPrecision)); }
Number operator-(const Number& a, const Number& b) { return number(add(wide(a), negate(wide(b)), kPrecision)); }
Number operator*(const Number& a, const Number& b) { return number(multiply(wide(a), wide(b), kPrecision)); }
Number operator/(const Number& a, const Number& b) { return number(divide(wide(a), wide(b), kPrecision)); }

Number abs(const Number& n) { return n.sign() < 0 ? -n : n; }

Number sign(const Number& n) { return Number(n.sign()); }

Number round(const Number& n, int places)
{
    detail::Digits d = detail::toDigits(n);
    detail::roundDigits(d, places, true);
    return detail::fromDigits(d);
}

Number round(const Number& n, const Number& places) { return round(n, places.toIntClamped()); }

Number trunc(const Number& n, int places)
{
    detail::Digits d = detail::toDigits(n);
    detail::roundDigits(d, places, false);
    return detail::fromDigits(d);
}

Number trunc(const Number& n, const Number& places) { return trunc(n, places.toIntClamped()); }

Number ceil(const Number& n)
{
    const Number t = trunc(n);
    return t == n || n.sign() < 0 ? t : t + Number(1);
}

Number floor(const Number& n)
{
    const Number t = trunc(n);
    return t == n || n.sign() > 0 ? t : t - Number(1);
}

namespace {

// m - n × k with the product and the difference exact, rounded once: rounded
// to a NUMBER first, 7 × 0,2857…57 (2/7) would come back as 2 and
// MOD(2, 2/7) as 0 instead of 1E-40. Past the scratch's digits (a quotient
// beyond 1E88) the product is rounded as before.
Number minusMultiple(const Number& m, const Number& n, const Number& k)
{
    const Wide a = wide(m);
    const Wide b = wide(n);
    const Wide c = wide(k);
    if (b.count + c.count > kWideCapacity)
        return m - n * k;
    return number(add(a, negate(multiply(b, c, kWideCapacity)), kWideCapacity));
}

} // namespace

Number mod(const Number& m, const Number& n)
{
    if (n.isZero())
        return m;
    const Number k = trunc(m / n);
    const Number r = minusMultiple(m, n, k);
    // The quotient rounded to a NUMBER can reach the next integer (m / n just
    // below it): the remainder then has the wrong sign, one n too far.
    if (!r.isZero() && r.sign() != m.sign())
        return minusMultiple(m, n, k - Number(k.sign()));
    return r;
}

Number remainder(const Number& m, const Number& n)
{
    if (n.isZero())
        raise(ora::DivisorIsZero);
    const Number q = m / n;
    Number k = round(q);
    const Number frac = abs(q - trunc(q));
    if (frac == Number::fromDecimal(5, 1)) {
        const Number half = trunc(q) / Number(2);
        if (half.isInteger())
            k = trunc(q);   // the even neighbour
    }
    return minusMultiple(m, n, k);
}

Number power(const Number& m, const Number& n)
{
    if (n.isZero())
        return Number(1);
    if (n.isInteger()) {
        if (m.isZero()) {
            if (n.sign() < 0)
                raise(ora::DivisorIsZero);
            return {};
        }
        const auto e = n.toInt64();
        if (e && *e > -1000000000 && *e < 1000000000) {
            const std::uint64_t k = static_cast<std::uint64_t>(*e < 0 ? -*e : *e);
            Wide r = powerInteger(wide(m), k, kGuarded);
            if (*e < 0)
                r = divide(wideOne(), r, kGuarded);
            return number(r);
        }
    }
    if (m.sign() < 0)
        raise(ora::ArgumentOutOfRange, argumentText(m));
    if (m.isZero())
        return {};
    return expOf(multiply(lnWide(wide(m)), wide(n), kGuarded));
}

Number sqrt(const Number& n)
{
    if (n.sign() < 0)
        raise(ora::ArgumentOutOfRange, argumentText(n));
    if (n.isZero())
        return {};
    const Wide x = wide(n);
    // Newton's iteration from the double estimate (exponent halved apart so
    // that any NUMBER's magnitude fits a double).
    const int half = floorDiv(x.exp, 2);
    Wide scaled = x;
    scaled.exp -= 2 * half;
    Wide y = wide(Number::fromDouble(std::sqrt(approximate(scaled))));
    y.exp += half;
    const Wide two = wideOfInt(2);
    for (int i = 0; i < 4; ++i)
        y = divide(add(y, divide(x, y, kGuarded), kGuarded), two, kGuarded);
    return number(y);
}

Number exp(const Number& n) { return expOf(wide(n)); }

Number ln(const Number& n)
{
    if (n.sign() <= 0)
        raise(ora::ArgumentOutOfRange, argumentText(n));
    if (n == Number(1))
        return {};
    return number(lnWide(wide(n)));
}

Number log(const Number& base, const Number& n)
{
    if (base.sign() <= 0 || base == Number(1))
        raise(ora::ArgumentOutOfRange, argumentText(base));
    if (n.sign() <= 0)
        raise(ora::ArgumentOutOfRange, argumentText(n));
    if (n == Number(1))
        return {};
    return number(divide(lnWide(wide(n)), lnWide(wide(base)), kGuarded));
}

void NumberSum::add(const Number& v)
{
    m_sum = m_sum + v;
    ++m_count;
}

void NumberSum::remove(const Number& v)
{
    m_sum = m_sum - v;
    --m_count;
}

std::optional<Number> NumberSum::sum() const
{
    if (m_count <= 0)
        return std::nullopt;
    return m_sum;
}

std::optional<Number> NumberSum::average() const
{
    if (m_count <= 0)
        return std::nullopt;
    return m_sum / Number::fromInt(m_count);
}

} // namespace kavro::oracle

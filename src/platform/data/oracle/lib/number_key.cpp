#include "platform/data/oracle/lib/number_key.h"

#include "platform/data/oracle/lib/number_digits.h"

namespace kavro::oracle {

// A class byte (negative < zero < positive), the decimal exponent biased to
// 16 bits, big-endian, then the digits. A positive number with more digits
// than another of the same leading digits is the larger, as a longer key is.
// A negative one has its exponent and digits inverted and ends in a byte above
// every inverted digit, so that there the longer key sorts first.
std::size_t orderKey(const Number& n, unsigned char* out)
{
    const detail::Digits d = detail::toDigits(n);
    if (d.isZero()) {
        out[0] = 0x80;
        return 1;
    }
    std::size_t size = 0;
    const auto exponent = static_cast<std::uint16_t>(d.point + 0x8000);
    const std::uint16_t e = d.negative ? std::uint16_t(~exponent) : exponent;
    out[size++] = d.negative ? 0x40 : 0xC0;
    out[size++] = static_cast<unsigned char>(e >> 8);
    out[size++] = static_cast<unsigned char>(e & 0xFF);
    for (int i = 0; i < d.n; ++i)
        out[size++] = static_cast<unsigned char>(d.negative ? 9 - d.d[i] : d.d[i]);
    if (d.negative)
        out[size++] = 0xFF;
    return size;
}

} // namespace kavro::oracle

// TO_CHAR for numbers and dates: a value taken from the first eight bytes, the
// separators from the next two, any format model from the rest.
#include "fuzz_input.h"

#include "platform/data/dialect/oracle_dialect.h"

#include <cmath>
#include <cstring>

using kavro::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    double v = 0;
    std::memcpy(&v, data, sizeof v);
    const char separators[] = {',', '.', ' ', '\''};
    const QChar decimal = QLatin1Char(separators[data[8] & 3]);
    const QChar group = QLatin1Char(separators[data[9] & 3]);
    const QString fmt = QString::fromUtf8(reinterpret_cast<const char*>(data + 10), qsizetype(size - 10));

    const QString number = kavro::data::dialect::toCharNumber(v, fmt, decimal, group);
    // An empty model gives the TM9 text in full: up to 309 digits for the largest
    // double, 326 characters for the smallest.
    check(number.size() <= 4 * fmt.size() + 400, "a number text far longer than its model");

    // Dates: the value read as a Julian day number, also kept to the range a
    // DATE column holds so the calendar arithmetic sees realistic days.
    const QString date = kavro::data::dialect::toCharDate(v, fmt);
    (void)date;
    if (std::isfinite(v)) {
        const double day = 2415020.5 + std::fmod(std::fabs(v), 73049.0);
        (void)kavro::data::dialect::toCharDate(day, fmt);
        (void)kavro::data::dialect::fromJulianDay(day);
    }
    return 0;
}

// TO_CHAR for numbers and dates, and the Julian-day conversions that the
// embedded database uses for every date-time.

#include "platform/data/oracle/lib/to_char.h"
#include "platform/data/oracle/lib/to_char_core.h"

#include <QDate>
#include <QTime>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kavro::oracle {
namespace detail {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kHalfDayMs = 43200000;

// A positive decimal value 0.d1d2...dn x 10^point with at most 15 significant
// digits: what an Oracle NUMBER would hold for the double, so sums such as
// 0.1 + 0.2 format as .3 and halves round up as decimal halves do.
struct Decimal {
    char d[20];
    int n = 0;
    int point = 0;
    bool negative = false;

    char at(int index) const { return index >= 0 && index < n ? d[index] : '0'; }
    void trim() { while (n > 0 && d[n - 1] == '0') --n; }
};

Decimal toDecimal(double v)
{
    Decimal r;
    const double a = std::fabs(v);
    if (a == 0.0)
        return r;
    r.negative = v < 0;
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
    *res.ptr = '\0';  // d.dddddddddddddde+XX
    r.d[0] = buf[0];
    for (int i = 0; i < 14; ++i)
        r.d[i + 1] = buf[i + 2];
    r.n = 15;
    r.point = std::atoi(buf + 17) + 1;
    r.trim();
    return r;
}

// Rounds half away from zero to `frac` decimals.
void roundTo(Decimal& r, int frac)
{
    const int keep = r.point + frac;
    if (keep >= r.n)
        return;
    if (keep < 0) {
        r.n = 0;
        return;
    }
    const bool up = r.d[keep] >= '5';
    r.n = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && r.d[i] == '9')
            --i;
        if (i < 0) {
            r.d[0] = '1';
            r.n = 1;
            r.point += 1;
        } else {
            ++r.d[i];
            r.n = i + 1;
        }
    }
    r.trim();
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool startsWithCi(std::string_view s, std::size_t i, std::string_view word)
{
    if (s.size() - i < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (upperAscii(s[i + k]) != word[k])
            return false;
    return true;
}

void appendPadded(std::string& out, long long v, int width)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    out += buf;
}

// Month and day names in the case the format element is written in:
// MON -> DEC, Mon -> Dec, mon -> dec.
void appendName(std::string& out, std::string_view name, std::string_view fmt, std::size_t at, int padTo)
{
    const bool firstUpper = fmt[at] >= 'A' && fmt[at] <= 'Z';
    const bool secondUpper = fmt[at + 1] >= 'A' && fmt[at + 1] <= 'Z';
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char c = name[k];
        const bool upper = firstUpper && (secondUpper || k == 0);
        out += upper ? c : static_cast<char>(c - 'A' + 'a');
    }
    for (int k = static_cast<int>(name.size()); k < padTo; ++k)
        out += ' ';
}

constexpr std::string_view kMonths[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                        "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr std::string_view kDays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

} // namespace

void appendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendTm9(std::string& out, std::int64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    out += buf;
}

void appendTm9(std::string& out, double v, std::string_view decimal)
{
    if (std::isnan(v)) {
        out += "Nan";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Inf" : "Inf";
        return;
    }
    const Decimal r = toDecimal(v);
    if (r.n == 0) {
        out += '0';
        return;
    }
    // Past 64 characters the text minimum switches to scientific notation:
    // one digit, the decimal mark and 37 more (a NUMBER's 38 digits), E and
    // the signed exponent.
    const int plainSize = (r.negative ? 1 : 0)
        + (r.point <= 0 ? 1 + (-r.point) + r.n : r.point >= r.n ? r.point : r.n + 1);
    if (plainSize > 64) {
        if (r.negative)
            out += '-';
        out += r.d[0];
        out += decimal;
        for (int k = 1; k < 38; ++k)
            out += r.at(k);
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", r.point - 1 < 0 ? '-' : '+', std::abs(r.point - 1));
        out += exponent;
        return;
    }
    if (r.negative)
        out += '-';
    if (r.point <= 0) {
        out += decimal;
        out.append(static_cast<std::size_t>(-r.point), '0');
        out.append(r.d, static_cast<std::size_t>(r.n));
    } else if (r.point >= r.n) {
        out.append(r.d, static_cast<std::size_t>(r.n));
        out.append(static_cast<std::size_t>(r.point - r.n), '0');
    } else {
        out.append(r.d, static_cast<std::size_t>(r.point));
        out += decimal;
        out.append(r.d + r.point, static_cast<std::size_t>(r.n - r.point));
    }
}

bool appendNumber(std::string& out, double v, std::string_view fmt, std::string_view decimal,
                  std::string_view group)
{
    bool fillMode = false;
    if (startsWithCi(fmt, 0, "FM")) {
        fillMode = true;
        fmt.remove_prefix(2);
    }
    if (fmt.empty()) {
        appendTm9(out, v, decimal);
        return true;
    }

    // Validate and split the model at its decimal mark.
    std::size_t decimalAt = std::string_view::npos;
    int intDigits = 0;
    int fracDigits = 0;
    int firstZero = -1;  // index among the integer digits of the first '0'
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        const char c = upperAscii(fmt[i]);
        if (c == '0' || c == '9') {
            if (decimalAt == std::string_view::npos) {
                if (c == '0' && firstZero < 0)
                    firstZero = intDigits;
                ++intDigits;
            } else {
                ++fracDigits;
            }
        } else if (c == 'D' || c == '.') {
            if (decimalAt != std::string_view::npos)
                return false;
            decimalAt = i;
        } else if (c == 'G' || c == ',') {
            if (decimalAt != std::string_view::npos || intDigits == 0)
                return false;
        } else {
            return false;
        }
    }
    if (firstZero < 0)
        firstZero = intDigits;

    if (!std::isfinite(v)) {
        out.append(fmt.size() + 1, '#');
        return true;
    }
    Decimal r = toDecimal(v);
    roundTo(r, fracDigits);
    const int valueIntDigits = r.n == 0 ? 0 : std::max(r.point, 0);
    if (valueIntDigits > intDigits) {
        out.append(fmt.size() + 1, '#');
        return true;
    }
    // Oracle prints a lone 0 for a value that rounds to zero under a model
    // without decimals, even when the model has only 9s.
    if (r.n == 0 && fracDigits == 0 && firstZero == intDigits)
        firstZero = intDigits - 1;

    // Integer part: leading positions stay blank until the value's first digit
    // or the model's first 0; the sign floats just before the first character.
    std::string digits;
    int blanks = 0;
    bool started = false;
    int k = 0;
    const std::size_t intEnd = decimalAt == std::string_view::npos ? fmt.size() : decimalAt;
    for (std::size_t i = 0; i < intEnd; ++i) {
        const char c = upperAscii(fmt[i]);
        if (c == '0' || c == '9') {
            const int valueIndex = k - (intDigits - valueIntDigits);
            if (valueIndex >= 0) {
                digits += r.at(valueIndex);
                started = true;
            } else if (k >= firstZero) {
                digits += '0';
                started = true;
            } else {
                ++blanks;
            }
            ++k;
        } else if (started) {
            if (c == 'G')
                digits += group;
            else
                digits += ',';
        } else {
            ++blanks;
        }
    }
    const bool negative = r.negative && r.n > 0;
    if (!fillMode)
        out.append(static_cast<std::size_t>(blanks), ' ');
    if (negative)
        out += '-';
    else if (!fillMode)
        out += ' ';
    out += digits;

    if (decimalAt != std::string_view::npos) {
        out += upperAscii(fmt[decimalAt]) == 'D' ? decimal : std::string_view(".");
        std::size_t fracStart = out.size();
        int j = 0;
        std::size_t keepUpTo = out.size();  // fill mode drops trailing zeros of 9 positions
        for (std::size_t i = decimalAt + 1; i < fmt.size(); ++i) {
            const char digit = r.at(r.point + j);
            out += digit;
            if (!fillMode || digit != '0' || fmt[i] == '0')
                keepUpTo = out.size();
            ++j;
        }
        if (fillMode)
            out.resize(std::max(keepUpTo, fracStart));
    }
    return true;
}

void appendDate(std::string& out, double julianDay, std::string_view fmt)
{
    if (!std::isfinite(julianDay) || std::fabs(julianDay) > 1e9)
        return;
    const std::int64_t ms = std::llround(julianDay * static_cast<double>(kMsPerDay)) + kHalfDayMs;
    std::int64_t day = ms / kMsPerDay;
    std::int64_t msOfDay = ms % kMsPerDay;
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --day;
    }
    int y = 0, m = 0, d = 0;
    const QDate date = QDate::fromJulianDay(day);
    if (!date.isValid())
        return;
    date.getDate(&y, &m, &d);
    const int hour = static_cast<int>(msOfDay / 3600000);
    const int minute = static_cast<int>(msOfDay / 60000 % 60);
    const int second = static_cast<int>(msOfDay / 1000 % 60);

    // FM toggles fill mode: names lose their padding to the longest name,
    // numbers their leading zeros; a second FM turns padding back on.
    bool fill = true;
    auto number = [&](long long v, int width) {
        if (fill)
            appendPadded(out, v, width);
        else
            appendPadded(out, v, 1);
    };
    auto name = [&](std::string_view text, std::size_t at, int padTo) { appendName(out, text, fmt, at, fill ? padTo : 0); };

    std::size_t i = 0;
    while (i < fmt.size()) {
        if (fmt[i] == '"') {  // quoted literal text
            const std::size_t end = fmt.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? fmt.size() : end;
            out.append(fmt.substr(i + 1, stop - i - 1));
            i = stop == fmt.size() ? stop : stop + 1;
        } else if (startsWithCi(fmt, i, "FM")) {
            fill = !fill;
            i += 2;
        } else if (startsWithCi(fmt, i, "YYYY") || startsWithCi(fmt, i, "RRRR")) {
            number(y, 4);
            i += 4;
        } else if (startsWithCi(fmt, i, "HH24")) {
            number(hour, 2);
            i += 4;
        } else if (startsWithCi(fmt, i, "HH12")) {
            number(hour % 12 == 0 ? 12 : hour % 12, 2);
            i += 4;
        } else if (startsWithCi(fmt, i, "MONTH")) {
            name(kMonths[m - 1], i, 9);
            i += 5;
        } else if (startsWithCi(fmt, i, "MON")) {
            name(kMonths[m - 1].substr(0, 3), i, 0);
            i += 3;
        } else if (startsWithCi(fmt, i, "DAY")) {
            name(kDays[date.dayOfWeek() - 1], i, 9);
            i += 3;
        } else if (startsWithCi(fmt, i, "YY") || startsWithCi(fmt, i, "RR")) {
            number(((y % 100) + 100) % 100, 2);
            i += 2;
        } else if (startsWithCi(fmt, i, "MM")) {
            number(m, 2);
            i += 2;
        } else if (startsWithCi(fmt, i, "DD")) {
            number(d, 2);
            i += 2;
        } else if (startsWithCi(fmt, i, "DY")) {
            name(kDays[date.dayOfWeek() - 1].substr(0, 3), i, 0);
            i += 2;
        } else if (startsWithCi(fmt, i, "HH")) {
            number(hour % 12 == 0 ? 12 : hour % 12, 2);
            i += 2;
        } else if (startsWithCi(fmt, i, "MI")) {
            number(minute, 2);
            i += 2;
        } else if (startsWithCi(fmt, i, "SS")) {
            number(second, 2);
            i += 2;
        } else if (startsWithCi(fmt, i, "AM") || startsWithCi(fmt, i, "PM")) {
            out += hour < 12 ? "AM" : "PM";
            i += 2;
        } else {
            out += fmt[i];
            ++i;
        }
    }
}

} // namespace detail

namespace {

std::string utf8Char(QChar c)
{
    std::string s;
    detail::appendUtf8(s, c.unicode());
    return s;
}

} // namespace

QString toCharNumber(double v, const QString& fmt, QChar decimal, QChar group)
{
    std::string out;
    const QByteArray f = fmt.toUtf8();
    if (!detail::appendNumber(out, v, std::string_view(f.constData(), static_cast<std::size_t>(f.size())),
                              utf8Char(decimal), utf8Char(group)))
        return {};
    return QString::fromStdString(out);
}

QString toCharDate(double julianDay, const QString& fmt)
{
    std::string out;
    const QByteArray f = fmt.toUtf8();
    detail::appendDate(out, julianDay, std::string_view(f.constData(), static_cast<std::size_t>(f.size())));
    return QString::fromStdString(out);
}

double toJulianDay(const QDateTime& dt)
{
    if (!dt.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // The same integer-millisecond arithmetic as SQLite's julianday(), so a
    // value bound from here equals one the database computed for that time.
    const std::int64_t ms = dt.date().toJulianDay() * detail::kMsPerDay - detail::kHalfDayMs
        + dt.time().msecsSinceStartOfDay();
    return static_cast<double>(ms) / static_cast<double>(detail::kMsPerDay);
}

double toJulianDay(const QDate& day)
{
    if (!day.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(day.toJulianDay()) - 0.5;
}

QDateTime fromJulianDay(double julianDay)
{
    if (!std::isfinite(julianDay) || std::fabs(julianDay) > 1e9)
        return {};
    const std::int64_t ms = std::llround(julianDay * static_cast<double>(detail::kMsPerDay)) + detail::kHalfDayMs;
    std::int64_t day = ms / detail::kMsPerDay;
    std::int64_t msOfDay = ms % detail::kMsPerDay;
    if (msOfDay < 0) {
        msOfDay += detail::kMsPerDay;
        --day;
    }
    const QDate date = QDate::fromJulianDay(day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay));
    QDateTime local(date, time);
    // A wall-clock time the local zone skips (a daylight-saving change at
    // midnight) is kept as it is, in UTC terms, rather than moved an hour on.
    if (!local.isValid() || local.date() != date || local.time() != time)
        return QDateTime(date, time, Qt::UTC);
    return local;
}

} // namespace kavro::oracle

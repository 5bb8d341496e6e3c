// DATE values: construction, conversions, arithmetic and the date functions.

#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/calendar.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <string>

namespace kavro::oracle {
namespace {

using detail::Fields;

constexpr std::int64_t kSecondsPerDay = 86400;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperText(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = upper(c);
    return r;
}

// Second counts from J 0, the unit of DATE arithmetic.
std::int64_t secondsOf(const Date& d) { return d.julianDay() * kSecondsPerDay + d.secondOfDay(); }

Date fromSeconds(std::int64_t s)
{
    const std::int64_t day = s >= 0 ? s / kSecondsPerDay : -((-s + kSecondsPerDay - 1) / kSecondsPerDay);
    if (day < Date::kMinJulianDay || day > Date::kMaxJulianDay)
        raise(ora::YearOutOfRange);
    return Date::fromJulianDay(day, static_cast<int>(s - day * kSecondsPerDay));
}

Date withDay(const Date& d, std::int64_t day)
{
    if (day < Date::kMinJulianDay || day > Date::kMaxJulianDay)
        raise(ora::YearOutOfRange);
    return Date::fromJulianDay(day, d.secondOfDay());
}

std::int64_t firstOfMonth(int year, int month) { return detail::dayNumber(year, month, 1); }

// The year after `year` in Oracle's numbering (-1 is followed by 1).
int nextYear(int year) { return year == -1 ? 1 : year + 1; }

// Monday of ISO week 1 of the ISO year `year`: the week holding 4 January.
std::int64_t isoYearStart(int year)
{
    const std::int64_t jan4 = detail::dayNumber(year, 1, 4);
    return jan4 - (detail::isoDayOfWeek(jan4) - 1);
}

// The ISO year a day belongs to.
int isoYearOf(std::int64_t day, int calendarYear)
{
    if (day >= isoYearStart(nextYear(calendarYear)))
        return nextYear(calendarYear);
    if (day < isoYearStart(calendarYear))
        return calendarYear == 1 ? -1 : calendarYear - 1;
    return calendarYear;
}

// A truncation unit, in seconds from J 0, and how ROUND decides between its
// start and the next unit's start.
struct Span {
    std::int64_t lower;
    std::int64_t upper;
    bool byHalf;      // round up from the middle of the span (time counted)
    bool roundUp;     // for units with a calendar rule (16th day, 1 July)
};

// The upper bound is not cut at DATE's end: ROUND to a week in the last days
// of 9999 rounds from the middle of the whole week, and only a result past
// 31 December 9999 raises.
Span days(std::int64_t lower, std::int64_t upper, bool byHalf, bool roundUp)
{
    return Span{lower * kSecondsPerDay, upper * kSecondsPerDay, byHalf, roundUp};
}

// The first day of the year after `year`, or past DATE's end.
std::int64_t startOfNextYear(int year) { return year >= 9999 ? Date::kMaxJulianDay + 1 : firstOfMonth(nextYear(year), 1); }

Span spanOf(const Date& d, std::string_view format)
{
    const std::string f = upperText(format);
    const Fields fields = detail::fieldsOf(d.julianDay());
    const std::int64_t day = d.julianDay();
    if (f == "CC" || f == "SCC") {
        // Centuries run from year 01 to year 00: 2001 to 2100.
        const int y = fields.year;
        const int first = y > 0 ? (y - 1) / 100 * 100 + 1 : -(((-y - 1) / 100 + 1) * 100);
        const int next = first + 100;
        const std::int64_t lower = first < -4712 ? Date::kMinJulianDay : firstOfMonth(first, 1);
        return days(lower, next > 9999 ? Date::kMaxJulianDay + 1 : firstOfMonth(next == 0 ? 1 : next, 1), false,
                    y >= first + 50);
    }
    if (f == "SYYYY" || f == "YYYY" || f == "YEAR" || f == "SYEAR" || f == "YYY" || f == "YY" || f == "Y")
        return days(firstOfMonth(fields.year, 1), startOfNextYear(fields.year), false, fields.month >= 7);
    if (f == "IYYY" || f == "IYY" || f == "IY" || f == "I") {
        const int iso = isoYearOf(day, fields.year);
        return days(std::max<std::int64_t>(isoYearStart(iso), Date::kMinJulianDay),
                    iso >= 9999 ? Date::kMaxJulianDay + 1 : isoYearStart(nextYear(iso)), true, false);
    }
    if (f == "Q") {
        const int first = (fields.month - 1) / 3 * 3 + 1;
        const std::int64_t upper = first + 3 > 12 ? startOfNextYear(fields.year) : firstOfMonth(fields.year, first + 3);
        return days(firstOfMonth(fields.year, first), upper, false,
                    fields.month > first + 1 || (fields.month == first + 1 && fields.day >= 16));
    }
    if (f == "MONTH" || f == "MON" || f == "MM" || f == "RM") {
        const std::int64_t upper = fields.month == 12 ? startOfNextYear(fields.year) : firstOfMonth(fields.year, fields.month + 1);
        return days(firstOfMonth(fields.year, fields.month), upper, false, fields.day >= 16);
    }
    if (f == "WW") {   // weeks starting on the weekday of 1 January
        const std::int64_t jan1 = firstOfMonth(fields.year, 1);
        const std::int64_t lower = jan1 + (day - jan1) / 7 * 7;
        return days(lower, lower + 7, true, false);
    }
    if (f == "IW") {   // ISO weeks start on Monday
        const std::int64_t lower = std::max<std::int64_t>(day - (detail::isoDayOfWeek(day) - 1), Date::kMinJulianDay);
        return days(lower, day - (detail::isoDayOfWeek(day) - 1) + 7, true, false);
    }
    if (f == "W") {    // weeks starting on the weekday of the 1st of the month
        const std::int64_t first = firstOfMonth(fields.year, fields.month);
        const std::int64_t lower = first + (day - first) / 7 * 7;
        return days(lower, lower + 7, true, false);
    }
    if (f == "DDD" || f == "DD" || f == "J")
        return days(day, day + 1, true, false);
    if (f == "DAY" || f == "DY" || f == "D") {   // weeks start on Sunday (territory AMERICA)
        const std::int64_t sunday = day - detail::isoDayOfWeek(day) % 7;
        return days(std::max<std::int64_t>(sunday, Date::kMinJulianDay), sunday + 7, true, false);
    }
    if (f == "HH" || f == "HH12" || f == "HH24") {
        const std::int64_t lower = day * kSecondsPerDay + d.hour() * 3600;
        return Span{lower, lower + 3600, true, false};
    }
    if (f == "MI") {
        const std::int64_t lower = day * kSecondsPerDay + d.hour() * 3600 + d.minute() * 60;
        return Span{lower, lower + 60, true, false};
    }
    static constexpr std::string_view kOtherElements[] = {"SS", "SSSSS", "AM", "PM", "A.M.", "P.M.", "AD", "BC",
                                                          "RR", "RRRR", "FF", "TH", "SP"};
    for (const auto e : kOtherElements)
        if (f == e)
            raise(ora::BadPrecisionSpecifier, format);
    raise(ora::DateFormatNotRecognized, format);
}

} // namespace

Date Date::fromFields(int year, int month, int day, int hour, int minute, int second)
{
    if (year == 0 || year < -4712 || year > 9999)
        raise(ora::YearOutOfRange);
    if (month < 1 || month > 12)
        raise(ora::NotAValidMonth);
    if (day < 1 || day > 31)
        raise(ora::DayOfMonthOutOfRange);
    if (!detail::isValidDate(year, month, day))
        raise(ora::DateNotValidForMonth);
    if (hour < 0 || hour > 23)
        raise(ora::Hour24OutOfRange);
    if (minute < 0 || minute > 59)
        raise(ora::MinutesOutOfRange);
    if (second < 0 || second > 59)
        raise(ora::SecondsOutOfRange);
    return Date(static_cast<std::int32_t>(detail::dayNumber(year, month, day)), hour * 3600 + minute * 60 + second);
}

std::optional<Date> Date::tryFromFields(int year, int month, int day, int hour, int minute, int second)
{
    if (year == 0 || year < -4712 || year > 9999 || !detail::isValidDate(year, month, day) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return Date(static_cast<std::int32_t>(detail::dayNumber(year, month, day)), hour * 3600 + minute * 60 + second);
}

Date Date::fromJulianDay(std::int64_t julianDay, int secondOfDay)
{
    if (julianDay < kMinJulianDay || julianDay > kMaxJulianDay)
        raise(ora::JulianDateOutOfRange);
    if (secondOfDay < 0 || secondOfDay >= kSecondsPerDay)
        raise(ora::SecondsInDayOutOfRange);
    return Date(static_cast<std::int32_t>(julianDay), secondOfDay);
}

namespace {

// A proleptic Gregorian day and second of the day (SQLite's and Qt's
// calendar), read as the same calendar fields in Oracle's calendar.
std::optional<Date> fromGregorian(std::int64_t gregorianDay, std::int64_t second)
{
    if (second >= kSecondsPerDay) {
        ++gregorianDay;
        second -= kSecondsPerDay;
    }
    const Fields f = detail::gregorianFieldsOf(gregorianDay);
    if (f.year < -4712 || f.year > 9999 || !detail::isValidDate(f.year, f.month, f.day))
        return std::nullopt;
    const std::int64_t day = detail::dayNumber(f.year, f.month, f.day);
    if (day < Date::kMinJulianDay || day > Date::kMaxJulianDay)
        return std::nullopt;
    return Date::fromJulianDay(day, static_cast<int>(second));
}

std::int64_t gregorianDayOf(const Date& d)
{
    const Fields f = detail::fieldsOf(d.julianDay());
    const std::int64_t day = detail::gregorianDayNumber(f.year, f.month, f.day);
    // 29 February of a year that is a leap year on the Julian calendar only
    // (1500, 1300 …) has no day of its own among the Gregorian day numbers the
    // embedded database keeps: it would come back as 1 March.
    if (f.month == 2 && f.day == 29 && detail::gregorianFieldsOf(day).month != 2) {
        const std::string day29 = "29/02/" + std::to_string(f.year);
        raise(ora::DateNotValidForMonth,
              day29 + ": a day of Oracle's Julian calendar that a date in the file cannot hold");
    }
    return day;
}

} // namespace

std::optional<Date> Date::fromSqliteJulianDay(double julianDay)
{
    if (!std::isfinite(julianDay) || std::fabs(julianDay) > 1e8)
        return std::nullopt;
    // Midnight is .5: whole seconds from the previous noon, rounded.
    const double shifted = julianDay + 0.5;
    const double dayPart = std::floor(shifted);
    const std::int64_t second = std::llround((shifted - dayPart) * kSecondsPerDay);
    return fromGregorian(static_cast<std::int64_t>(dayPart), second);
}

double Date::toSqliteJulianDay() const
{
    // The same integer-millisecond arithmetic as SQLite's julianday().
    const std::int64_t ms = gregorianDayOf(*this) * 86400000 - 43200000 + std::int64_t{m_second} * 1000;
    return static_cast<double>(ms) / 86400000.0;
}

std::optional<Date> Date::fromQDate(const QDate& d)
{
    if (!d.isValid())
        return std::nullopt;
    return fromGregorian(d.toJulianDay(), 0);
}

std::optional<Date> Date::fromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return std::nullopt;
    const int ms = dt.time().msecsSinceStartOfDay();
    return fromGregorian(dt.date().toJulianDay(), (ms + 500) / 1000);
}

QDate Date::toQDate() const { return QDate::fromJulianDay(gregorianDayOf(*this)); }

QDateTime Date::toQDateTime() const
{
    return QDateTime(toQDate(), QTime::fromMSecsSinceStartOfDay(m_second * 1000), Qt::UTC);
}

int Date::year() const { return detail::fieldsOf(m_day).year; }
int Date::month() const { return detail::fieldsOf(m_day).month; }
int Date::day() const { return detail::fieldsOf(m_day).day; }
int Date::dayOfYear() const { return detail::dayOfYear(m_day); }
int Date::isoDayOfWeek() const { return detail::isoDayOfWeek(m_day); }

Date addDays(const Date& d, const Number& days)
{
    const Number seconds = round(days * Number(static_cast<int>(kSecondsPerDay)));
    const auto s = seconds.toInt64();
    if (!s || *s > 1000000000000 || *s < -1000000000000)
        raise(ora::YearOutOfRange);
    return fromSeconds(secondsOf(d) + *s);
}

Number daysBetween(const Date& d1, const Date& d2)
{
    const std::int64_t seconds = secondsOf(d1) - secondsOf(d2);
    if (seconds % kSecondsPerDay == 0)
        return Number::fromInt(seconds / kSecondsPerDay);
    return Number::fromInt(seconds) / Number::fromInt(kSecondsPerDay);
}

Date addMonths(const Date& d, const Number& months)
{
    const Fields f = detail::fieldsOf(d.julianDay());
    const auto n = trunc(months).toInt64();
    if (!n || *n < -1000000 || *n > 1000000)   // far past DATE's 14712 years
        raise(ora::YearOutOfRange);
    // Months counted on Oracle's years, the unnamed year 0 included.
    const std::int64_t index = *n + std::int64_t{f.year} * 12 + (f.month - 1);
    if (index < -4712LL * 12 || index > 9999LL * 12 + 11)
        raise(ora::YearOutOfRange);
    const int year = static_cast<int>(index >= 0 ? index / 12 : -((-index + 11) / 12));
    const int month = static_cast<int>(index - std::int64_t{year} * 12) + 1;
    const int last = detail::daysInMonth(year, month);
    const bool wasLast = f.day == detail::daysInMonth(f.year, f.month);
    int day = wasLast || f.day > last ? last : f.day;
    if (!detail::isValidDate(year, month, day))   // October 1582's missing days
        day = 15;
    return withDay(d, detail::dayNumber(year, month, day));
}

Date lastDay(const Date& d)
{
    const Fields f = detail::fieldsOf(d.julianDay());
    return withDay(d, detail::dayNumber(f.year, f.month, detail::daysInMonth(f.year, f.month)));
}

Number monthsBetween(const Date& d1, const Date& d2)
{
    const Fields a = detail::fieldsOf(d1.julianDay());
    const Fields b = detail::fieldsOf(d2.julianDay());
    const std::int64_t months = (std::int64_t{a.year} - b.year) * 12 + (a.month - b.month);
    const bool aLast = a.day == detail::daysInMonth(a.year, a.month);
    const bool bLast = b.day == detail::daysInMonth(b.year, b.month);
    if (a.day == b.day || (aLast && bLast))
        return Number::fromInt(months);
    // The rest in 31sts of a month, the times counted: one division, one rounding.
    const std::int64_t month = 31 * kSecondsPerDay;
    const std::int64_t rest = (std::int64_t{a.day} - b.day) * kSecondsPerDay + (d1.secondOfDay() - d2.secondOfDay());
    return Number::fromInt(months * month + rest) / Number::fromInt(month);
}

Date nextDay(const Date& d, std::string_view dayName)
{
    static constexpr std::string_view kDays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY",
                                                 "FRIDAY", "SATURDAY", "SUNDAY"};
    // The abbreviation is enough; what follows it need not spell the rest.
    const std::string name = upperText(dayName);
    for (int i = 0; i < 7; ++i) {
        if (name.size() >= 3 && name.compare(0, 3, kDays[i].substr(0, 3)) == 0) {
            const int wanted = i + 1;
            int ahead = (wanted - d.isoDayOfWeek() + 7) % 7;
            if (ahead == 0)
                ahead = 7;
            return withDay(d, std::int64_t{d.julianDay()} + ahead);
        }
    }
    raise(ora::NotAValidDayOfWeek, dayName);
}

Date trunc(const Date& d, std::string_view format) { return fromSeconds(spanOf(d, format).lower); }

Date round(const Date& d, std::string_view format)
{
    const Span s = spanOf(d, format);
    const bool up = s.byHalf ? 2 * (secondsOf(d) - s.lower) >= s.upper - s.lower : s.roundUp;
    return fromSeconds(up ? s.upper : s.lower);
}

std::int64_t extract(std::string_view field, const Date& d)
{
    const std::string f = upperText(field);
    if (f == "YEAR")
        return d.year();
    if (f == "MONTH")
        return d.month();
    if (f == "DAY")
        return d.day();
    raise(ora::InvalidExtractField, field);
}

} // namespace kavro::oracle

#pragma once
// Oracle's DATE: a calendar date and a time of day to the second, no zone, and
// the date functions.

#include "platform/data/oracle/lib/number.h"

#include <QDate>
#include <QDateTime>

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kavro::oracle {

// A DATE value from 1 January 4712 BC to 31 December 9999 AD, 00:00:00 to
// 23:59:59. The calendar is Oracle's: Gregorian from 15 October 1582, Julian
// before (4 October 1582 + 1 is 15 October 1582). Years are Oracle's: 1 BC is
// -1, and there is no year 0. Kept as the Julian day number of the date (the
// J format element; 2451545 is 1 January 2000) and the second of the day, so
// comparison and date − date are plain arithmetic.
class Date {
public:
    Date() = default;   // 1 January 4712 BC, 00:00:00

    // Throws Oracle's errors for fields out of range: ORA-01841 (year),
    // ORA-01843 (month), ORA-01847 (day past 31 or below 1), ORA-01839 (day
    // past the month's end), ORA-01850, ORA-01851, ORA-01852 (time).
    static Date fromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // The same without throwing: nullopt for fields out of range.
    static std::optional<Date> tryFromFields(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0);
    // Julian day number (J) and second of the day; ORA-01854 outside
    // 1..5373484, ORA-01853 outside 0..86399.
    static Date fromJulianDay(std::int64_t julianDay, int secondOfDay = 0);

    // The REAL that SQLite's julianday() keeps for the same wall-clock date
    // and time (proleptic Gregorian, midnight at .5). Reading rounds to the
    // nearest second; nullopt for NaN, infinities and values outside DATE's
    // range. Dates before 15 October 1582 keep their calendar fields (the
    // SQLite file holds the same day, month and year as Oracle).
    static std::optional<Date> fromSqliteJulianDay(double julianDay);
    double toSqliteJulianDay() const;

    // QDate and QDateTime by their wall-clock fields, never through a zone:
    // toQDateTime() is in Qt::UTC so that a time a local zone skips (a
    // daylight-saving change at midnight) still exists. Milliseconds round to
    // the nearest second. nullopt for invalid values or values outside DATE's
    // range.
    static std::optional<Date> fromQDate(const QDate& d);
    static std::optional<Date> fromQDateTime(const QDateTime& dt);
    QDate toQDate() const;
    QDateTime toQDateTime() const;

    int year() const;     // Oracle's year: negative BC, never 0
    int month() const;    // 1..12
    int day() const;      // 1..31
    int hour() const { return m_second / 3600; }
    int minute() const { return m_second / 60 % 60; }
    int second() const { return m_second % 60; }
    int dayOfYear() const;              // 1..366
    int isoDayOfWeek() const;           // 1 Monday .. 7 Sunday
    std::int32_t julianDay() const { return m_day; }
    int secondOfDay() const { return m_second; }

    friend auto operator<=>(const Date&, const Date&) = default;

    static constexpr std::int32_t kMinJulianDay = 1;        // 1 January 4712 BC
    static constexpr std::int32_t kMaxJulianDay = 5373484;  // 31 December 9999

private:
    Date(std::int32_t day, std::int32_t second) : m_day(day), m_second(second) {}
    std::int32_t m_day = kMinJulianDay;
    std::int32_t m_second = 0;
};

// date + n and date − n: n days, fractions as time of day, the result rounded
// to the second. ORA-01841 when the result leaves DATE's range.
Date addDays(const Date& d, const Number& days);
// date1 − date2 in days, the time as a fraction (exact to Oracle's precision).
Number daysBetween(const Date& d1, const Date& d2);

// ADD_MONTHS(d, n): n truncated to an integer; the last day of a month goes to
// the last day of the result month, a day the result month lacks to its last day.
Date addMonths(const Date& d, const Number& months);
// LAST_DAY(d): the month's last day, same time.
Date lastDay(const Date& d);
// MONTHS_BETWEEN(d1, d2): whole months when both are the same day of the month
// or both the last day of their months; otherwise the difference of the day
// fields (and times) in 31sts of a month.
Number monthsBetween(const Date& d1, const Date& d2);
// NEXT_DAY(d, day name): the first later date with that weekday, same time.
// The name is AMERICAN, in full or its first three letters, any case;
// ORA-01846 otherwise.
Date nextDay(const Date& d, std::string_view dayName);

// TRUNC(d[, fmt]) and ROUND(d[, fmt]) with every format Oracle allows:
// CC SCC, SYYYY YYYY YEAR SYEAR YYY YY Y, IYYY IYY IY I, Q, MONTH MON MM RM,
// WW, IW, W, DDD DD J, DAY DY D, HH HH12 HH24, MI. No format is DD. Any other
// raises ORA-01821 (date format not recognized). '' (NULL) is the caller's.
Date trunc(const Date& d, std::string_view format = "DD");
Date round(const Date& d, std::string_view format = "DD");

// EXTRACT(field FROM d) for YEAR, MONTH, DAY (any case). HOUR, MINUTE and
// SECOND are TIMESTAMP fields: Oracle raises ORA-30076 for them on a DATE,
// and so does this for them and any other name.
std::int64_t extract(std::string_view field, const Date& d);

} // namespace kavro::oracle

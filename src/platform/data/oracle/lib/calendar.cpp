// Oracle's calendar: the Julian calendar before 15 October 1582, the
// Gregorian after, a hidden 365-day year 0 before 1 AD.

#include "platform/data/oracle/lib/calendar.h"

namespace kavro::oracle::detail {
namespace {

// These are day numbers on the scale that dayNumber returns. kYearOneStart minus kYearZeroStart is
// 365, the length of the hidden year 0.
constexpr std::int64_t kGregorianStart = 2299161;   // 15 October 1582
constexpr std::int64_t kYearOneStart = 1721424;     // 1 January 1 AD
constexpr std::int64_t kYearZeroStart = 1721059;    // the unnamed year 0

constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Rounds toward negative infinity for a positive b: floorDiv(-1, 4) is -1, where -1 / 4 would be
// 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Day numbers of the proleptic calendars (years astronomical, any sign).
std::int64_t julianCalendarDay(std::int64_t y, int m, int d)
{
    // a is 1 for January and February, so the count starts in March and the leap day falls at the
    // end of the counted year. For example, m = 1 gives mm = 10 and m = 3 gives mm = 0.
    const std::int64_t a = (14 - m) / 12;
    const std::int64_t yy = y + 4800 - a;
    const std::int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + floorDiv(yy, 4) - 32083;
}

std::int64_t gregorianCalendarDay(std::int64_t y, int m, int d)
{
    const std::int64_t a = (14 - m) / 12;
    const std::int64_t yy = y + 4800 - a;
    const std::int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + floorDiv(yy, 4) - floorDiv(yy, 100) + floorDiv(yy, 400) - 32045;
}

Fields fromCivil(std::int64_t c, std::int64_t dd)
{
    // c: days since the calendar's epoch as in the Fliegel–Van Flandern inverse.
    (void)dd;
    // 1461 days make four Julian years, and 153 days make five months from March. Months 10 and 11
    // counted from March are January and February, which the floorDiv(m, 10) terms roll into the
    // next year.
    const std::int64_t d = floorDiv(4 * c + 3, 1461);
    const std::int64_t e = c - floorDiv(1461 * d, 4);
    const std::int64_t m = floorDiv(5 * e + 2, 153);
    Fields f;
    f.day = static_cast<int>(e - floorDiv(153 * m + 2, 5) + 1);
    f.month = static_cast<int>(m + 3 - 12 * floorDiv(m, 10));
    f.year = static_cast<int>(d - 4800 + floorDiv(m, 10));
    return f;
}

Fields julianCalendarFields(std::int64_t j) { return fromCivil(j + 32082, 0); }

Fields gregorianCalendarFields(std::int64_t j)
{
    // b counts Gregorian centuries (146097 days per four of them), and c counts the days left
    // within one. fromCivil reads c, and the centuries come back as 100 * b years.
    const std::int64_t a = j + 32044;
    const std::int64_t b = floorDiv(4 * a + 3, 146097);
    const std::int64_t c = a - floorDiv(146097 * b, 4);
    Fields f = fromCivil(c, 0);
    f.year += static_cast<int>(100 * b);
    return f;
}

} // namespace

bool isLeapYear(int year)
{
    // Year 0 has 365 days. From 1583 the Gregorian rule applies, and before that every fourth year
    // is a leap year, negative years included. So 1900 is not a leap year, while 1500 and -4 are.
    if (year == 0)
        return false;
    if (year > 1582)
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return ((year % 4) + 4) % 4 == 0;
}

int daysInMonth(int year, int month)
{
    return month == 2 && isLeapYear(year) ? 29 : kMonthDays[month - 1];
}

bool isValidDate(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    // The days from 5 to 14 October 1582 do not exist: the day after the 4th is the 15th.
    return !(year == 1582 && month == 10 && day > 4 && day < 15);
}

std::int64_t dayNumber(int year, int month, int day)
{
    // The hidden year 0 has 365 days, one fewer than year 0 of the proleptic Julian count. So
    // every earlier day sits one later than julianCalendarDay gives, and fieldsOf undoes this with
    // j - 1.
    if (year < 0)
        return julianCalendarDay(year, month, day) + 1;
    if (year == 0) {
        // Year 0 is counted directly, with no leap day: 1 March of year 0 is kYearZeroStart + 59.
        int doy = day;
        for (int m = 1; m < month; ++m)
            doy += kMonthDays[m - 1];
        return kYearZeroStart + doy - 1;
    }
    // The Gregorian count applies from 15 October 1582, so 4 and 15 October 1582 get consecutive
    // day numbers.
    if (year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15))))
        return gregorianCalendarDay(year, month, day);
    return julianCalendarDay(year, month, day);
}

Fields fieldsOf(std::int64_t j)
{
    if (j >= kGregorianStart)
        return gregorianCalendarFields(j);
    if (j >= kYearOneStart)
        return julianCalendarFields(j);
    if (j >= kYearZeroStart) {
        Fields f;
        f.year = 0;
        int doy = static_cast<int>(j - kYearZeroStart);
        f.month = 1;
        // Walks the months from January: kYearZeroStart + 31 leaves doy 0 in month 2, which is 1
        // February of year 0.
        while (doy >= kMonthDays[f.month - 1]) {
            doy -= kMonthDays[f.month - 1];
            ++f.month;
        }
        f.day = doy + 1;
        return f;
    }
    return julianCalendarFields(j - 1);
}

int dayOfYear(std::int64_t j)
{
    const Fields f = fieldsOf(j);
    // Counts from 1 January of the same year, so the days dropped in 1582 are skipped: 15 October
    // 1582 is day 278, not 288.
    return static_cast<int>(j - dayNumber(f.year, 1, 1)) + 1;
}

// Keeps the result in the range 1 to 7 when j % 7 is negative: j = -1 gives 7.
int isoDayOfWeek(std::int64_t j) { return static_cast<int>(((j % 7) + 7) % 7) + 1; }

// These apply Gregorian rules to every date, with neither the 1582 switch nor the hidden year 0 of
// dayNumber and fieldsOf.
std::int64_t gregorianDayNumber(int year, int month, int day) { return gregorianCalendarDay(year, month, day); }

Fields gregorianFieldsOf(std::int64_t j) { return gregorianCalendarFields(j); }

} // namespace kavro::oracle::detail

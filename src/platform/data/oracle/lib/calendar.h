#pragma once
// Oracle's calendar: day numbers and calendar fields. Internal to the library.
//
// Day numbers are Oracle's J: the astronomical Julian day number from 1 AD on
// (Julian calendar until 4 October 1582, Gregorian from 15 October 1582).
// Before 1 AD Oracle numbers years astronomically (-1 is the year before year
// 0) and counts a year 0 of 365 days that no text can name; so J = 1 is
// 1 January -4712 and J = 1721424 is 1 January 1 AD, as Oracle documents.

#include <cstdint>

namespace kavro::oracle::detail {

struct Fields {
    int year = 1;   // Oracle's: negative before 1 AD; 0 only for the unnamed year
    int month = 1;
    int day = 1;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// False for a day the calendar does not have (30 February, 10 October 1582).
bool isValidDate(int year, int month, int day);
std::int64_t dayNumber(int year, int month, int day);   // fields must be valid
Fields fieldsOf(std::int64_t dayNumber);
int dayOfYear(std::int64_t dayNumber);
int isoDayOfWeek(std::int64_t dayNumber);   // 1 Monday .. 7 Sunday

// The proleptic Gregorian Julian day number of the same fields, as SQLite and
// QDate count (year 0 there is astronomical 0), and back.
std::int64_t gregorianDayNumber(int year, int month, int day);
Fields gregorianFieldsOf(std::int64_t gregorianDayNumber);

} // namespace kavro::oracle::detail

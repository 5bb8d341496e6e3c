#pragma once
// The errors Oracle raises for values, with their numbers.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kavro::oracle {

// An error as Oracle reports it: what() is "ORA-01722: invalid number", the
// number is code() (1722). Every function of this library that Oracle would
// make fail throws this, never anything else (std::bad_alloc aside).
class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message);
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// The errors this library raises, with Oracle's own texts.
namespace ora {
inline constexpr int InvalidNumber = 1722;              // invalid number
inline constexpr int NumericOverflow = 1426;            // numeric overflow
inline constexpr int ArgumentOutOfRange = 1428;         // argument '%s' is out of range
inline constexpr int DivisorIsZero = 1476;              // divisor is equal to zero
inline constexpr int InvalidNumberFormat = 1481;        // invalid number format model
inline constexpr int FormatCodeTwice = 1810;            // format code appears twice
inline constexpr int YearTwice = 1812;                  // year may only be specified once
inline constexpr int HourTwice = 1813;                  // hour may only be specified once
inline constexpr int MonthTwice = 1816;                 // month may only be specified once
inline constexpr int DayOfWeekTwice = 1817;             // day of week may only be specified once
inline constexpr int Hh24PrecludesMeridian = 1818;      // 'HH24' precludes use of meridian indicator
inline constexpr int SignedYearPrecludesBc = 1819;      // signed year precludes use of BC/AD
inline constexpr int FormatNotForInput = 1820;          // format code cannot appear in date input format
inline constexpr int DateFormatNotRecognized = 1821;    // date format not recognized
inline constexpr int PictureEndsBeforeInput = 1830;     // date format picture ends before converting entire input string
inline constexpr int DateNotValidForMonth = 1839;       // date not valid for month specified
inline constexpr int InputNotLongEnough = 1840;         // input value not long enough for date format
inline constexpr int YearOutOfRange = 1841;             // (full) year must be between -4713 and +9999, and not be 0
inline constexpr int NotAValidMonth = 1843;             // not a valid month
inline constexpr int NotAValidDayOfWeek = 1846;         // not a valid day of the week
inline constexpr int DayOfMonthOutOfRange = 1847;       // day of month must be between 1 and last day of month
inline constexpr int DayOfYearOutOfRange = 1848;        // day of year must be between 1 and 365 (366 for leap year)
inline constexpr int Hour12OutOfRange = 1849;           // hour must be between 1 and 12
inline constexpr int Hour24OutOfRange = 1850;           // hour must be between 0 and 23
inline constexpr int MinutesOutOfRange = 1851;          // minutes must be between 0 and 59
inline constexpr int SecondsOutOfRange = 1852;          // seconds must be between 0 and 59
inline constexpr int SecondsInDayOutOfRange = 1853;     // seconds in day must be between 0 and 86399
inline constexpr int JulianDateOutOfRange = 1854;       // julian date must be between 1 and 5373484
inline constexpr int AmPmRequired = 1855;               // AM/A.M. or PM/P.M. required
inline constexpr int BcAdRequired = 1856;               // BC/B.C. or AD/A.D. required
inline constexpr int NonNumericFound = 1858;            // a non-numeric character was found where a numeric was expected
inline constexpr int LiteralMismatch = 1861;            // literal does not match format string
inline constexpr int NumericLengthMismatch = 1862;      // the numeric value does not match the length of the format item
inline constexpr int JulianPrecludesDayOfYear = 1811;   // Julian date precludes use of day of year
inline constexpr int YearConflictsWithJulian = 1831;    // year conflicts with Julian date
inline constexpr int MonthConflictsWithJulian = 1833;   // month conflicts with Julian date
inline constexpr int DayConflictsWithJulian = 1834;     // day of month conflicts with Julian date
inline constexpr int WeekdayConflictsWithJulian = 1835; // day of week conflicts with Julian date
inline constexpr int HourConflictsWithSeconds = 1836;   // hour conflicts with seconds in day
inline constexpr int MinutesConflictWithSeconds = 1837; // minutes of hour conflicts with seconds in day
inline constexpr int SecondsConflictWithSeconds = 1838; // seconds of minute conflicts with seconds in day
inline constexpr int StringTooLong = 1877;              // string is too long for internal buffer
inline constexpr int BadPrecisionSpecifier = 1899;      // bad precision specifier
inline constexpr int TrimSetTooLong = 30001;         // trim set should have only one character
inline constexpr int InvalidExtractField = 30076;       // invalid extract field for extract source
inline constexpr int CharValueTooLarge = 12899;         // value too large for column
} // namespace ora

// Throws Error(code) with Oracle's text for that code; `detail` fills the
// texts that name a value (ORA-01428's argument).
[[noreturn]] void raise(int code, std::string_view detail = {});

} // namespace kavro::oracle

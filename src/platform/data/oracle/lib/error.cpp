// Oracle's error texts for the errors the value functions raise.

#include "platform/data/oracle/lib/error.h"

#include <cstdio>

namespace kavro::oracle {
namespace {

// Maps an error code to the fixed text that follows the "ORA-nnnnn: " prefix. The text holds no
// number, so raise() adds the prefix itself.
std::string_view textOf(int code)
{
    switch (code) {
    case ora::InvalidNumber: return "invalid number";
    case ora::NumericOverflow: return "numeric overflow";
    case ora::DivisorIsZero: return "divisor is equal to zero";
    case ora::InvalidNumberFormat: return "invalid number format model";
    case ora::FormatCodeTwice: return "format code appears twice";
    case ora::YearTwice: return "year may only be specified once";
    case ora::HourTwice: return "hour may only be specified once";
    case ora::MonthTwice: return "month may only be specified once";
    case ora::DayOfWeekTwice: return "day of week may only be specified once";
    case ora::Hh24PrecludesMeridian: return "'HH24' precludes use of meridian indicator";
    case ora::SignedYearPrecludesBc: return "signed year precludes use of BC/AD";
    case ora::FormatNotForInput: return "format code cannot appear in date input format";
    case ora::DateFormatNotRecognized: return "date format not recognized";
    case ora::PictureEndsBeforeInput: return "date format picture ends before converting entire input string";
    case ora::DateNotValidForMonth: return "date not valid for month specified";
    case ora::InputNotLongEnough: return "input value not long enough for date format";
    case ora::YearOutOfRange: return "(full) year must be between -4713 and +9999, and not be 0";
    case ora::NotAValidMonth: return "not a valid month";
    case ora::NotAValidDayOfWeek: return "not a valid day of the week";
    case ora::DayOfMonthOutOfRange: return "day of month must be between 1 and last day of month";
    case ora::DayOfYearOutOfRange: return "day of year must be between 1 and 365 (366 for leap year)";
    case ora::Hour12OutOfRange: return "hour must be between 1 and 12";
    case ora::Hour24OutOfRange: return "hour must be between 0 and 23";
    case ora::MinutesOutOfRange: return "minutes must be between 0 and 59";
    case ora::SecondsOutOfRange: return "seconds must be between 0 and 59";
    case ora::SecondsInDayOutOfRange: return "seconds in day must be between 0 and 86399";
    case ora::JulianDateOutOfRange: return "julian date must be between 1 and 5373484";
    case ora::AmPmRequired: return "AM/A.M. or PM/P.M. required";
    case ora::BcAdRequired: return "BC/B.C. or AD/A.D. required";
    case ora::NonNumericFound: return "a non-numeric character was found where a numeric was expected";
    case ora::LiteralMismatch: return "literal does not match format string";
    case ora::NumericLengthMismatch: return "the numeric value does not match the length of the format item";
    case ora::JulianPrecludesDayOfYear: return "Julian date precludes use of day of year";
    case ora::YearConflictsWithJulian: return "year conflicts with Julian date";
    case ora::MonthConflictsWithJulian: return "month conflicts with Julian date";
    case ora::DayConflictsWithJulian: return "day of month conflicts with Julian date";
    case ora::WeekdayConflictsWithJulian: return "day of week conflicts with Julian date";
    case ora::HourConflictsWithSeconds: return "hour conflicts with seconds in day";
    case ora::MinutesConflictWithSeconds: return "minutes of hour conflicts with seconds in day";
    case ora::SecondsConflictWithSeconds: return "seconds of minute conflicts with seconds in day";
    case ora::StringTooLong: return "string is too long for internal buffer";
    case ora::BadPrecisionSpecifier: return "bad precision specifier";
    case ora::TrimSetTooLong: return "trim set should have only one character";
    case ora::InvalidExtractField: return "invalid extract field for extract source";
    case ora::CharValueTooLarge: return "value too large for column";
    // Any code without a case here gets the generic word "error". raise() never looks up
    // ora::ArgumentOutOfRange here, because it builds that message on its own.
    default: return "error";
    }
}

} // namespace

// Keeps the numeric code beside the full message, so a catcher can tell errors apart by code
// instead of parsing the what() text.
Error::Error(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}

// Builds the whole message and always ends by throwing Error, so it never returns to its caller.
// How detail is placed in the text depends on the code.
void raise(int code, std::string_view detail)
{
    char prefix[16];
    // Pads the code to at least five digits: a code of 1830 gives "ORA-01830: ". snprintf keeps
    // the write inside the 16-byte buffer and truncates rather than overrun it.
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    std::string message = prefix;
    // For this code the detail is the argument's name and goes inside the sentence itself, so
    // detail "x" gives "argument 'x' is out of range".
    if (code == ora::ArgumentOutOfRange) {
        message += "argument '";
        message += detail;
        message += "' is out of range";
    } else {
        message += textOf(code);
        // Other codes put a non-empty detail in parentheses after the fixed text, e.g. "not a
        // valid month (13)". An empty detail adds nothing, leaving just the prefix and the text.
        if (!detail.empty() && code != ora::ArgumentOutOfRange) {
            message += " (";
            message += detail;
            message += ')';
        }
    }
    // The thrown Error carries the code and the finished message together, so callers that catch
    // it can read either one.
    throw Error(code, message);
}

} // namespace kavro::oracle

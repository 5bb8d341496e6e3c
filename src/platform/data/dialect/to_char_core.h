#pragma once
// The TO_CHAR formatters on UTF-8 buffers, shared by the public QString API and
// the per-row SQL functions (which reuse one buffer instead of building QStrings).

#include <cstdint>
#include <string>
#include <string_view>

namespace kavro::data::dialect::detail {

// Dates as Julian day numbers in [kFirstDateJulianDay, kEndDateJulianDay)
// (1900-01-01 to 2100-01-01) are what an argument-less TO_CHAR treats as a date.
inline constexpr double kFirstDateJulianDay = 2415020.5;
inline constexpr double kEndDateJulianDay = 2488069.5;

inline bool looksLikeDate(double v) { return v >= kFirstDateJulianDay && v < kEndDateJulianDay; }

// Appends the UTF-8 encoding of a UTF-16 code unit (BMP character).
void appendUtf8(std::string& out, char16_t c);

// Oracle's TM9 text of a number: shortest form, no trailing zeros, ".5" for
// one half, `decimal` as the decimal mark.
void appendTm9(std::string& out, double v, std::string_view decimal);
void appendTm9(std::string& out, std::int64_t v);

// TO_CHAR(number, fmt); false when fmt is not a number format model. An empty
// fmt gives the TM9 text.
bool appendNumber(std::string& out, double v, std::string_view fmt,
                  std::string_view decimal, std::string_view group);

// TO_CHAR(date, fmt) for a Julian day number.
void appendDate(std::string& out, double julianDay, std::string_view fmt);

// True when fmt holds a date element (DD, MM, YY, RR, HH, MI, SS, MON), so a
// two-argument TO_CHAR formats its value as a date.
bool isDateFormat(std::string_view fmt);

} // namespace kavro::data::dialect::detail

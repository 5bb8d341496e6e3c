#pragma once
// The TO_CHAR formatters on UTF-8 buffers, shared by the public QString API and
// the per-row SQL functions (which reuse one buffer instead of building QStrings).

#include <cstdint>
#include <string>
#include <string_view>

namespace kavro::oracle::detail {

// Appends the UTF-8 encoding of a UTF-16 code unit (BMP character).
void appendUtf8(std::string& out, char16_t c);

// Oracle's TM9 text of a number: shortest form, no trailing zeros, ".5" for
// one half, `decimal` as the decimal mark; scientific past 64 characters.
void appendTm9(std::string& out, double v, std::string_view decimal);
void appendTm9(std::string& out, std::int64_t v);

// TO_CHAR(number, fmt); false when fmt is not a number format model. An empty
// fmt gives the TM9 text.
bool appendNumber(std::string& out, double v, std::string_view fmt,
                  std::string_view decimal, std::string_view group);

// TO_CHAR(date, fmt) for a Julian day number. Whether a value is a date is
// decided by its type, never by its value or the format.
void appendDate(std::string& out, double julianDay, std::string_view fmt);

} // namespace kavro::oracle::detail

#pragma once
// Oracle's character functions on UTF-8 text, and CHAR(n) blank-padding.
//
// NULL and '': Oracle has no empty text, '' is NULL. So a text argument here
// is a std::string_view whose empty value IS NULL (each function gives
// Oracle's result for it: LENGTH('') is NULL, REPLACE('abc', 'b', '') is 'ac',
// CONCAT('a', '') is 'a'), and a text result is a Text: nullopt for NULL, and
// never an engaged empty string. A NULL number argument gives NULL for every
// function here; that is the caller's to decide before calling.
//
// Characters are Unicode code points (the database character set is
// AL32UTF8; positions and lengths count characters, not bytes); a byte that
// is not valid UTF-8 counts as one character. Comparison is binary
// (NLS_SORT BINARY): the order of the UTF-8 bytes.

#include "platform/data/oracle/lib/number.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::oracle {

using Text = std::optional<std::string>;

// SUBSTR(s, position[, length]): position 0 is 1, a negative position counts
// from the end; a length below 1 gives NULL; positions past the end give NULL.
Text substr(std::string_view s, const Number& position, std::optional<Number> length = std::nullopt);
// INSTR(s, sub[, position[, occurrence]]): the character position of the
// occurrence-th match searching from position (backwards from the end when
// negative), 0 when none or when position is 0. occurrence < 1 raises
// ORA-01428. NULL when s or sub is NULL.
std::optional<std::int64_t> instr(std::string_view s, std::string_view sub, const Number& position = 1,
                                  const Number& occurrence = 1);
// LENGTH(s) in characters; NULL for NULL.
std::optional<std::int64_t> length(std::string_view s);
// LPAD/RPAD(s, n[, pad]): to n characters, cut to n when longer; pad defaults
// to one blank; NULL when n < 1 or pad is NULL.
Text lpad(std::string_view s, const Number& n, std::string_view pad = " ");
Text rpad(std::string_view s, const Number& n, std::string_view pad = " ");
// LTRIM/RTRIM(s[, set]): characters of the set removed from that end (set
// defaults to one blank; a NULL set gives NULL).
Text ltrim(std::string_view s, std::string_view set = " ");
Text rtrim(std::string_view s, std::string_view set = " ");
// TRIM([LEADING|TRAILING|BOTH] [c FROM] s): c one character (default a
// blank); ORA-30001 when it has more; NULL when c is NULL.
enum class TrimSide { Leading, Trailing, Both };
Text trim(std::string_view s, TrimSide side = TrimSide::Both, std::string_view c = " ");
// REPLACE(s, search[, replacement]): NULL search gives s; NULL or missing
// replacement removes every match.
Text replace(std::string_view s, std::string_view search, std::string_view replacement = {});
// TRANSLATE(s, from, to): each character of from becomes the character at
// the same place in to, or is removed when to is shorter; NULL when any is NULL.
Text translate(std::string_view s, std::string_view from, std::string_view to);
// UPPER, LOWER (Unicode simple case mapping) and INITCAP (first letter of
// each word upper, the others lower; words end at any character that is not
// a letter or a digit).
Text upper(std::string_view s);
Text lower(std::string_view s);
Text initcap(std::string_view s);
// ASCII(s): the code of the first character in the database character set
// (its UTF-8 bytes read as one number: ASCII('é') is 50089). CHR(n): the
// character with that code, n truncated (CHR(65) is 'A', CHR(50089) is 'é'),
// the code's bytes as they are; ORA-01428 for n outside 0..4294967295.
std::optional<std::int64_t> ascii(std::string_view s);
Text chr(const Number& code);
// CONCAT(a, b) and a || b: NULL only when both are NULL.
Text concat(std::string_view a, std::string_view b);

// Binary comparison of two VARCHAR2 values (<0, 0, >0).
int compareText(std::string_view a, std::string_view b);
// Blank-padded comparison, used when both sides are CHAR (or a CHAR and a
// text literal): the shorter is taken as padded with blanks, so 'a' = 'a  '.
int compareBlankPadded(std::string_view a, std::string_view b);

// The value a CHAR(n) column holds: s padded with blanks to n bytes (Oracle's
// default length semantics, BYTE) or n characters (CHAR semantics). A value
// longer than n (after its trailing blanks, which Oracle drops) raises
// ORA-12899 (value too large for column). NULL stays NULL.
enum class LengthSemantics { Byte, Char };
Text padChar(std::string_view s, int n, LengthSemantics semantics = LengthSemantics::Byte);

} // namespace kavro::oracle

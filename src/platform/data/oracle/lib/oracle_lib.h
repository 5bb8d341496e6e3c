#pragma once
// Oracle's value semantics as plain C++: what NUMBER, DATE and VARCHAR2/CHAR
// values do in Oracle, with no database engine behind them. The SQLite engine
// registers functions that call this library; the front end decides types and
// calls the function for each operator and built-in.
//
// Conventions, the same in every header:
//   - Values: Number (number.h), Date (date.h), UTF-8 text as
//     std::string_view in and Text = std::optional<std::string> out (text.h).
//   - NULL: a text argument that is empty IS NULL (Oracle has no ''); a text
//     result is nullopt for NULL and never an engaged empty string. Number and
//     Date arguments are never NULL here: every function gives NULL for a NULL
//     number or date argument, and the caller checks before calling. Where a
//     function's result can be NULL for non-NULL arguments, it returns
//     std::optional.
//   - Errors: Oracle's, as kavro::oracle::Error (code() and "ORA-nnnnn: text",
//     error.h); nothing else is thrown.
//   - NLS: the session's settings are an argument (Nls, nls.h): date format,
//     decimal and group characters. Names of months and days are AMERICAN.
//   - SYSDATE: functions that need the current date (TO_DATE's missing
//     fields, the RR century) take it as an argument `now`.
//   - Format models: parse once (NumberFormat::parse, DateFormat::parse) and
//     reuse per row; the toChar/toNumber/toDate helpers parse each call.
//
// Headers:
//   error.h          Error and the ORA- numbers
//   nls.h            Nls: session's date format and numeric characters
//   number.h         Number (+ - * /, compare), ROUND TRUNC CEIL FLOOR ABS SIGN
//                    MOD REMAINDER POWER SQRT EXP LN LOG, NumberSum (SUM, AVG)
//   number_format.h  TO_CHAR(number), TO_NUMBER, implicit text → number
//   number_key.h     orderKey: a NUMBER as bytes that sort as the numbers do
//   date.h           Date, date ± days, date − date, ADD_MONTHS LAST_DAY
//                    MONTHS_BETWEEN NEXT_DAY TRUNC ROUND EXTRACT, SQLite's
//                    Julian day and Qt conversions
//   date_format.h    TO_CHAR(date), TO_DATE, implicit text → date
//   text.h           SUBSTR INSTR LENGTH LPAD RPAD LTRIM RTRIM TRIM REPLACE
//                    TRANSLATE UPPER LOWER INITCAP ASCII CHR CONCAT, CHAR(n)
//                    padding and blank-padded comparison
//   to_char.h        the embedded database's double-based TO_CHAR and its
//                    Julian-day conversions (the dialect's current callers)

#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/date_format.h"
#include "platform/data/oracle/lib/error.h"
#include "platform/data/oracle/lib/nls.h"
#include "platform/data/oracle/lib/number.h"
#include "platform/data/oracle/lib/number_format.h"
#include "platform/data/oracle/lib/text.h"

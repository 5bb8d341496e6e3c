#pragma once
// Datetime format models: TO_CHAR(date[, fmt]) and TO_DATE(text[, fmt]).

#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/nls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::oracle {

// A parsed datetime format model for DATE values. Elements (names AMERICAN;
// the case of a word element's letters gives the case of the text: MONTH,
// Month, month):
//   AD BC A.D. B.C.  AM PM A.M. P.M.  CC SCC  D DAY DY DD DDD  HH HH12 HH24
//   IW IYYY IYY IY I  J  MI MM MON MONTH  Q  RM  RR RRRR  SS SSSSS  WW W
//   Y,YYY YEAR SYEAR YYYY SYYYY YYY YY Y
//   - / , . ; : and blanks, "quoted text", FM (toggles fill mode), FX (exact
//   matching when reading), and the suffixes TH, SP, SPTH and THSP on numeric
//   elements (DDTH 13TH, DDSP THIRTEEN, DDSPTH THIRTEENTH).
// FF, TZH, TZM, TZR, TZD and X belong to TIMESTAMP: on a DATE they raise
// ORA-01821, as does any unknown element, at parse().
// Parse once and reuse.
class DateFormat {
public:
    static DateFormat parse(std::string_view model);

    // TO_CHAR(d, model): appends the text to `out`.
    void format(const Date& d, std::string& out) const;

    // TO_DATE(text, model) with Oracle's string-to-date rules: punctuation
    // in the text may differ from the model's and may be left out where the
    // numbers are given in full; trailing time elements may be missing; MM
    // also reads MON and MONTH, MON reads MONTH and back, YY and RR read four
    // digits; RR puts 00-49 in this or the next century and 50-99 in this or
    // the last by the current year. Fields the model does not give default to
    // the current year and month (of `now`, SYSDATE), day 1, 00:00:00. FX
    // makes the match exact. Errors: ORA-01861, ORA-01843, ORA-01847,
    // ORA-01839, ORA-01830, ORA-01840, ORA-01841, ORA-01849..ORA-01858, …
    // Elements only for output (CC, SCC, D… see the .cpp) raise ORA-01820.
    Date read(std::string_view text, const Date& now) const;

    // One parsed element; its kinds are date_format.cpp's.
    struct Element {
        std::uint8_t kind = 0;
        std::uint8_t letterCase = 0;   // of the text it prints: upper, lower, capitalised
        std::uint8_t suffix = 0;       // TH, SP, SPTH
        std::uint16_t literal = 0;     // quoted text: offset and length in m_literals
        std::uint16_t length = 0;
    };

private:
    std::vector<Element> m_elements;
    std::string m_literals;
    friend struct DateFormatAccess;
};

// TO_CHAR(d[, model]); no model (nullopt): the session's NLS_DATE_FORMAT.
// A result or a model that is '' is NULL.
std::optional<std::string> toChar(const Date& d, std::optional<std::string_view> model, const Nls& nls);

// TO_DATE(text[, model]) and the implicit text-to-DATE conversion (no model:
// the session's NLS_DATE_FORMAT). '' is NULL and gives NULL.
std::optional<Date> toDate(std::string_view text, std::optional<std::string_view> model, const Nls& nls,
                           const Date& now);

} // namespace kavro::oracle

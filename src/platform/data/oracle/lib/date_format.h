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

    // The parsed elements, in order, read-only: what a printer for another
    // engine translates, so that it reads a model exactly as this library does.
    // AD stands for AD and BC, AM for AM and PM (either prints the value's);
    // FillMode and Exact toggle where they stand.
    enum class Kind : std::uint8_t {
        Literal, Punctuation, FillMode, Exact, AD, ADDots, AM, AMDots,
        CC, SCC, D, DAY, DD, DDD, DY, HH, HH12, HH24, IW, IYYY, IYY, IY, I, J, MI, MM, MON, MONTH, Q, RM,
        RR, RRRR, SS, SSSSS, WW, W, YCommaYYY, YEAR, SYEAR, YYYY, SYYYY, YYY, YY, Y,
    };
    // The case of the text an element prints: MONTH, Month, month.
    enum class LetterCase : std::uint8_t { Upper, Lower, Capitalised };
    enum class Suffix : std::uint8_t { None, Th, Sp, SpTh };
    struct Element {
        Kind kind = Kind::Literal;
        LetterCase letterCase = LetterCase::Upper;
        Suffix suffix = Suffix::None;
        std::uint16_t offset = 0;   // Literal and Punctuation: their text (text())
        std::uint16_t length = 0;
    };
    const std::vector<Element>& elements() const { return m_elements; }
    std::string_view text(const Element& e) const { return std::string_view(m_literals).substr(e.offset, e.length); }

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

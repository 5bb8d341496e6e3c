// Datetime format models for DATE: parsing a model once, TO_CHAR and TO_DATE
// with it. Names, AM/PM, AD/BC and spelled numbers are AMERICAN.

#include "platform/data/oracle/lib/date_format.h"
#include "platform/data/oracle/lib/calendar.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace kavro::oracle {
namespace {

using Element = DateFormat::Element;

using Kind = DateFormat::Kind;
using Case = DateFormat::LetterCase;
using Suffix = DateFormat::Suffix;
using enum DateFormat::Kind;
using enum DateFormat::LetterCase;
using enum DateFormat::Suffix;

// One spelling of a format element and the kind it parses to. parseModel takes the first entry of
// kTokens whose name matches at the position, so a name that begins another must come first:
// "SSSSS" before "SS", "Y,YYY" before "Y". Both eras share one kind and both meridians share one
// kind; format() picks the word from the date, and the dotted or plain spelling only chooses the
// output form.
struct Token {
    std::string_view name;
    Kind kind;
};

// Longest first where one name begins another.
constexpr Token kTokens[] = {
    {"SYYYY", SYYYY}, {"SYEAR", SYEAR}, {"SCC", SCC},   {"SSSSS", SSSSS}, {"SS", SS},
    {"YEAR", YEAR},   {"Y,YYY", YCommaYYY}, {"YYYY", YYYY}, {"YYY", YYY}, {"YY", YY}, {"Y", Y},
    {"RRRR", RRRR},   {"RR", RR},       {"RM", RM},
    {"MONTH", MONTH}, {"MON", MON},     {"MM", MM},     {"MI", MI},
    {"DDD", DDD},     {"DAY", DAY},     {"DD", DD},     {"DY", DY},     {"D", D},
    {"HH24", HH24},   {"HH12", HH12},   {"HH", HH},
    {"IYYY", IYYY},   {"IYY", IYY},     {"IY", IY},     {"IW", IW},     {"I", I},
    {"J", J},         {"Q", Q},         {"WW", WW},     {"W", W},       {"CC", CC},
    {"A.D.", ADDots}, {"AD", AD},       {"B.C.", ADDots}, {"BC", AD},
    {"A.M.", AMDots}, {"AM", AM},       {"P.M.", AMDots}, {"PM", AM},
    {"FM", FillMode}, {"FX", Exact},
};

// Elements of TIMESTAMP and of other calendars or territory formats: refused
// on a DATE by name rather than read as something else.
constexpr std::string_view kNotForDate[] = {"FF", "TZH", "TZM", "TZR", "TZD", "DS", "DL", "TS", "EE", "E", "X"};

// Full AMERICAN month names, with index + 1 as the month number. MON uses the first three letters.
// MONTH pads to nine characters, the length of "SEPTEMBER", the longest name.
constexpr std::string_view kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// ISO order: Monday first.
constexpr std::string_view kDays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
// Used for RM output and input. Reader::word takes the longest match, so input "VIII" reads as
// month 8 rather than 5, and "XII" reads as 12 rather than 10.
constexpr std::string_view kRomanMonths[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

// The case helpers are ASCII only. Other bytes pass through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Any byte with the high bit set counts as alphanumeric. read() therefore never skips a byte of a
// UTF-8 character as if it were punctuation.
bool isAlnum(char c) { return isLetter(c) || isDigit(c) || (static_cast<unsigned char>(c) & 0x80); }

// Compares the upper-cased text with `word` as written, so `word` must already be upper case, as
// every table name is. Dots in names such as "A.D." must match exactly.
bool startsWithCi(std::string_view s, std::size_t i, std::string_view word)
{
    // Checking size < i first keeps size - i from wrapping when i lies past the end. In that case
    // the result is false.
    if (s.size() < i || s.size() - i < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (upper(s[i + k]) != word[k])
            return false;
    return true;
}

// These kinds read and write digits. parseModel looks for SP/TH suffixes only after them. read()
// uses this to decide whether YY or RR may take four digits.
bool isNumeric(Kind k)
{
    switch (k) {
    case CC: case SCC: case D: case DD: case DDD: case HH: case HH12: case HH24: case IW: case IYYY: case IYY:
    case IY: case I: case J: case MI: case MM: case Q: case RR: case RRRR: case SS: case SSSSS: case WW: case W:
    case YCommaYYY: case YYYY: case SYYYY: case YYY: case YY: case Y:
        return true;
    default:
        return false;
    }
}

// The case an element's letters ask for: "MONTH" upper, "Month" capitalised,
// "month" lower; the first two letters decide.
Case caseOf(std::string_view written)
{
    // Only letters count, so "a.d." is judged by 'a' and 'd'. A one-letter element such as "Y" has
    // no second letter and gives Upper, while "y" gives Lower.
    char first = 0, second = 0;
    for (const char c : written) {
        if (!isLetter(c))
            continue;
        if (!first)
            first = c;
        else {
            second = c;
            break;
        }
    }
    if (first >= 'a' && first <= 'z')
        return Lower;
    if (second >= 'a' && second <= 'z')
        return Capitalised;
    return Upper;
}

// Capitalised upper-cases the first letter after any non-letter and lower-cases the rest:
// "NINETY-EIGHT" becomes "Ninety-Eight". "A.D." stays "A.D." because each letter follows a dot.
void appendCased(std::string& out, std::string_view text, Case c)
{
    bool wordStart = true;
    for (const char ch : text) {
        const bool letter = isLetter(ch);
        if (c == Upper)
            out += upper(ch);
        else if (c == Lower || !wordStart)
            out += lower(ch);
        else
            out += upper(ch);
        wordStart = !letter;
    }
}

// --- Spelled numbers (SP, SPTH, YEAR) ---------------------------------------

constexpr std::string_view kOnes[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                                      "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                      "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                      "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// The first two entries are empty because values below 20 come whole from kOnes.
constexpr std::string_view kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// Spells 1..999 into `out`. For example, 342 gives "THREE" and " HUNDRED", leaves 42, and gives
// "FORTY", '-' and "TWO": "THREE HUNDRED FORTY-TWO". An exact hundred stops after " HUNDRED".
void spellBelowThousand(std::string& out, int n)
{
    if (n >= 100) {
        out += kOnes[n / 100];
        out += " HUNDRED";
        n %= 100;
        if (n == 0)
            return;
        out += ' ';
    }
    if (n < 20) {
        out += kOnes[n];
    } else {
        out += kTens[n / 10];
        if (n % 10) {
            out += '-';
            out += kOnes[n % 10];
        }
    }
}

// Spells by groups of a thousand, largest scale first. For 2026, the thousands group gives "TWO
// THOUSAND ", and the remaining 26 gives "TWENTY-SIX". A zero remainder returns early, so no
// trailing " ZERO" appears.
std::string spell(long long n)
{
    if (n == 0)
        return "ZERO";
    std::string out;
    static constexpr std::pair<long long, std::string_view> kScales[] = {{1000000000, " BILLION"}, {1000000, " MILLION"}, {1000, " THOUSAND"}};
    for (const auto& [scale, word] : kScales) {
        if (n >= scale) {
            spellBelowThousand(out, static_cast<int>(n / scale));
            out += word;
            n %= scale;
            if (n == 0)
                return out;
            out += ' ';
        }
    }
    spellBelowThousand(out, static_cast<int>(n));
    return out;
}

// The ordinal of spelled words: the last word becomes ordinal.
std::string ordinalWords(std::string words)
{
    // The last word starts after the last space or hyphen, so only it changes. "TWENTY-ONE"
    // becomes "TWENTY-FIRST" and "THREE HUNDRED" becomes "THREE HUNDREDTH".
    std::size_t start = words.find_last_of(" -");
    start = start == std::string::npos ? 0 : start + 1;
    const std::string last = words.substr(start);
    static constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
        {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
        {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}, {"ZERO", "ZEROETH"}};
    words.resize(start);
    for (const auto& [word, ordinal] : kIrregular)
        if (last == word) {
            words += ordinal;
            return words;
        }
    // Regular words ending in Y take IETH ("TWENTY" becomes "TWENTIETH"). All others take TH
    // ("SEVEN" becomes "SEVENTH").
    if (last.back() == 'Y') {
        words += last.substr(0, last.size() - 1);
        words += "IETH";
    } else {
        words += last;
        words += "TH";
    }
    return words;
}

// 11, 12 and 13 (also 111, 212 and so on) take TH. Otherwise the last digit decides: 21 gives ST,
// 22 gives ND, 103 gives RD.
std::string_view ordinalSuffix(long long n)
{
    if (n % 100 >= 11 && n % 100 <= 13)
        return "TH";
    switch (n % 10) {
    case 1: return "ST";
    case 2: return "ND";
    case 3: return "RD";
    default: return "TH";
    }
}

// A year in words, read in pairs as years are spoken: NINETEEN NINETY-EIGHT,
// TWENTY TWENTY-SIX; NINETEEN HUNDRED; TWO THOUSAND, TWO THOUSAND EIGHT.
std::string spellYear(int year)
{
    if (year < 100)
        return spell(year);
    // Whole thousands and years whose hundreds digit is 0 with a last pair below 10 are read as a
    // plain number: 2000 is "TWO THOUSAND", 2008 is "TWO THOUSAND EIGHT". 2010 falls to the pair
    // rule below and gives "TWENTY TEN".
    if (year % 1000 == 0 || (year / 100 % 10 == 0 && year % 100 < 10))
        return spell(year);
    if (year % 100 == 0)
        return spell(year / 100) + " HUNDRED";
    return spell(year / 100) + " " + spell(year % 100);
}

// --- Parsing a model --------------------------------------------------------

struct Parsed {
    // `literals` holds the text of every quoted literal and punctuation mark back to back. The
    // elements point into it by offset and length, so a model keeps a single string.
    std::vector<Element> elements;
    std::string literals;
};

// A parsed model as format() and read() use it, without copying.
struct Model {
    // Holds references only, so the element vector and literal string must outlive it. The
    // DateFormat methods build one from their members for a single call.
    const std::vector<Element>& elements;
    const std::string& literals;
};

// Walks the model left to right. Each step produces a quoted literal, one punctuation mark, or a
// table token followed by an optional suffix. Any other text raises DateFormatNotRecognized.
Parsed parseModel(std::string_view model)
{
    Parsed p;
    std::size_t i = 0;
    while (i < model.size()) {
        const char c = model[i];
        Element e;
        // The quotes are dropped and only the text between them is stored. An unclosed quote
        // raises with the rest of the model, and "" gives a literal of length 0.
        if (c == '"') {
            const std::size_t end = model.find('"', i + 1);
            if (end == std::string_view::npos)
                raise(ora::DateFormatNotRecognized, model.substr(i));
            e.kind = Literal;
            e.offset = static_cast<std::uint16_t>(p.literals.size());
            e.length = static_cast<std::uint16_t>(end - i - 1);
            p.literals.append(model.substr(i + 1, end - i - 1));
            p.elements.push_back(e);
            i = end + 1;
            continue;
        }
        // Each of these seven characters becomes its own punctuation element of length 1. Other
        // characters, such as a tab or a digit, go to the token search and raise.
        if (c == '-' || c == '/' || c == ',' || c == '.' || c == ';' || c == ':' || c == ' ') {
            e.kind = Punctuation;
            e.offset = static_cast<std::uint16_t>(p.literals.size());
            e.length = 1;
            p.literals += c;
            p.elements.push_back(e);
            ++i;
            continue;
        }
        const Token* found = nullptr;
        for (const Token& t : kTokens)
            if (startsWithCi(model, i, t.name)) {
                found = &t;
                break;
            }
        // When no token matched, a name from kNotForDate is reported by itself. Otherwise the
        // error quotes the run of letters starting here, or the single character if it is not a
        // letter.
        if (!found) {
            for (const auto name : kNotForDate)
                if (startsWithCi(model, i, name))
                    raise(ora::DateFormatNotRecognized, model.substr(i, name.size()));
            std::size_t end = i + 1;
            while (end < model.size() && isLetter(model[end]) && isLetter(model[i]))
                ++end;
            raise(ora::DateFormatNotRecognized, model.substr(i, end - i));
        }
        e.kind = found->kind;
        // The letter case comes from the element's own letters only; the suffix letters play no
        // part.
        e.letterCase = caseOf(model.substr(i, found->name.size()));
        i += found->name.size();
        // SPTH and THSP are tried before SP and TH because each begins with one of them. "DDSPTH"
        // is therefore DD with SpTh, not DD with Sp followed by an unknown "TH".
        if (isNumeric(found->kind)) {
            if (startsWithCi(model, i, "SPTH") || startsWithCi(model, i, "THSP")) {
                e.suffix = SpTh;
                i += 4;
            } else if (startsWithCi(model, i, "SP")) {
                e.suffix = Sp;
                i += 2;
            } else if (startsWithCi(model, i, "TH")) {
                e.suffix = Th;
                i += 2;
            }
        }
        p.elements.push_back(e);
    }
    return p;
}

// --- TO_CHAR ----------------------------------------------------------------

struct Values {
    int year;   // Oracle's year
    int month;
    int day;
    std::int64_t julian;
    int second;
    int isoDow;
};

// Returns the ISO week of the day and stores its ISO year through `isoYear` when that is non-null.
// It steps years in Oracle's numbering, where -1 is followed by 1. For example, Friday 1 January
// 2021 is before Monday 4 January 2021, so it belongs to ISO year 2020, which starts Monday 30
// December 2019. That is 368 days earlier, 368 / 7 = 52, plus 1 gives week 53.
int isoWeekAndYear(std::int64_t julian, int year, int* isoYear)
{
    auto start = [](int y) {
        const std::int64_t jan4 = detail::dayNumber(y == 0 ? 1 : y, 1, 4);
        return jan4 - (detail::isoDayOfWeek(jan4) - 1);
    };
    int y = year;
    const int next = year == -1 ? 1 : year + 1;
    if (julian >= start(next))
        y = next;
    else if (julian < start(year))
        y = year == 1 ? -1 : year - 1;
    if (isoYear)
        *isoYear = y;
    return static_cast<int>((julian - start(y)) / 7) + 1;
}

// Writes only the magnitude; callers add any sign themselves, as SYYYY and SCC do. With fill on,
// it zero-pads to `width`: 7 at width 2 gives "07", and with fill off gives "7".
void appendPadded(std::string& out, long long v, int width, bool fill)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    const int len = static_cast<int>(res.ptr - buf);
    if (fill)
        out.append(static_cast<std::size_t>(std::max(0, width - len)), '0');
    out.append(buf, static_cast<std::size_t>(len));
}

// TH puts the ordinal after the padded digits. The suffix is upper case only when the element's
// letters are all capitals: "DDth" gives "07TH", "ddth" and "Ddth" give "07th". SP and SPTH write
// words, ignoring width and fill.
void appendNumber(std::string& out, const Element& e, long long v, int width, bool fill)
{
    switch (e.suffix) {
    case None:
        appendPadded(out, v, width, fill);
        return;
    case Th:
        if (v == 0)   // Oracle has no ordinal suffix for zero
            raise(ora::StringTooLong);
        appendPadded(out, v, width, fill);
        appendCased(out, ordinalSuffix(v), e.letterCase == Upper ? Upper : Lower);
        return;
    case Sp:
        appendCased(out, spell(v), static_cast<Case>(e.letterCase));
        return;
    case SpTh:
        appendCased(out, ordinalWords(spell(v)), static_cast<Case>(e.letterCase));
        return;
    }
}

// Pads with spaces after the name up to `padTo` unless FM is in force. With fill on, MONTH for May
// gives "MAY" plus six spaces. The abbreviations pass 0 and are never padded.
void appendName(std::string& out, std::string_view name, const Element& e, int padTo, bool fill)
{
    appendCased(out, name, static_cast<Case>(e.letterCase));
    if (fill)
        out.append(static_cast<std::size_t>(std::max(0, padTo - static_cast<int>(name.size()))), ' ');
}

// `fill` starts on and each FM flips it, so a second FM turns padding back on for the elements
// after it. FX has no effect on output. Each element reads the date's fields and appends to `out`.
void format(const Model& p, const Date& date, std::string& out)
{
    const detail::Fields f = detail::fieldsOf(date.julianDay());
    const int year = f.year;
    const int absYear = std::abs(year);
    const std::int64_t julian = date.julianDay();
    const int hour = date.hour();
    bool fill = true;
    for (const Element& e : p.elements) {
        switch (static_cast<Kind>(e.kind)) {
        case Literal:
        case Punctuation:
            out.append(p.literals, e.offset, e.length);
            break;
        case FillMode: fill = !fill; break;
        case Exact: break;
        case AD: appendCased(out, year < 0 ? "BC" : "AD", static_cast<Case>(e.letterCase)); break;
        case ADDots: appendCased(out, year < 0 ? "B.C." : "A.D.", static_cast<Case>(e.letterCase)); break;
        case AM: appendCased(out, hour < 12 ? "AM" : "PM", static_cast<Case>(e.letterCase)); break;
        case AMDots: appendCased(out, hour < 12 ? "A.M." : "P.M.", static_cast<Case>(e.letterCase)); break;
        case CC:
        case SCC: {
            // A year ending in 00 closes its century: 2000 gives 20 and 2001 gives 21. BC years
            // use the magnitude, so 1 BC gives 01, which SCC writes as "-01".
            const int century = absYear % 100 == 0 ? absYear / 100 : absYear / 100 + 1;
            if (e.kind == SCC) {
                if (year < 0)
                    out += '-';
                else if (fill)
                    out += ' ';
            }
            appendNumber(out, e, century, 2, fill);
            break;
        }
        // D counts Sunday as 1. ISO 7 (Sunday) gives 7 % 7 + 1 = 1, and ISO 1 (Monday) gives 2.
        case D: appendNumber(out, e, date.isoDayOfWeek() % 7 + 1, 1, fill); break;
        case DAY: appendName(out, kDays[date.isoDayOfWeek() - 1], e, 9, fill); break;
        case DY: appendName(out, kDays[date.isoDayOfWeek() - 1].substr(0, 3), e, 0, fill); break;
        case DD: appendNumber(out, e, f.day, 2, fill); break;
        case DDD: appendNumber(out, e, detail::dayOfYear(julian), 3, fill); break;
        case HH:
        // Hour 0 and hour 12 both show as 12. AM or PM comes from a separate element.
        case HH12: appendNumber(out, e, hour % 12 == 0 ? 12 : hour % 12, 2, fill); break;
        case HH24: appendNumber(out, e, hour, 2, fill); break;
        case IW: appendNumber(out, e, isoWeekAndYear(julian, year, nullptr), 2, fill); break;
        case IYYY:
        case IYY:
        case IY:
        case I: {
            int isoYear = year;
            isoWeekAndYear(julian, year, &isoYear);
            // Keeps the last 1 to 4 digits of the ISO year's magnitude. ISO year 2021 gives 21
            // under IY and 1 under I.
            const int digits = e.kind == IYYY ? 4 : e.kind == IYY ? 3 : e.kind == IY ? 2 : 1;
            const int modulus = digits == 4 ? 10000 : digits == 3 ? 1000 : digits == 2 ? 100 : 10;
            appendNumber(out, e, std::abs(isoYear) % modulus, digits, fill);
            break;
        }
        case J: appendNumber(out, e, julian, 7, fill); break;
        case MI: appendNumber(out, e, date.minute(), 2, fill); break;
        case MM: appendNumber(out, e, f.month, 2, fill); break;
        case MON: appendName(out, kMonths[f.month - 1].substr(0, 3), e, 0, fill); break;
        case MONTH: appendName(out, kMonths[f.month - 1], e, 9, fill); break;
        case Q: appendNumber(out, e, (f.month - 1) / 3 + 1, 1, fill); break;
        case RM: appendName(out, kRomanMonths[f.month - 1], e, 4, fill); break;
        case RR:
        // On output, RR writes the same two digits as YY and RRRR the same four as YYYY; only
        // input treats them differently.
        case YY: appendNumber(out, e, absYear % 100, 2, fill); break;
        case RRRR:
        case YYYY: appendNumber(out, e, absYear, 4, fill); break;
        // A BC year gets '-', and any other year gets a space unless FM is on. -44 gives "-0044"
        // and 2026 gives " 2026".
        case SYYYY:
            if (year < 0)
                out += '-';
            else if (fill)
                out += ' ';
            appendNumber(out, e, absYear, 4, fill);
            break;
        case YYY: appendNumber(out, e, absYear % 1000, 3, fill); break;
        case Y: appendNumber(out, e, absYear % 10, 1, fill); break;
        // The comma goes before the last three digits only when at least four digits were written.
        // 2026 gives "2,026", 12 with fill gives "0,012", and 987 under FM gives "987". Of the
        // suffixes, only TH adds anything here.
        case YCommaYYY: {
            std::string digits;
            appendPadded(digits, absYear, 4, fill);
            if (digits.size() > 3)
                digits.insert(digits.size() - 3, ",");
            out += digits;
            if (e.suffix == Th)
                appendCased(out, ordinalSuffix(absYear), e.letterCase == Upper ? Upper : Lower);
            break;
        }
        case YEAR:
        case SYEAR:
            if (e.kind == SYEAR) {
                if (year < 0)
                    out += '-';
                else if (fill)
                    out += ' ';
            }
            // The year is spelled in pairs, ignoring fill. The element's case applies, so "Year"
            // gives "Twenty Twenty-Six".
            appendCased(out, spellYear(absYear), static_cast<Case>(e.letterCase));
            break;
        case SS: appendNumber(out, e, date.second(), 2, fill); break;
        case SSSSS: appendNumber(out, e, date.secondOfDay(), 5, fill); break;
        // WW counts 7-day blocks from 1 January: days 1 to 7 are week 1 and day 8 starts week 2. W
        // counts blocks the same way from the 1st of the month.
        case WW: appendNumber(out, e, (detail::dayOfYear(julian) - 1) / 7 + 1, 2, fill); break;
        case W: appendNumber(out, e, (f.day - 1) / 7 + 1, 1, fill); break;
        }
    }
}

// --- TO_DATE ----------------------------------------------------------------

struct Reader {
    // Holds the cursor over the input text for read(). `exact` and `fill` are flipped by FX and FM
    // as the model is walked.
    std::string_view text;
    std::size_t pos = 0;
    bool exact = false;   // FX
    bool fill = false;    // FM under FX: fewer digits allowed

    // True when only spaces remain. It does not move `pos`.
    bool atEnd() const
    {
        std::size_t i = pos;
        while (i < text.size() && text[i] == ' ')
            ++i;
        return i >= text.size();
    }

    // Outside FX, spaces before a value are passed over. Under FX, every blank in the text must be
    // matched by the model.
    void skipBlanks()
    {
        if (!exact)
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
    }

    // Up to `maxDigits` digits, at least one; in FX without FM exactly maxDigits.
    long long number(int maxDigits, int* count = nullptr)
    {
        skipBlanks();
        long long v = 0;
        int n = 0;
        // Stops at the first non-digit or after maxDigits digits, with no sign. "2026" read with
        // maxDigits 2 gives 20 and leaves "26" for the next element.
        while (n < maxDigits && pos < text.size() && isDigit(text[pos])) {
            v = v * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        if (n == 0)
            raise(ora::NonNumericFound);
        // Under FX without FM, a short field raises. "7" for DD fails, while "07" is accepted.
        if (exact && !fill && n != maxDigits)
            raise(ora::NumericLengthMismatch);
        if (count)
            *count = n;
        return v;
    }

    // The index of the longest of `names` (case-insensitive) at the position,
    // -1 for none.
    template <std::size_t N>
    int word(const std::string_view (&names)[N], std::size_t length = 0)
    {
        skipBlanks();
        int best = -1;
        std::size_t bestLength = 0;
        for (std::size_t k = 0; k < N; ++k) {
            // With `length` set, each name is cut to that many letters, so word(kMonths, 3)
            // matches "JAN" to "DEC". Only a strictly longer match replaces the best, so the first
            // of two equal matches wins. On no match, `pos` stays after any skipped blanks.
            const std::string_view name = length ? names[k].substr(0, length) : names[k];
            if (name.size() > bestLength && startsWithCi(text, pos, name)) {
                best = static_cast<int>(k);
                bestLength = name.size();
            }
        }
        if (best >= 0)
            pos += bestLength;
        return best;
    }
};

// Each value is recorded as its element is read and stays unset otherwise. After the whole model
// has been read, read() completes the missing ones and checks that they agree.
struct Collected {
    std::optional<int> year;           // full year, sign included
    std::optional<int> shortYear;      // YYY, YY, Y: digits and their count
    // Holds the width of the element that was read (3, 2 or 1), not the number of digits actually
    // given. This width picks the modulus used to complete the year.
    int shortYearDigits = 0;
    std::optional<int> rrYear;         // RR read as two digits
    std::optional<bool> bc;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> dayOfYear;
    std::optional<std::int64_t> julian;
    std::optional<int> hour24;
    std::optional<int> hour12;
    std::optional<bool> pm;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> secondsOfDay;
    // Stored as 1 Monday to 7 Sunday, whichever of D, DAY or DY supplied it.
    std::optional<int> isoDow;         // from D, DAY, DY
};

// These elements may stay unread when the text ends early. For example, model "DD-MON-YYYY
// HH24:MI:SS" with text "07-JAN-2026" reads as midnight.
bool isTimeElement(Kind k)
{
    return k == HH || k == HH12 || k == HH24 || k == MI || k == SS || k == SSSSS || k == AM || k == AMDots
        || k == Punctuation || k == Literal || k == FillMode || k == Exact;
}

// Returns 1 to 12 or raises NotAValidMonth. Outside FX, MON also swallows the rest of a full name,
// so "JANUARY" leaves nothing behind. MONTH tries full names first and then the abbreviations.
int monthOf(Reader& r, Kind kind)
{
    int m = -1;
    if (kind == MON) {
        m = r.word(kMonths, 3);
        // MON also reads the full name.
        if (m >= 0 && !r.exact && startsWithCi(r.text, r.pos, kMonths[m].substr(3)))
            r.pos += kMonths[m].size() - 3;
    } else {
        m = r.word(kMonths);
        if (m < 0 && !r.exact)
            m = r.word(kMonths, 3);   // MONTH also reads the abbreviation
    }
    if (m < 0)
        raise(ora::NotAValidMonth);
    return m + 1;
}

Date read(const Model& p, std::string_view text, const Date& now)
{
    Reader r{text};
    Collected c;
    bool hasHh24 = false, hasMeridian = false, hasSignedYear = false, hasEra = false;
    const detail::Fields today = detail::fieldsOf(now.julianDay());
    int yearSet = 0, monthSet = 0, hourSet = 0, dowSet = 0;
    // Each Kind value must stay below 64 for its bit to fit. Paired kinds mark one shared bit (AD
    // for both era spellings, AM for both meridians), so "AD" together with "B.C." raises
    // FormatCodeTwice. Weekday, hour, month and year elements instead use counters with their own
    // errors.
    std::uint64_t kindsSeen = 0;   // one bit per kind: an element given twice
    auto mark = [&](Kind k) {
        const std::uint64_t bit = std::uint64_t{1} << static_cast<int>(k);
        if (kindsSeen & bit)
            raise(ora::FormatCodeTwice);
        kindsSeen |= bit;
    };

    for (std::size_t idx = 0; idx < p.elements.size(); ++idx) {
        const Element& e = p.elements[idx];
        const Kind kind = static_cast<Kind>(e.kind);
        // FM and FX consume no text; they only flip the Reader's modes for the elements that
        // follow.
        if (kind == FillMode) {
            r.fill = !r.fill;
            continue;
        }
        if (kind == Exact) {
            r.exact = !r.exact;
            continue;
        }
        // Any SP or TH suffix, and the output-only elements listed next, raise before any text is
        // read for them.
        if (e.suffix != None)
            raise(ora::FormatNotForInput);
        switch (kind) {
        case CC: case SCC: case IW: case IYYY: case IYY: case IY: case I: case Q: case WW: case W: case YEAR: case SYEAR:
            raise(ora::FormatNotForInput);
        default: break;
        }
        // Text used up: the remaining elements may be left out only when they
        // are the time of day.
        if (kind != Punctuation && kind != Literal && r.atEnd()) {
            for (std::size_t k = idx; k < p.elements.size(); ++k)
                if (!isTimeElement(static_cast<Kind>(p.elements[k].kind)))
                    raise(ora::InputNotLongEnough);
            break;
        }
        // Only the immediately next element counts. A punctuation mark or literal in between makes
        // this false, which lets YY or RR take four digits.
        const bool nextIsNumeric = idx + 1 < p.elements.size() && isNumeric(static_cast<Kind>(p.elements[idx + 1].kind));
        switch (kind) {
        case Punctuation: {
            const char want = p.literals[e.offset];
            // Under FX the exact character must be present. Outside FX one non-alphanumeric
            // character, whatever it is, is consumed. A digit or letter consumes nothing, so
            // "20260105" reads against "YYYY-MM-DD".
            if (r.exact) {
                if (r.pos >= text.size() || text[r.pos] != want)
                    raise(ora::LiteralMismatch);
                ++r.pos;
            } else if (r.pos < text.size() && !isAlnum(text[r.pos])) {
                ++r.pos;   // any punctuation stands for any other
            }
            break;
        }
        case Literal: {
            const std::string_view lit(p.literals.data() + e.offset, e.length);
            std::size_t k = 0;
            while (k < lit.size() && r.pos + k < text.size() && upper(text[r.pos + k]) == upper(lit[k]))
                ++k;
            // The literal matches case-insensitively. On a mismatch outside FX, a literal with no
            // letters or digits, such as " / ", is passed over together with the run of
            // non-alphanumeric text at the cursor. A literal containing words must always match.
            if (k == lit.size()) {
                r.pos += k;
            } else {
                const bool punctuationOnly = std::none_of(lit.begin(), lit.end(), isAlnum);
                if (r.exact || !punctuationOnly)
                    raise(ora::LiteralMismatch);
                while (r.pos < text.size() && !isAlnum(text[r.pos]))
                    ++r.pos;
            }
            break;
        }
        case AD:
        case ADDots: {
            mark(AD);
            hasEra = true;
            static constexpr std::string_view kEras[] = {"AD", "BC", "A.D.", "B.C."};
            const int k = r.word(kEras);
            if (k < 0)
                raise(ora::BcAdRequired);
            // kEras alternates AD and BC, so an odd index means BC. Either the dotted or the plain
            // form is accepted whatever the element was written as.
            c.bc = k % 2 == 1;
            break;
        }
        case AM:
        case AMDots: {
            mark(AM);
            hasMeridian = true;
            static constexpr std::string_view kMeridians[] = {"AM", "PM", "A.M.", "P.M."};
            const int k = r.word(kMeridians);
            if (k < 0)
                raise(ora::AmPmRequired);
            c.pm = k % 2 == 1;
            break;
        }
        case D:
        case DAY:
        case DY: {
            if (dowSet++)
                raise(ora::DayOfWeekTwice);
            if (kind == D) {
                const long long v = r.number(1);
                if (v < 1 || v > 7)
                    raise(ora::NotAValidDayOfWeek);
                // D counts Sunday as 1: 1 maps to (6 % 7) + 1 = 7 (ISO Sunday), 2 maps to 1
                // (Monday), and 7 maps to 6 (Saturday).
                c.isoDow = static_cast<int>((v + 5) % 7 + 1);   // Sunday is 1
            } else {
                // The full name is tried first so that "MONDAY" is consumed whole. If it fails,
                // the three-letter form such as "MON" is tried.
                int k = r.word(kDays);   // DAY and DY read the name or its abbreviation
                if (k < 0)
                    k = r.word(kDays, 3);
                if (k < 0)
                    raise(ora::NotAValidDayOfWeek);
                c.isoDow = k + 1;
            }
            break;
        }
        case DD: {
            mark(DD);
            const long long v = r.number(2);
            // Only 1 to 31 is checked here. The month's own length is checked once year and month
            // are known.
            if (v < 1 || v > 31)
                raise(ora::DayOfMonthOutOfRange);
            c.day = static_cast<int>(v);
            break;
        }
        case DDD: {
            mark(DDD);
            const long long v = r.number(3);
            // Only 1 to 366 is checked here. The length of the given year is checked later.
            if (v < 1 || v > 366)
                raise(ora::DayOfYearOutOfRange);
            c.dayOfYear = static_cast<int>(v);
            break;
        }
        case J: {
            mark(J);
            const long long v = r.number(7);
            if (v < Date::kMinJulianDay || v > Date::kMaxJulianDay)
                raise(ora::JulianDateOutOfRange);
            c.julian = v;
            break;
        }
        case HH:
        case HH12:
        case HH24: {
            // HH, HH12 and HH24 share one counter, so any two of them together raise HourTwice. HH
            // and HH12 accept 1 to 12.
            if (hourSet++)
                raise(ora::HourTwice);
            const long long v = r.number(2);
            if (kind == HH24) {
                hasHh24 = true;
                if (v > 23)
                    raise(ora::Hour24OutOfRange);
                c.hour24 = static_cast<int>(v);
            } else {
                if (v < 1 || v > 12)
                    raise(ora::Hour12OutOfRange);
                c.hour12 = static_cast<int>(v);
            }
            break;
        }
        case MI: {
            mark(MI);
            const long long v = r.number(2);
            if (v > 59)
                raise(ora::MinutesOutOfRange);
            c.minute = static_cast<int>(v);
            break;
        }
        case SS: {
            mark(SS);
            const long long v = r.number(2);
            if (v > 59)
                raise(ora::SecondsOutOfRange);
            c.second = static_cast<int>(v);
            break;
        }
        case SSSSS: {
            mark(SSSSS);
            const long long v = r.number(5);
            if (v > 86399)
                raise(ora::SecondsInDayOutOfRange);
            c.secondsOfDay = static_cast<int>(v);
            break;
        }
        case MM:
        case MON:
        case MONTH:
        case RM: {
            if (monthSet++)
                raise(ora::MonthTwice);
            r.skipBlanks();
            if (kind == RM) {
                const int k = r.word(kRomanMonths);
                if (k < 0)
                    raise(ora::NotAValidMonth);
                c.month = k + 1;
            } else if (kind == MM && !(r.pos < text.size() && isLetter(text[r.pos]) && !r.exact)) {
                const long long v = r.number(2);
                if (v < 1 || v > 12)
                    raise(ora::NotAValidMonth);
                c.month = static_cast<int>(v);
            } else {
                // MM also reads MON and MONTH.
                c.month = monthOf(r, kind == MON ? MON : MONTH);
            }
            // Under FX without FM, MONTH must be followed by spaces up to nine characters. "MAY"
            // needs six of them, one per loop step.
            if (kind == MONTH && r.exact && !r.fill)   // FX: the name padded to nine
                for (int k = static_cast<int>(kMonths[*c.month - 1].size()); k < 9; ++k, ++r.pos)
                    if (r.pos >= text.size() || text[r.pos] != ' ')
                        raise(ora::LiteralMismatch);
            break;
        }
        case YYYY:
        case SYYYY:
        case RRRR:
        case RR:
        case YY:
        case YYY:
        case Y:
        case YCommaYYY: {
            if (yearSet++)
                raise(ora::YearTwice);
            r.skipBlanks();
            bool negative = false;
            // Only SYYYY accepts a sign. '+' is consumed and changes nothing.
            if (kind == SYYYY) {
                hasSignedYear = true;
                if (r.pos < text.size() && (text[r.pos] == '-' || text[r.pos] == '+'))
                    negative = text[r.pos++] == '-';
            }
            int digits = 0;
            long long v = 0;
            // Reads one digit, an optional comma, then up to three digits. "2,026" gives 2 * 1000
            // + 26 = 2026, and so does "2026" without the comma.
            if (kind == YCommaYYY) {
                v = r.number(1, &digits);
                if (r.pos < text.size() && text[r.pos] == ',')
                    ++r.pos;
                int more = 0;
                const long long rest = r.number(3, &more);
                v = v * 1000 + rest;
                digits += more;
                c.year = static_cast<int>(v);
                break;
            }
            const int width = kind == YYYY || kind == SYYYY || kind == RRRR ? 4 : kind == YYY ? 3 : kind == Y ? 1 : 2;
            // YY and RR also read four digits when nothing numeric follows unseparated.
            const int maxDigits = (kind == YY || kind == RR) && !nextIsNumeric && !r.exact ? 4 : width;
            v = r.number(maxDigits, &digits);
            // RR or RRRR with at most two digits goes to the RR rule. YY, YYY or Y within their
            // width are completed from the current year. Anything else is a full year, so YYYY
            // with "26" means the year 26.
            if ((kind == RR || kind == RRRR) && digits <= 2) {
                c.rrYear = static_cast<int>(v);
            } else if ((kind == YY || kind == YYY || kind == Y) && digits <= width) {
                c.shortYear = static_cast<int>(v);
                c.shortYearDigits = width;
            } else {
                c.year = static_cast<int>(negative ? -v : v);
            }
            break;
        }
        default:
            raise(ora::FormatNotForInput);
        }
    }
    // Non-blank text left after the last element raises PictureEndsBeforeInput.
    r.skipBlanks();
    if (r.pos < text.size())
        raise(ora::PictureEndsBeforeInput);
    if (hasHh24 && hasMeridian)
        raise(ora::Hh24PrecludesMeridian);
    if (hasSignedYear && hasEra)
        raise(ora::SignedYearPrecludesBc);

    // The year: given in full, or completed from the current year.
    int year = today.year;
    const int thisYear = today.year;
    if (c.year) {
        year = *c.year;
    } else if (c.shortYear) {
        const int modulus = c.shortYearDigits == 3 ? 1000 : c.shortYearDigits == 2 ? 100 : 10;
        // The current year's higher digits are kept. In 2026, YY "07" gives 2026 - 26 + 7 = 2007.
        year = thisYear - thisYear % modulus + *c.shortYear;
    } else if (c.rrYear) {
        // RR: 00-49 fall in this century or the next, 50-99 in this or the last.
        const int century = thisYear - thisYear % 100;
        const int current = thisYear % 100;
        year = century + *c.rrYear;
        if (*c.rrYear < 50 && current >= 50)
            year += 100;
        else if (*c.rrYear >= 50 && current < 50)
            year -= 100;
    }
    // BC turns the year read into its negative: "44 BC" gives -44. A signed year cannot reach here
    // together with an era.
    if (c.bc && *c.bc)
        year = -year;
    // A year of 0 raises here, for example "0000" read as YYYY.
    if (year == 0 || year < -4712 || year > 9999)
        raise(ora::YearOutOfRange);

    // A missing month defaults to the current month, and a missing day defaults to the 1st.
    int month = c.month.value_or(today.month);
    int day = c.day.value_or(1);
    if (c.dayOfYear) {
        if (c.julian)
            raise(ora::JulianPrecludesDayOfYear);
        // 1582 counts as a normal year here, but it has only 355 days. Day numbers 356 to 365 of
        // 1582 land in 1583, and the year test below turns them away.
        const int daysInYear = detail::isLeapYear(year) ? 366 : 365;
        if (*c.dayOfYear > daysInYear)
            raise(ora::DayOfYearOutOfRange);
        const detail::Fields f = detail::fieldsOf(detail::dayNumber(year, 1, 1) + *c.dayOfYear - 1);
        if (f.year != year)   // 1582 has 355 days
            raise(ora::DayOfYearOutOfRange);
        // A DD or month given alongside DDD must name the same day, or JulianPrecludesDayOfYear is
        // raised.
        if ((c.month && *c.month != f.month) || (c.day && *c.day != f.day))
            raise(ora::JulianPrecludesDayOfYear);
        month = f.month;
        day = f.day;
    }
    std::int64_t julian = 0;
    // The J value decides the date. Only a full year is compared with it, and a given month or day
    // must match its fields.
    if (c.julian) {
        julian = *c.julian;
        const detail::Fields f = detail::fieldsOf(julian);
        if (c.year && f.year != year)
            raise(ora::YearConflictsWithJulian);
        if (c.month && f.month != month)
            raise(ora::MonthConflictsWithJulian);
        if (c.day && f.day != day)
            raise(ora::DayConflictsWithJulian);
    } else {
        // Rejects days the month or calendar lacks, such as 31 April or 10 October 1582.
        if (!detail::isValidDate(year, month, day))
            raise(ora::DateNotValidForMonth);
        julian = detail::dayNumber(year, month, day);
    }
    // A weekday read from D, DAY or DY must be the weekday of the resolved date.
    if (c.isoDow && detail::isoDayOfWeek(julian) != *c.isoDow)
        raise(ora::WeekdayConflictsWithJulian);

    int hour = 0;
    if (c.hour24)
        hour = *c.hour24;
    else if (c.hour12)
        hour = *c.hour12 % 12 + (c.pm.value_or(false) ? 12 : 0);
    int minute = c.minute.value_or(0);
    int second = c.second.value_or(0);
    // SSSSS fixes the whole time of day, and any separately read hour, minute or second must
    // agree. 3661 gives 01:01:01.
    if (c.secondsOfDay) {
        const int s = *c.secondsOfDay;
        if ((c.hour24 || c.hour12) && hour != s / 3600)
            raise(ora::HourConflictsWithSeconds);
        if (c.minute && minute != s / 60 % 60)
            raise(ora::MinutesConflictWithSeconds);
        if (c.second && second != s % 60)
            raise(ora::SecondsConflictWithSeconds);
        hour = s / 3600;
        minute = s / 60 % 60;
        second = s % 60;
    }
    if (julian < Date::kMinJulianDay || julian > Date::kMaxJulianDay)
        raise(ora::YearOutOfRange);
    return Date::fromJulianDay(julian, hour * 3600 + minute * 60 + second);
}

} // namespace

// Moves the parsed elements and literals into a DateFormat, so a model is parsed once and then
// reused by format() and read().
struct DateFormatAccess {
    static DateFormat make(Parsed&& p)
    {
        DateFormat f;
        f.m_elements = std::move(p.elements);
        f.m_literals = std::move(p.literals);
        return f;
    }
};

// Raises DateFormatNotRecognized for a model it cannot read.
DateFormat DateFormat::parse(std::string_view model) { return DateFormatAccess::make(parseModel(model)); }

void DateFormat::format(const Date& d, std::string& out) const
{
    // Wraps the members in a Model without copying them. The result is appended to `out`, not
    // written over it.
    oracle::format(Model{m_elements, m_literals}, d, out);
}

Date DateFormat::read(std::string_view text, const Date& now) const
{
    // `now` supplies the current year and month used by defaults, YY completion and the RR rule.
    return oracle::read(Model{m_elements, m_literals}, text, now);
}

// Without a model, the NLS date format is used. An empty model, or output that comes out empty
// (for example a model of only FM), gives nullopt, the empty-string NULL.
std::optional<std::string> toChar(const Date& d, std::optional<std::string_view> model, const Nls& nls)
{
    const std::string_view m = model ? *model : std::string_view(nls.dateFormat);
    if (m.empty())
        return std::nullopt;
    std::string out;
    // The model is parsed again on every call.
    DateFormat::parse(m).format(d, out);
    if (out.empty())
        return std::nullopt;
    return out;
}

std::optional<Date> toDate(std::string_view text, std::optional<std::string_view> model, const Nls& nls,
                           const Date& now)
{
    const std::string_view m = model ? *model : std::string_view(nls.dateFormat);
    // Empty text or an empty model gives nullopt before any parsing. Every other failure raises
    // from parse() or read().
    if (text.empty() || m.empty())
        return std::nullopt;
    return DateFormat::parse(m).read(text, now);
}

} // namespace kavro::oracle

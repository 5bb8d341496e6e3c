// Number format models: parsing a model once, TO_CHAR and TO_NUMBER with it.

#include "platform/data/oracle/lib/number_format.h"
#include "platform/data/oracle/lib/number_digits.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace kavro::oracle {
namespace {

using Model = NumberFormat::Model;
using detail::appendCodePoint;
using detail::Digits;

// Upper-cases ASCII a–z only; every other byte, including the bytes of UTF-8 sequences, passes
// through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares s from position i against `word`, which must already be upper case. Requires i ≤
// s.size(), since the unsigned subtraction is the length check.
bool startsWithCi(std::string_view s, std::size_t i, std::string_view word)
{
    if (s.size() - i < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (upper(s[i + k]) != word[k])
            return false;
    return true;
}

// Both are [[noreturn]], so the parsers can call them in any branch without a value to return.
[[noreturn]] void invalidModel(std::string_view model) { raise(ora::InvalidNumberFormat, model); }
[[noreturn]] void invalidNumber() { raise(ora::InvalidNumber); }

// Caps the digit positions a model may have. It also serves as the "no 0 seen yet" marker for
// firstZero while a model is parsed.
constexpr int kMaxPositions = 64;
// The RN field is 15 characters, which is the length of MMMDCCCLXXXVIII (3888), the longest
// numeral in range. An overflow prints one more, as 16 '#'.
constexpr int kRomanWidth = 15;
constexpr int kCurrencyField = 10;   // L and U: the longest NLS_CURRENCY

// Counts UTF-8 code points by counting the bytes that are not continuation bytes (10xxxxxx). "€"
// is three bytes and one character.
int characters(std::string_view s)
{
    int n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Width of the text a model gives a value that fits, padding included: what
// the '#' of an overflow fill.
int fixedWidth(const Model& m, const Nls& nls)
{
    // Example: 9G999D99 has 4 integer positions, 2 fraction positions and one group (bit 0), plus
    // the decimal mark and a sign position: 4+2+1+1+1 = 9.
    int width = m.intPositions + m.fracPositions + m.shift;
    // Bit k of groupsAfter means a separator follows integer position k (0-based, from the left).
    for (int k = 0; k < m.intPositions; ++k)
        if (m.groupsAfter >> k & 1)
            ++width;
    if (m.hasDecimal)
        ++width;
    // PR takes two characters (< and >). Each other sign form takes one: the default blank or
    // minus, S, or MI.
    switch (m.sign) {
    case Model::Sign::Brackets: width += 2; break;
    default: width += 1; break;
    }
    switch (m.currency) {
    case Model::Currency::None: break;
    case Model::Currency::Dollar: width += 1; break;
    case Model::Currency::Local:
    // L and U take at least the ten-character field, and more when the session's currency is
    // longer.
    case Model::Currency::Dual: width += std::max(kCurrencyField, characters(nls.currency)); break;
    case Model::Currency::Iso: width += characters(nls.isoCurrency); break;
    }
    return width;
}

// L and U print the currency in a field of ten characters, blank-padded on
// the left unless FM.
void appendCurrency(std::string& out, const Model& m, const Nls& nls)
{
    switch (m.currency) {
    case Model::Currency::None: break;
    case Model::Currency::Dollar: out += '$'; break;
    case Model::Currency::Iso: out += nls.isoCurrency; break;
    case Model::Currency::Local:
    case Model::Currency::Dual:
        if (!m.fill)
            out.append(static_cast<std::size_t>(std::max(0, kCurrencyField - characters(nls.currency))), ' ');
        out += nls.currency;
        break;
    }
}

void appendInt(std::string& out, long long v)
{
    // 24 bytes is more than the at most 20 characters of a signed 64-bit value. to_chars returns
    // the end of what it wrote.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void appendExponent(std::string& out, int e)
{
    out += 'E';
    out += e < 0 ? '-' : '+';
    // The exponent has at least two digits: 5 gives E+05, -130 gives E-130.
    if (std::abs(e) < 10)
        out += '0';
    appendInt(out, std::abs(e));
}

void formatRoman(const Model& m, const Number& n, std::string& out)
{
    // Rounds to an integer first. A value outside 1..3999, or one that does not fit 64 bits,
    // prints 16 '#'.
    const auto v = round(n).toInt64();
    if (!v || *v < 1 || *v > 3999) {
        out.append(kRomanWidth + 1, '#');
        return;
    }
    static constexpr std::pair<int, const char*> kNumerals[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string roman;
    long long rest = *v;
    // Greedy subtraction from the largest numeral: 1994 is M + CM + XC + IV = MCMXCIV.
    for (const auto& [value, text] : kNumerals)
        for (; rest >= value; rest -= value)
            roman += text;
    if (m.lowerCase)
        for (char& c : roman)
            c = static_cast<char>(c - 'A' + 'a');
    if (!m.fill)
        out.append(kRomanWidth - roman.size(), ' ');
    out += roman;
}

void formatHex(const Model& m, const Number& n, std::string& out, std::string_view model)
{
    // A negative value cannot be shown in hex and raises the invalid-format error.
    if (n.sign() < 0)
        invalidModel(model);
    const Number r = round(n);
    // Hex digits of the integer by repeated division, at most 64 positions.
    std::string hex;
    Number rest = r;
    const Number sixteen(16);
    // Collects digits least significant first, with digit = rest − 16 × trunc(rest / 16). 255
    // gives F (q = 15), then F (q = 0): "FF". The loop stops once more digits than positions have
    // been collected, so a huge value does not run on.
    while (!rest.isZero() && static_cast<int>(hex.size()) <= m.intPositions) {
        const Number q = trunc(rest / sixteen);
        const int digit = static_cast<int>(*(rest - q * sixteen).toInt64());
        hex += "0123456789ABCDEF"[digit];
        rest = q;
    }
    // The value 0 gives the digit 0.
    if (hex.empty())
        hex = "0";
    if (static_cast<int>(hex.size()) > m.intPositions) {
        out.append(static_cast<std::size_t>(m.intPositions) + 1, '#');
        return;
    }
    std::reverse(hex.begin(), hex.end());
    if (m.lowerCase)
        for (char& c : hex)
            if (c >= 'A')
                c = static_cast<char>(c - 'A' + 'a');
    const int pad = m.intPositions - static_cast<int>(hex.size());
    // A 0 before the Xs zero-pads to the full width: 0XXX with 255 gives 00FF. Without one, and
    // unless FM, a blank for the sign position comes first, then blank padding: XXXX gives "
    // FF".
    if (m.firstZero < m.intPositions) {   // 0XXX: zero-padded, no blank
        out.append(static_cast<std::size_t>(pad), '0');
    } else if (!m.fill) {
        out += ' ';
        out.append(static_cast<std::size_t>(pad), ' ');
    }
    out += hex;
}

void formatTextMinimumScientific(const Number& n, const Nls& nls, std::string& out)
{
    // TME prints every significant digit, one digit before the session's decimal mark: 1234,5
    // gives 1,2345E+03.
    Digits d = detail::toDigits(n);
    if (d.isZero()) {
        out += "0E+00";
        return;
    }
    if (d.negative)
        out += '-';
    out += static_cast<char>('0' + d.d[0]);
    if (d.n > 1) {
        appendCodePoint(out, nls.decimal);
        for (int k = 1; k < d.n; ++k)
            out += static_cast<char>('0' + d.d[k]);
    }
    appendExponent(out, d.point - 1);
}

void formatScientific(const Model& m, const Number& n, const Nls& nls, std::string& out)
{
    Digits d = detail::toDigits(n);
    // Rounds to the digits the model shows: one before the mark plus the fraction positions. The
    // exponent is read afterwards, so it follows the rounded digits.
    detail::roundSignificant(d, 1 + m.fracPositions);
    // A zero never gets a minus sign.
    const bool negative = d.negative && !d.isZero();
    const int exponent = d.isZero() ? 0 : d.point - 1;
    if (!m.fill) {
        // The width leaves room for a three-digit exponent (E+123).
        const int blanks = std::max(0, m.intPositions - 1) + (std::abs(exponent) < 100 ? 1 : 0);
        out.append(static_cast<std::size_t>(blanks), ' ');
        if (m.sign == Model::Sign::Default && !negative)
            out += ' ';
    }
    if (m.sign == Model::Sign::LeadingS)
        out += negative ? '-' : '+';
    else if (m.sign == Model::Sign::Default && negative)
        out += '-';
    else if (m.sign == Model::Sign::Brackets)
        out += negative ? "<" : m.fill ? "" : " ";
    out += static_cast<char>('0' + d.at(0));
    if (m.hasDecimal) {
        if (m.decimalIsD)
            appendCodePoint(out, nls.decimal);
        else
            out += '.';
        for (int k = 1; k <= m.fracPositions; ++k)
            out += static_cast<char>('0' + d.at(k));
    }
    appendExponent(out, exponent);
    if (m.sign == Model::Sign::TrailingS)
        out += negative ? '-' : '+';
    else if (m.sign == Model::Sign::TrailingMinus)
        out += negative ? "-" : m.fill ? "" : " ";
    else if (m.sign == Model::Sign::Brackets)
        out += negative ? ">" : m.fill ? "" : " ";
}

// V multiplies by 10^shift by moving the point. 99V99 with 1,234 turns it into 123,4, which rounds
// to 123 over 4 positions.
void formatFixed(const Model& m, const Number& n, const Nls& nls, std::string& out)
{
    Digits d = detail::toDigits(n);
    d.point += m.shift;
    detail::roundDigits(d, m.fracPositions);
    const int positions = m.intPositions + m.shift;
    const int valueDigits = d.integerDigits();
    // When the integer part needs more positions than the model has, the whole field is '#', as
    // wide as a value that fits would print.
    if (valueDigits > positions) {
        out.append(static_cast<std::size_t>(fixedWidth(m, nls)), '#');
        return;
    }
    const bool negative = d.negative && !d.isZero();
    // Under FM the result is empty, which toChar turns into NULL.
    if (m.blankZero && d.isZero()) {   // B: a zero value is all blanks
        if (!m.fill)
            out.append(static_cast<std::size_t>(fixedWidth(m, nls)), ' ');
        return;
    }
    // A 0 among the integer positions keeps its index. A model without one has firstZero =
    // intPositions, and adding the shift moves that to `positions`, meaning no forced zeros.
    int firstZero = m.firstZero + (m.firstZero < m.intPositions ? 0 : m.shift);
    // A value that rounds to 0 under a model without decimals prints one 0,
    // even when the model has only 9s.
    if (d.isZero() && m.fracPositions == 0 && firstZero >= positions)
        firstZero = positions - 1;
    if (m.blankZero && valueDigits == 0)
        firstZero = positions;

    std::string group;
    if (m.groupIsG)
        appendCodePoint(group, nls.group);
    else
        group = ",";

    std::string digits;
    int blanks = 0;
    bool started = false;
    // Right-aligns the value: with 4 positions and 2 value digits, positions 2 and 3 take digits 0
    // and 1. Earlier positions print '0' from firstZero on, and a blank before that.
    for (int k = 0; k < positions; ++k) {
        const int valueIndex = k - (positions - valueDigits);
        if (valueIndex >= 0) {
            digits += static_cast<char>('0' + d.at(valueIndex));
            started = true;
        } else if (k >= firstZero) {
            digits += '0';
            started = true;
        } else {
            ++blanks;
        }
        // A separator before the first printed digit becomes a blank, so the width stays the same.
        // Only integer positions carry separators, never the V positions.
        if (k < m.intPositions && (m.groupsAfter >> k & 1)) {
            if (started)
                digits += group;
            else
                ++blanks;
        }
    }

    std::string fraction;
    if (m.hasDecimal) {
        if (m.decimalIsD)
            appendCodePoint(fraction, nls.decimal);
        else
            fraction += '.';
        std::size_t keep = fraction.size();
        for (int j = 0; j < m.fracPositions; ++j) {
            // The digit j places after the point is d[point + j]. With 0,05 (point −1) the index
            // is −1 and then 0, which gives 0 and then 5.
            const int digit = d.at(d.point + j);
            fraction += static_cast<char>('0' + digit);
            // Under FM, trailing zero digits are dropped, but never up to the last 0 of the
            // model's fraction. FM9.990 with 1,5 gives 1.500, FM9.999 gives 1.5, and FM999.99 with
            // 12 gives "12." since the mark itself stays.
            if (!m.fill || digit != 0 || j < m.fracZeros)
                keep = fraction.size();
        }
        fraction.resize(keep);   // FM drops the trailing zeros of 9 positions
    }

    // Output order: padding blanks, leading sign, leading currency, digits, fraction, trailing
    // currency, trailing sign.
    if (!m.fill)
        out.append(static_cast<std::size_t>(blanks), ' ');
    switch (m.sign) {
    case Model::Sign::Default:
        if (negative)
            out += '-';
        else if (!m.fill)
            out += ' ';
        break;
    case Model::Sign::LeadingS: out += negative ? '-' : '+'; break;
    case Model::Sign::Brackets:
        if (negative)
            out += '<';
        else if (!m.fill)
            out += ' ';
        break;
    default: break;
    }
    if (!m.currencyTrailing)
        appendCurrency(out, m, nls);
    out += digits;
    out += fraction;
    if (m.currencyTrailing)
        appendCurrency(out, m, nls);
    switch (m.sign) {
    case Model::Sign::TrailingS: out += negative ? '-' : '+'; break;
    case Model::Sign::TrailingMinus:
        if (negative)
            out += '-';
        else if (!m.fill)
            out += ' ';
        break;
    case Model::Sign::Brackets:
        if (negative)
            out += '>';
        else if (!m.fill)
            out += ' ';
        break;
    default: break;
    }
}

Model parseModel(std::string_view model)
{
    Model m;
    std::size_t i = 0;
    // FM is matched case-insensitively and only as a prefix. A model that is FM alone, or empty,
    // is refused.
    if (startsWithCi(model, 0, "FM")) {
        m.fill = true;
        i = 2;
    }
    const std::string_view rest = model.substr(i);
    if (rest.empty())
        invalidModel(model);

    // Forms that stand alone after FM: TM, TM9, TME, RN, X.
    if (startsWithCi(rest, 0, "TM")) {
        // TM and TM9 give the plain text, TME the scientific text. Any other TM form, such as TM8,
        // is refused.
        if (rest.size() == 2 || (rest.size() == 3 && rest[2] == '9'))
            m.kind = Model::Kind::TextMinimum;
        else if (rest.size() == 3 && upper(rest[2]) == 'E')
            m.kind = Model::Kind::TextMinimumScientific;
        else
            invalidModel(model);
        return m;
    }
    if (rest.size() == 2 && startsWithCi(rest, 0, "RN")) {
        m.kind = Model::Kind::Roman;
        // The case of the output follows the case of the first letter.
        m.lowerCase = rest[0] == 'r';
        return m;
    }
    // A hex model may hold only 0s followed by Xs: a 0 after an X, or any other character, is
    // refused. Every character counts as a position, and the lower case follows the first X.
    if (upper(rest.back()) == 'X') {
        m.kind = Model::Kind::Hex;
        m.firstZero = kMaxPositions;
        bool seenX = false;
        for (const char c : rest) {
            if (c == '0' && !seenX) {
                if (m.firstZero == kMaxPositions)
                    m.firstZero = m.intPositions;
            } else if (upper(c) == 'X') {
                if (!seenX)
                    m.lowerCase = c == 'x';
                seenX = true;
            } else {
                invalidModel(model);
            }
            // At most 63 positions.
            if (++m.intPositions > kMaxPositions - 1)
                invalidModel(model);
        }
        return m;
    }

    m.firstZero = kMaxPositions;
    bool seenDigit = false;
    bool seenV = false;
    bool seenEeee = false;
    // Once a trailing element has been seen, only the letters that begin another trailing element
    // may follow. Each of those letters is then checked in its own branch.
    bool ended = false;   // after MI, PR, a trailing S or a trailing currency
    bool seenGroupMark = false;
    bool seenDecimalMark = false;
    for (; i < model.size(); ++i) {
        const char c = upper(model[i]);
        if (ended && !(c == 'S' || c == 'M' || c == 'P' || c == 'L' || c == 'C' || c == 'U'))
            invalidModel(model);
        // After EEEE only S, MI or PR may follow.
        if (seenEeee && !(c == 'S' || c == 'M' || c == 'P'))
            invalidModel(model);
        if (c == '9' || c == '0') {
            seenDigit = true;
            // Digits after V are shift positions, and digits after the mark are fraction
            // positions. fracZeros records the last 0 in the fraction and firstZero the first 0 in
            // the integer part.
            if (seenV) {
                ++m.shift;
            } else if (m.hasDecimal) {
                ++m.fracPositions;
                if (c == '0')
                    m.fracZeros = m.fracPositions;
            } else {
                if (c == '0' && m.firstZero == kMaxPositions)
                    m.firstZero = m.intPositions;
                // At most 63 integer positions.
                if (++m.intPositions >= kMaxPositions)
                    invalidModel(model);
            }
        } else if (c == ',' || c == 'G') {
            // A separator needs an integer digit before it and may not stand in the fraction or
            // after V. The bit set is that of the last position read, so 9,999 sets bit 0.
            if (!seenDigit || m.hasDecimal || seenV || m.intPositions == 0)
                invalidModel(model);
            (c == 'G' ? m.groupIsG : seenGroupMark) = true;
            m.groupsAfter |= std::uint64_t{1} << (m.intPositions - 1);
        } else if (c == '.' || c == 'D') {
            if (m.hasDecimal || seenV)
                invalidModel(model);
            m.hasDecimal = true;
            if (c == 'D')
                m.decimalIsD = true;
            else
                seenDecimalMark = true;
        } else if (c == 'V') {
            if (seenV || m.hasDecimal)
                invalidModel(model);
            seenV = true;
        } else if (c == 'B') {
            if (m.blankZero)
                invalidModel(model);
            m.blankZero = true;
        } else if (c == '$' || c == 'L' || c == 'C' || c == 'U') {
            if (m.currency != Model::Currency::None)
                invalidModel(model);
            m.currency = c == '$' ? Model::Currency::Dollar
                : c == 'L'        ? Model::Currency::Local
                : c == 'C'        ? Model::Currency::Iso
                                  : Model::Currency::Dual;
            // L, C and U stand first or last; $ anywhere, printed before the digits.
            if (c != '$' && seenDigit) {
                m.currencyTrailing = true;
                ended = true;
            }
        } else if (c == 'S') {
            if (m.sign != Model::Sign::Default)
                invalidModel(model);
            // Counting from after FM, S is leading when it comes first (and is not the whole
            // model), and trailing when it comes last after a digit. S anywhere else is refused.
            const bool first = i == (m.fill ? 2u : 0u);
            const bool last = i + 1 == model.size();
            if (first && !last)
                m.sign = Model::Sign::LeadingS;
            else if (last && seenDigit)
                m.sign = Model::Sign::TrailingS;
            else
                invalidModel(model);
            ended = !first;
        } else if (c == 'M' && i + 1 < model.size() && upper(model[i + 1]) == 'I') {
            // MI and PR must end the model, follow a digit, and exclude any other sign form. ++i
            // skips their second letter.
            if (m.sign != Model::Sign::Default || i + 2 != model.size() || !seenDigit)
                invalidModel(model);
            m.sign = Model::Sign::TrailingMinus;
            ++i;
            ended = true;
        } else if (c == 'P' && i + 1 < model.size() && upper(model[i + 1]) == 'R') {
            if (m.sign != Model::Sign::Default || i + 2 != model.size() || !seenDigit)
                invalidModel(model);
            m.sign = Model::Sign::Brackets;
            ++i;
            ended = true;
        } else if (c == 'E' && startsWithCi(model, i, "EEEE")) {
            // EEEE needs a digit before it, may occur only once, and may not be combined with V or
            // group separators. The `i += 3` plus the loop's own step passes all four letters.
            if (!seenDigit || seenEeee || seenV || m.groupsAfter != 0)
                invalidModel(model);
            seenEeee = true;
            m.kind = Model::Kind::Scientific;
            i += 3;
        } else {
            invalidModel(model);
        }
    }
    // D and G go together, as do '.' and ','; a model mixing them is refused.
    if (!seenDigit || (m.decimalIsD && seenGroupMark) || (seenDecimalMark && m.groupIsG))
        invalidModel(model);
    // A model without an integer 0 ends with firstZero = intPositions: no forced zeros.
    if (m.firstZero == kMaxPositions)
        m.firstZero = m.intPositions;
    return m;
}

// TO_NUMBER with a model: the text read position by position.
Number readWithModel(const Model& m, std::string_view text, const Nls& nls)
{
    std::size_t i = 0;
    std::size_t end = text.size();
    // Only spaces are trimmed, at both ends. `i` keeps the leading offset while `end` shortens the
    // view.
    while (i < end && text[i] == ' ')
        ++i;
    while (end > i && text[end - 1] == ' ')
        --end;
    text = text.substr(0, end);

    if (m.kind == Model::Kind::TextMinimum || m.kind == Model::Kind::TextMinimumScientific) {
        // TM forms read plain decimal text with the session's decimal character.
        const auto v = Number::fromText(text.substr(i), nls.decimal);
        if (!v)
            invalidNumber();
        return *v;
    }
    // Roman numerals cannot be read back, so RN raises the invalid-format error.
    if (m.kind == Model::Kind::Roman)
        invalidModel("RN");
    if (m.kind == Model::Kind::Hex) {
        Number v;
        int count = 0;
        for (; i < text.size(); ++i) {
            const char c = upper(text[i]);
            int digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                invalidNumber();
            // Accumulates base 16: "1F" gives 1 × 16 + 15 = 31. More digits than the model's
            // positions, or no digits, is an invalid number.
            v = v * Number(16) + Number(digit);
            if (++count > m.intPositions)
                invalidNumber();
        }
        if (count == 0)
            invalidNumber();
        return v;
    }

    std::string decimal;
    if (m.decimalIsD)
        appendCodePoint(decimal, nls.decimal);
    else
        decimal = ".";
    std::string group;
    if (m.groupIsG)
        appendCodePoint(group, nls.group);
    else
        group = ",";
    // Returns the length of the model's currency symbol when it stands at `at`, and 0 otherwise,
    // so the symbol is optional in the text. An empty symbol never matches.
    auto currencyAt = [&](std::size_t at) -> std::size_t {
        std::string_view symbol;
        switch (m.currency) {
        case Model::Currency::None: return 0;
        case Model::Currency::Dollar: symbol = "$"; break;
        case Model::Currency::Local:
        case Model::Currency::Dual: symbol = nls.currency; break;
        case Model::Currency::Iso: symbol = nls.isoCurrency; break;
        }
        return !symbol.empty() && text.compare(at, symbol.size(), symbol) == 0 ? symbol.size() : 0;
    };

    bool negative = false;
    bool brackets = false;
    // A leading + or − is accepted only for the default and leading-S models; '<' only for PR.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')
        && (m.sign == Model::Sign::Default || m.sign == Model::Sign::LeadingS)) {
        negative = text[i] == '-';
        ++i;
    } else if (i < text.size() && text[i] == '<' && m.sign == Model::Sign::Brackets) {
        brackets = true;
        ++i;
    }
    if (!m.currencyTrailing)
        i += currencyAt(i);

    Digits d;
    d.negative = negative;
    int intCount = 0;
    int fracCount = 0;
    int exponent = 0;
    bool inFraction = false;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (inFraction) {
                if (++fracCount > m.fracPositions)
                    invalidNumber();
            } else if (++intCount > m.intPositions + m.shift) {
                invalidNumber();
            }
            // Leading zeros are not stored. In the fraction they lower the point instead: "0,05"
            // stores the 5 with point −1, which is 0,5 × 10^−1.
            if (d.n == 0 && c == '0') {
                if (inFraction)
                    --d.point;
                continue;
            }
            // Digits beyond the 48-digit capacity are not stored, though integer ones still raise
            // the point, so the magnitude stays right.
            if (d.n < Digits::kCapacity)
                d.d[d.n++] = static_cast<unsigned char>(c - '0');
            if (!inFraction)
                ++d.point;
        } else if (!inFraction && m.hasDecimal && text.compare(i, decimal.size(), decimal) == 0) {
            inFraction = true;
            i += decimal.size() - 1;
        } else if (!inFraction && m.groupsAfter != 0 && any && text.compare(i, group.size(), group) == 0) {
            i += group.size() - 1;
        } else {
            // Anything else ends the digits; the checks below decide whether what follows is
            // allowed.
            break;
        }
    }
    if (!any)
        invalidNumber();
    if (m.kind == Model::Kind::Scientific) {
        if (i >= text.size() || upper(text[i]) != 'E')
            invalidNumber();
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        int digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000);
        if (digits == 0)
            invalidNumber();
        d.point += negativeExponent ? -exponent : exponent;
    }
    if (m.currencyTrailing)
        i += currencyAt(i);
    if (i < text.size()) {
        const char c = text[i];
        // MI and a trailing S accept either '+' or '−'. A '>' closes an opening '<' and makes the
        // value negative.
        if ((m.sign == Model::Sign::TrailingMinus || m.sign == Model::Sign::TrailingS) && (c == '-' || c == '+')) {
            d.negative = c == '-';
            ++i;
        } else if (brackets && c == '>') {
            d.negative = true;
            brackets = false;
            ++i;
        }
    }
    // An unclosed '<' or any unread text makes the input an invalid number.
    if (brackets || i != text.size())
        invalidNumber();
    // Drops trailing zeros to keep the Digits rule: "1,50" stores 1 and 5.
    while (d.n > 0 && d.d[d.n - 1] == 0)
        --d.n;
    // Undoes V: with 999V99, "12345" becomes 123,45.
    d.point -= m.shift;
    if (d.point > 200)
        raise(ora::NumericOverflow);
    return detail::fromDigits(d);
}

} // namespace

// All model checks happen here, so a bad model raises before any text is read. The result can
// format or read any number of values.
NumberFormat NumberFormat::parse(std::string_view model)
{
    NumberFormat f;
    f.m_model = parseModel(model);
    return f;
}

void NumberFormat::format(const Number& n, const Nls& nls, std::string& out) const
{
    switch (m_model.kind) {
    case Model::Kind::Fixed: formatFixed(m_model, n, nls, out); return;
    case Model::Kind::Scientific: formatScientific(m_model, n, nls, out); return;
    // "X" is the model text the error reports for a negative value.
    case Model::Kind::Hex: formatHex(m_model, n, out, "X"); return;
    case Model::Kind::Roman: formatRoman(m_model, n, out); return;
    case Model::Kind::TextMinimum: n.appendText(out, nls.decimal); return;
    case Model::Kind::TextMinimumScientific: formatTextMinimumScientific(n, nls, out); return;
    }
}

Number NumberFormat::read(std::string_view text, const Nls& nls) const { return readWithModel(m_model, text, nls); }

std::optional<std::string> toChar(const Number& n, std::optional<std::string_view> model, const Nls& nls)
{
    std::string out;
    if (!model)
        n.appendText(out, nls.decimal);
    else if (model->empty())
        return std::nullopt;
    else
        NumberFormat::parse(*model).format(n, nls, out);
    // An empty result, as from FMB with a zero value, is NULL, like an empty model.
    if (out.empty())
        return std::nullopt;
    return out;
}

std::optional<Number> toNumber(std::string_view text, std::optional<std::string_view> model, const Nls& nls)
{
    // Empty text or an empty model gives NULL without raising. Without a model, text that is not a
    // plain number raises the invalid-number error.
    if (text.empty() || (model && model->empty()))
        return std::nullopt;
    if (model)
        return NumberFormat::parse(*model).read(text, nls);
    const auto v = Number::fromText(text, nls.decimal);
    if (!v)
        raise(ora::InvalidNumber);
    return v;
}

} // namespace kavro::oracle

#pragma once
// Number format models: TO_CHAR(number[, fmt]) and TO_NUMBER(text[, fmt]),
// and the implicit conversions between text and NUMBER.

#include "platform/data/oracle/lib/nls.h"
#include "platform/data/oracle/lib/number.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::oracle {

// A parsed number format model. Elements (case-insensitive where Oracle's are):
//   9 0 digits (0 keeps leading/trailing zeros); , . literal group and decimal
//   marks; G D the session's group and decimal characters; $ L C currency
//   symbols; B blanks for a zero integer part; S leading or trailing sign;
//   MI trailing minus; PR <negative>; V multiplies by 10^(9s after V);
//   EEEE scientific; X hexadecimal (0 and FM before it only); RN rn Roman
//   numerals; TM TM9 TME text minimum; FM no padding.
// A value too wide for the model prints as '#' over the model's width.
// Anything else raises ORA-01481 (invalid number format model) at parse().
// Parse once and reuse: format() and read() allocate nothing but the output.
class NumberFormat {
public:
    static NumberFormat parse(std::string_view model);

    // TO_CHAR(n, model): appends the text to `out`.
    void format(const Number& n, const Nls& nls, std::string& out) const;
    // TO_NUMBER(text, model): ORA-01722 when the text does not fit the model.
    Number read(std::string_view text, const Nls& nls) const;

    // The parsed model, read-only: what a printer for another engine
    // translates, so that it reads a model exactly as this library does.
    struct Model {
        enum class Kind : std::uint8_t { Fixed, Scientific, Hex, Roman, TextMinimum, TextMinimumScientific };
        enum class Sign : std::uint8_t { Default, LeadingS, TrailingS, TrailingMinus, Brackets };
        enum class Currency : std::uint8_t { None, Dollar, Local, Iso, Dual };
        Kind kind = Kind::Fixed;
        Sign sign = Sign::Default;
        Currency currency = Currency::None;
        bool currencyTrailing = false;
        bool fill = false;            // FM
        bool blankZero = false;       // B
        bool groupIsG = false;        // G rather than ','
        bool decimalIsD = false;      // D rather than '.'
        bool hasDecimal = false;
        bool lowerCase = false;       // rn, xx
        std::uint8_t intPositions = 0;
        std::uint8_t firstZero = 0;   // first integer position printed as 0 even when leading
        std::uint8_t fracPositions = 0;
        std::uint8_t fracZeros = 0;   // fraction positions up to the last '0': kept under FM
        std::uint8_t shift = 0;       // V: digits after it
        std::uint64_t groupsAfter = 0;   // bit k: a group separator after integer position k
    };

    const Model& model() const { return m_model; }

private:
    Model m_model;
};

// TO_CHAR(n[, model]). No model (nullopt): the TM9 text with the session's
// decimal character. A model given as '' is NULL and gives NULL.
std::optional<std::string> toChar(const Number& n, std::optional<std::string_view> model, const Nls& nls);

// TO_NUMBER(text[, model]) and, without a model, Oracle's implicit conversion
// of text to NUMBER ('1,5' + 1 is 2,5 under a decimal comma): blanks around,
// a sign, digits with the session's decimal character, an exponent; anything
// else raises ORA-01722. '' is NULL and gives NULL.
std::optional<Number> toNumber(std::string_view text, std::optional<std::string_view> model, const Nls& nls);

} // namespace kavro::oracle

// Format models and value parsers of the Oracle value library: a value taken
// from the first eight bytes, the separators and session settings from the
// next two, a format model (also read as input text) from the rest.
#include "fuzz_input.h"

#include "platform/data/oracle/lib/date_format.h"
#include "platform/data/oracle/lib/number_format.h"
#include "platform/data/oracle/lib/text.h"
#include "platform/data/oracle/lib/to_char.h"

#include <cmath>
#include <cstring>

using kavro::fuzz::check;
namespace oracle = kavro::oracle;

namespace {

// The double-based TO_CHAR of the embedded database.
void doubleFormatters(double v, QChar decimal, QChar group, const QString& fmt)
{
    const QString number = oracle::toCharNumber(v, fmt, decimal, group);
    // An empty model gives the TM9 text in full: up to 309 digits for the largest
    // double, 326 characters for the smallest.
    check(number.size() <= 4 * fmt.size() + 400, "a number text far longer than its model");
    (void)oracle::toCharDate(v, fmt);
    if (std::isfinite(v)) {
        const double day = 2415020.5 + std::fmod(std::fabs(v), 73049.0);
        (void)oracle::toCharDate(day, fmt);
        (void)oracle::fromJulianDay(day);
    }
}

// Any Oracle error is an answer; anything else escaping is a fault.
template <typename F>
void tolerant(F&& f)
{
    try {
        f();
    } catch (const oracle::Error& e) {
        check(e.code() > 0 && std::strncmp(e.what(), "ORA-", 4) == 0, "an error without its ORA- number");
    }
}

void numberModels(double v, const oracle::Nls& nls, std::string_view model)
{
    oracle::Number n;
    tolerant([&] { n = oracle::Number::fromDouble(v); });
    tolerant([&] {
        const oracle::NumberFormat f = oracle::NumberFormat::parse(model);
        std::string out;
        f.format(n, nls, out);
        check(out.size() <= 8 * model.size() + 128, "a number text far longer than its model");
        (void)f.read(model, nls);
        std::string text;
        n.appendText(text, nls.decimal);
        (void)f.read(text, nls);
    });
    // The model as a number literal: parsing and arithmetic on what it gives.
    tolerant([&] {
        const auto m = oracle::toNumber(model, std::nullopt, nls);
        if (!m)
            return;
        const oracle::Number r = round(*m * *m + n, oracle::Number(2));
        (void)(r / oracle::Number(3)).toText();
        (void)oracle::sqrt(oracle::abs(*m)).toDouble();
        (void)oracle::trunc(*m, n).toText();
    });
}

void dateModels(double v, const oracle::Nls& nls, std::string_view model)
{
    const double day = std::isfinite(v) ? 2415020.5 + std::fmod(std::fabs(v), 73049.0) : 2451544.5;
    const oracle::Date d = *oracle::Date::fromSqliteJulianDay(day);
    tolerant([&] {
        const oracle::DateFormat f = oracle::DateFormat::parse(model);
        std::string out;
        f.format(d, out);
        check(out.size() <= 96 * model.size() + 64, "a date text far longer than its model");
        (void)f.read(model, d);
        (void)f.read(out, d);
    });
    tolerant([&] { (void)oracle::toDate(model, std::nullopt, nls, d); });
    tolerant([&] { (void)oracle::trunc(d, model); });
    tolerant([&] { (void)oracle::round(d, model); });
}

void textFunctions(double v, std::string_view s)
{
    const oracle::Number n = oracle::Number::fromInt(std::isfinite(v) ? static_cast<long long>(std::fmod(v, 1000)) : 1);
    tolerant([&] {
        const auto half = s.substr(0, s.size() / 2);
        (void)oracle::substr(s, n, oracle::Number(3));
        (void)oracle::instr(s, half, n, oracle::Number(1));
        (void)oracle::initcap(s);
        (void)oracle::upper(s);
        (void)oracle::translate(s, half, s.substr(s.size() / 2));
        (void)oracle::lpad(half, oracle::Number(40), s);
        const auto t = oracle::replace(s, half, s);
        check(!t || !t->empty(), "an engaged empty text");
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    double v = 0;
    std::memcpy(&v, data, sizeof v);
    const char separators[] = {',', '.', ' ', '\''};
    const QChar decimal = QLatin1Char(separators[data[8] & 3]);
    const QChar group = QLatin1Char(separators[data[9] & 3]);
    const std::string_view model(reinterpret_cast<const char*>(data + 10), size - 10);

    doubleFormatters(v, decimal, group, QString::fromUtf8(model.data(), qsizetype(model.size())));

    oracle::Nls nls = (data[8] & 4) ? oracle::Nls::session() : oracle::Nls{};
    if (data[8] & 8)
        nls.currency = "AusDollars";
    numberModels(v, nls, model);
    dateModels(v, nls, model);
    textFunctions(v, model);
    return 0;
}

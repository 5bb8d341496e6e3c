// The SQLite functions the printed SQL calls: Oracle's value semantics from
// the Oracle value library, with the session's language settings.

#include "platform/data/engines/sqlite/sqlite_functions.h"

#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/date_format.h"
#include "platform/data/oracle/lib/error.h"
#include "platform/data/oracle/lib/nls.h"
#include "platform/data/oracle/lib/number.h"
#include "platform/data/oracle/lib/number_format.h"
#include "platform/data/oracle/lib/number_key.h"
#include "platform/data/oracle/lib/short_decimal.h"
#include "platform/data/oracle/lib/text.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace kavro::data::sqlite {
namespace {

namespace ora = kavro::oracle;
using ora::Date;
using ora::Number;

// What the functions of one connection share: the session, its settings in
// the value library's form, the last format models parsed, a reusable buffer.
struct Context {
    Session* session = nullptr;
    std::string buffer;

    // The session's settings as the library takes them, rebuilt when they change.
    const ora::Nls& nls()
    {
        if (!m_nlsValid || session->dateFormat != m_dateFormat || session->decimalChar != m_decimal
            || session->groupChar != m_group) {
            m_dateFormat = session->dateFormat;
            m_decimal = session->decimalChar;
            m_group = session->groupChar;
            m_nls.dateFormat = m_dateFormat.toStdString();
            m_nls.decimal = char32_t(m_decimal.unicode());
            m_nls.group = char32_t(m_group.unicode());
            m_nlsValid = true;
        }
        return m_nls;
    }

    // A format model is parsed once and kept while the same model repeats
    // (per row of a statement).
    const ora::DateFormat& dateFormat(std::string_view model)
    {
        if (!m_dateModel || *m_dateModel != model) {
            m_dateFormatParsed = ora::DateFormat::parse(model);
            m_dateModel = std::string(model);
        }
        return m_dateFormatParsed;
    }
    const ora::NumberFormat& numberFormat(std::string_view model)
    {
        if (!m_numberModel || *m_numberModel != model) {
            m_numberFormatParsed = ora::NumberFormat::parse(model);
            m_numberModel = std::string(model);
        }
        return m_numberFormatParsed;
    }

private:
    bool m_nlsValid = false;
    QString m_dateFormat;
    QChar m_decimal;
    QChar m_group;
    ora::Nls m_nls;
    std::optional<std::string> m_dateModel;
    ora::DateFormat m_dateFormatParsed;
    std::optional<std::string> m_numberModel;
    ora::NumberFormat m_numberFormatParsed;
};

Context& context(sqlite3_context* ctx) { return *static_cast<Context*>(sqlite3_user_data(ctx)); }

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string_view textOf(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// A NUMBER argument (NULL: nullopt). A text where a number belongs (a value
// another program stored) reads as a number or fails as Oracle would.
std::optional<Number> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return Number::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return Number::fromDouble(sqlite3_value_double(v));
    default: {
        const std::string_view t = textOf(v);
        if (t.empty())
            return std::nullopt;
        if (auto n = Number::fromText(t))
            return n;
        ora::raise(ora::ora::InvalidNumber);
    }
    }
}

std::optional<Date> dateOf(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return std::nullopt;
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT)
        ora::raise(ora::ora::LiteralMismatch);
    const auto d = Date::fromSqliteJulianDay(sqlite3_value_double(v));
    if (!d)
        ora::raise(ora::ora::YearOutOfRange);
    return d;
}

// Set while one of the _X forms of a NUMBER function runs: its value goes
// straight into another of the module's functions, so a value a REAL would
// cut to 15 digits is handed on as its exact decimal text (numberOf reads it
// back). Functions do not nest while one runs: SQLite has evaluated the
// arguments before it calls a function.
thread_local bool tExactResult = false;

void resultNumber(sqlite3_context* ctx, const Number& n)
{
    if (n.isInteger())
        if (const auto i = n.toInt64()) {
            sqlite3_result_int64(ctx, *i);
            return;
        }
    const double d = n.toDouble();
    if (tExactResult && !(Number::fromDouble(d) == n)) {
        const std::string text = n.toText();
        sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_double(ctx, d);
}

void resultDate(sqlite3_context* ctx, const Date& d) { sqlite3_result_double(ctx, d.toSqliteJulianDay()); }

void resultText(sqlite3_context* ctx, const std::optional<std::string>& s)
{
    if (!s || s->empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s->data(), int(s->size()), SQLITE_TRANSIENT);
}

void resultBuffer(sqlite3_context* ctx, const std::string& s)
{
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Runs a function body; an Oracle error becomes the function's error.
template <typename Body>
void guarded(sqlite3_context* ctx, Body&& body)
{
    try {
        body();
    } catch (const ora::Error& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Any NULL among the first n arguments: the result is NULL.
bool anyNull(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return true;
        }
    return false;
}

Date now()
{
    const QDateTime t = QDateTime::currentDateTime();
    return Date::fromQDateTime(t).value_or(Date());
}

// --- numbers ----------------------------------------------------------------

// ORA_NUM_CMP(a, b): -1, 0 or 1 as a is below, equal to or above b, exactly.
void compareNumbers(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        const Number a = *numberOf(argv[0]);
        const Number b = *numberOf(argv[1]);
        sqlite3_result_int(ctx, a < b ? -1 : b < a ? 1 : 0);
    });
}

// A NUMBER as a BLOB that SQLite's byte comparison sorts, groups and tells
// apart as the numbers, to the last of their digits (NULL stays NULL).
void numberKey(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        unsigned char key[ora::kMaxOrderKey];
        const std::size_t size = ora::orderKey(*numberOf(argv[0]), key);
        sqlite3_result_blob(ctx, key, int(size), SQLITE_TRANSIENT);
    });
}

// MIN and MAX of NUMBERs compared exactly. SQLite's zeroed aggregate memory
// is an empty one.
struct ExtremeState {
    bool any;
    Number best;
};
static_assert(std::is_trivially_copyable_v<ExtremeState>);

template <bool Greatest>
void extremeStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return;
    auto* s = static_cast<ExtremeState*>(sqlite3_aggregate_context(ctx, int(sizeof(ExtremeState))));
    if (!s)
        return;
    guarded(ctx, [&] {
        const std::optional<Number> v = numberOf(argv[0]);
        if (v && (!s->any || (Greatest ? s->best < *v : *v < s->best))) {
            s->best = *v;
            s->any = true;
        }
    });
}

void extremeResult(sqlite3_context* ctx)
{
    const auto* s = static_cast<const ExtremeState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->any) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] { resultNumber(ctx, s->best); });
}

template <char Op>
void arithmetic(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    // Whole numbers that fit stay exact integers without the decimal path.
    if (Op != '/' && sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]);
        const sqlite3_int64 b = sqlite3_value_int64(argv[1]);
        sqlite3_int64 r = 0;
        const bool overflow = Op == '+'   ? __builtin_add_overflow(a, b, &r)
                              : Op == '-' ? __builtin_sub_overflow(a, b, &r)
                                          : __builtin_mul_overflow(a, b, &r);
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    guarded(ctx, [&] {
        const Number a = *numberOf(argv[0]);
        const Number b = *numberOf(argv[1]);
        resultNumber(ctx, Op == '+' ? a + b : Op == '-' ? a - b : Op == '*' ? a * b : a / b);
    });
}

template <Number (*F)(const Number&)>
void numberFunction1(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultNumber(ctx, F(*numberOf(argv[0]))); });
}

template <Number (*F)(const Number&, const Number&)>
void numberFunction2(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultNumber(ctx, F(*numberOf(argv[0]), *numberOf(argv[1]))); });
}

template <bool Round>
void roundNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        const Number n = *numberOf(argv[0]);
        const Number places = argc > 1 ? *numberOf(argv[1]) : Number();
        resultNumber(ctx, Round ? ora::round(n, places) : ora::trunc(n, places));
    });
}

// GREATEST and LEAST of NUMBERs, compared exactly: NULL when any is NULL.
template <bool Greatest>
void extremeNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        Number best = *numberOf(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const Number n = *numberOf(argv[i]);
            if (Greatest ? best < n : n < best)
                best = n;
        }
        resultNumber(ctx, best);
    });
}

// ORA_NUM: a NUMBER as SQLite itself compares, sorts and groups it (an
// INTEGER or the nearest REAL), also from its exact decimal text.
Number sameNumber(const Number& n) { return n; }
Number absOf(const Number& n) { return ora::abs(n); }
Number ceilOf(const Number& n) { return ora::ceil(n); }
Number floorOf(const Number& n) { return ora::floor(n); }
Number sqrtOf(const Number& n) { return ora::sqrt(n); }
Number signOf(const Number& n) { return ora::sign(n); }
Number modOf(const Number& a, const Number& b) { return ora::mod(a, b); }
Number powerOf(const Number& a, const Number& b) { return ora::power(a, b); }

// ROWNUM <= n as a LIMIT: whole rows, none for NULL or below 1.
void rowLimit(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    guarded(ctx, [&] {
        const Number n = ora::floor(*numberOf(argv[0]));
        sqlite3_result_int64(ctx, n.sign() <= 0 ? 0 : n.toInt64().value_or(INT64_MAX));
    });
}

// SUM and AVG, exact as Oracle's NUMBER, as aggregates and window functions.
// The common values take a 64-bit path while the running totals fit: whole
// numbers (counts, 0/1 flags, keys) and REALs whose decimal has at most nine
// decimals (weights), added in billionths; the decimal sum takes the rest and
// whatever would overflow. Each part is exact, so is their total.
// SQLite's zeroed aggregate memory is an empty sum.
struct SumState {
    std::int64_t whole;        // whole numbers
    std::int64_t billionths;   // REALs, in units of 1e-9
    std::int64_t count;        // values added less values removed
    Number rest;               // everything else
};
static_assert(std::is_trivially_copyable_v<SumState>);

SumState* sumState(sqlite3_context* ctx, bool create)
{
    return static_cast<SumState*>(sqlite3_aggregate_context(ctx, create ? int(sizeof(SumState)) : 0));
}

// The decimal Number::fromDouble reads from a REAL — the fewest decimals,
// within 15 digits, that give the double back — in billionths, when it has at
// most nine decimals and fits.
std::optional<std::int64_t> billionthsOf(double v)
{
    static constexpr std::int64_t kScale[] = {1000000000, 100000000, 10000000, 1000000, 100000,
                                              10000,      1000,      100,      10,      1};
    const auto d = ora::shortDecimal(v);   // NaN, an infinity and the large take the library's way
    std::int64_t m = 0;
    if (!d || __builtin_mul_overflow(d->mantissa, kScale[d->scale], &m))
        return std::nullopt;
    return m;
}

template <bool Add>
bool addFast(std::int64_t& total, std::int64_t v)
{
    std::int64_t r = 0;
    if (Add ? __builtin_add_overflow(total, v, &r) : __builtin_sub_overflow(total, v, &r))
        return false;
    total = r;
    return true;
}

template <bool Add>
void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    SumState* s = sumState(ctx, true);
    if (!s)
        return;
    if (type == SQLITE_INTEGER && addFast<Add>(s->whole, sqlite3_value_int64(argv[0]))) {
        s->count += Add ? 1 : -1;
        return;
    }
    if (type == SQLITE_FLOAT) {
        const std::optional<std::int64_t> b = billionthsOf(sqlite3_value_double(argv[0]));
        if (b && addFast<Add>(s->billionths, *b)) {
            s->count += Add ? 1 : -1;
            return;
        }
    }
    guarded(ctx, [&] {
        const std::optional<Number> v = numberOf(argv[0]);
        if (!v)   // an empty text another program stored: NULL, as Oracle reads it
            return;
        s->rest = Add ? s->rest + *v : s->rest - *v;
        s->count += Add ? 1 : -1;
    });
}

template <bool Average>
void sumResult(sqlite3_context* ctx)
{
    const SumState* s = sumState(ctx, false);
    if (!s || s->count <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!Average && s->rest.isZero() && s->billionths == 0) {
        sqlite3_result_int64(ctx, s->whole);
        return;
    }
    guarded(ctx, [&] {
        const Number sum = s->rest + Number::fromInt(s->whole) + Number::fromDecimal(s->billionths, 9);
        resultNumber(ctx, Average ? sum / Number::fromInt(s->count) : sum);
    });
}

// --- dates ------------------------------------------------------------------

template <int Sign>
void addDays(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        const Number days = *numberOf(argv[1]);
        resultDate(ctx, ora::addDays(*dateOf(argv[0]), Sign > 0 ? days : -days));
    });
}

void daysBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultNumber(ctx, ora::daysBetween(*dateOf(argv[0]), *dateOf(argv[1]))); });
}

void addMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultDate(ctx, ora::addMonths(*dateOf(argv[0]), *numberOf(argv[1]))); });
}

void lastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultDate(ctx, ora::lastDay(*dateOf(argv[0]))); });
}

void monthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultNumber(ctx, ora::monthsBetween(*dateOf(argv[0]), *dateOf(argv[1]))); });
}

void nextDay(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultDate(ctx, ora::nextDay(*dateOf(argv[0]), textOf(argv[1]))); });
}

template <bool Round>
void roundDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        const std::string_view fmt = argc > 1 ? textOf(argv[1]) : std::string_view("DD");
        const Date d = *dateOf(argv[0]);
        resultDate(ctx, Round ? ora::round(d, fmt) : ora::trunc(d, fmt));
    });
}

void extract(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { sqlite3_result_int64(ctx, ora::extract(textOf(argv[0]), *dateOf(argv[1]))); });
}

void sysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultDate(ctx, now());
}

// --- text -------------------------------------------------------------------

template <ora::Text (*F)(std::string_view)>
void textFunction1(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { resultText(ctx, F(textOf(argv[0]))); });
}

void substr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        resultText(ctx, ora::substr(textOf(argv[0]), *numberOf(argv[1]),
                                    argc > 2 ? numberOf(argv[2]) : std::optional<Number>()));
    });
}

void instr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        const auto r = ora::instr(textOf(argv[0]), textOf(argv[1]), argc > 2 ? *numberOf(argv[2]) : Number(1),
                                  argc > 3 ? *numberOf(argv[3]) : Number(1));
        if (r)
            sqlite3_result_int64(ctx, *r);
        else
            sqlite3_result_null(ctx);
    });
}

void length(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto r = ora::length(textOf(argv[0]));
    if (r)
        sqlite3_result_int64(ctx, *r);
    else
        sqlite3_result_null(ctx);
}

void trim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc > 2 && isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const int side = sqlite3_value_int(argv[1]);
        const ora::TrimSide s = side == 0 ? ora::TrimSide::Leading : side == 1 ? ora::TrimSide::Trailing : ora::TrimSide::Both;
        resultText(ctx, ora::trim(textOf(argv[0]), s, argc > 2 ? textOf(argv[2]) : std::string_view(" ")));
    });
}

template <bool Left>
void trimSet(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc > 1 && isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const std::string_view set = argc > 1 ? textOf(argv[1]) : std::string_view(" ");
        resultText(ctx, Left ? ora::ltrim(textOf(argv[0]), set) : ora::rtrim(textOf(argv[0]), set));
    });
}

template <bool Left>
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const std::string_view with = argc > 2 ? textOf(argv[2]) : std::string_view(" ");
        const Number n = *numberOf(argv[1]);
        resultText(ctx, Left ? ora::lpad(textOf(argv[0]), n, with) : ora::rpad(textOf(argv[0]), n, with));
    });
}

void replace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        resultText(ctx, ora::replace(textOf(argv[0]), textOf(argv[1]), argc > 2 ? textOf(argv[2]) : std::string_view()));
    });
}

void translate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { resultText(ctx, ora::translate(textOf(argv[0]), textOf(argv[1]), textOf(argv[2]))); });
}

void concat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { resultText(ctx, ora::concat(textOf(argv[0]), textOf(argv[1]))); });
}

void chr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] { resultText(ctx, ora::chr(*numberOf(argv[0]))); });
}

void ascii(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const auto r = ora::ascii(textOf(argv[0]));
        if (r)
            sqlite3_result_int64(ctx, *r);
        else
            sqlite3_result_null(ctx);
    });
}

// Two CHAR values compared blank-padded: -1, 0 or 1. A function rather than
// a collation: SQLite hands a COLLATE written anywhere in an expression on to
// the expression's value (a CASE, a function), which would then compare,
// sort and group blank-padded wherever it goes.
void comparePadded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    const std::string_view a = textOf(argv[0]);
    const std::string_view b = textOf(argv[1]);
    const int c = ora::compareBlankPadded(a, b);
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

// --- conversions ------------------------------------------------------------

// TO_CHAR(number[, fmt]); without a format the TM9 text.
void toCharNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        Context& c = context(ctx);
        const Number n = *numberOf(argv[0]);
        c.buffer.clear();
        if (argc == 1)
            n.appendText(c.buffer, c.nls().decimal);
        else
            c.numberFormat(textOf(argv[1])).format(n, c.nls(), c.buffer);
        resultBuffer(ctx, c.buffer);
    });
}

// TO_CHAR(date[, fmt]); without a format the session's date format.
void toCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        Context& c = context(ctx);
        const Date d = *dateOf(argv[0]);
        c.buffer.clear();
        c.dateFormat(argc == 1 ? std::string_view(c.nls().dateFormat) : textOf(argv[1])).format(d, c.buffer);
        resultBuffer(ctx, c.buffer);
    });
}

void toNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        Context& c = context(ctx);
        if (argc == 1) {
            const auto n = ora::toNumber(textOf(argv[0]), std::nullopt, c.nls());
            if (n)
                resultNumber(ctx, *n);
            else
                sqlite3_result_null(ctx);
            return;
        }
        resultNumber(ctx, c.numberFormat(textOf(argv[1])).read(textOf(argv[0]), c.nls()));
    });
}

void toDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(ctx, argc, argv))
        return;
    guarded(ctx, [&] {
        Context& c = context(ctx);
        const std::string_view model = argc == 1 ? std::string_view(c.nls().dateFormat) : textOf(argv[1]);
        resultDate(ctx, c.dateFormat(model).read(textOf(argv[0]), now()));
    });
}

// ORA_RAISE(text): an Oracle error the printed SQL raises itself.
void raiseError(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const std::string message(textOf(argv[0]));
    sqlite3_result_error(ctx, message.c_str(), -1);
}

// NVL(a, b): both already evaluated, as Oracle evaluates both.
void nvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

// Values as a column of that type stores them.
void storeChar(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { resultText(ctx, ora::padChar(textOf(argv[0]), sqlite3_value_int(argv[1]))); });
}

void storeVarchar2(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_bytes(argv[0]) > sqlite3_value_int(argv[1])) {
        const std::string msg = "ORA-12899: value too large for column (actual: " + std::to_string(sqlite3_value_bytes(argv[0]))
            + ", maximum: " + std::to_string(sqlite3_value_int(argv[1])) + ")";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

void storeNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const int precision = sqlite3_value_int(argv[1]);
        const int scale = sqlite3_value_int(argv[2]);
        const Number n = ora::round(*numberOf(argv[0]), scale);
        // At most precision - scale digits before the decimal point.
        Number limit = 1;
        for (int i = 0; i < precision - scale; ++i)
            limit = limit * Number(10);
        if (ora::abs(n) >= limit)
            sqlite3_result_error(ctx, "ORA-01438: value larger than specified precision allowed for this column", -1);
        else
            resultNumber(ctx, n);
    });
}

// --- session and the suite's routines ---------------------------------------

void user(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray u = context(ctx).session->user.toUpper().toUtf8();
    if (u.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// The suite's language settings: day-first dates, comma decimals.
void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    Session& s = *context(ctx).session;
    s.dateFormat = QStringLiteral("DD/MM/RR");
    s.decimalChar = QLatin1Char(',');
    s.groupChar = QLatin1Char('.');
    sqlite3_result_null(ctx);
}

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Session& s = *context(ctx).session;
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        s.empresa = QVariant();
        break;
    case SQLITE_INTEGER:
        s.empresa = QVariant::fromValue<qlonglong>(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(argv[0]);
        if (std::trunc(v) == v && std::fabs(v) < 9e15)
            s.empresa = QVariant::fromValue<qlonglong>(static_cast<qlonglong>(v));
        else
            s.empresa = v;
        break;
    }
    default:
        sqlite3_result_error(ctx, "ORA-06502: PL/SQL: numeric or value error", -1);
        return;
    }
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QVariant& e = context(ctx).session->empresa;
    if (!e.isValid() || e.isNull())
        sqlite3_result_null(ctx);
    else if (e.typeId() == QMetaType::Double)
        sqlite3_result_double(ctx, e.toDouble());
    else
        sqlite3_result_int64(ctx, e.toLongLong());
}

// Runs a one-row lookup on the function's own connection. Returns SQLITE_ROW
// with `row` called, SQLITE_DONE for no row, or an error code.
template <typename Bind, typename Row>
int lookup(sqlite3_context* ctx, const char* sql, Bind bind, Row row)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bind(stmt);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            row(stmt);
    }
    sqlite3_finalize(stmt);
    return rc;
}

// PERMISSAO_EMPRESA(code): 1 when the session's user may work with the company.
void permissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const QByteArray userName = context(ctx).session->user.toUpper().toUtf8();
    const int rc = lookup(
        ctx, "SELECT 1 FROM PERMISSAO_USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2 LIMIT 1",
        [&](sqlite3_stmt* s) {
            sqlite3_bind_text(s, 1, userName.constData(), static_cast<int>(userName.size()), SQLITE_STATIC);
            sqlite3_bind_value(s, 2, argv[0]);
        },
        [](sqlite3_stmt*) {});
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        sqlite3_result_int(ctx, rc == SQLITE_ROW ? 1 : 0);
    } else {
        const std::string msg = std::string("PERMISSAO_EMPRESA: ") + sqlite3_errmsg(sqlite3_context_db_handle(ctx));
        sqlite3_result_error(ctx, msg.c_str(), -1);
    }
}

// FORMATA_COD_RASTREABILIDADE(empresa, sif, data): the traceability code of a
// slaughter day, SIF in four digits, a dash and the date as yyMMdd
// (SIF 1234 on 13 Dec 2026 -> "1234-261213").
void formataCodRastreabilidade(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        Context& c = context(ctx);
        char sif[24];
        std::snprintf(sif, sizeof sif, "%04lld-", static_cast<long long>(sqlite3_value_int64(argv[1])));
        const Date d = *dateOf(argv[2]);
        c.buffer.assign(sif);
        c.dateFormat("YYMMDD").format(d, c.buffer);
        resultBuffer(ctx, c.buffer);
    });
}

// SET_ROLE(role[, password]): the password must match ROLE_SENHA's salted
// SHA-256. No error text carries the password.
void setRole(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const std::string role(textOf(argv[0]));
    QByteArray salt, hash;
    bool found = false;
    const int rc = lookup(
        ctx, "SELECT SALT, HASH FROM ROLE_SENHA WHERE ROLE = ?1",
        [&](sqlite3_stmt* s) { sqlite3_bind_value(s, 1, argv[0]); },
        [&](sqlite3_stmt* s) {
            found = true;
            salt = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
            hash = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
        });
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const std::string msg = "ORA-01919: role '" + role + "' does not exist ("
            + sqlite3_errmsg(sqlite3_context_db_handle(ctx)) + ")";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    if (!found) {
        const std::string msg = "ORA-01919: role '" + role + "' does not exist";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    bool ok = false;
    if (argc == 2 && !isNull(argv[1])) {
        const std::string_view password = textOf(argv[1]);
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(salt);
        sha.addData(QByteArrayView(password.data(), static_cast<qsizetype>(password.size())));
        const QByteArray actual = sha.result().toHex();
        const QByteArray expected = hash.trimmed().toLower();
        // Compare every byte so the time taken says nothing about the password.
        unsigned diff = actual.size() == expected.size() ? 0u : 1u;
        for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
            diff |= static_cast<unsigned>(actual[i] ^ expected[i]);
        ok = diff == 0;
    }
    if (!ok) {
        const std::string msg = "ORA-01979: missing or invalid password for role '" + role + "'";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    sqlite3_result_null(ctx);
}

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = std::string("Oracle dialect set-up failed: ") + (err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// While one lives, resultNumber hands on exact decimal text.
struct ExactResult {
    ExactResult() { tExactResult = true; }
    ~ExactResult() { tExactResult = false; }
    ExactResult(const ExactResult&) = delete;
    ExactResult& operator=(const ExactResult&) = delete;
};

// The _X form of a NUMBER function (see resultNumber).
template <Function F>
void exactResult(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const ExactResult exact;
    F(ctx, argc, argv);
}

// The _X form of SUM and AVG: the total or average of values that carry
// more digits than a REAL, handed on to another of the module's functions.
template <void (*F)(sqlite3_context*)>
void exactAggregateResult(sqlite3_context* ctx)
{
    const ExactResult exact;
    F(ctx);
}

[[noreturn]] void setUpFailed(sqlite3* db)
{
    throw std::runtime_error(std::string("Oracle dialect set-up failed: ") + sqlite3_errmsg(db));
}

} // namespace

void install(sqlite3* db, Session* session)
{
    if (!db || !session)
        throw std::invalid_argument("Oracle dialect set-up needs a connection and a session");

    // Double quotes name columns only.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    exec(db, "PRAGMA case_sensitive_like = ON");

    // The context lives as long as the connection: the holder function frees it
    // (a function needs a body, or SQLite takes the call as a removal).
    auto* ctx = new Context;
    ctx->session = session;
    if (sqlite3_create_function_v2(
            db, "KAVRO_DIALECT_CONTEXT", 0, SQLITE_UTF8, ctx,
            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr, nullptr,
            [](void* p) { delete static_cast<Context*>(p); })
        != SQLITE_OK)   // SQLite has already called the destructor
        setUpFailed(db);

    // Pure: the result depends on the arguments only. Session: on the
    // session's settings or state too (constant within one statement).
    constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    constexpr int session_ = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    constexpr int volatile_ = SQLITE_UTF8;
    struct Def {
        const char* name;
        int args;
        int flags;
        Function fn;
    };
    const Def defs[] = {
        {"ORA_ADD", 2, pure, arithmetic<'+'>},
        {"ORA_SUB", 2, pure, arithmetic<'-'>},
        {"ORA_MUL", 2, pure, arithmetic<'*'>},
        {"ORA_DIV", 2, pure, arithmetic<'/'>},
        {"ORA_NUM_CMP", 2, pure, compareNumbers},
        {"ORA_NUM", 1, pure, numberFunction1<sameNumber>},
        {"ORA_NUM_KEY", 1, pure, numberKey},
        {"ORA_GREATEST", -1, pure, extremeNumber<true>},
        {"ORA_LEAST", -1, pure, extremeNumber<false>},
        {"ORA_ABS", 1, pure, numberFunction1<absOf>},
        {"ORA_CEIL", 1, pure, numberFunction1<ceilOf>},
        {"ORA_FLOOR", 1, pure, numberFunction1<floorOf>},
        {"ORA_SQRT", 1, pure, numberFunction1<sqrtOf>},
        {"ORA_SIGN", 1, pure, numberFunction1<signOf>},
        {"ORA_MOD", 2, pure, numberFunction2<modOf>},
        {"ORA_POWER", 2, pure, numberFunction2<powerOf>},
        {"ORA_ROUND_NUM", 1, pure, roundNumber<true>},
        {"ORA_ROUND_NUM", 2, pure, roundNumber<true>},
        {"ORA_TRUNC_NUM", 1, pure, roundNumber<false>},
        {"ORA_TRUNC_NUM", 2, pure, roundNumber<false>},
        {"ORA_ROW_LIMIT", 1, pure, rowLimit},
        {"ORA_ADD_DAYS", 2, pure, addDays<1>},
        {"ORA_SUB_DAYS", 2, pure, addDays<-1>},
        {"ORA_DAYS_BETWEEN", 2, pure, daysBetween},
        {"ORA_ADD_MONTHS", 2, pure, addMonths},
        {"ORA_LAST_DAY", 1, pure, lastDay},
        {"ORA_MONTHS_BETWEEN", 2, pure, monthsBetween},
        {"ORA_NEXT_DAY", 2, pure, nextDay},
        {"ORA_ROUND_DATE", 1, pure, roundDate<true>},
        {"ORA_ROUND_DATE", 2, pure, roundDate<true>},
        {"ORA_TRUNC_DATE", 1, pure, roundDate<false>},
        {"ORA_TRUNC_DATE", 2, pure, roundDate<false>},
        {"ORA_EXTRACT", 2, pure, extract},
        {"ORA_SYSDATE", 0, volatile_, sysdate},
        {"ORA_UPPER", 1, pure, textFunction1<ora::upper>},
        {"ORA_LOWER", 1, pure, textFunction1<ora::lower>},
        {"ORA_INITCAP", 1, pure, textFunction1<ora::initcap>},
        {"ORA_SUBSTR", 2, pure, substr},
        {"ORA_SUBSTR", 3, pure, substr},
        {"ORA_INSTR", 2, pure, instr},
        {"ORA_INSTR", 3, pure, instr},
        {"ORA_INSTR", 4, pure, instr},
        {"ORA_LENGTH", 1, pure, length},
        {"ORA_TRIM", 2, pure, trim},
        {"ORA_TRIM", 3, pure, trim},
        {"ORA_LTRIM", 1, pure, trimSet<true>},
        {"ORA_LTRIM", 2, pure, trimSet<true>},
        {"ORA_RTRIM", 1, pure, trimSet<false>},
        {"ORA_RTRIM", 2, pure, trimSet<false>},
        {"ORA_LPAD", 2, pure, pad<true>},
        {"ORA_LPAD", 3, pure, pad<true>},
        {"ORA_RPAD", 2, pure, pad<false>},
        {"ORA_RPAD", 3, pure, pad<false>},
        {"ORA_REPLACE", 2, pure, replace},
        {"ORA_REPLACE", 3, pure, replace},
        {"ORA_TRANSLATE", 3, pure, translate},
        {"ORA_CONCAT", 2, pure, concat},
        {"ORA_CHR", 1, pure, chr},
        {"ORA_ASCII", 1, pure, ascii},
        {"ORA_COMPARE_PADDED", 2, pure, comparePadded},
        {"ORA_TO_CHAR_NUM", 1, session_, toCharNumber},
        {"ORA_TO_CHAR_NUM", 2, session_, toCharNumber},
        {"ORA_NUM_TEXT", 1, session_, toCharNumber},
        {"ORA_TO_CHAR_DATE", 1, session_, toCharDate},
        {"ORA_TO_CHAR_DATE", 2, session_, toCharDate},
        {"ORA_DATE_TEXT", 1, session_, toCharDate},
        {"ORA_TO_NUMBER", 1, session_, toNumber},
        {"ORA_TO_NUMBER", 2, session_, toNumber},
        {"ORA_TEXT_NUM", 1, session_, toNumber},
        {"ORA_TO_DATE", 1, volatile_, toDate},
        {"ORA_TO_DATE", 2, volatile_, toDate},
        {"ORA_TEXT_DATE", 1, volatile_, toDate},
        {"ORA_NVL", 2, pure, nvl},
        {"ORA_RAISE", 1, volatile_, raiseError},
        {"ORA_STORE_CHAR", 2, pure, storeChar},
        {"ORA_STORE_VARCHAR2", 2, pure, storeVarchar2},
        {"ORA_STORE_NUMBER", 3, pure, storeNumber},
        {"ORA_USER", 0, session_, user},
        {"SET_NLS_PARAMETERS", 0, volatile_, setNlsParameters},
        {"PKG_KAVRO_SET_EMPRESA", 1, volatile_, setEmpresa},
        {"PKG_KAVRO_GET_EMPRESA", 0, session_, getEmpresa},
        {"PERMISSAO_EMPRESA", 1, session_, permissaoEmpresa},
        {"PKG_PARAMETROS_FORMATA_COD_RASTREABILIDADE", 3, pure, formataCodRastreabilidade},
        {"SET_ROLE", 1, volatile_, setRole},
        {"SET_ROLE", 2, volatile_, setRole},
    };
    const Def exactDefs[] = {
        {"ORA_ADD_X", 2, pure, exactResult<arithmetic<'+'>>},
        {"ORA_GREATEST_X", -1, pure, exactResult<extremeNumber<true>>},
        {"ORA_LEAST_X", -1, pure, exactResult<extremeNumber<false>>},
        {"ORA_SUB_X", 2, pure, exactResult<arithmetic<'-'>>},
        {"ORA_MUL_X", 2, pure, exactResult<arithmetic<'*'>>},
        {"ORA_DIV_X", 2, pure, exactResult<arithmetic<'/'>>},
        {"ORA_ABS_X", 1, pure, exactResult<numberFunction1<absOf>>},
        {"ORA_CEIL_X", 1, pure, exactResult<numberFunction1<ceilOf>>},
        {"ORA_FLOOR_X", 1, pure, exactResult<numberFunction1<floorOf>>},
        {"ORA_SQRT_X", 1, pure, exactResult<numberFunction1<sqrtOf>>},
        {"ORA_MOD_X", 2, pure, exactResult<numberFunction2<modOf>>},
        {"ORA_POWER_X", 2, pure, exactResult<numberFunction2<powerOf>>},
        {"ORA_ROUND_NUM_X", 1, pure, exactResult<roundNumber<true>>},
        {"ORA_ROUND_NUM_X", 2, pure, exactResult<roundNumber<true>>},
        {"ORA_TRUNC_NUM_X", 1, pure, exactResult<roundNumber<false>>},
        {"ORA_TRUNC_NUM_X", 2, pure, exactResult<roundNumber<false>>},
        {"ORA_DAYS_BETWEEN_X", 2, pure, exactResult<daysBetween>},
        {"ORA_MONTHS_BETWEEN_X", 2, pure, exactResult<monthsBetween>},
        {"ORA_TO_NUMBER_X", 1, session_, exactResult<toNumber>},
        {"ORA_TO_NUMBER_X", 2, session_, exactResult<toNumber>},
        {"ORA_TEXT_NUM_X", 1, session_, exactResult<toNumber>},
    };
    for (const auto& list : {std::span<const Def>(defs), std::span<const Def>(exactDefs)})
        for (const Def& d : list)
            if (sqlite3_create_function_v2(db, d.name, d.args, d.flags, ctx, d.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
                setUpFailed(db);
    struct AggregateDef {
        const char* name;
        Function step;
        void (*result)(sqlite3_context*);
    };
    const AggregateDef aggregates[] = {
        {"ORA_MIN", extremeStep<false>, extremeResult},
        {"ORA_MAX", extremeStep<true>, extremeResult},
        {"ORA_MIN_X", extremeStep<false>, exactAggregateResult<extremeResult>},
        {"ORA_MAX_X", extremeStep<true>, exactAggregateResult<extremeResult>},
    };
    for (const AggregateDef& a : aggregates)
        if (sqlite3_create_function_v2(db, a.name, 1, pure, ctx, nullptr, a.step, a.result, nullptr) != SQLITE_OK)
            setUpFailed(db);
    if (sqlite3_create_window_function(db, "ORA_SUM", 1, pure, ctx, sumStep<true>, sumResult<false>, sumResult<false>,
                                       sumStep<false>, nullptr)
            != SQLITE_OK
        || sqlite3_create_window_function(db, "ORA_AVG", 1, pure, ctx, sumStep<true>, sumResult<true>, sumResult<true>,
                                          sumStep<false>, nullptr)
            != SQLITE_OK
        || sqlite3_create_window_function(db, "ORA_SUM_X", 1, pure, ctx, sumStep<true>,
                                          exactAggregateResult<sumResult<false>>,
                                          exactAggregateResult<sumResult<false>>, sumStep<false>, nullptr)
            != SQLITE_OK
        || sqlite3_create_window_function(db, "ORA_AVG_X", 1, pure, ctx, sumStep<true>,
                                          exactAggregateResult<sumResult<true>>,
                                          exactAggregateResult<sumResult<true>>, sumStep<false>, nullptr)
            != SQLITE_OK)
        setUpFailed(db);

    // Key sets are private to each connection, as Oracle keeps a global
    // temporary table's rows per session; TEMP shadows a main table of the name.
    exec(db, "CREATE TEMP TABLE IF NOT EXISTS CLAUSULA_IN (CHAVE INTEGER NOT NULL, NUMERO INTEGER NOT NULL)");
    exec(db, "CREATE INDEX IF NOT EXISTS temp.CLAUSULA_IN_CHAVE_NUMERO ON CLAUSULA_IN (CHAVE, NUMERO)");
}

} // namespace kavro::data::sqlite

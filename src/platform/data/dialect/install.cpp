// Per-connection set-up of the embedded database and the functions that the
// rewritten Oracle statements call.

#include "platform/data/dialect/oracle_dialect.h"
#include "platform/data/oracle/lib/exact_decimal.h"
#include "platform/data/oracle/lib/to_char_core.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kavro::data::dialect {
namespace detail = ::kavro::oracle::detail;
namespace {

using detail::appendUtf8;

// What every function of one connection shares: the session and a reusable
// output buffer, so per-row formatting allocates nothing once warmed up.
struct Context {
    Session* session = nullptr;
    std::string buffer;
    QString dateFormatSeen;
    std::string dateFormatUtf8;

    const std::string& dateFormat()
    {
        if (session->dateFormat != dateFormatSeen || dateFormatUtf8.empty()) {
            dateFormatSeen = session->dateFormat;
            dateFormatUtf8 = dateFormatSeen.toStdString();
        }
        return dateFormatUtf8;
    }
};

struct Mark {  // a session character as UTF-8, without heap
    char bytes[4] = {};
    std::size_t size = 0;
    explicit Mark(QChar c)
    {
        std::string s;
        appendUtf8(s, c.unicode());
        size = s.size();
        std::memcpy(bytes, s.data(), size);
    }
    std::string_view view() const { return {bytes, size}; }
};

Context& context(sqlite3_context* ctx) { return *static_cast<Context*>(sqlite3_user_data(ctx)); }

void resultBuffer(sqlite3_context* ctx, const std::string& s)
{
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void resultQString(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

std::string_view textOf(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// A number's text as Oracle converts it implicitly: its TM9 text. A number is
// never taken for a date; the rewrite sends dates to the date functions below.
void appendImplicitText(Context& c, std::string& out, sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        detail::appendTm9(out, static_cast<std::int64_t>(sqlite3_value_int64(v)));
    else
        detail::appendTm9(out, sqlite3_value_double(v), Mark(c.session->decimalChar).view());
}

// ORA_TEXT(x): an operand of || as text, NULL taken as the empty text.
void oraText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        Context& c = context(ctx);
        c.buffer.clear();
        appendImplicitText(c, c.buffer, argv[0]);
        resultBuffer(ctx, c.buffer);
        return;
    }
    default:
        sqlite3_result_value(ctx, argv[0]);
    }
}

// Appends x as || sees it: numbers as their TM9 text, dates (isDate) in the
// session's date format, NULL as nothing.
void appendConcatOperand(Context& c, sqlite3_value* v, bool isDate)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        if (isDate)
            detail::appendDate(c.buffer, sqlite3_value_double(v), c.dateFormat());
        else
            appendImplicitText(c, c.buffer, v);
        return;
    default:
        c.buffer.append(textOf(v));
    }
}

// ORA_CONCAT(a, b), ORA_CONCAT_DN(date, b), ORA_CONCAT_ND(a, date),
// ORA_CONCAT_DD(date, date): Oracle's a || b. Oracle keeps '' as NULL, so
// only an empty result is NULL (NULL || NULL), and 'x' || NULL is 'x'.
template <bool LeftDate, bool RightDate>
void oraConcat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Context& c = context(ctx);
    c.buffer.clear();
    appendConcatOperand(c, argv[0], LeftDate);
    appendConcatOperand(c, argv[1], RightDate);
    if (c.buffer.empty())
        sqlite3_result_null(ctx);
    else
        resultBuffer(ctx, c.buffer);
}

bool numericArgument(sqlite3_context* ctx, sqlite3_value* v)
{
    if (sqlite3_value_numeric_type(v) == SQLITE_TEXT || sqlite3_value_type(v) == SQLITE_BLOB) {
        sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
        return false;
    }
    return true;
}

// TO_CHAR(x) and TO_CHAR(x, fmt) for numbers (and text, which TO_CHAR(x)
// returns as it is). The rewrite calls ORA_TO_CHAR_DATE for a date, so a
// value here is always formatted as a number: a date format model is an
// invalid number format model, as in Oracle.
void toChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    Context& c = context(ctx);
    c.buffer.clear();
    if (argc == 1) {
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT || sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        appendImplicitText(c, c.buffer, argv[0]);
        resultBuffer(ctx, c.buffer);
        return;
    }
    if (!numericArgument(ctx, argv[0]))
        return;
    const std::string_view fmt = textOf(argv[1]);
    if (!detail::appendNumber(c.buffer, sqlite3_value_double(argv[0]), fmt, Mark(c.session->decimalChar).view(),
                              Mark(c.session->groupChar).view())) {
        sqlite3_result_error(ctx, "ORA-01481: invalid number format model", -1);
        return;
    }
    resultBuffer(ctx, c.buffer);
}

// ORA_TO_CHAR_DATE(date[, fmt]): TO_CHAR of a value the rewrite knows to be a
// date (a DATE column, date arithmetic, SYSDATE, a date parameter), whatever
// its value: noon, midnight, any year. Without a format, the session's.
void toCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numericArgument(ctx, argv[0]))
        return;
    Context& c = context(ctx);
    c.buffer.clear();
    detail::appendDate(c.buffer, sqlite3_value_double(argv[0]), argc == 2 ? textOf(argv[1]) : std::string_view(c.dateFormat()));
    if (c.buffer.empty())
        sqlite3_result_null(ctx);
    else
        resultBuffer(ctx, c.buffer);
}

// ORA_ADD(a, b) and ORA_SUB(a, b): + and - of numbers, decimally exact as
// Oracle's NUMBER; NULL when either is NULL; whole numbers stay integers.
template <int Sign>
void oraAddSub(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int ta = sqlite3_value_numeric_type(argv[0]);
    const int tb = sqlite3_value_numeric_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numericArgument(ctx, argv[0]) || !numericArgument(ctx, argv[1]))
        return;
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        sqlite3_int64 r = 0;
        const bool overflow = Sign > 0 ? __builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r)
                                       : __builtin_sub_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r);
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    const double a = sqlite3_value_double(argv[0]);
    const double b = sqlite3_value_double(argv[1]);
    sqlite3_result_double(ctx, Sign > 0 ? detail::exactAdd(a, b) : detail::exactSubtract(a, b));
}

// SUM as an aggregate and a window function, decimally exact: the sum of
// 10,1 and 10,2 equals that of 10,05 and 10,25, as NUMBER sums are in Oracle.
// Whole numbers only give an integer, as SQLite's own sum does.
// The sum of one group or frame in SQLite's zeroed aggregate memory, aligned
// for its 128-bit integer (SQLite aligns to 8 bytes).
detail::ExactSum* sumState(sqlite3_context* ctx, bool create)
{
    void* raw = sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(detail::ExactSum) + 16) : 0);
    if (!raw)
        return nullptr;
    const auto at = (reinterpret_cast<std::uintptr_t>(raw) + 15) & ~static_cast<std::uintptr_t>(15);
    return reinterpret_cast<detail::ExactSum*>(at);
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = sumState(ctx, true);
    if (!s)
        return;
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_NULL)
        return;
    if (t == SQLITE_INTEGER)
        s->add(static_cast<std::int64_t>(sqlite3_value_int64(argv[0])));
    else
        s->add(sqlite3_value_double(argv[0]));
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = sumState(ctx, true);
    if (!s)
        return;
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_NULL)
        return;
    if (t == SQLITE_INTEGER)
        s->add(static_cast<std::int64_t>(sqlite3_value_int64(argv[0])), -1);
    else
        s->add(sqlite3_value_double(argv[0]), -1);
}

void sumResult(sqlite3_context* ctx)
{
    auto* s = sumState(ctx, false);
    if (!s || s->rows() == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (s->integral())
        sqlite3_result_int64(ctx, s->integerValue());
    else
        sqlite3_result_double(ctx, s->value());
}

bool isNumber(int type) { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }

// DECODE(expr, search1, result1, ..., [default]). NULL matches NULL. As in
// Oracle, expr and every search are converted to the type of the first search
// before they are compared (numbers as their TM9 text when it is a text; a
// text that is no number raises ORA-01722 when it is a number), and the value
// returned is converted to the type of the first result (text when that is a
// text or NULL).
void appendAsText(Context& c, sqlite3_value* v)
{
    c.buffer.clear();
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
        appendImplicitText(c, c.buffer, v);
    else
        c.buffer.append(textOf(v));
}

void decode(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 3) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
    }
    Context& c = context(ctx);
    sqlite3_value* expr = argv[0];
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    const int firstSearchType = sqlite3_value_type(argv[1]);
    const bool numeric = isNumber(firstSearchType);

    std::string exprText;
    if (!exprNull && !numeric) {
        appendAsText(c, expr);
        exprText = c.buffer;
    }
    if (!exprNull && numeric && !numericArgument(ctx, expr))
        return;

    sqlite3_value* chosen = nullptr;
    for (int i = 1; i + 1 < argc && !chosen; i += 2) {
        sqlite3_value* search = argv[i];
        const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
        bool match = false;
        if (searchNull || exprNull) {
            match = searchNull && exprNull;
        } else if (numeric) {
            if (!numericArgument(ctx, search))
                return;
            const int et = sqlite3_value_numeric_type(expr);
            const int st = sqlite3_value_numeric_type(search);
            if (et == SQLITE_INTEGER && st == SQLITE_INTEGER)
                match = sqlite3_value_int64(expr) == sqlite3_value_int64(search);
            else
                match = sqlite3_value_double(expr) == sqlite3_value_double(search);
        } else {
            appendAsText(c, search);
            match = c.buffer == exprText;
        }
        if (match)
            chosen = argv[i + 1];
    }
    if (!chosen) {
        if (argc % 2 == 0)
            chosen = argv[argc - 1];
        else {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const int chosenType = sqlite3_value_type(chosen);
    const int firstResultType = sqlite3_value_type(argv[2]);
    if (chosenType == SQLITE_NULL) {
        sqlite3_result_null(ctx);
    } else if ((firstResultType == SQLITE_TEXT || firstResultType == SQLITE_NULL) && isNumber(chosenType)) {
        appendAsText(c, chosen);
        resultBuffer(ctx, c.buffer);
    } else if (isNumber(firstResultType) && chosenType == SQLITE_TEXT) {
        if (!numericArgument(ctx, chosen))
            return;
        if (sqlite3_value_numeric_type(chosen) == SQLITE_INTEGER)
            sqlite3_result_int64(ctx, sqlite3_value_int64(chosen));
        else
            sqlite3_result_double(ctx, sqlite3_value_double(chosen));
    } else {
        sqlite3_result_value(ctx, chosen);
    }
}

void nvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// CHR(n): the character of Unicode code point n.
void chr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) {
        sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1);
        return;
    }
    const auto cp = static_cast<std::uint32_t>(n);
    char buf[4];
    int len = 0;
    if (cp < 0x80) {
        buf[len++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        buf[len++] = static_cast<char>(0xC0 | (cp >> 6));
        buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        buf[len++] = static_cast<char>(0xE0 | (cp >> 12));
        buf[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        buf[len++] = static_cast<char>(0xF0 | (cp >> 18));
        buf[len++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        buf[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    sqlite3_result_text(ctx, buf, len, SQLITE_TRANSIENT);
}

// UPPER/LOWER for all of Unicode (SQLite's own fold ASCII only); plain ASCII
// text takes a path without QString.
template <bool Upper>
void changeCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view s = textOf(argv[0]);
    bool ascii = true;
    for (char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    Context& c = context(ctx);
    if (ascii) {
        c.buffer.assign(s);
        for (char& ch : c.buffer) {
            if (Upper && ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
            else if (!Upper && ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        }
        resultBuffer(ctx, c.buffer);
        return;
    }
    const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    resultQString(ctx, Upper ? text.toUpper() : text.toLower());
}

void sysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Oracle's DATE has no fraction of a second.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sqlite3_result_double(ctx, toJulianDay(now));
}

void user(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultQString(ctx, context(ctx).session->user.toUpper());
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
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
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
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Context& c = context(ctx);
    char sif[24];
    std::snprintf(sif, sizeof sif, "%04lld-", static_cast<long long>(sqlite3_value_int64(argv[1])));
    c.buffer.assign(sif);
    detail::appendDate(c.buffer, sqlite3_value_double(argv[2]), "YYMMDD");
    resultBuffer(ctx, c.buffer);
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
    if (argc == 2 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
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

} // namespace

void install(sqlite3* db, Session* session)
{
    if (!db || !session)
        throw std::invalid_argument("Oracle dialect set-up needs a connection and a session");

    // Double quotes name columns only, so Upper("") on a missing column fails
    // instead of comparing with an empty text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    exec(db, "PRAGMA case_sensitive_like = ON");

    // The context lives as long as the connection: the holder function frees it
    // (a function needs a body, or SQLite takes the call as a removal).
    auto* ctx = new Context{session, {}, {}, {}};
    if (sqlite3_create_function_v2(
            db, "KAVRO_DIALECT_CONTEXT", 0, SQLITE_UTF8, ctx,
            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr, nullptr,
            [](void* p) { delete static_cast<Context*>(p); })
        != SQLITE_OK) {  // SQLite has already called the destructor
        throw std::runtime_error(std::string("Oracle dialect set-up failed: ") + sqlite3_errmsg(db));
    }

    constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    constexpr int session_ = SQLITE_UTF8;  // reads or changes the session
    struct Def {
        const char* name;
        int args;
        int flags;
        Function fn;
    };
    const Def defs[] = {
        {"DECODE", -1, pure, decode},
        {"NVL", 2, pure, nvl},
        {"CHR", 1, pure, chr},
        {"UPPER", 1, pure, changeCase<true>},
        {"LOWER", 1, pure, changeCase<false>},
        {"ORA_TEXT", 1, session_, oraText},
        {"ORA_CONCAT", 2, session_, oraConcat<false, false>},
        {"ORA_CONCAT_DN", 2, session_, oraConcat<true, false>},
        {"ORA_CONCAT_ND", 2, session_, oraConcat<false, true>},
        {"ORA_CONCAT_DD", 2, session_, oraConcat<true, true>},
        {"ORA_ADD", 2, pure, oraAddSub<1>},
        {"ORA_SUB", 2, pure, oraAddSub<-1>},
        {"TO_CHAR", 1, session_, toChar},
        {"TO_CHAR", 2, session_, toChar},
        {"ORA_TO_CHAR_DATE", 1, session_, toCharDate},
        {"ORA_TO_CHAR_DATE", 2, session_, toCharDate},
        {"SYSDATE", 0, session_, sysdate},
        {"USER", 0, session_, user},
        {"SET_NLS_PARAMETERS", 0, session_, setNlsParameters},
        {"PKG_KAVRO_SET_EMPRESA", 1, session_, setEmpresa},
        {"PKG_KAVRO_GET_EMPRESA", 0, session_, getEmpresa},
        {"PERMISSAO_EMPRESA", 1, session_, permissaoEmpresa},
        {"PKG_PARAMETROS_FORMATA_COD_RASTREABILIDADE", 3, pure, formataCodRastreabilidade},
        {"FORMATA_COD_RASTREABILIDADE", 3, pure, formataCodRastreabilidade},
        {"SET_ROLE", 1, session_, setRole},
        {"SET_ROLE", 2, session_, setRole},
    };
    for (const Def& d : defs)
        if (sqlite3_create_function_v2(db, d.name, d.args, d.flags, ctx, d.fn, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(std::string("Oracle dialect set-up failed: ") + sqlite3_errmsg(db));

    // SUM in decimal, over SQLite's binary one (an application function of
    // the same name and argument count takes the built-in's place).
    if (sqlite3_create_window_function(db, "SUM", 1, pure, ctx, sumStep, sumResult, sumResult, sumInverse, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(std::string("Oracle dialect set-up failed: ") + sqlite3_errmsg(db));

    // Key sets are private to each connection, as Oracle keeps a global
    // temporary table's rows per session; TEMP shadows a main table of the name.
    exec(db, "CREATE TEMP TABLE IF NOT EXISTS CLAUSULA_IN (CHAVE INTEGER NOT NULL, NUMERO INTEGER NOT NULL)");
    exec(db, "CREATE INDEX IF NOT EXISTS temp.CLAUSULA_IN_CHAVE_NUMERO ON CLAUSULA_IN (CHAVE, NUMERO)");
    exec(db, "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY");
}

} // namespace kavro::data::dialect

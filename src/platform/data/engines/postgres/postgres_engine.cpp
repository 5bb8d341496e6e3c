#include "platform/data/engines/postgres/postgres_engine.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/dialect/oracle_dialect.h"
#include "platform/data/engines/postgres/pg_calendar.h"
#include "platform/data/engines/postgres/pg_role.h"
#include "platform/data/engines/postgres/pg_errors.h"
#include "platform/data/engines/postgres/pg_result_types.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>

namespace kavro::data {

namespace {

using engine_detail::firstLine;
using engine_detail::Storage;

// Type identifiers of the server's built-in types.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
              kTimestampTz = 1184, kNumeric = 1700;

// Clears the libpq result when it leaves scope, so a throw from fail does not leak it.
struct PgResult {
    PGresult* r;
    ~PgResult() { PQclear(r); }
};

// A bound value as the server reads it: text in the form of its type.
struct Bound {
    Oid type = 0;
    QByteArray text;
    bool null = true;
};

// Turns a Qt value into the type identifier and text of a libpq parameter. For example, 3.0 binds
// as bigint "3", 2.5 as numeric "2.5", true as bigint "1", and a QString as type 0, which lets the
// server infer the type.
Bound bindValue(const QVariant& v)
{
    Bound b;
    // NULL is declared text: the statement may leave it unread (the printer
    // writes a NULL of the type its place gives it).
    b.type = kText;
    if (!v.isValid() || v.isNull())
        return b;
    b.null = false;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw DataError(QStringLiteral("A parameter value is not a finite number"));
        // Whole numbers bind as bigint, the type of the schema's whole-number
        // columns, so that comparisons with them can use their indexes.
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15) {
            // The 9.0e15 bound keeps the value under 2^53, where every whole double converts to
            // qint64 exactly.
            b.type = kInt8;
            b.text = QByteArray::number(qint64(d));
            return b;
        }
        b.type = kNumeric;
        // The C locale and the shortest round-trip form give a point as separator with no digit
        // lost, e.g. 0.1 prints as "0.1".
        b.text = QLocale::c().toString(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        return b;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        b.type = kInt8;
        b.text = QByteArray::number(v.toLongLong());
        return b;
    case QMetaType::Bool:
        b.type = kInt8;
        // Booleans become 1 and 0 as bigint, not the server's boolean type.
        b.text = v.toBool() ? "1" : "0";
        return b;
    case QMetaType::QDateTime: {
        // The wall-clock value, never through a time zone.
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            // An invalid date-time binds as NULL, keeping the text type set above.
            b.null = true;
            return b;
        }
        // Oracle's fields; the server keeps the day itself (pg_calendar.h).
        const auto text = pg::serverTimestampText(dt.date(), dt.time().msecsSinceStartOfDay(), true);
        // serverTimestampText yields no value for a date the server cannot hold, and that becomes
        // the date-range error.
        if (!text)
            throw dateParameterOutOfRange();
        b.type = kTimestamp;
        b.text = text->toLatin1();
        return b;
    }
    case QMetaType::QDate: {
        const auto text = pg::serverTimestampText(v.toDate(), 0, false);
        if (!text)
            throw dateParameterOutOfRange();
        b.type = kTimestamp;
        b.text = text->toLatin1();
        return b;
    }
    case QMetaType::QByteArray:
        b.type = kBytea;
        // bytea input in hex form, e.g. bytes 0x01 0xFF become "\x01ff".
        b.text = "\\x" + v.toByteArray().toHex();
        return b;
    default:
        // Text takes the type its place in the statement asks for, as Oracle
        // converts a character value implicitly.
        b.type = 0;
        b.text = v.toString().toUtf8();
        return b;
    }
}

// Maps a column's server type and type modifier to the declared type that the mapping rules work
// on.
DeclaredType declaredType(Oid type, int mod)
{
    switch (type) {
    case kNumeric:
        // A numeric modifier is 4 plus the precision in the upper 16 bits and the scale in the
        // lower 16. numeric(10,2) has mod 655366, giving precision 10, scale 2 and so dtFmtBCD. A
        // modifier below 4 means an unconstrained numeric.
        if (mod >= 4) {
            const int precision = ((mod - 4) >> 16) & 0xffff;
            const int scale = (mod - 4) & 0xffff;
            return {scale > 0 ? dtFmtBCD : dtBCD, precision, scale};
        }
        return {dtFmtBCD, 0, 0};
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return {dtInt64, 0, 0};
    case kFloat4:
    case kFloat8:
        return {dtDouble, 0, 0};
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return {dtDateTime, 0, 0};
    case kBool:
        return {dtBoolean, 0, 0};
    case kBytea:
        return {dtBlob, 0, 0};
    case kBpchar:
    case kVarchar:
        // For character types the modifier minus 4 is the declared length, e.g. varchar(30) has
        // mod 34.
        return {dtWideString, mod >= 4 ? mod - 4 : 0, 0};
    default:
        return {dtWideString, 0, 0};
    }
}

// "2026-03-04 12:00:00[.ffffff][ BC]" as the Julian day the result table
// keeps: the wall-clock value read digit by digit, never through a time zone
// (a midnight the local zone skips stays midnight). The table keeps Oracle's
// fields, which differ from the server's before 15 October 1582.
bool parseTimestamp(const char* s, int len, double& julian)
{
    // A trailing " BC" is cut first, so the digit checks below see only the date and time.
    const bool bc = len > 3 && std::memcmp(s + len - 3, " BC", 3) == 0;
    if (bc)
        len -= 3;
    auto number = [&](int at, int digits, int& out) {
        if (at + digits > len)
            return false;
        out = 0;
        for (int i = at; i < at + digits; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    if (!number(0, 4, y) || len < 10 || s[4] != '-' || !number(5, 2, mo) || s[7] != '-' || !number(8, 2, d))
        return false;
    QDate date(bc ? -y : y, mo, d);
    // Only BC dates and those before the Gregorian start are moved to Oracle's fields; later dates
    // stay as read.
    if (bc || pg::beforeGregorianStart(y, mo, d))
        date = pg::oracleFieldsOf(date);
    if (!date.isValid())
        return false;
    if (len >= 19) {
        if (s[10] != ' ' || !number(11, 2, h) || s[13] != ':' || !number(14, 2, mi) || s[16] != ':' || !number(17, 2, sec)
            || h > 23 || mi > 59 || sec > 59)
            return false;
        // Only the first three fraction digits count, and fewer are padded: ".5" is 500 ms and
        // ".123456" is 123 ms.
        if (len > 20 && s[19] == '.') {
            int digits = 0;
            for (int i = 20; i < len && digits < 3 && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
                ms = ms * 10 + (s[i] - '0');
            while (digits++ < 3)
                ms *= 10;
        }
    }
    // The integer-millisecond arithmetic of the file's dates, so both engines
    // give the same number for the same time.
    const qint64 msOfDay = qint64(((h * 60 + mi) * 60 + sec) * 1000 + ms);
    // Julian days begin at noon, hence the half day taken off. 2000-01-01 12:00 has Julian day
    // 2451545 and gives 2451545.0, while its midnight gives 2451544.5.
    julian = double(date.toJulianDay() * 86400000LL - 43200000LL + msOfDay) / 86400000.0;
    return true;
}

// Fills out from a text-format result in two passes. First come the columns, with upper-cased
// names, declared types and mapped types. Then come the cells row by row, so cell (r, c) sits at r
// * nc + c.
void fetchRows(PGresult* res, const std::vector<TypeMapRule>& rules, ResultTable& out)
{
    const int nc = PQnfields(res);
    out.columns.resize(size_t(nc));
    std::vector<Storage> storage(size_t(nc), Storage::Auto);
    std::vector<Oid> types(static_cast<size_t>(nc));
    for (int c = 0; c < nc; ++c) {
        Column& col = out.columns[size_t(c)];
        col.name = QString::fromUtf8(PQfname(res, c)).toUpper();
        types[size_t(c)] = PQftype(res, c);
        col.source = declaredType(types[size_t(c)], PQfmod(res, c));
        col.type = mapType(col.source.type, col.source.precision, col.source.scale, rules);
        storage[size_t(c)] = engine_detail::storageFor(col.type);
        // A column gets Julian-day storage when its mapped type is a date or the server sent a
        // date or timestamp.
        if (isDateType(col.type) || col.source.type == dtDateTime)
            storage[size_t(c)] = Storage::Date;
    }
    // Upper-casing can make two names equal, so uniqueness is settled only after all names are
    // set.
    engine_detail::uniqueNames(out.columns);
    const int rows = PQntuples(res);
    out.cells.reserve(size_t(nc) * size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < nc; ++c) {
            if (PQgetisnull(res, r, c)) {
                out.cells.emplace_back();
                continue;
            }
            const char* v = PQgetvalue(res, r, c);
            const int len = PQgetlength(res, r, c);
            const Oid type = types[size_t(c)];
            if (type == kBytea) {
                size_t n = 0;
                // bytea arrives escaped. The unescaped copy belongs to libpq and is freed once
                // copied into the table.
                unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
                out.cells.push_back(out.textCell(reinterpret_cast<const char*>(raw), n, Cell::Blob));
                PQfreemem(raw);
                continue;
            }
            if (type == kBool) {
                // The server's text form of a boolean is "t" or "f".
                out.cells.push_back(Cell::ofInt(v[0] == 't' ? 1 : 0));
                continue;
            }
            const bool numeric = type == kNumeric || type == kInt2 || type == kInt4 || type == kInt8
                || type == kFloat4 || type == kFloat8 || type == kOid;
            switch (storage[size_t(c)]) {
            case Storage::Date: {
                double julian = 0;
                // Text that does not parse as a timestamp is kept as text rather than dropped.
                if (parseTimestamp(v, len, julian))
                    out.cells.push_back(Cell::ofDouble(julian));
                else
                    out.cells.push_back(out.textCell(v, size_t(len)));
                break;
            }
            case Storage::Int32:
                out.cells.push_back(Cell::ofInt(std::llround(std::strtod(v, nullptr))));
                break;
            case Storage::Double:
                out.cells.push_back(Cell::ofDouble(std::strtod(v, nullptr)));
                break;
            case Storage::Auto:
                if (!numeric) {
                    out.cells.push_back(out.textCell(v, size_t(len)));
                } else if (std::strpbrk(v, ".eEN") == nullptr && len < 19) {
                    // A value with no point, exponent or N (as in NaN) and under 19 characters
                    // fits a 64-bit integer, e.g. "42". "42.0", "1e5" and "NaN" go to strtod
                    // instead.
                    out.cells.push_back(Cell::ofInt(std::strtoll(v, nullptr, 10)));
                } else {
                    // A whole value of a decimal expression reads as the number it is.
                    out.cells.push_back(Cell::ofDouble(std::strtod(v, nullptr)));
                }
                break;
            }
        }
    }
    out.rowCount = rows;
}

// Uses the result's error text, else the connection's. A broken connection wraps it, so the caller
// sees that the link itself was lost.
QString serverMessage(PGconn* conn, const PGresult* res)
{
    QString why = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (PQstatus(conn) == CONNECTION_BAD)
        why = QStringLiteral("the connection to the database server was lost (%1)").arg(why.simplified());
    return why;
}

} // namespace

PostgresEngine::PostgresEngine(PGconn* conn, const Connection& connection)
    : m_conn(conn), m_connection(connection), m_catalog(conn)
{
    // The server's notices (a shutdown warning, an implicit index) are not the
    // module's to print; what fails reaches the caller as an error.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
}

PostgresEngine::~PostgresEngine()
{
    PQfinish(m_conn);
}

// The single throw point for server errors; shown is the part of the statement an error may
// display.
void PostgresEngine::fail(const QString& why, const QString& shown) const
{
    throw DataError(why, shown);
}

// Runs text without parameters. A row-returning result also counts as success, and an error shows
// only the text's first line.
void PostgresEngine::command(const char* sql)
{
    PgResult res{PQexec(m_conn, sql)};
    const ExecStatusType st = PQresultStatus(res.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail(serverMessage(m_conn, res.r), QString::fromLatin1(sql).section(u'\n', 0, 0));
}

// Sets the forms the rest of this file reads: ISO year-month-day for parseTimestamp, UTF-8 text,
// and a point as decimal separator for strtod. The temporary table and index are created only when
// absent, so a repeated call changes nothing.
void PostgresEngine::prepareSession()
{
    // CLAUSULA_IN keeps each session's own key sets, as Oracle's global
    // temporary table does; the suite's operators (date +/- days) and DUAL
    // live in schema kavro.
    command("SET search_path = kavro, public;"
            "SET datestyle = ISO, YMD;"
            "SET client_encoding = 'UTF8';"
            "SET lc_numeric = 'C';"
            "SET plan_cache_mode = force_generic_plan;"
            "CREATE TEMP TABLE IF NOT EXISTS clausula_in (chave bigint NOT NULL, numero bigint NOT NULL);"
            "CREATE INDEX IF NOT EXISTS clausula_in_chave ON pg_temp.clausula_in (chave, numero)");
}

const pg::PgTranslation& PostgresEngine::translation(const QString& oracleSql, const QueryParams& params)
{
    // Parameters are typed by their values: the same text bound differently
    // is another statement for the front end.
    oracle::ParameterTypes types;
    // The key is the text, a unit separator, the date format, the decimal and group characters and
    // the catalog version. Then comes one "\x1fNAME=<kind>" per parameter.
    QString key = oracleSql;
    key += u'\x1f' + m_nls.dateFormat + m_nls.decimal + m_nls.group + QString::number(m_catalog.version());
    for (const QueryParam& p : params) {
        oracle::Type t;
        // A null or missing value leaves t default-constructed, so a NULL parameter makes another
        // key than a typed one.
        if (p.value.isValid() && !p.value.isNull()) {
            switch (p.value.typeId()) {
            case QMetaType::QDate:
            case QMetaType::QDateTime: t = oracle::Type::date(); break;
            case QMetaType::QString:
            case QMetaType::QByteArray: t = oracle::Type::varchar2(); break;
            default: t = oracle::Type::number(); break;
            }
        }
        types.insert(p.name, t);
        key += u'\x1f' + p.name + u'=' + QString::number(int(t.kind));
    }
    auto it = m_translations.constFind(key);
    if (it != m_translations.constEnd())
        return *it;
    pg::PgTranslation tr;
    try {
        const auto script = oracle::compile(oracleSql, m_catalog, types);
        tr = pg::printPostgres(*script, types, m_catalog, m_nls);
    } catch (const oracle::Error& e) {
        // A statement with a password shows nothing of its text.
        const bool secret = oracleSql.trimmed().startsWith(QLatin1String("SET"), Qt::CaseInsensitive);
        // A failed compile gives no translation whose secret flag could be read, so any text
        // starting with SET hides itself.
        throw DataError(e.message(), secret ? QStringLiteral("SET ROLE") : firstLine(oracleSql));
    }
    // A statement that carries a password is not kept.
    if (tr.secret) {
        // m_secret holds one secret translation at a time. The returned reference lasts until the
        // next secret statement replaces it; run clears it after copying a role request.
        m_secret = std::move(tr);
        return m_secret;
    }
    // At 256 entries the cache is emptied whole rather than evicted one by one.
    if (m_translations.size() >= 256)
        m_translations.clear();
    return *m_translations.insert(key, std::move(tr));
}

// Returns the name of a server-side prepared statement for this text and these parameter types,
// preparing it on first use as kavro_1, kavro_2 and so on. The same text with other types is
// prepared again.
QByteArray PostgresEngine::prepared(const QString& sql, const std::vector<unsigned>& types, const QString& shown)
{
    QByteArray key = sql.toUtf8();
    key += '\x1f';
    for (unsigned t : types)
        key += QByteArray::number(t) + ',';
    const auto it = m_statements.constFind(key);
    if (it != m_statements.constEnd())
        return *it;
    const QByteArray name = "kavro_" + QByteArray::number(++m_nextStatement);
    const QByteArray utf8 = sql.toUtf8();
    std::vector<Oid> oids(types.begin(), types.end());
    PgResult res{PQprepare(m_conn, name.constData(), utf8.constData(), int(oids.size()), oids.empty() ? nullptr : oids.data())};
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK)
        fail(serverMessage(m_conn, res.r), shown);
    m_statements.insert(key, name);
    return name;
}

int PostgresEngine::run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out)
{
    const pg::PgTranslation& tr = translation(oracleSql, params);
    if (PQstatus(m_conn) != CONNECTION_OK)
        fail(QStringLiteral("the connection to the database server was lost"),
             tr.secret ? QStringLiteral("SET ROLE") : firstLine(oracleSql));
    if (tr.role) {
        // The request is copied before m_secret is cleared, because tr may be m_secret itself.
        const pg::RoleRequest request = *tr.role;
        m_secret = {};
        pg::enableRole(m_conn, request);
        return 0;
    }
    if (tr.statements.empty())
        throw DataError(QStringLiteral("Query has no SQL text"));
    // What an error shows of the statement: never the text of a secret one.
    const QString shown = tr.secret ? QStringLiteral("SET ROLE") : firstLine(oracleSql);
    const size_t count = tr.statements.size();
    // A fetching call never opens its own transaction. A block, or a statement printed as several,
    // runs atomically.
    const bool atomic = !fetch && (tr.block || count > 1);
    // Inside an open transaction BEGIN would not nest, so a savepoint takes its place and COMMIT
    // becomes its release.
    const bool outermost = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    if (atomic)
        command(outermost ? "BEGIN" : "SAVEPOINT kavro_block");
    int rowsAffected = 0;
    try {
        for (size_t s = 0; s < count; ++s) {
            const pg::PgStatement& statement = tr.statements[s];
            std::vector<Bound> bound;
            bound.reserve(statement.params.size());
            for (const pg::PgParam& p : statement.params) {
                // An unnamed parameter carries a value the printer took out of the text, such as a
                // role password, bound as non-null text.
                if (p.name.isEmpty()) {
                    Bound b;
                    b.type = kText;
                    b.null = false;
                    b.text = p.value.toUtf8();
                    bound.push_back(std::move(b));
                } else {
                    bound.push_back(bindValue(requireQueryParam(params, p.name, oracleSql).value));
                }
            }
            std::vector<unsigned> types;
            std::vector<const char*> values;
            for (const Bound& b : bound) {
                types.push_back(b.type);
                values.push_back(b.null ? nullptr : b.text.constData());
            }
            // Keying by bound types means a NULL bound as text and a number bound as bigint use
            // different prepared statements.
            const QByteArray name = prepared(statement.sql, types, shown);
            PgResult res{PQexecPrepared(m_conn, name.constData(), int(values.size()),
                                        values.empty() ? nullptr : values.data(), nullptr, nullptr, 0)};
            const ExecStatusType st = PQresultStatus(res.r);
            // Only the last statement's rows are read, and only when the caller fetches; earlier
            // statements' rows are discarded.
            if (st == PGRES_TUPLES_OK && fetch && s == count - 1) {
                fetchRows(res.r, m_connection.typeMapping(), out);
                pg::applyOracleTypes(statement.columns, m_connection.typeMapping(), out);
            } else if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
                // PQcmdTuples gives the count as text, empty for commands without one, which atoi
                // reads as 0. Counts are summed over all statements.
                if (st == PGRES_COMMAND_OK)
                    rowsAffected += std::atoi(PQcmdTuples(res.r));
            } else {
                // A server error is shown in Oracle's form where oracleMessage finds one, else as
                // the server's own text.
                const QString oracle = pg::oracleMessage(res.r);
                fail(oracle.isEmpty() ? serverMessage(m_conn, res.r) : oracle, shown);
            }
        }
        if (atomic)
            command(outermost ? "COMMIT" : "RELEASE SAVEPOINT kavro_block");
        // The formats become DD/MM/RR, ',' and '.'. They are part of the translation key, so later
        // statements are printed anew.
        if (tr.setsNls)
            m_nls = pg::PgNls{QStringLiteral("DD/MM/RR"), u',', u'.'};
    } catch (...) {
        // On a lost connection no rollback is sent. Otherwise the transaction or savepoint is
        // undone with its errors ignored, and the partial table is cleared before rethrowing.
        if (atomic && PQstatus(m_conn) == CONNECTION_OK) {
            if (outermost) {
                PQclear(PQexec(m_conn, "ROLLBACK"));
            } else {
                PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT kavro_block"));
                PQclear(PQexec(m_conn, "RELEASE SAVEPOINT kavro_block"));
            }
        }
        out.clear();
        throw;
    }
    return rowsAffected;
}

// Only the URL forms count: either scheme name, in any case, with surrounding spaces ignored.
bool isPostgresDatabase(const QString& database)
{
    const QString t = database.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

PostgresUrl parsePostgresUrl(const QString& database)
{
    PostgresUrl u;
    u.shown = database.trimmed();
    const QByteArray text = u.shown.toUtf8();
    char* error = nullptr;
    // PQconninfoParse returns every known option, with val null for those the text does not give.
    PQconninfoOption* options = PQconninfoParse(text.constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        // libpq's message quotes what it did not understand; the URL carries no secret yet.
        throw DataError(QStringLiteral("Malformed server URL '%1': %2").arg(u.shown, why));
    }
    bool password = false;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QByteArray key(o->keyword), value(o->val);
        // A password is noted but not copied into the settings; the URL is refused below, once the
        // options are freed.
        if (key == "password" || key == "sslpassword") {
            password = true;
            continue;
        }
        u.settings.emplace_back(key, value);
        if (key == "host")
            u.host = QString::fromUtf8(value);
        else if (key == "port")
            u.port = value.toInt();
        else if (key == "dbname")
            u.database = QString::fromUtf8(value);
        else if (key == "user")
            u.user = QString::fromUtf8(value);
    }
    PQconninfoFree(options);
    if (password)
        throw DataError(QStringLiteral("The server URL carries a password; give it as the connection's password "
                                       "(or in PGPASSFILE) instead"));
    if (u.database.isEmpty())
        throw DataError(QStringLiteral("Malformed server URL '%1': no database name "
                                       "(expected postgresql://[user@]host[:port]/dbname[?setting=value...])")
                            .arg(u.shown));
    return u;
}

// Overrides replace a URL setting or are appended. The fallback application name is always set,
// connect_timeout only when absent, and the password goes as its own option after all others.
PGconn* connectPostgres(const PostgresUrl& url, const std::vector<std::pair<QByteArray, QByteArray>>& overrides,
                        const QString& password)
{
    std::vector<std::pair<QByteArray, QByteArray>> settings = url.settings;
    auto set = [&](const QByteArray& key, const QByteArray& value, bool replace) {
        for (auto& [k, v] : settings)
            if (k == key) {
                if (replace)
                    v = value;
                return;
            }
        settings.emplace_back(key, value);
    };
    for (const auto& [k, v] : overrides)
        set(k, v, true);
    set("fallback_application_name", "kavro-r213", true);
    set("connect_timeout", "10", false);
    const QByteArray secret = password.toUtf8();
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : settings) {
        keys.push_back(k.constData());
        values.push_back(v.constData());
    }
    if (!secret.isEmpty()) {
        keys.push_back("password");
        values.push_back(secret.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // With expand_dbname 0, dbname is taken as a plain name, never as another connection string.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn)
        throw DataError(QStringLiteral("Cannot connect to '%1': out of memory").arg(url.shown));
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's advice on a second line stays, on the same line.
        QString why = QString::fromUtf8(PQerrorMessage(conn)).simplified();
        PQfinish(conn);
        // libpq's message could quote the password, so every occurrence is masked before the text
        // leaves this function.
        if (!password.isEmpty())
            why.replace(password, QStringLiteral("***"));
        throw DataError(QStringLiteral("Cannot connect to '%1': %2").arg(url.shown, why));
    }
    return conn;
}

} // namespace kavro::data

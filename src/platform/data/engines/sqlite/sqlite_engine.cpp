#include "platform/data/engines/sqlite/sqlite_engine.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"

#include <cmath>
#include <sqlite3.h>

namespace kavro::data {

namespace {

using engine_detail::firstLine;
using engine_detail::Storage;
using engine_detail::storageFor;

// Prepared statements and rewrites kept per connection; beyond this the cache
// starts over (a dialog uses a few dozen texts).
constexpr qsizetype kCacheLimit = 256;

// Resets a borrowed statement whatever happens, so it holds no lock and no
// bound value once the query is done with it.
struct StatementReset {
    sqlite3_stmt* stmt;
    ~StatementReset()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& statement, int busyTimeoutMs)
{
    QString why = QString::fromUtf8(sqlite3_errmsg(db));
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        why += QStringLiteral(" (another connection holds a lock; waited %1 ms)").arg(busyTimeoutMs);
    throw DataError(why, firstLine(statement));
}

void execPlain(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString why = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DataError(why, QString::fromLatin1(sql));
    }
}

void bindSqliteValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid())
            sqlite3_bind_double(st, i, dialect::toJulianDay(dt));
        else
            sqlite3_bind_null(st, i);
        return;
    }
    case QMetaType::QDate:
        if (v.toDate().isValid())
            sqlite3_bind_double(st, i, dialect::toJulianDay(v.toDate()));
        else
            sqlite3_bind_null(st, i);
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        if (s.isEmpty())   // Oracle takes an empty text for NULL
            sqlite3_bind_null(st, i);
        else
            sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

void fetchSqlite(sqlite3* db, sqlite3_stmt* st, const std::vector<TypeMapRule>& rules,
                 const std::vector<dialect::ValueKind>& kinds, ResultTable& out, const QString& statement,
                 int busyTimeoutMs)
{
    const int nc = sqlite3_column_count(st);
    out.columns.resize(size_t(nc));
    std::vector<Storage> storage(static_cast<size_t>(nc), Storage::Auto);
    for (int c = 0; c < nc; ++c) {
        Column& col = out.columns[size_t(c)];
        col.name = QString::fromUtf8(sqlite3_column_name(st, c)).toUpper();
        col.declaredType = QString::fromUtf8(sqlite3_column_decltype(st, c));
        col.source = parseDeclaredType(col.declaredType);
        // An expression's type as the rewrite read it: a date stays a date
        // (r.data_abate - 1), whatever its value.
        if (col.source.type == dtUnknown && size_t(nc) == kinds.size() && kinds[size_t(c)] == dialect::ValueKind::Date)
            col.source = {dtDateTime, 0, 0};
        col.type = col.source.type == dtUnknown
            ? dtUnknown
            : mapType(col.source.type, col.source.precision, col.source.scale, rules);
        storage[size_t(c)] = storageFor(col.type);
    }
    engine_detail::uniqueNames(out.columns);

    out.cells.reserve(size_t(nc) * 256);
    out.reserveArena(16 * 1024);
    int rows = 0;
    int rc;
    // One column_value call per cell; the value_* readers take no database mutex.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < nc; ++c) {
            sqlite3_value* v = sqlite3_column_value(st, c);
            const int t = sqlite3_value_type(v);
            switch (t) {
            case SQLITE_NULL:
                out.cells.emplace_back();
                continue;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                out.cells.push_back(out.textCell(text, size_t(sqlite3_value_bytes(v))));
                continue;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_value_blob(v));
                out.cells.push_back(out.textCell(data, size_t(sqlite3_value_bytes(v)), Cell::Blob));
                continue;
            }
            default:
                break;
            }
            switch (storage[size_t(c)]) {
            case Storage::Int32:
                if (t == SQLITE_INTEGER)
                    out.cells.push_back(Cell::ofInt(sqlite3_value_int64(v)));
                else
                    out.cells.push_back(Cell::ofInt(std::llround(sqlite3_value_double(v))));
                break;
            case Storage::Double:
            case Storage::Date:
                out.cells.push_back(Cell::ofDouble(sqlite3_value_double(v)));
                break;
            case Storage::Auto:
                if (t == SQLITE_INTEGER)
                    out.cells.push_back(Cell::ofInt(sqlite3_value_int64(v)));
                else
                    out.cells.push_back(Cell::ofDouble(sqlite3_value_double(v)));
                break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        out.clear();
        throwSqlite(db, rc, statement, busyTimeoutMs);
    }
    out.rowCount = rows;
}

} // namespace

SqliteEngine::SqliteEngine(sqlite3* db, const Connection& connection) : m_db(db), m_connection(connection) {}

SqliteEngine::~SqliteEngine()
{
    finalizeStatements();
}

int SqliteEngine::run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out)
{
    QStringList dateParameters;
    for (const QueryParam& p : params)
        if (p.value.typeId() == QMetaType::QDate || p.value.typeId() == QMetaType::QDateTime)
            dateParameters << p.name;
    const dialect::Translation tr = translation(oracleSql, dateParameters);
    if (tr.statements.isEmpty())
        throw DataError(QStringLiteral("Query has no SQL text"));
    const int busyMs = m_connection.busyTimeout();
    const qsizetype count = tr.statements.size();
    const bool atomic = !fetch && (tr.block || count > 1);
    // Outside a transaction the savepoint is the transaction: on failure a
    // plain ROLLBACK undoes it whole.
    const bool outermost = sqlite3_get_autocommit(m_db) != 0;
    if (atomic)
        execPlain(m_db, "SAVEPOINT kavro_block");
    int rowsAffected = 0;
    try {
        for (qsizetype s = 0; s < count; ++s) {
            const QString& statement = tr.statements[s];
            sqlite3_stmt* st = preparedStatement(statement);
            StatementReset reset{st};
            const int np = sqlite3_bind_parameter_count(st);
            for (int i = 1; i <= np; ++i) {
                const char* raw = sqlite3_bind_parameter_name(st, i);
                if (!raw)
                    throw DataError(QStringLiteral("Unnamed parameters ('?') are not supported; name them (:name)"),
                                    firstLine(statement));
                const QueryParam& p = requireQueryParam(params, QString::fromUtf8(raw + 1), statement);
                bindSqliteValue(st, i, p.value);
            }
            if (fetch && s == count - 1) {
                fetchSqlite(m_db, st, m_connection.typeMapping(), tr.columns, out, statement, busyMs);
            } else {
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE)
                    throwSqlite(m_db, rc, statement, busyMs);
                if (!sqlite3_stmt_readonly(st))
                    rowsAffected += sqlite3_changes(m_db);
            }
        }
        if (atomic)
            execPlain(m_db, "RELEASE kavro_block");
    } catch (...) {
        if (atomic) {
            if (outermost) {
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            } else {
                sqlite3_exec(m_db, "ROLLBACK TO kavro_block", nullptr, nullptr, nullptr);
                sqlite3_exec(m_db, "RELEASE kavro_block", nullptr, nullptr, nullptr);
            }
        }
        out.clear();
        throw;
    }
    return rowsAffected;
}

// The schema versions of main and temp in one number: it changes with any DDL.
static int schemaVersion(sqlite3* db)
{
    int version = 0;
    for (const char* sql : {"PRAGMA main.schema_version", "PRAGMA temp.schema_version"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            version = version * 65599 + sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    return version;
}

dialect::Translation SqliteEngine::translation(const QString& oracleSql, const QStringList& dateParameters)
{
    // The rewrite reads column types from the catalog, which DDL makes stale.
    const int version = schemaVersion(m_db);
    if (version != m_catalogVersion) {
        m_catalog = dialect::readCatalog(m_db);
        m_catalogVersion = version;
        m_translations.clear();
    }
    const QString key = dateParameters.isEmpty() ? oracleSql : oracleSql + u'\x1f' + dateParameters.join(u',');
    auto it = m_translations.constFind(key);
    if (it != m_translations.constEnd())
        return *it;
    dialect::Translation t;
    try {
        t = dialect::translate(oracleSql, &m_catalog, dateParameters);
    } catch (const DataError&) {
        throw;
    } catch (const std::exception& e) {
        throw DataError(QString::fromUtf8(e.what()), redactSecrets(oracleSql.section(u'\n', 0, 0).trimmed(), oracleSql));
    }
    if (m_translations.size() >= kCacheLimit)
        m_translations.clear();
    m_translations.insert(key, t);
    return t;
}

void SqliteEngine::finalizeStatements()
{
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
}

sqlite3_stmt* SqliteEngine::preparedStatement(const QString& sql)
{
    if (sqlite3_stmt* s = m_statements.value(sql, nullptr))
        return s;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                      &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw DataError(why, sql.section(u'\n', 0, 0).trimmed());
    }
    if (!stmt)
        throw DataError(QStringLiteral("The statement is empty"), sql.section(u'\n', 0, 0).trimmed());
    // A second statement after the first would be ignored silently by SQLite.
    if (tail && *tail) {
        sqlite3_stmt* extra = nullptr;
        const int extraRc = sqlite3_prepare_v2(m_db, tail, -1, &extra, nullptr);
        if (extra || extraRc != SQLITE_OK) {
            sqlite3_finalize(extra);
            sqlite3_finalize(stmt);
            throw DataError(QStringLiteral("A query runs one statement; the text holds more than one"),
                            sql.section(u'\n', 0, 0).trimmed());
        }
    }
    if (m_statements.size() >= kCacheLimit)
        finalizeStatements();
    m_statements.insert(sql, stmt);
    return stmt;
}

} // namespace kavro::data

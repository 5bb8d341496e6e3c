#include "platform/data/engines/sqlite/sqlite_engine.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/oracle/front_end.h"
#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/number.h"

#include <cmath>
#include <sqlite3.h>

namespace kavro::data {

namespace {

using engine_detail::firstLine;
using engine_detail::Storage;
using engine_detail::storageFor;

// Compiled (and prepared) statements kept per connection; beyond this the
// cache starts over (a dialog uses a few dozen texts).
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

[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& shown, int busyTimeoutMs)
{
    QString why = QString::fromUtf8(sqlite3_errmsg(db));
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        why += QStringLiteral(" (another connection holds a lock; waited %1 ms)").arg(busyTimeoutMs);
    throw DataError(why, shown);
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

double julianDayOf(const QVariant& v)
{
    const auto d = v.typeId() == QMetaType::QDate ? kavro::oracle::Date::fromQDate(v.toDate())
                                                  : kavro::oracle::Date::fromQDateTime(v.toDateTime());
    if (!d)
        throw dateParameterOutOfRange();
    return d->toSqliteJulianDay();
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
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        sqlite3_bind_double(st, i, julianDayOf(v));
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

// A bound value's Oracle type: what the front end compiles the statement with.
oracle::Type typeOfValue(const QVariant& v)
{
    if (v.isNull())
        return oracle::Type::null();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return oracle::Type::number();
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return oracle::Type::date();
    default:
        return v.toString().isEmpty() ? oracle::Type::null() : oracle::Type::varchar2();
    }
}

char typeLetter(const oracle::Type& t)
{
    switch (t.kind) {
    case oracle::TypeKind::Number: return 'N';
    case oracle::TypeKind::Date: return 'D';
    case oracle::TypeKind::Varchar2: return 'T';
    default: return '0';
    }
}

// The result's column descriptions: names, declared and mapped types, and how
// each column's values are stored.
void describeColumns(sqlite3_stmt* st, const std::vector<TypeMapRule>& rules, const std::vector<oracle::Type>& types,
                     std::vector<Column>& columns, std::vector<Storage>& storage)
{
    const int nc = sqlite3_column_count(st);
    columns.assign(size_t(nc), Column{});
    storage.assign(size_t(nc), Storage::Auto);
    for (int c = 0; c < nc; ++c) {
        Column& col = columns[size_t(c)];
        col.name = QString::fromUtf8(sqlite3_column_name(st, c)).toUpper();
        col.declaredType = QString::fromUtf8(sqlite3_column_decltype(st, c));
        col.source = parseDeclaredType(col.declaredType);
        // An expression's type as the front end decided it: a date stays a
        // date (r.data_abate - 1), whatever its value.
        if (col.source.type == dtUnknown && size_t(nc) == types.size()) {
            const oracle::Type& t = types[size_t(c)];
            if (t.isDate())
                col.source = {dtDateTime, 0, 0};
            else if (t.isNumber())   // a NULL sum is still a number, as on the server
                col.source = {t.scale > 0 || t.precision == 0 ? dtFmtBCD : dtBCD, t.precision, t.scale};
            else if (t.isText())
                col.source = {dtWideString, t.length, 0};
        }
        col.type = col.source.type == dtUnknown
            ? dtUnknown
            : mapType(col.source.type, col.source.precision, col.source.scale, rules);
        storage[size_t(c)] = storageFor(col.type);
    }
    engine_detail::uniqueNames(columns);
}

bool isNumberColumn(const Column& c)
{
    switch (c.source.type) {
    case dtInt64:
    case dtDouble:
    case dtBCD:
    case dtFmtBCD:
        return true;
    default:
        return isSmallIntegerType(c.source.type) && c.source.type != dtBoolean;
    }
}

// Reads the rows of a statement whose column descriptions are `cs`'s: made
// on its first fetch, again only when the type mapping or the statement's
// columns changed (SQLite prepares a statement again after a schema change).
void fetchSqlite(sqlite3* db, sqlite3_stmt* st, const std::vector<TypeMapRule>& rules, SqliteEngine::Compiled& cs,
                 ResultTable& out, int busyTimeoutMs)
{
    const int nc = sqlite3_column_count(st);
    if (!cs.described || cs.fieldRules != rules || cs.fields.size() != size_t(nc)) {
        describeColumns(st, rules, cs.columns, cs.fields, cs.storage);
        cs.fieldRules = rules;
        cs.described = true;
    }
    out.columns = cs.fields;
    const std::vector<Storage>& storage = cs.storage;
    const QString& shown = cs.shown;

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
                const size_t bytes = size_t(sqlite3_value_bytes(v));
                // A NUMBER as its exact decimal text (a value with more digits
                // than a REAL): the number, rounded once to the nearest double.
                if (isNumberColumn(out.columns[size_t(c)]))
                    if (const auto n = kavro::oracle::Number::fromText(std::string_view(text, bytes))) {
                        if (storage[size_t(c)] == Storage::Int32)
                            out.cells.push_back(Cell::ofInt(std::llround(n->toDouble())));
                        else if (const auto i = n->isInteger() ? n->toInt64() : std::nullopt; i && storage[size_t(c)] == Storage::Auto)
                            out.cells.push_back(Cell::ofInt(*i));
                        else
                            out.cells.push_back(Cell::ofDouble(n->toDouble()));
                        continue;
                    }
                out.cells.push_back(out.textCell(text, bytes));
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
        throwSqlite(db, rc, shown, busyTimeoutMs);
    }
    out.rowCount = rows;
}

} // namespace

SqliteEngine::Compiled::~Compiled()
{
    for (sqlite3_stmt* st : prepared)
        sqlite3_finalize(st);
}

SqliteEngine::SqliteEngine(sqlite3* db, const Connection& connection)
    : m_db(db), m_connection(connection), m_catalog(db), m_generation(newGeneration())
{
}

SqliteEngine::~SqliteEngine()
{
    m_compiled.clear();   // the prepared statements go before the database
}

void SqliteEngine::forgetCompiled()
{
    for (const auto& [key, c] : m_compiled)
        m_use[key.left(key.lastIndexOf(u'\x1f'))].runs += c->runs;
    m_compiled.clear();
    m_generation = newGeneration();
}

oracle::ParameterTypes SqliteEngine::parameterTypes(const QueryParams& params)
{
    oracle::ParameterTypes types;
    for (const QueryParam& p : params)
        types.insert(p.name, typeOfValue(p.value));
    return types;
}

SqliteEngine::Use SqliteEngine::use(const QString& oracleSql) const
{
    Use u = m_use.value(oracleSql);
    const QString prefix = oracleSql + u'\x1f';
    for (const auto& [key, c] : m_compiled)
        if (key.startsWith(prefix) && key.indexOf(u'\x1f', prefix.size()) < 0)
            u.runs += c->runs;
    return u;
}

const SqliteEngine::Compiled& SqliteEngine::compiled(const QString& oracleSql, const QueryParams& params)
{
    return compiledEntry(oracleSql, params, nullptr);
}

namespace {

// The slot's text is the query's own while its SQL is unchanged: the same
// shared data, compared by address before any character is.
bool sameText(const QString& held, const QString& text)
{
    return held.size() == text.size() && (held.constData() == text.constData() || held == text);
}

} // namespace

SqliteEngine::Compiled& SqliteEngine::compiledEntry(const QString& oracleSql, const QueryParams& params,
                                                    StatementSlot* slot)
{
    std::string letters;
    letters.reserve(params.size());
    for (const QueryParam& p : params)
        letters += typeLetter(typeOfValue(p.value));
    // The query's slot first; the look-up by the whole text only when the
    // slot was filled for another text, parameter types or generation.
    Compiled* found = nullptr;
    if (slot && slot->generation == m_generation && sameText(slot->text, oracleSql)) {
        auto* held = static_cast<Compiled*>(slot->statement);
        if (held->parameterTypes == letters)
            found = held;
    }
    QString key;
    auto makeKey = [&] { key = oracleSql + u'\x1f' + QLatin1String(letters.data(), qsizetype(letters.size())); };
    if (!found) {
        makeKey();
        if (auto it = m_compiled.find(key); it != m_compiled.end())
            found = it->second.get();
    }
    // Trees point into the catalog, which DDL makes stale. A text compiled
    // before is checked the cheap way (DDL another connection commits shows
    // from the next statement that reads the file); a new one always against
    // the file's current schema.
    bool changed = false;
    if (const int rc = m_catalog.refresh(&changed, found == nullptr); rc != SQLITE_OK)
        throwSqlite(m_db, rc, redactSecrets(firstLine(oracleSql), oracleSql), m_connection.busyTimeout());
    if (changed) {
        forgetCompiled();
        found = nullptr;
    }
    if (!found) {
        if (key.isEmpty())
            makeKey();
        found = &compileEntry(oracleSql, params, std::move(key), std::move(letters));
    }
    if (slot) {
        slot->text = oracleSql;
        slot->generation = m_generation;
        slot->statement = found;
    }
    return *found;
}

SqliteEngine::Compiled& SqliteEngine::compileEntry(const QString& oracleSql, const QueryParams& params, QString key,
                                                   std::string letters)
{
    if (m_use.size() >= 16 * kCacheLimit)   // counts only; a long session of lookups starts them over
        m_use.clear();
    ++m_use[oracleSql].compiles;
    auto c = std::make_unique<Compiled>();
    try {
        c->script = oracle::compile(oracleSql, m_catalog, parameterTypes(params));
    } catch (const oracle::Error& e) {
        throw DataError(e.message(), redactSecrets(firstLine(oracleSql), oracleSql));
    }
    c->printed = sqlite::print(*c->script);
    c->parameterTypes = std::move(letters);
    c->shown = c->printed.secret ? QStringLiteral("SET ROLE ...") : firstLine(oracleSql);
    c->prepared.assign(size_t(c->printed.statements.size()), nullptr);
    if (!c->script->statements.empty()) {
        const oracle::Statement& last = c->script->statements.back();
        if (last.kind == oracle::Statement::Kind::Query)
            for (const oracle::OutputColumn& col : last.query->columns)
                c->columns.push_back(col.type);
    }
    if (qsizetype(m_compiled.size()) >= kCacheLimit)
        forgetCompiled();
    return *m_compiled.emplace(std::move(key), std::move(c)).first->second;
}

QStringList SqliteEngine::printedStatements(const QString& oracleSql, const QueryParams& params)
{
    return compiled(oracleSql, params).printed.statements;
}

int SqliteEngine::run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out)
{
    return execute(oracleSql, params, fetch, out, nullptr);
}

int SqliteEngine::runKeeping(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out,
                             StatementSlot& slot)
{
    return execute(oracleSql, params, fetch, out, &slot);
}

int SqliteEngine::execute(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out,
                          StatementSlot* slot)
{
    Compiled& c = compiledEntry(oracleSql, params, slot);
    ++c.runs;
    const sqlite::PrintedScript& printed = c.printed;
    // What an error shows of the statement: its first line, never a password.
    const QString& shown = c.shown;
    const int busyMs = m_connection.busyTimeout();
    const qsizetype count = printed.statements.size();
    const bool atomic = !fetch && (printed.block || count > 1);
    // Outside a transaction the savepoint is the transaction: on failure a
    // plain ROLLBACK undoes it whole.
    const bool outermost = sqlite3_get_autocommit(m_db) != 0;
    if (atomic)
        execPlain(m_db, "SAVEPOINT kavro_block");
    int rowsAffected = 0;
    try {
        for (qsizetype s = 0; s < count; ++s) {
            sqlite3_stmt* st = preparedStatement(c, s);
            StatementReset reset{st};
            const int np = sqlite3_bind_parameter_count(st);
            for (int i = 1; i <= np; ++i) {
                const char* raw = sqlite3_bind_parameter_name(st, i);
                if (raw && qstrcmp(raw, sqlite::kRolePasswordParameter) == 0) {
                    const QByteArray password = printed.password.toUtf8();
                    sqlite3_bind_text(st, i, password.constData(), int(password.size()), SQLITE_TRANSIENT);
                    continue;
                }
                const QueryParam& p = requireQueryParam(params, QString::fromUtf8(raw + 1), shown);
                bindSqliteValue(st, i, p.value);
            }
            if (fetch && s == count - 1) {
                fetchSqlite(m_db, st, m_connection.typeMapping(), c, out, busyMs);
            } else {
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE)
                    throwSqlite(m_db, rc, shown, busyMs);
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

sqlite3_stmt* SqliteEngine::preparedStatement(Compiled& c, qsizetype i)
{
    if (sqlite3_stmt* s = c.prepared[size_t(i)])
        return s;
    const QByteArray utf8 = c.printed.statements[i].toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw DataError(why, c.shown);
    }
    if (!stmt)
        throw DataError(QStringLiteral("The statement is empty"), c.shown);
    c.prepared[size_t(i)] = stmt;
    return stmt;
}

} // namespace kavro::data

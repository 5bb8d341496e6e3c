#include "platform/data/query.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/dialect/oracle_dialect.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <sqlite3.h>

namespace kavro::data {

namespace {

const Cell& nullCell()
{
    static const Cell c;
    return c;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

QString firstLine(const QString& statement)
{
    for (QStringView line : QStringView(statement).split(u'\n')) {
        const QStringView t = line.trimmed();
        if (!t.isEmpty())
            return t.toString();
    }
    return {};
}

// How fetched values of a column are stored: by the column's mapped type, or
// (for expressions and types no rule narrows) as the database gives them.
enum class Storage { Auto, Int32, Double, Date };

Storage storageFor(FieldType t)
{
    if (isSmallIntegerType(t))
        return Storage::Int32;
    if (t == dtDouble)
        return Storage::Double;
    if (isDateType(t))
        return Storage::Date;
    return Storage::Auto;
}

void uniqueNames(std::vector<Column>& columns)
{
    for (size_t i = 1; i < columns.size(); ++i) {
        auto taken = [&](const QString& n) {
            for (size_t j = 0; j < i; ++j)
                if (columns[j].name == n)
                    return true;
            return false;
        };
        if (!taken(columns[i].name))
            continue;
        const QString base = columns[i].name;
        int k = 1;
        while (taken(base + u'_' + QString::number(k)))
            ++k;
        columns[i].name = base + u'_' + QString::number(k);
    }
}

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
        sqlite3_bind_double(st, i, dialect::toJulianDay(QDateTime(v.toDate(), QTime(0, 0))));
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

void fetchSqlite(sqlite3* db, sqlite3_stmt* st, const std::vector<TypeMapRule>& rules, ResultTable& out,
                 const QString& statement, int busyTimeoutMs)
{
    const int nc = sqlite3_column_count(st);
    out.columns.resize(size_t(nc));
    std::vector<Storage> storage(static_cast<size_t>(nc), Storage::Auto);
    for (int c = 0; c < nc; ++c) {
        Column& col = out.columns[size_t(c)];
        col.name = QString::fromUtf8(sqlite3_column_name(st, c)).toUpper();
        col.declaredType = QString::fromUtf8(sqlite3_column_decltype(st, c));
        col.source = parseDeclaredType(col.declaredType);
        col.type = col.source.type == dtUnknown
            ? dtUnknown
            : mapType(col.source.type, col.source.precision, col.source.scale, rules);
        storage[size_t(c)] = storageFor(col.type);
    }
    uniqueNames(out.columns);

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

DeclaredType qtDeclaredType(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return {dtDateTime, 0, 0};
    case QMetaType::Double:
        if (f.precision() > 0)
            return {dtFmtBCD, f.length(), f.precision()};
        return f.length() > 0 ? DeclaredType{dtBCD, f.length(), 0} : DeclaredType{dtFmtBCD, 0, 0};
    case QMetaType::Int:
    case QMetaType::LongLong:
        return {dtBCD, f.length(), 0};
    case QMetaType::QString:
        return {dtWideString, f.length(), 0};
    case QMetaType::QByteArray:
        return {dtBlob, f.length(), 0};
    default:
        return {};
    }
}

} // namespace

void scanParams(const QString& sql, QStringList& names, std::vector<QStringList>* spellings)
{
    names.clear();
    if (spellings)
        spellings->clear();
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // '' inside a string is an escaped quote: skipping to the next quote twice does it.
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
                   && (i == 0 || (!isIdentChar(sql[i - 1]) && sql[i - 1] != u':'))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString spelled = sql.mid(i + 1, j - i - 1);
            const QString name = spelled.toUpper();
            qsizetype k = names.indexOf(name);
            if (k < 0) {
                names.append(name);
                if (spellings)
                    spellings->push_back({spelled});
            } else if (spellings && !(*spellings)[size_t(k)].contains(spelled)) {
                (*spellings)[size_t(k)].append(spelled);
            }
            i = j;
        } else {
            ++i;
        }
    }
}

Query::Query(Connection* c) : m_connection(c) {}

Query::~Query() = default;

Connection* Query::connection() const
{
    return m_connection.data();
}

void Query::setConnection(Connection* c)
{
    close();
    m_connection = c;
}

void Query::setSql(const QString& text)
{
    m_sql = text.split(u'\n');
    for (QString& line : m_sql)
        if (line.endsWith(u'\r'))
            line.chop(1);
}

void Query::insertSql(int i, const QString& line)
{
    if (i < 0 || i > m_sql.size())
        throw DataError(QStringLiteral("SQL line index %1 out of bounds (0..%2)").arg(i).arg(m_sql.size()));
    m_sql.insert(i, line);
}

void Query::removeSql(int i)
{
    if (i < 0 || i >= m_sql.size())
        throw DataError(QStringLiteral("SQL line index %1 out of bounds (0..%2)").arg(i).arg(m_sql.size() - 1));
    m_sql.removeAt(i);
}

QString Query::sqlLine(int i) const
{
    if (i < 0 || i >= m_sql.size())
        throw DataError(QStringLiteral("SQL line index %1 out of bounds (0..%2)").arg(i).arg(m_sql.size() - 1));
    return m_sql[i];
}

// Parameters are read from the SQL text when it changes; values of names that
// stay in the text are kept.
void Query::refreshParams() const
{
    if (m_sql == m_paramSql)
        return;
    QStringList names;
    std::vector<QStringList> spellings;
    scanParams(sqlText(), names, &spellings);
    std::vector<Param> fresh;
    fresh.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        Param p;
        p.name = names[i];
        p.spellings = spellings[size_t(i)];
        for (const Param& old : m_params)
            if (old.name == p.name) {
                p.value = old.value;
                p.assigned = old.assigned;
                break;
            }
        fresh.push_back(std::move(p));
    }
    m_params = std::move(fresh);
    m_paramSql = m_sql;
}

const Query::Param* Query::findParam(QStringView name) const
{
    refreshParams();
    for (const Param& p : m_params)
        if (QStringView(p.name).compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Query::Param& Query::param(const QString& name)
{
    const Param* p = findParam(name);
    if (!p)
        throw DataError(QStringLiteral("Parameter '%1' not found").arg(name));
    return const_cast<Param&>(*p);
}

QStringList Query::paramNames() const
{
    refreshParams();
    QStringList out;
    out.reserve(qsizetype(m_params.size()));
    for (const Param& p : m_params)
        out.append(p.name);
    return out;
}

bool Query::hasParam(const QString& name) const
{
    return findParam(name) != nullptr;
}

void Query::setParamValue(const QString& name, const QVariant& v)
{
    Param& p = param(name);
    p.value = v.isNull() ? QVariant() : v;
    p.assigned = true;
}

void Query::setParamDouble(const QString& name, double v) { setParamValue(name, v); }
void Query::setParamInteger(const QString& name, int v) { setParamValue(name, v); }
void Query::setParamDate(const QString& name, const QDateTime& v)
{
    setParamValue(name, v.isValid() ? QVariant(v) : QVariant());
}
void Query::setParamDate(const QString& name, const QDate& v)
{
    setParamValue(name, v.isValid() ? QVariant(QDateTime(v, QTime(0, 0))) : QVariant());
}
void Query::setParamString(const QString& name, const QString& v) { setParamValue(name, v); }
void Query::setParamNull(const QString& name) { setParamValue(name, QVariant()); }

QVariant Query::paramValue(const QString& name) const
{
    const Param* p = findParam(name);
    if (!p)
        throw DataError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p->value;
}

Connection& Query::readyConnection()
{
    if (!m_connection)
        throw DataError(QStringLiteral("Query has no connection"));
    // Like the platform's connections, a query connects a closed connection.
    if (!m_connection->connected())
        m_connection->open();
    return *m_connection;
}

void Query::execSQL()
{
    close();
    run(false);
}

void Query::open()
{
    close();
    run(true);
    m_active = true;
    standOnFirst();
}

void Query::run(bool fetch)
{
    Connection& c = readyConnection();
    const QString text = sqlText();
    if (text.trimmed().isEmpty())
        throw DataError(QStringLiteral("Query has no SQL text"));
    try {
        if (c.backend() == Connection::Backend::Sqlite)
            runSqlite(c, fetch);
        else
            runQt(c, fetch);
    } catch (const DataError& e) {
        // A failing SET ROLE ... IDENTIFIED BY must not carry the password.
        if (e.message().contains(u"IDENTIFIED", Qt::CaseInsensitive) || text.contains(u"IDENTIFIED", Qt::CaseInsensitive))
            throw DataError(redactSecrets(e.message(), text), redactSecrets(e.statement(), text));
        throw;
    }
}

void Query::runSqlite(Connection& c, bool fetch)
{
    refreshParams();
    const dialect::Translation tr = c.translation(sqlText());
    if (tr.statements.isEmpty())
        throw DataError(QStringLiteral("Query has no SQL text"));
    sqlite3* db = c.sqliteHandle();
    const int busyMs = c.busyTimeout();
    const qsizetype count = tr.statements.size();
    const bool atomic = !fetch && (tr.block || count > 1);
    // Outside a transaction the savepoint is the transaction: on failure a
    // plain ROLLBACK undoes it whole.
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    if (atomic)
        execPlain(db, "SAVEPOINT kavro_block");
    m_rowsAffected = 0;
    try {
        for (qsizetype s = 0; s < count; ++s) {
            const QString& statement = tr.statements[s];
            sqlite3_stmt* st = c.preparedStatement(statement);
            StatementReset reset{st};
            const int np = sqlite3_bind_parameter_count(st);
            for (int i = 1; i <= np; ++i) {
                const char* raw = sqlite3_bind_parameter_name(st, i);
                if (!raw)
                    throw DataError(QStringLiteral("Unnamed parameters ('?') are not supported; name them (:name)"),
                                    firstLine(statement));
                const QString name = QString::fromUtf8(raw + 1);
                const Param* p = findParam(name);
                if (!p)
                    throw DataError(QStringLiteral("Parameter '%1' not found").arg(name), firstLine(statement));
                if (!p->assigned)
                    throw DataError(QStringLiteral("Parameter '%1' has no value").arg(p->name), firstLine(statement));
                bindSqliteValue(st, i, p->value);
            }
            if (fetch && s == count - 1) {
                fetchSqlite(db, st, c.typeMapping(), m_table, statement, busyMs);
            } else {
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE)
                    throwSqlite(db, rc, statement, busyMs);
                if (!sqlite3_stmt_readonly(st))
                    m_rowsAffected += sqlite3_changes(db);
            }
        }
        if (atomic)
            execPlain(db, "RELEASE kavro_block");
    } catch (...) {
        if (atomic) {
            if (outermost) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            } else {
                sqlite3_exec(db, "ROLLBACK TO kavro_block", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "RELEASE kavro_block", nullptr, nullptr, nullptr);
            }
        }
        m_table.clear();
        throw;
    }
}

void Query::runQt(Connection& c, bool fetch)
{
    refreshParams();
    const QString text = sqlText();
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.prepare(text))
        throw DataError(q.lastError().text(), firstLine(text));
    for (const Param& p : m_params) {
        if (!p.assigned)
            throw DataError(QStringLiteral("Parameter '%1' has no value").arg(p.name), firstLine(text));
        for (const QString& spelled : p.spellings)
            q.bindValue(u':' + spelled, p.value);
    }
    if (!q.exec())
        throw DataError(q.lastError().text(), firstLine(text));
    m_rowsAffected = q.numRowsAffected();
    if (!fetch)
        return;
    const QSqlRecord rec = q.record();
    const int nc = rec.count();
    m_table.columns.resize(size_t(nc));
    std::vector<Storage> storage(static_cast<size_t>(nc), Storage::Auto);
    for (int i = 0; i < nc; ++i) {
        Column& col = m_table.columns[size_t(i)];
        col.name = rec.fieldName(i).toUpper();
        col.source = qtDeclaredType(rec.field(i));
        col.type = mapType(col.source.type, col.source.precision, col.source.scale, c.typeMapping());
        storage[size_t(i)] = storageFor(col.type);
    }
    uniqueNames(m_table.columns);
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < nc; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                m_table.cells.emplace_back();
            else if (storage[size_t(i)] == Storage::Double)
                m_table.cells.push_back(Cell::ofDouble(v.toDouble()));
            else
                m_table.cells.push_back(m_table.cellOf(v, i));
        }
        ++rows;
    }
    if (q.lastError().isValid()) {
        m_table.clear();
        throw DataError(q.lastError().text(), firstLine(text));
    }
    m_table.rowCount = rows;
}

void Query::close()
{
    m_active = false;
    m_table.clear();
    m_row = 0;
    m_eof = m_bof = true;
}

ResultTable Query::takeResult()
{
    ResultTable t = std::move(m_table);
    m_table = ResultTable{};
    close();
    return t;
}

void Query::standOnFirst()
{
    m_row = 0;
    m_bof = true;
    m_eof = m_table.rowCount == 0;
}

namespace {
[[noreturn]] void notOpen()
{
    throw DataError(QStringLiteral("Cannot perform this operation on a closed query"));
}
} // namespace

void Query::first()
{
    if (!m_active)
        notOpen();
    standOnFirst();
}

void Query::next()
{
    if (!m_active)
        notOpen();
    if (m_row + 1 < m_table.rowCount) {
        ++m_row;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    if (!m_active)
        notOpen();
    if (m_row > 0 && m_table.rowCount > 0) {
        --m_row;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Query::last()
{
    if (!m_active)
        notOpen();
    m_row = m_table.rowCount > 0 ? m_table.rowCount - 1 : 0;
    m_eof = true;
    m_bof = m_table.rowCount <= 1;
}

void Query::moveTo(int row)
{
    if (!m_active)
        notOpen();
    if (row < 0 || row >= m_table.rowCount)
        throw DataError(QStringLiteral("Row %1 out of range (the query has %2 rows)").arg(row).arg(m_table.rowCount));
    m_row = row;
    m_bof = row == 0;
    m_eof = false;
}

Field Query::findField(const QString& name) const
{
    const int i = m_table.indexOf(name);
    return i < 0 ? Field() : Field(const_cast<Query*>(this), i);
}

Field Query::fieldByName(const QString& name) const
{
    const int i = m_table.indexOf(name);
    if (i < 0)
        throw DataError(m_active ? QStringLiteral("Field '%1' not found").arg(name)
                                 : QStringLiteral("Field '%1' not found: the query is not open").arg(name));
    return Field(const_cast<Query*>(this), i);
}

Field Query::field(int i) const
{
    if (i < 0 || i >= m_table.columnCount())
        throw DataError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(i).arg(m_table.columnCount()));
    return Field(const_cast<Query*>(this), i);
}

QStringList Query::fieldNames() const
{
    QStringList out;
    out.reserve(qsizetype(m_table.columns.size()));
    for (const Column& c : m_table.columns)
        out.append(c.name);
    return out;
}

const Cell& Query::fieldCell(int col) const
{
    if (!m_active || m_table.rowCount == 0 || col < 0 || col >= m_table.columnCount())
        return nullCell();
    return m_table.cell(m_row, col);
}

void Query::setFieldValueAt(int col, const QVariant&)
{
    throw DataError(QStringLiteral("Field '%1' cannot be modified: a query is read-only").arg(m_table.columns.at(size_t(col)).name));
}

} // namespace kavro::data

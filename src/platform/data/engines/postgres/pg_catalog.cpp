/*
 * Looks up a table for the Oracle front end by resolving the asked name on the server with
 * to_regclass, reading its columns from pg_catalog and mapping each type to an Oracle type.
 * Results are cached twice: by the "schema.name" text as asked, so later calls skip the query, and
 * by the address of the returned CatalogTable, so columnName can recover the server's spelling of
 * a column. clear empties both caches and bumps the version.
 */
#include "platform/data/engines/postgres/pg_catalog.h"

#include "platform/data/data_error.h"

#include <libpq-fe.h>

namespace kavro::data::pg {

namespace {

// Frees the PGresult on every path out of table, including the throw on a failed query.
struct Result {
    PGresult* r;
    ~Result() { PQclear(r); }
};

// Oracle writes unquoted names in upper case; the server keeps them in lower case.
QString serverName(const QString& oracleName)
{
    // Only all-upper-case names are folded: "ORDERS" becomes "orders" while "Orders" stays as
    // written.
    return oracleName == oracleName.toUpper() ? oracleName.toLower() : oracleName;
}

} // namespace

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Types not listed map to Oracle null.
oracle::Type oracleTypeOf(unsigned typeOid, int typmod)
{
    switch (typeOid) {
    case 21: return oracle::Type::number(5);      // int2
    case 23: return oracle::Type::number(10);     // int4
    case 20: return oracle::Type::number(19);     // int8
    case 16: return oracle::Type::number(1);      // bool
    case 700:
    case 701: return oracle::Type::number();       // float4, float8
    case 1700:                                     // numeric
        // A numeric typmod is 4 plus precision in the high 16 bits and scale in the low 16;
        // numeric(10,2) has typmod 655366, so 655362 gives precision 10 and scale 2. Below 4 there
        // is no declared precision.
        if (typmod >= 4)
            return oracle::Type::number(((typmod - 4) >> 16) & 0xffff, (typmod - 4) & 0xffff);
        return oracle::Type::number();
    case 1042: return oracle::Type::character(typmod >= 4 ? typmod - 4 : 1);   // bpchar
    case 1043: return oracle::Type::varchar2(typmod >= 4 ? typmod - 4 : 0);    // varchar
    case 25:                                                                  // text
    case 19: return oracle::Type::varchar2();                                 // name
    case 1082:                                                                // date
    case 1114:                                                                // timestamp
    case 1184: return oracle::Type::date();                                   // timestamptz
    default: return oracle::Type::null();
    }
}

const oracle::CatalogTable* PgCatalog::table(const QString& schema, const QString& name) const
{
    // The key is the text exactly as asked, so "KAVRO.X" and "kavro.X" are separate cache entries.
    const QString key = schema + u'.' + name;
    if (const auto it = m_byName.constFind(key); it != m_byName.constEnd())
        return &(*it)->table;

    // The key table is each session's own (a temporary table, whatever schema
    // the statement names); every other name resolves as the server would,
    // through the session's search path when it has no schema.
    const bool keyTable = name.compare(QLatin1String("CLAUSULA_IN"), Qt::CaseInsensitive) == 0
                          && (schema.isEmpty() || schema.compare(QLatin1String("KAVRO"), Qt::CaseInsensitive) == 0);
    QString lookup;
    if (keyTable)
        lookup = QStringLiteral("pg_temp.clausula_in");
    else if (schema.isEmpty())
        lookup = quoteIdentifier(serverName(name));
    else
        lookup = quoteIdentifier(serverName(schema)) + u'.' + quoteIdentifier(serverName(name));

    static const char* const sql =
        "SELECT n.nspname, c.relname, n.oid = pg_catalog.pg_my_temp_schema(), a.attname, a.atttypid, a.atttypmod "
        "FROM pg_catalog.pg_class c "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "WHERE c.oid = pg_catalog.to_regclass($1) "
        "ORDER BY a.attnum";
    const QByteArray param = lookup.toUtf8();
    const char* values[] = {param.constData()};
    // to_regclass yields NULL for a name that does not resolve, so the query returns no rows
    // rather than an error.
    Result res{PQexecParams(m_conn, sql, 1, nullptr, values, nullptr, nullptr, 0)};
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK)
        throw DataError(QString::fromUtf8(PQresultErrorMessage(res.r)).trimmed());
    const int rows = PQntuples(res.r);
    // An unknown table is not cached, so every later call queries the server again.
    if (rows == 0)
        return nullptr;

    auto entry = std::make_shared<Entry>();
    entry->table.schema = schema.toUpper();
    // Every row describes the same relation, so the first row's flag holds for all of them.
    const bool temporary = QByteArray(PQgetvalue(res.r, 0, 2)) == "t";
    const QString relation = quoteIdentifier(QString::fromUtf8(PQgetvalue(res.r, 0, 1)));
    // A temporary table is printed under pg_temp rather than the session's own temp schema name.
    entry->table.name = (temporary ? QStringLiteral("pg_temp") : quoteIdentifier(QString::fromUtf8(PQgetvalue(res.r, 0, 0))))
                        + u'.' + relation;
    for (int r = 0; r < rows; ++r) {
        const QString column = QString::fromUtf8(PQgetvalue(res.r, r, 3));
        entry->serverColumns << column;
        entry->table.columns.push_back(
            {column.toUpper(), oracleTypeOf(unsigned(std::strtoul(PQgetvalue(res.r, r, 4), nullptr, 10)),
                                            std::atoi(PQgetvalue(res.r, r, 5)))});
    }
    // The entry is shared by both maps; the table pointer stays valid until clear releases it.
    m_byName.insert(key, entry);
    m_byTable.insert(&entry->table, entry);
    return &entry->table;
}

QString PgCatalog::columnName(const oracle::CatalogTable& table, int column) const
{
    const auto it = m_byTable.constFind(&table);
    // For a table this catalog did not return, or an out-of-range column, the name falls back to
    // lower case; at() throws for an index outside columns.
    if (it == m_byTable.constEnd() || column < 0 || column >= (*it)->serverColumns.size())
        return table.columns.at(size_t(column)).name.toLower();
    return (*it)->serverColumns[column];
}

void PgCatalog::clear()
{
    m_byName.clear();
    m_byTable.clear();
    ++m_version;
}

} // namespace kavro::data::pg

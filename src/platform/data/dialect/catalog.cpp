// The kinds of a database's columns, as the typed rewrite reads them.

#include "platform/data/dialect/oracle_dialect.h"

#include <sqlite3.h>

namespace kavro::data::dialect {

// The tests run in order and the first match wins. "DATE" or "TIMESTAMP(6)" is a date, and
// "VARCHAR2(10)" is text before any number test. Anything containing INT, such as "BIGINT", is a
// number. An empty type is Unknown.
ValueKind kindOfDeclaredType(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return ValueKind::Unknown;
    if (t.startsWith(u"DATE") || t.startsWith(u"TIMESTAMP"))
        return ValueKind::Date;
    if (t.contains(u"CHAR") || t.contains(u"TEXT") || t.contains(u"CLOB") || t == u"LONG")
        return ValueKind::Text;
    if (t.startsWith(u"NUMBER") || t.startsWith(u"NUMERIC") || t.startsWith(u"DEC") || t.contains(u"INT")
        || t.startsWith(u"REAL") || t.startsWith(u"FLOAT") || t.startsWith(u"DOUBLE") || t.startsWith(u"BINARY_"))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

void Catalog::addColumn(const QString& table, const QString& column, ValueKind kind)
{
    // Table and column names are stored upper-case so lookups ignore case; columns and kinds stay
    // parallel by index.
    Table& t = m_tables[table.toUpper()];
    t.columns << column.toUpper();
    t.kinds.push_back(kind);
}

const Catalog::Table* Catalog::table(const QString& name) const
{
    const auto it = m_tables.constFind(name.toUpper());
    // The pointer refers into the hash and holds only until the next addColumn.
    return it == m_tables.constEnd() ? nullptr : &*it;
}

Catalog readCatalog(sqlite3* db)
{
    Catalog catalog;
    // A null handle, or a query that fails to prepare, yields an empty catalog rather than an
    // error.
    if (!db)
        return catalog;
    // Temp first: a TEMP table shadows a main table of the same name.
    static const char* const sql =
        "SELECT s.name, p.name, p.type FROM ("
        "  SELECT name, 0 AS o FROM temp.sqlite_master WHERE type IN ('table', 'view')"
        "  UNION ALL SELECT name, 1 FROM main.sqlite_master WHERE type IN ('table', 'view')) s,"
        " pragma_table_info(s.name) p ORDER BY s.o, s.name, p.cid";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return catalog;
    }
    QStringList seen;
    QString current;
    bool skip = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
        // Rows come grouped by table, temp tables first. A name met again, such as a main table
        // shadowed by a TEMP table of the same name, is skipped in full, so the TEMP columns are
        // the ones kept.
        if (table != current) {
            current = table;
            skip = seen.contains(table);
            seen << table;
        }
        if (skip)
            continue;
        catalog.addColumn(table, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                          kindOfDeclaredType(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))));
    }
    sqlite3_finalize(st);
    return catalog;
}

} // namespace kavro::data::dialect

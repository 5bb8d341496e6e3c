#include "platform/data/engines/sqlite/sqlite_catalog.h"

#include <sqlite3.h>

namespace kavro::data::sqlite {

SqliteCatalog::SqliteCatalog(sqlite3* db) : m_db(db)
{
    sqlite3_prepare_v3(db, "PRAGMA main.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &m_mainVersion, nullptr);
    sqlite3_prepare_v3(db, "PRAGMA temp.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &m_tempVersion, nullptr);
    refresh();
}

SqliteCatalog::~SqliteCatalog()
{
    sqlite3_finalize(m_mainVersion);
    sqlite3_finalize(m_tempVersion);
}

int SqliteCatalog::refresh(bool* changed, bool thorough)
{
    if (changed)
        *changed = false;
    // The schema versions of main and temp in one number: it changes with any
    // DDL. Reading main's takes a lock on the file and a read of it, which a
    // statement opened thousands of times feels; main's data version, which
    // SQLite keeps without touching the file, changes with every commit on it
    // (this connection's, or another's from the first statement that reads
    // the file after it), so unless asked to be thorough main's schema version
    // is read again only then.
    const auto dataVersion = [this](unsigned int& v) {
        return sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &v) == SQLITE_OK;
    };
    unsigned int current = 0;
    if (thorough || !m_mainKnown || !dataVersion(current) || current != m_dataVersion) {
        m_mainKnown = false;
        if (!m_mainVersion)
            return SQLITE_ERROR;
        const int rc = sqlite3_step(m_mainVersion);
        m_mainValue = rc == SQLITE_ROW ? sqlite3_column_int(m_mainVersion, 0) : 0;
        sqlite3_reset(m_mainVersion);
        if (rc != SQLITE_ROW)
            return rc;
        m_mainKnown = dataVersion(m_dataVersion);
    }
    if (!m_tempVersion)
        return SQLITE_ERROR;
    const int stepped = sqlite3_step(m_tempVersion);
    const int tempValue = stepped == SQLITE_ROW ? sqlite3_column_int(m_tempVersion, 0) : 0;
    sqlite3_reset(m_tempVersion);
    if (stepped != SQLITE_ROW)
        return stepped;
    const int version = m_mainValue * 65599 + tempValue;
    if (version == m_version)
        return SQLITE_OK;
    const int rc = read();
    if (rc != SQLITE_OK)
        return rc;
    m_version = version;
    if (changed)
        *changed = true;
    return SQLITE_OK;
}

int SqliteCatalog::read()
{
    // Read whole or not at all: compiled statements point into the tables.
    QHash<QString, oracle::CatalogTable> tables;
    // Temp first: a TEMP table shadows a main table of the same name.
    static const char* const sql =
        "SELECT s.name, p.name, p.type, s.o FROM ("
        "  SELECT name, 0 AS o FROM temp.sqlite_master WHERE type IN ('table', 'view')"
        "  UNION ALL SELECT name, 1 FROM main.sqlite_master WHERE type IN ('table', 'view')) s,"
        " pragma_table_info(s.name) p ORDER BY s.o, s.name, p.cid";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return rc;
    }
    QString current;
    bool skip = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString key = table.toUpper();
        const QString group = key + u'\x1f' + QString::number(sqlite3_column_int(st, 3));
        if (group != current) {
            current = group;
            skip = tables.contains(key);
            if (!skip)
                tables[key].name = table;
        }
        if (skip)
            continue;
        const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        // A column declared without a type (a view's expression) has no Oracle
        // type: it takes the type its use gives it, as a NULL does.
        tables[key].columns.push_back({column.toUpper(), oracle::typeOfDeclaration(declared)});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return rc;
    m_tables = std::move(tables);
    return SQLITE_OK;
}

const oracle::CatalogTable* SqliteCatalog::table(const QString& schema, const QString& name) const
{
    if (!schema.isEmpty() && schema != u"KAVRO" && schema != u"KAVRO_FIS" && schema != u"KAVRO_VEN"
        && schema != u"KAVRO_PCP" && schema != u"KAVRO_PEC")
        return nullptr;
    const auto it = m_tables.constFind(name.toUpper());
    return it == m_tables.constEnd() ? nullptr : &*it;
}

} // namespace kavro::data::sqlite

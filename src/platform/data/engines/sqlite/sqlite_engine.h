#pragma once
// The embedded engine: an SQLite file through the Oracle dialect rewrite
// (dialect/) and the functions installed on each connection.

#include "platform/data/dialect/oracle_dialect.h"
#include "platform/data/engine.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace kavro::data {

class Connection;

class SqliteEngine final : public Engine {
public:
    SqliteEngine(sqlite3* db, const Connection& connection);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    int run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out) override;

    // The dialect rewrite of an Oracle text with the names of the parameters
    // bound as dates (cached by both; read against the database's current
    // catalog) and the prepared statement of a rewritten text (cached; reset
    // after use).
    dialect::Translation translation(const QString& oracleSql, const QStringList& dateParameters = {});
    sqlite3_stmt* preparedStatement(const QString& sql);

private:
    void finalizeStatements();

    sqlite3* m_db;
    const Connection& m_connection;
    QHash<QString, dialect::Translation> m_translations;
    dialect::Catalog m_catalog;
    int m_catalogVersion = -1;   // schema version the catalog was read at
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace kavro::data

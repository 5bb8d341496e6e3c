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

    // The dialect rewrite of an Oracle text (cached by text) and the prepared
    // statement of a rewritten text (cached; reset after use).
    dialect::Translation translation(const QString& oracleSql);
    sqlite3_stmt* preparedStatement(const QString& sql);

private:
    void finalizeStatements();

    sqlite3* m_db;
    const Connection& m_connection;
    QHash<QString, dialect::Translation> m_translations;
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace kavro::data

#pragma once
// The embedded engine: an SQLite file. A statement's Oracle text is compiled
// once per session by the front end (with this file's catalog and the types of
// the bound parameters), printed as SQLite SQL, prepared once and reused.

#include "platform/data/engine.h"
#include "platform/data/engines/sqlite/sqlite_catalog.h"
#include "platform/data/engines/sqlite/sqlite_printer.h"
#include "platform/data/oracle/front_end.h"
#include "platform/data/oracle/tree.h"

#include <QHash>

#include <memory>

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

    // The SQLite statements this engine runs for an Oracle text with these
    // parameters bound (what EXPLAIN QUERY PLAN should look at).
    QStringList printedStatements(const QString& oracleSql, const QueryParams& params);

    // A compiled statement: the typed tree and its SQLite form.
    struct Compiled {
        std::shared_ptr<const oracle::Script> script;
        sqlite::PrintedScript printed;
        std::vector<oracle::Type> columns;   // result columns of the last statement, when it is a query
        int runs = 0;
    };
    const Compiled& compiled(const QString& oracleSql, const QueryParams& params);

    // How often this session compiled a text (front end and printer) and ran
    // it: a text is compiled once per parameter types, however often it runs.
    struct Use {
        int compiles = 0;
        int runs = 0;
    };
    Use use(const QString& oracleSql) const;

    // The types the front end compiles a text with for these bound values.
    static oracle::ParameterTypes parameterTypes(const QueryParams& params);

private:
    Compiled& compiledEntry(const QString& oracleSql, const QueryParams& params);
    sqlite3_stmt* preparedStatement(const QString& sql, const QString& shown);
    void finalizeStatements();
    void forgetCompiled();

    sqlite3* m_db;
    const Connection& m_connection;
    sqlite::SqliteCatalog m_catalog;
    QHash<QString, Compiled> m_compiled;        // Oracle text + parameter types
    QHash<QString, Use> m_use;                  // Oracle text: compiles, and runs of forgotten entries
    QHash<QString, sqlite3_stmt*> m_statements; // SQLite text
};

} // namespace kavro::data

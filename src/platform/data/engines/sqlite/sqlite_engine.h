#pragma once
// The embedded engine: an SQLite file. A statement's Oracle text is compiled
// once per session by the front end (with this file's catalog and the types of
// the bound parameters), printed as SQLite SQL, prepared once and reused, and
// the result's column descriptions are made once per compiled statement.

#include "platform/data/engine.h"
#include "platform/data/engines/sqlite/sqlite_catalog.h"
#include "platform/data/engines/sqlite/sqlite_printer.h"
#include "platform/data/oracle/front_end.h"
#include "platform/data/oracle/tree.h"

#include <QHash>

#include <memory>
#include <string>
#include <unordered_map>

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
    int runKeeping(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out,
                   StatementSlot& slot) override;

    // The SQLite statements this engine runs for an Oracle text with these
    // parameters bound (what EXPLAIN QUERY PLAN should look at).
    QStringList printedStatements(const QString& oracleSql, const QueryParams& params);

    // A compiled statement: the typed tree, its SQLite form and what running
    // it again reuses. It lives until the cache starts over (schema change,
    // cache limit), and finalizes its prepared statements then.
    struct Compiled {
        Compiled() = default;
        ~Compiled();
        Compiled(const Compiled&) = delete;
        Compiled& operator=(const Compiled&) = delete;

        std::shared_ptr<const oracle::Script> script;
        sqlite::PrintedScript printed;
        std::vector<oracle::Type> columns;   // result columns of the last statement, when it is a query
        std::string parameterTypes;          // one letter per parameter, as compiled
        QString shown;                       // what an error shows of it: never a password
        std::vector<sqlite3_stmt*> prepared; // per printed statement, once prepared
        // The result's column descriptions, as made for that type mapping.
        std::vector<Column> fields;
        std::vector<engine_detail::Storage> storage;
        std::vector<TypeMapRule> fieldRules;
        bool described = false;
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
    int execute(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out,
                StatementSlot* slot);
    Compiled& compiledEntry(const QString& oracleSql, const QueryParams& params, StatementSlot* slot);
    Compiled& compileEntry(const QString& oracleSql, const QueryParams& params, QString key, std::string letters);
    sqlite3_stmt* preparedStatement(Compiled& c, qsizetype i);
    void forgetCompiled();

    sqlite3* m_db;
    const Connection& m_connection;
    sqlite::SqliteCatalog m_catalog;
    // Oracle text + parameter types. Entries stay where they are while the
    // generation lasts, so a query's slot may point at one.
    std::unordered_map<QString, std::unique_ptr<Compiled>> m_compiled;
    quint64 m_generation;
    QHash<QString, Use> m_use;                  // Oracle text: compiles, and runs of forgotten entries
};

} // namespace kavro::data

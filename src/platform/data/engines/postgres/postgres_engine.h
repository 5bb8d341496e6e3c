#pragma once
// The server engine: PostgreSQL through Qt's QPSQL driver, whose libpq
// connection the engine drives directly for prepared statements with typed
// parameters. The designs' Oracle text goes through the PostgreSQL rewrite
// (pg_rewrite.h); the suite's schemas and routines live on the server.

#include "platform/data/engine.h"
#include "platform/data/engines/postgres/pg_rewrite.h"

#include <QHash>

typedef struct pg_conn PGconn;

namespace kavro::data {

class Connection;

class PostgresEngine final : public Engine {
public:
    PostgresEngine(PGconn* conn, const Connection& connection);

    // What every session needs before the designs' statements: its own key
    // table, the suite's schema on the search path, ISO dates.
    void prepareSession();

    int run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out) override;

private:
    const pg::PgTranslation& translation(const QString& oracleSql);
    QByteArray prepared(const QString& sql, const std::vector<unsigned>& types, const QString& shown);
    void command(const char* sql);
    [[noreturn]] void fail(const QString& why, const QString& shown) const;

    PGconn* m_conn;
    const Connection& m_connection;
    QHash<QString, pg::PgTranslation> m_translations;
    QHash<QByteArray, QByteArray> m_statements;   // text + parameter types -> prepared name
    int m_nextStatement = 0;
};

// The parts of a postgresql:// (or postgres://) Database parameter.
struct PostgresUrl {
    QString host;        // a name, an address or a socket folder
    int port = -1;
    QString database;
    QString user;
    QString shown;       // the URL without a password, for messages
};
bool isPostgresDatabase(const QString& database);
// Throws DataError on a malformed URL; a password in the URL is refused.
PostgresUrl parsePostgresUrl(const QString& database);

} // namespace kavro::data

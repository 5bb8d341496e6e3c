#pragma once
// The server engine: PostgreSQL through libpq, prepared statements with typed
// parameters. The designs' Oracle text goes through the PostgreSQL rewrite
// (pg_rewrite.h); the suite's schemas and routines live on the server.

#include "platform/data/engine.h"
#include "platform/data/engines/postgres/pg_catalog.h"
#include "platform/data/engines/postgres/pg_printer.h"
#include "platform/data/engines/postgres/pg_rewrite.h"

#include <QHash>

#include <utility>
#include <vector>

typedef struct pg_conn PGconn;

namespace kavro::data {

class Connection;

class PostgresEngine final : public Engine {
public:
    // Takes the connection over: it is closed with the engine.
    PostgresEngine(PGconn* conn, const Connection& connection);
    ~PostgresEngine() override;
    PostgresEngine(const PostgresEngine&) = delete;
    PostgresEngine& operator=(const PostgresEngine&) = delete;

    // What every session needs before the designs' statements: its own key
    // table, the suite's schema on the search path, ISO dates.
    void prepareSession();

    int run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out) override;

private:
    // The statement compiled by the Oracle front end and printed for the
    // server, once per text, parameter types and session formats.
    const pg::PgTranslation& translation(const QString& oracleSql, const QueryParams& params);
    QByteArray prepared(const QString& sql, const std::vector<unsigned>& types, const QString& shown);
    void command(const char* sql);
    [[noreturn]] void fail(const QString& why, const QString& shown) const;

    PGconn* m_conn;
    const Connection& m_connection;
    QHash<QString, pg::PgTranslation> m_translations;
    pg::PgTranslation m_secret;   // the one statement with a password, until it has run
    pg::PgCatalog m_catalog;
    pg::PgNls m_nls;
    QHash<QByteArray, QByteArray> m_statements;   // text + parameter types -> prepared name
    int m_nextStatement = 0;
};

// A postgresql:// (or postgres://) Database parameter as libpq reads it.
struct PostgresUrl {
    // Every setting the URL gives, in libpq's names (host, port, dbname,
    // sslmode, ...): all of them reach libpq.
    std::vector<std::pair<QByteArray, QByteArray>> settings;
    QString host;        // a name, an address or a socket folder (list)
    int port = -1;
    QString database;
    QString user;
    QString shown;       // the URL, for messages (it never holds a password)
};
bool isPostgresDatabase(const QString& database);
// Throws DataError, naming the URL and libpq's reason, for a malformed URL or
// a setting libpq does not know; a password in the URL is refused.
PostgresUrl parsePostgresUrl(const QString& database);
// Connects with the URL's settings, `overrides` replacing or adding settings
// (user, dbname, ...), and the password when not empty (else libpq's own
// places: PGPASSFILE, ~/.pgpass, PGPASSWORD). The application name is
// kavro-r213 unless the URL names one; connect_timeout 10 s unless set.
// Throws DataError "Cannot connect to '<URL>': <reason>" (password masked).
PGconn* connectPostgres(const PostgresUrl& url, const std::vector<std::pair<QByteArray, QByteArray>>& overrides,
                        const QString& password);

} // namespace kavro::data

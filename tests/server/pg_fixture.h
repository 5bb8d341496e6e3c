#pragma once
// A PostgreSQL cluster for the server tests (the ctest fixture's, or one of a
// test's own) and the demo database loaded into it beside the same SQLite file.
// Every password is random and lives only in this process and in a pgpass file
// readable by its owner.

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

typedef struct pg_conn PGconn;

namespace servertest {

struct Cluster {
    QString envFile;        // what pg-cluster.sh wrote
    QString dir;            // socket folder
    int port = 5432;
    QString admin;
    QString adminPassword;
    QString bindir;
    QString tlsCa;          // the cluster's certificate authority (server cert for localhost)

    // Reads pg-cluster.sh's settings; throws when the file is missing.
    static Cluster fromEnvFile(const QString& path);
    // postgresql:// URL of a database, optionally as a user.
    QString url(const QString& database, const QString& user = {}) const;
};

// Starts a cluster of the test's own with pg-cluster.sh (KAVRO_PG_SCRIPT).
Cluster startOwnCluster(const QString& envFile);
void stopOwnCluster(const QString& envFile);
// pg_ctl stop / start on a running cluster's data folder.
bool pgCtl(const Cluster& c, const QString& action);

struct DemoPair {
    QString file;             // SQLite demo database
    QString url;              // the same data on the server, as the login user
    QString database;         // its name on the server
    QString user;             // upper case, as the module's session user
    QString userPassword;
    QString rolePassword;
    QString pgpass;           // PGPASSFILE with the admin's and the user's passwords
    QProcessEnvironment env;  // for kavro-r213: PGPASSFILE and KAVRO_ROLE_PASSWORD
};

QString randomSecret();

// A plain libpq session on the cluster's socket (as an attacker or the admin
// would open one); throws when it cannot connect.
PGconn* connectAs(const Cluster& c, const QString& database, const QString& user, const QString& password);
struct SqlResult {
    bool ok = false;
    QString error;
    QByteArray state;                 // SQLSTATE of an error
    QList<QList<QByteArray>> rows;    // null values as null QByteArrays
};
SqlResult sql(PGconn* conn, const QString& statement, const QList<QByteArray>& params = {});

// Builds the demo database (scale 1) as a file in `dir` and on the server under
// a fresh database name, for a fresh login user; sets this process's
// PGPASSFILE and KAVRO_ROLE_PASSWORD to match.
DemoPair makeDemoPair(const Cluster& c, const QTemporaryDir& dir);

} // namespace servertest

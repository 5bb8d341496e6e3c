/*
 * Builds the same three tables with the same rows on both engines of the demo pair: in an SQLite
 * file, filled through prepared binds, and in a PostgreSQL database, filled as the cluster's
 * administrator. makeFixture creates the demo pair first, then fills the file and then the server.
 * openSessions checks the time zone before anything is built, then opens one session per engine
 * with company 1 set. The rows come from kValores and kGrupos, which both fill routines read, so
 * both engines start from the same values.
 */
#include "oracle_fixture.h"

#include "tools/cli/session.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

namespace oracletest {

namespace {

// One row of teste_valor as text, in column order; each engine converts the text to its own column
// types.
struct Row {
    const char* id;
    const char* n;
    const char* i;
    const char* d;   // YYYY-MM-DD HH:MM:SS
    const char* t;
    const char* c;   // as stored: blank-padded to five
    const char* g;
};

// nullptr is NULL.
const Row kValores[] = {
    {"1", "0.1", "10", "2018-11-04 00:00:00", "ab", "ab   ", "1"},
    {"2", "0.2", "20", "2018-11-04 12:00:00", "ab  ", "ab   ", "1"},
    {"3", "10.25", "-3", "2020-02-29 13:05:09", "O'Neil", "xyz  ", "2"},
    {"4", nullptr, nullptr, nullptr, nullptr, nullptr, "2"},
    {"5", "-2.5", "0", "2020-01-01 00:00:00", "ação", "a    ", "3"},
    {"6", "1234.5", "7", "1999-12-31 23:59:59", "Zebra", "Zz   ", nullptr},
    {"7", "0.001", "99999999", "2018-11-03 23:59:59", " lead", "abcde", "9"},
};

// One row of teste_grupo. nome is written between single quotes in the file's INSERT, so it must
// hold no quote.
struct Grupo {
    const char* g;
    const char* nome;
    const char* ativo;
};
const Grupo kGrupos[] = {{"1", "um", "1"}, {"2", "dois", "0"}, {"5", "cinco", "1"}};

const char* const kSqliteDdl =
    "CREATE TABLE teste_valor (id NUMBER(4) NOT NULL PRIMARY KEY, n NUMBER(12,3), i NUMBER(8), d DATE,"
    " t VARCHAR2(40), c CHAR(5), g NUMBER(4));"
    "CREATE TABLE teste_grupo (g NUMBER(4) NOT NULL PRIMARY KEY, nome VARCHAR2(20), ativo NUMBER(1));"
    "CREATE TABLE teste_dez (k NUMBER(2) NOT NULL PRIMARY KEY, v NUMBER(5,2));";

// Maps NUMBER to numeric, DATE to timestamp(0) and VARCHAR2 to varchar, creates the tables in
// schema kavro under role kavro_owner, and lets kavro_user read them.
const char* const kServerDdl =
    "SET ROLE kavro_owner;"
    "CREATE TABLE kavro.teste_valor (id numeric(4) NOT NULL PRIMARY KEY, n numeric(12,3), i numeric(8),"
    " d timestamp(0), t varchar(40), c char(5), g numeric(4));"
    "CREATE TABLE kavro.teste_grupo (g numeric(4) NOT NULL PRIMARY KEY, nome varchar(20), ativo numeric(1));"
    "CREATE TABLE kavro.teste_dez (k numeric(2) NOT NULL PRIMARY KEY, v numeric(5,2));"
    "GRANT SELECT ON kavro.teste_valor, kavro.teste_grupo, kavro.teste_dez TO kavro_user;";

void check(int rc, sqlite3* db, const char* what)
{
    // SQLITE_DONE and SQLITE_ROW are successful results of sqlite3_step, so they pass as well as
    // SQLITE_OK.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string("fixture file: ") + what + ": " + sqlite3_errmsg(db));
}

double julian(const char* text)
{
    // The wall clock as a Julian day, as the file engine stores dates (no zone).
    const QDate day = QDate::fromString(QString::fromLatin1(text).left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(QString::fromLatin1(text).mid(11), QStringLiteral("HH:mm:ss"));
    // toJulianDay gives the day number at noon, so 0.5 is subtracted for midnight and the time of
    // day is added as a fraction of a day: 12:00:00 adds 0.5 and lands back on the whole day
    // number.
    return double(day.toJulianDay()) - 0.5 + time.msecsSinceStartOfDay() / 86400000.0;
}

// The Closer closes the database on every exit, including a throw from check.
void fillFile(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    check(sqlite3_exec(db, kSqliteDdl, nullptr, nullptr, nullptr), db, "tables");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO teste_valor VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr), db, "insert");
    for (const Row& r : kValores) {
        // d is left out of this array because column 4 is bound from r.d as a Julian day.
        const char* cols[] = {r.id, r.n, r.i, nullptr, r.t, r.c, r.g};
        // t and c are bound as text; id, n, i and g are read with strtod and bound as doubles; a
        // nullptr is bound as NULL.
        for (int k = 0; k < 7; ++k) {
            if (k == 3)
                r.d ? sqlite3_bind_double(st, 4, julian(r.d)) : sqlite3_bind_null(st, 4);
            else if (!cols[k])
                sqlite3_bind_null(st, k + 1);
            else if (k == 4 || k == 5)
                sqlite3_bind_text(st, k + 1, cols[k], -1, SQLITE_STATIC);
            else
                sqlite3_bind_double(st, k + 1, std::strtod(cols[k], nullptr));
        }
        check(sqlite3_step(st), db, "teste_valor row");
        // The single statement is reset after each row so that it can be stepped again; each pass
        // binds all seven columns anew.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    for (const Grupo& g : kGrupos) {
        const std::string sql = std::string("INSERT INTO teste_grupo VALUES (") + g.g + ",'" + g.nome + "'," + g.ativo + ")";
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "teste_grupo row");
    }
    // teste_dez gets k from 1 to 10, each with v = 0.1.
    for (int k = 1; k <= 10; ++k) {
        const std::string sql = "INSERT INTO teste_dez VALUES (" + std::to_string(k) + ", 0.1)";
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "teste_dez row");
    }
}

void fillServer(const servertest::Cluster& cluster, const QString& url)
{
    // The demo pair's URL names the database; the cluster's administrator
    // creates the tables as kavro_owner, who owns the suite's objects.
    const QString database = url.section(u'/', 3).section(u'?', 0, 0);
    const QByteArray admin = cluster.url(database, cluster.admin).toUtf8();
    PGconn* c = PQconnectdb(admin.constData());
    struct Closer {
        PGconn* c;
        ~Closer() { PQfinish(c); }
    } closer{c};
    if (PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error(std::string("fixture server: ") + PQerrorMessage(c));
    // Calls without parameters go through PQexec, which accepts several ';'-separated commands, as
    // kServerDdl and the ANALYZE line need. A null QByteArray is sent as NULL. Any status other
    // than command or tuples OK throws with the server's message, after the result has been freed.
    auto exec = [&](const QByteArray& sql, const std::vector<QByteArray>& params = {}) {
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.isNull() ? nullptr : p.constData());
        PGresult* r = params.empty() ? PQexec(c, sql.constData())
                                     : PQexecParams(c, sql.constData(), int(values.size()), nullptr, values.data(),
                                                    nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error("fixture server: " + why);
    };
    exec(kServerDdl);
    auto value = [](const char* v) { return v ? QByteArray(v) : QByteArray(); };
    // Every value is sent as text and the server casts it to the column type, so d holds the same
    // wall-clock time that the file stores as a Julian day.
    for (const Row& r : kValores)
        exec("INSERT INTO kavro.teste_valor VALUES ($1,$2,$3,$4,$5,$6,$7)",
             {value(r.id), value(r.n), value(r.i), value(r.d), value(r.t), value(r.c), value(r.g)});
    for (const Grupo& g : kGrupos)
        exec("INSERT INTO kavro.teste_grupo VALUES ($1,$2,$3)", {value(g.g), value(g.nome), value(g.ativo)});
    exec("INSERT INTO kavro.teste_dez SELECT k, 0.1 FROM generate_series(1, 10) k");
    // Refreshes the planner statistics of the three newly filled tables.
    exec("ANALYZE kavro.teste_valor; ANALYZE kavro.teste_grupo; ANALYZE kavro.teste_dez");
}

} // namespace

Fixture makeFixture(const QTemporaryDir& dir)
{
    // The variable names the cluster's settings file; without it no server is known, so the run
    // stops here.
    const QString env = qEnvironmentVariable("KAVRO_PG_ENV");
    if (env.isEmpty())
        throw std::runtime_error("KAVRO_PG_ENV is not set: run through ctest, which starts the PostgreSQL cluster");
    Fixture f;
    f.cluster = servertest::Cluster::fromEnvFile(env);
    f.demo = servertest::makeDemoPair(f.cluster, dir);
    fillFile(f.demo.file);
    fillServer(f.cluster, f.demo.url);
    return f;
}

namespace {

// Opens a session as the query command does and sets company 1 on it.
std::unique_ptr<kavro::data::Connection> session(const QString& database, const QString& user)
{
    auto c = kavro::cli::openSession(database, user);
    kavro::cli::setSessionCompany(*c, 1);
    return c;
}

void requireSkippedMidnight()
{
    const QDateTime midnight(QDate(2018, 11, 4), QTime(0, 0));
    // Where local midnight of that day does not exist, Qt gives either an invalid QDateTime or a
    // time other than 00:00, and both count as skipped. Both the TZ value and this result are
    // required.
    const bool skipped = !midnight.isValid() || midnight.time() != QTime(0, 0);
    if (qEnvironmentVariable("TZ") != u"America/Sao_Paulo" || !skipped)
        throw std::runtime_error("local midnight of 04/11/2018 exists here: run with TZ=America/Sao_Paulo "
                                 "and the zone data (tzdata) installed");
}

} // namespace

Sessions openSessions(const QTemporaryDir& dir)
{
    // Checked before the fixture is built, so a wrong zone fails before any table is created.
    requireSkippedMidnight();
    Sessions s;
    s.fixture = makeFixture(dir);
    s.file = session(s.fixture.demo.file, s.fixture.demo.user);
    s.server = session(s.fixture.demo.url, s.fixture.demo.user);
    return s;
}

} // namespace oracletest

// The server column: the report's data part (key sets, main query, records
// query of every product) through the module's server engine, the same six
// statements in plain PostgreSQL through libpq on the same server and
// database, and the module's data part on the embedded file with the same
// rows. Each side's wall time and its CPU time (client and server process
// together: the cluster is local), so that the ratios hold on a busy machine.

#include "bench/bench.h"
#include "bench/plain_pg.h"

#include "platform/data/connection.h"
#include "platform/data/engines/postgres/pg_role.h"
#include "platform/data/engines/postgres/postgres_engine.h"
#include "platform/data/query.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "session/global_library.h"
#include "session/module_settings.h"
#include "tools/demo_db/demo_db_postgres.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <libpq-fe.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavro::bench {
namespace {

// Best-of-repetitions timings in milliseconds for one side of the comparison. Every timing starts
// at 1e300 so the first keepBest takes its sample; with no repetitions the fields stay at 1e300.
struct ServerPhases {
    double keys = 1e300, main = 1e300, records = 1e300, total = 1e300;
    // CPU of the client and of the server's process for the session together:
    // what the data part costs, whatever the machine's load (the wall time
    // also holds the waits for a core, every round trip two of them).
    double cpu = 1e300;
    // These hold the counts of the last repetition; callers set them after keepBest.
    int products = 0;
    long rows = 0;
    // Keeps each phase's minimum on its own, so the best keys, main and records may come from
    // different repetitions, while total is the smallest per-repetition sum. Repetitions of (2, 5,
    // 3) and (3, 4, 3) give keys 2, main 4 and records 3, but total 10.
    void keepBest(double k, double m, double r, double c)
    {
        keys = std::min(keys, k);
        main = std::min(main, m);
        records = std::min(records, r);
        total = std::min(total, k + m + r);
        cpu = std::min(cpu, c);
    }
};

// Wall nanoseconds between two stamps, in milliseconds: 2,500,000 ns gives 2.5.
double ms(const Stamp& a, const Stamp& b) { return double(b.wallNs - a.wallNs) / 1e6; }
// The same conversion for the CPU time the stamps recorded.
double cpuMs(const Stamp& a, const Stamp& b) { return double(b.cpuNs - a.cpuNs) / 1e6; }

// Milliseconds a process of this machine has run on a core (the server's
// process for a session: the bench's cluster is local).
double processCpuMs(qint64 pid)
{
    // On Linux the first field of /proc/<pid>/schedstat is the time the task has spent on a core,
    // in nanoseconds; the division turns it into milliseconds.
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the CPU time of the server's process " + std::to_string(pid)
                                 + " (the server must run on this machine)");
    return f.readLine().split(' ').value(0).toDouble() / 1e6;
}

// The module's data part on `database`: a server URL (the session enables the
// suite's role first, as the module does) or "sqlite:" and a file.
// `serverCpu` reads the CPU time of the session's server process (none on the
// file).
ServerPhases moduleOn(const QString& database, const QString& user, int reps,
                      const std::function<double()>& serverCpu = {})
{
    data::Connection c;
    c.params().setValue(QStringLiteral("Database"), database);
    c.params().setValue(QStringLiteral("User_Name"), user);
    // The session is open before any call of serverCpu, which lets moduleOnServer find it among
    // the server's sessions.
    c.open();
    // Only the server session takes the role statement; the sqlite file skips it.
    if (data::isPostgresDatabase(database))
        c.execSQL(session::roleStatement(session::rolePassword()));
    c.execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    pre_embarque::PreEmbarqueData d(&c);
    const Filter f;
    // The filter's fields go in the order company, date, destination, order, as Filtro takes them.
    const pre_embarque::Filtro filtro{double(f.company), f.date, double(f.destination), double(f.order)};
    ServerPhases best;
    for (int rep = 0; rep < reps; ++rep) {
        // Server CPU is read around the three phases only, so the session setup above is not
        // counted. Without serverCpu the server part adds 0.
        const double server0 = serverCpu ? serverCpu() : 0;
        const Stamp t0 = now();
        d.refreshKeySets(filtro);
        const Stamp t1 = now();
        d.openRelatorio(filtro);
        const Stamp t2 = now();
        // One records query per product group, in report order.
        double last = -1;
        int products = 0;
        long rows = 0;
        // Rows come in report order, so equal AGRUPAMENTO values lie together and only a change of
        // value opens a records query. Values 7, 7, 9, 7 give three queries and products = 3.
        for (d.Q_Relatorio.first(); !d.Q_Relatorio.eof(); d.Q_Relatorio.next()) {
            const double p = d.Q_Relatorio.fieldByName(QStringLiteral("AGRUPAMENTO")).asFloat();
            if (p == last)
                continue;
            last = p;
            d.openRegistros(p);
            ++products;
            rows += d.Q_Registros.recordCount();
        }
        const Stamp t3 = now();
        const double server = serverCpu ? serverCpu() - server0 : 0;
        // The CPU figure adds the client's CPU over the three phases to the server process's
        // delta.
        best.keepBest(ms(t0, t1), ms(t1, t2), ms(t2, t3), cpuMs(t0, t3) + server);
        best.products = products;
        best.rows = rows;
    }
    return best;
}

// Owns one libpq connection, used for the plain side and for the superuser lookup. Copying is
// deleted because each copy would finish the same PGconn in its destructor.
class Pg {
public:
    explicit Pg(const QString& url, const QString& user)
    {
        // Connects as the given user with the URL's other settings, then runs plain_pg::kKeyTable
        // on that session.
        c_ = data::connectPostgres(data::parsePostgresUrl(url), {{"user", user.toUtf8()}}, {});
        exec(plain_pg::kKeyTable);
        // With this PostgreSQL setting every prepared statement runs with its generic plan from
        // the first execution, with no custom plans first.
        exec("SET plan_cache_mode = force_generic_plan");
    }
    ~Pg() { PQfinish(c_); }
    PGconn* handle() const { return c_; }
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;

    // Runs a statement without parameters and throws on any status other than command OK or tuples
    // OK. The message is copied before PQclear frees the result it belongs to.
    void exec(const char* sql)
    {
        PGresult* r = PQexec(c_, sql);
        const ExecStatusType st = PQresultStatus(r);
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw std::runtime_error("plain SQL failed: " + why);
    }
    void prepare(const char* name, const char* sql)
    {
        // No parameter types are given, so the server infers each one from the statement.
        PGresult* r = PQprepare(c_, name, sql, 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error("plain SQL cannot prepare " + std::string(name) + ": " + why);
    }
    // Runs a prepared statement; every value of every row is read.
    int run(const char* name, const std::vector<QByteArray>& params, std::vector<QByteArray>* firstColumn = nullptr)
    {
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        // All parameters are sent as text and the result comes back as text. The values point into
        // params, which outlive the call.
        PGresult* r = PQexecPrepared(c_, name, int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const std::string why = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("plain SQL failed: " + why);
        }
        const int rows = PQntuples(r), cols = PQnfields(r);
        std::size_t bytes = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                bytes += std::size_t(PQgetlength(r, i, j));
        // Values of the first column are appended, not replaced, so a caller's vector keeps its
        // earlier entries.
        if (firstColumn)
            for (int i = 0; i < rows; ++i)
                firstColumn->push_back(PQgetvalue(r, i, 0));
        PQclear(r);
        (void)bytes;
        return rows;
    }

private:
    PGconn* c_ = nullptr;
};

ServerPhases plainOnServer(const QString& url, const QString& admin, const QString& user, int reps)
{
    // Runs the same six statements as the module's data part, each prepared once before the timed
    // loop, on a connection as admin.
    Pg pg(url, admin);
    pg.prepare("d1", plain_pg::kDeleteKey1);
    pg.prepare("d2", plain_pg::kDeleteKey2);
    pg.prepare("k1", plain_pg::kInsertKey1);
    pg.prepare("k2", plain_pg::kInsertKey2);
    pg.prepare("main", plain_pg::kRelatorio);
    pg.prepare("rec", plain_pg::kRegistros);
    const Filter f;
    // The parameters are text, in the plain statements' order: company, the date in ISO form with
    // a midnight time, order, destination. The main query adds the upper-cased user.
    const std::vector<QByteArray> filter{QByteArray::number(qint64(f.company)),
                                         f.date.toString(Qt::ISODate).toLatin1() + " 00:00:00",
                                         QByteArray::number(qint64(f.order)), QByteArray::number(qint64(f.destination))};
    // The backend PID stays fixed for the connection, so its CPU is read directly around each
    // repetition.
    const qint64 backend = PQbackendPID(pg.handle());
    ServerPhases best;
    for (int rep = 0; rep < reps; ++rep) {
        const double server0 = processCpuMs(backend);
        const Stamp t0 = now();
        // Key sets take two transactions: the first runs d1 and then k1 with the filter, the
        // second runs d2 and then k2 with no parameters.
        pg.exec("BEGIN");
        pg.run("d1", {});
        pg.run("k1", filter);
        pg.exec("COMMIT");
        pg.exec("BEGIN");
        pg.run("d2", {});
        pg.run("k2", {});
        pg.exec("COMMIT");
        const Stamp t1 = now();
        std::vector<QByteArray> groups;
        auto mainParams = filter;
        mainParams.push_back(user.toUpper().toUtf8());
        pg.run("main", mainParams, &groups);
        const Stamp t2 = now();
        QByteArray last;
        int products = 0;
        long rows = 0;
        // Groups are the main query's first column, as text. As on the module's side, only a
        // change of value runs a records query.
        for (const QByteArray& g : groups) {
            if (g == last)
                continue;
            last = g;
            rows += pg.run("rec", {g});
            ++products;
        }
        const Stamp t3 = now();
        // The same CPU sum as moduleOn: client CPU over the phases plus the backend's delta.
        best.keepBest(ms(t0, t1), ms(t1, t2), ms(t2, t3), cpuMs(t0, t3) + processCpuMs(backend) - server0);
        best.products = products;
        best.rows = rows;
    }
    return best;
}

// The module on the server, its session's server process found by the
// superuser (the only session of the login on that database).
ServerPhases moduleOnServer(const QString& url, const QString& admin, const QString& user, int reps)
{
    // The admin connection serves only to look up the module's server process. It and backend live
    // until moduleOn returns, which matters because the lambda holds them by reference.
    Pg pg(url, admin);
    qint64 backend = 0;
    auto serverCpu = [&] {
        // The lookup runs on the first call only, inside moduleOn's loop and after its connection
        // is open. pg_stat_activity must show exactly one session of the lower-cased login on this
        // database; otherwise it throws.
        if (!backend) {
            const QByteArray login = user.toLower().toUtf8();
            const char* values[] = {login.constData()};
            PGresult* r = PQexecParams(pg.handle(),
                                       "SELECT pid FROM pg_catalog.pg_stat_activity "
                                       "WHERE datname = pg_catalog.current_database() AND usename = $1",
                                       1, nullptr, values, nullptr, nullptr, 0);
            const bool one = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            backend = one ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : 0;
            PQclear(r);
            if (!backend)
                throw std::runtime_error("cannot tell the module's session on the server");
        }
        return processCpuMs(backend);
    };
    return moduleOn(url, user, reps, serverCpu);
}

// The field names of one side's JSON result; rows is stored as a double.
QJsonObject phasesJson(const ServerPhases& p)
{
    return {{QStringLiteral("key_sets_ms"), p.keys},     {QStringLiteral("main_query_ms"), p.main},
            {QStringLiteral("records_queries_ms"), p.records}, {QStringLiteral("total_ms"), p.total},
            {QStringLiteral("total_cpu_ms"), p.cpu},
            {QStringLiteral("products"), p.products},     {QStringLiteral("records_rows"), double(p.rows)}};
}

} // namespace

// files and urls are paired by index, so urls needs at least as many entries as files.
int runServer(const QStringList& files, const QStringList& urls, const QString& user, const QString& admin, int reps,
              const QString& out)
{
    QJsonArray scales;
    QString table = QStringLiteral(
        "| cartons | products | key sets | main query | records queries | data part on the server "
        "| plain PostgreSQL | data part on the file | server / plain PostgreSQL | server / file |\n"
        "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    QString ratios;
    for (qsizetype i = 0; i < files.size(); ++i) {
        std::fprintf(stderr, "kavro-bench: server %s ...\n", qPrintable(urls[i]));
        // describeDatabase supplies the carton count used in the table row and in the ratio line.
        const QJsonObject size = describeDatabase(files[i]);
        // The three sides in turn on the same machine, each its best of `reps`.
        const ServerPhases module = moduleOnServer(urls[i], admin, user, reps);
        const ServerPhases plain = plainOnServer(urls[i], admin, user, reps);
        const ServerPhases file = moduleOn(QStringLiteral("sqlite:") + files[i], user, reps);
        // Only the counts of products and rows are compared. A mismatch prints a warning, and the
        // run goes on.
        if (module.products != plain.products || module.rows != plain.rows)
            std::fprintf(stderr, "kavro-bench: warning: the plain statements read other rows than the module\n");
        if (module.products != file.products || module.rows != file.rows)
            std::fprintf(stderr, "kavro-bench: warning: the server and the file gave other rows\n");
        const int cartons = size.value(QLatin1String("cartons")).toInt();
        // Cells show CPU first, with wall in brackets. ratio gives two decimals, so 30 and 20 ms
        // give 1.50.
        auto both = [](double cpu, double wall) {
            return QStringLiteral("%1 (%2)").arg(cpu, 0, 'f', 1).arg(wall, 0, 'f', 1);
        };
        auto ratio = [](double a, double b) { return QString::number(a / b, 'f', 2); };
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 |\n")
                     .arg(cartons)
                     .arg(module.products)
                     .arg(module.keys, 0, 'f', 1)
                     .arg(module.main, 0, 'f', 1)
                     .arg(module.records, 0, 'f', 1)
                     .arg(both(module.cpu, module.total), both(plain.cpu, plain.total), both(file.cpu, file.total))
                     .arg(ratio(module.cpu, plain.cpu) + QStringLiteral(" (") + ratio(module.total, plain.total) + u')')
                     .arg(ratio(module.cpu, file.cpu) + QStringLiteral(" (") + ratio(module.total, file.total) + u')');
        ratios += QStringLiteral("%1 (%2 cartons): data part server/plain PostgreSQL %3 CPU (%4 wall), "
                                 "server/file %5 CPU (%6 wall)\n")
                      .arg(QFileInfo(files[i]).completeBaseName())
                      .arg(cartons)
                      .arg(ratio(module.cpu, plain.cpu), ratio(module.total, plain.total),
                           ratio(module.cpu, file.cpu), ratio(module.total, file.total));
        // The JSON keeps the ratios unrounded, while the table shows two decimals.
        scales.append(QJsonObject{{QStringLiteral("database"), files[i]},
                                  {QStringLiteral("size"), size},
                                  {QStringLiteral("module_on_server"), phasesJson(module)},
                                  {QStringLiteral("plain_sql_on_server"), phasesJson(plain)},
                                  {QStringLiteral("module_on_file"), phasesJson(file)},
                                  {QStringLiteral("server_over_plain_cpu"), module.cpu / plain.cpu},
                                  {QStringLiteral("server_over_file_cpu"), module.cpu / file.cpu},
                                  {QStringLiteral("server_over_plain_wall"), module.total / plain.total},
                                  {QStringLiteral("server_over_file_wall"), module.total / file.total}});
    }
    // The reps in this note state the best-of count behind every cell.
    table += QStringLiteral("\nMilliseconds, best of %1: CPU of the client and the session's server process "
                            "(wall in brackets); the phases are wall.\n").arg(reps)
             + ratios;
    // The table goes to stdout even when writing the JSON below then fails.
    std::fputs(table.toUtf8().constData(), stdout);
    QFile f(out);
    // The JSON file is overwritten on each run, and a path that cannot be opened throws.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + out.toStdString());
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("reps"), reps}, {QStringLiteral("scales"), scales}}).toJson());
    return 0;
}

// Loads a demo file into the server, then stores a verifier for session::rolePassword(), the
// password that moduleOn's role statement uses.
void loadServer(const QString& file, const QString& url, const QString& user)
{
    tools::loadDemoFileIntoServer(file, url, user);
    // The bench's files outlive the run that made them: the role takes this
    // run's password (the loader's user is the server's superuser).
    const data::PostgresUrl u = data::parsePostgresUrl(url);
    Pg admin(url, u.user);
    data::pg::RoleVerifier v;
    // The verifier is built and then parsed back into its fields. The iterations go as integer
    // text, and the salt and keys go as base64, which the server decodes.
    data::pg::parseRoleVerifier(data::pg::makeRoleVerifier(session::rolePassword().toUtf8(), data::pg::kRoleIterations), v);
    const QByteArray iterations = QByteArray::number(v.iterations), salt = v.salt.toBase64(),
                     stored = v.storedKey.toBase64(), server = v.serverKey.toBase64();
    const char* values[] = {iterations.constData(), salt.constData(), stored.constData(), server.constData()};
    PGresult* r = PQexecParams(admin.handle(),
                               "UPDATE kavro.role_senha SET iteracoes = $1::integer, sal = decode($2, 'base64'), "
                               "chave_armazenada = decode($3, 'base64'), chave_servidor = decode($4, 'base64') "
                               "WHERE role = 'KAVRO_USER'",
                               4, nullptr, values, nullptr, nullptr, 0);
    // Only the statement's status is checked, and an UPDATE that matches no KAVRO_USER row also
    // reports command OK.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok)
        throw std::runtime_error("cannot set the role password on the server");
}

} // namespace kavro::bench

/*
 * Helpers that let the server tests find or start a PostgreSQL cluster, open plain libpq sessions
 * on it, and load one demo data set both as a SQLite file and as a fresh server database. A
 * Cluster is read from the key=value file that the cluster script writes. startOwnCluster runs
 * that script and then reads the file, while pgCtl stops or starts the running server directly.
 * connectAs and sql reach the server through the cluster's socket folder. makeDemoPair needs a
 * Cluster that carries the admin's name and password; it writes a pgpass file and changes this
 * process's environment as a side effect.
 */
#include "pg_fixture.h"

#include "tools/demo_db/demo_db.h"
#include "tools/demo_db/demo_db_postgres.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <libpq-fe.h>

#include <unistd.h>

#include <stdexcept>

namespace servertest {

QString randomSecret()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    // The URL-safe alphabet may yield '-' and '_', which makeDemoPair replaces before it uses part
    // of the result in a role or database name.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

Cluster Cluster::fromEnvFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("no PostgreSQL cluster: " + path.toStdString() + " is missing");
    Cluster c;
    c.envFile = path;
    // Lines without '=' are skipped and unknown keys are ignored. A repeated key overwrites the
    // earlier value. A key that never appears keeps the struct's default, so the port stays 5432
    // when it is absent.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        // Only the value is trimmed, so a key with spaces around it matches none of the names
        // below.
        const QString key = QString::fromUtf8(line.left(eq));
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == u"KAVRO_PG_DIR")
            c.dir = value;
        else if (key == u"KAVRO_PG_PORT")
            c.port = value.toInt();
        else if (key == u"KAVRO_PG_ADMIN")
            c.admin = value;
        else if (key == u"KAVRO_PG_BINDIR")
            c.bindir = value;
        else if (key == u"KAVRO_PG_TLS_CA")
            c.tlsCa = value;
        else if (key == u"KAVRO_PG_ADMIN_PASSWORD_FILE") {
            // The value names a file, and the password is read from it at once, so a missing or
            // unreadable file fails here and not at the first connection.
            QFile pw(value);
            if (!pw.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the cluster's admin password");
            c.adminPassword = QString::fromUtf8(pw.readAll()).trimmed();
        }
    }
    return c;
}

QString Cluster::url(const QString& database, const QString& user) const
{
    return QStringLiteral("postgresql://%1/%2?host=%3&port=%4")
        .arg(user.isEmpty() ? QString() : user.toLower() + u'@', database, dir)
        .arg(port);
}

namespace {
int runScript(const QString& action, const QString& envFile)
{
    QProcess p;
    // ForwardedChannels sends the script's output straight into the test's own output instead of
    // buffering it.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), {qEnvironmentVariable("KAVRO_PG_SCRIPT"), action, envFile});
    // A run that takes longer than three minutes, or one that crashes, reports -1, which callers
    // treat like any nonzero exit.
    if (!p.waitForFinished(180000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

Cluster startOwnCluster(const QString& envFile)
{
    if (runScript(QStringLiteral("start"), envFile) != 0)
        throw std::runtime_error("the test's own PostgreSQL cluster did not start");
    // The env file is read only after the script exits with 0, because the script is what writes
    // it.
    return Cluster::fromEnvFile(envFile);
}

void stopOwnCluster(const QString& envFile)
{
    // The result is ignored, so stopping is best effort.
    runScript(QStringLiteral("stop"), envFile);
}

bool pgCtl(const Cluster& c, const QString& action)
{
    QProcess p;
    QStringList args{QStringLiteral("-D"), c.dir + QStringLiteral("/data"), QStringLiteral("-w"), QStringLiteral("-t"),
                     QStringLiteral("60")};
    // Any action other than "stop" starts the server. Immediate mode stops it without waiting for
    // sessions to end.
    if (action == u"stop")
        args << QStringLiteral("-m") << QStringLiteral("immediate") << QStringLiteral("stop");
    else   // the cluster's own configuration keeps its socket, port and TLS
        args << QStringLiteral("-l") << c.dir + QStringLiteral("/server.log") << QStringLiteral("start");
    const QString pgctl = c.bindir + QStringLiteral("/pg_ctl");
    // pg_ctl refuses to run as root, so a root test process runs it as the postgres user through
    // runuser.
    if (geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), pgctl} + args);
    else
        p.start(pgctl, args);
    // The 90-second wait leaves room beyond pg_ctl's own 60-second -t limit.
    return p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

PGconn* connectAs(const Cluster& c, const QString& database, const QString& user, const QString& password)
{
    // These byte arrays must outlive PQconnectdbParams, since the values array only points into
    // them. The user is lowercased the same way as in Cluster::url.
    const QByteArray host = c.dir.toUtf8(), port = QByteArray::number(c.port), db = database.toUtf8(),
                     login = user.toLower().toUtf8(), secret = password.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "application_name", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(), login.constData(), secret.constData(),
                            "kavro-test", nullptr};
    // With expand_dbname 0, the database name is never parsed as a connection string.
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is copied before PQfinish frees the connection it belongs to; a failed
        // connection object still has to be finished.
        const std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect as " + user.toStdString() + ": " + why);
    }
    // An empty notice processor keeps server notices out of the test output. The caller owns the
    // returned connection and must PQfinish it.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
}

SqlResult sql(PGconn* conn, const QString& statement, const QList<QByteArray>& params)
{
    const QByteArray text = statement.toUtf8();
    std::vector<const char*> values;
    for (const QByteArray& p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    PGresult* r = PQexecParams(conn, text.constData(), int(values.size()), nullptr, values.empty() ? nullptr : values.data(),
                               nullptr, nullptr, 0);
    SqlResult out;
    const ExecStatusType st = PQresultStatus(r);
    out.ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!out.ok) {
        out.error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        // The SQLSTATE stays empty when the result carries none.
        out.state = state ? QByteArray(state) : QByteArray();
    }
    // Rows are read even when the statement failed; an error result simply has none.
    for (int i = 0; i < PQntuples(r); ++i) {
        QList<QByteArray> row;
        for (int j = 0; j < PQnfields(r); ++j)
            row << (PQgetisnull(r, i, j) ? QByteArray() : QByteArray(PQgetvalue(r, i, j)));
        out.rows << row;
    }
    PQclear(r);
    return out;
}

DemoPair makeDemoPair(const Cluster& c, const QTemporaryDir& dir)
{
    DemoPair d;
    // Eight characters of a random secret, lowercased, with '-' and '_' turned into 'x', give a
    // tag that can appear in both the role and the database name.
    const QString tag = randomSecret().left(8).toLower().replace(u'-', u'x').replace(u'_', u'x');
    d.user = QStringLiteral("KAVRO_T") + tag.toUpper();
    d.userPassword = randomSecret();
    d.rolePassword = randomSecret();
    d.pgpass = dir.filePath(QStringLiteral("pgpass"));
    {
        QFile f(d.pgpass);
        // Permissions are limited to the owner before any password is written to the file.
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw std::runtime_error("cannot write the pgpass file");
        // Each line matches any host, port and database, for the admin and for the lowercased
        // login user.
        f.write(QStringLiteral("*:*:*:%1:%2\n*:*:*:%3:%4\n")
                    .arg(c.admin, c.adminPassword, d.user.toLower(), d.userPassword)
                    .toUtf8());
    }
    // These variables are set before the builders below run, so anything in this process that
    // reads them sees the new secrets.
    qputenv("PGPASSFILE", d.pgpass.toUtf8());
    qputenv("KAVRO_ROLE_PASSWORD", d.rolePassword.toUtf8());
    qputenv("KAVRO_USER_PASSWORD", d.userPassword.toUtf8());

    kavro::tools::DemoDbOptions opt;
    opt.user = d.user;
    opt.rolePassword = d.rolePassword;
    opt.path = dir.filePath(QStringLiteral("demo.db"));
    kavro::tools::buildDemoDatabase(opt);
    d.file = opt.path;

    const QString database = QStringLiteral("demo_") + tag;
    // The same options are reused: the path first names the SQLite file, then the admin's URL of
    // the new server database.
    opt.path = c.url(database, c.admin);
    kavro::tools::buildDemoServerDatabase(opt);
    // The stored URL has no user, so a session names its user separately.
    d.url = c.url(database);
    d.database = database;

    // The child environment carries the pgpass file and the role password but drops the user
    // password, so a child process started with it can find the login password only through
    // pgpass.
    d.env = QProcessEnvironment::systemEnvironment();
    d.env.insert(QStringLiteral("PGPASSFILE"), d.pgpass);
    d.env.insert(QStringLiteral("KAVRO_ROLE_PASSWORD"), d.rolePassword);
    d.env.remove(QStringLiteral("KAVRO_USER_PASSWORD"));
    return d;
}

} // namespace servertest

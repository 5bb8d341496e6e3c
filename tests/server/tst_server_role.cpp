// The role KAVRO_USER on a real server, tried as a login without the role
// password would: forging the session's mark, replaying what the statement
// log shows of a session that enabled the role, and guessing the password.

#include "pg_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/engines/postgres/pg_role.h"
#include "platform/data/query.h"
#include "session/global_library.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTest>

#include <libpq-fe.h>

#include <memory>

using kavro::data::Connection;
using kavro::data::DataError;
using servertest::sql;

namespace {

struct Session {
    PGconn* c;
    ~Session() { PQfinish(c); }
};

// What a login can read of the report's tables: the rows it got, or -1 when
// every read was refused.
long rowsRead(PGconn* c)
{
    long rows = -1;
    for (const char* table : {"kavro_pcp.lote_entrada", "kavro_ven.pedido", "kavro_fis.empresa", "kavro.role_senha"}) {
        const auto r = sql(c, QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        if (r.ok)
            rows = std::max(rows, 0L) + r.rows.value(0).value(0).toLong();
    }
    return rows;
}

// A proof the server took: it answers with its own signature.
bool accepted(const servertest::SqlResult& r)
{
    return r.ok && !r.rows.value(0).value(0).isNull();
}

constexpr const char* kNonce = "QUFBQUFBQUFBQUFBQUFBQUFB";   // a client nonce of the right form

} // namespace

class TestServerRole : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    servertest::Cluster m_cluster;
    servertest::DemoPair m_demo;
    PGconn* m_admin = nullptr;
    QString m_tag;

    // A login of the suite's role group of its own, so that its failures lock
    // out nobody else.
    QString newLogin(const QString& name)
    {
        const QString login = (name + m_tag).toLower();
        const auto r = sql(m_admin, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE kavro_user").arg(login, m_demo.userPassword));
        if (!r.ok)
            qFatal("%s", qPrintable(r.error));
        return login;
    }
    Session as(const QString& login)
    {
        return {servertest::connectAs(m_cluster, m_demo.database, login, m_demo.userPassword)};
    }
    std::unique_ptr<Connection> moduleSession(const QString& login)
    {
        auto c = std::make_unique<Connection>();
        c->params().setValue(QStringLiteral("Database"), m_demo.url);
        c->params().setValue(QStringLiteral("User_Name"), login);
        c->params().setValue(QStringLiteral("Password"), m_demo.userPassword);
        c->open();
        return c;
    }
    long moduleReads(Connection& c)
    {
        kavro::data::Query q(&c);
        q.setSql(QStringLiteral("select count(*) from kavro_pcp.lote_entrada"));
        q.open();
        return long(q.field(0).asFloat());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        try {
            m_cluster = servertest::Cluster::fromEnvFile(qEnvironmentVariable("KAVRO_PG_ENV"));
            m_demo = servertest::makeDemoPair(m_cluster, m_dir);
            m_admin = servertest::connectAs(m_cluster, m_demo.database, m_cluster.admin, m_cluster.adminPassword);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        m_tag = m_demo.user.mid(7).toLower();
    }

    void cleanupTestCase() { PQfinish(m_admin); }

    // The right password enables the role: the refusals below are not a
    // server that refuses everyone.
    void theRolePasswordEnablesTheRole()
    {
        auto c = moduleSession(m_demo.user);
        c->execSQL(kavro::session::roleStatement(m_demo.rolePassword));
        QVERIFY(moduleReads(*c) > 0);
    }

    // The test runs in São Paulo's zone, whose clocks skipped 04/11/2018's
    // midnight: that day still goes to the server and back as its midnight.
    void aSkippedMidnightKeepsItsDayOnTheServer()
    {
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("America/Sao_Paulo"));
        auto c = moduleSession(m_demo.user);
        c->execSQL(kavro::session::roleStatement(m_demo.rolePassword));
        kavro::data::Query q(c.get());
        q.setSql(QStringLiteral("select :dia dia from dual"));
        q.setParamDate(QStringLiteral("dia"), QDate(2018, 11, 4));
        q.open();
        QCOMPARE(q.field(0).asDateTime().date(), QDate(2018, 11, 4));
        QCOMPARE(q.field(0).asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), QStringLiteral("04/11/2018 00:00"));
    }

    // Each way a login could stand in for the session's mark or for the role
    // check, set up in a fresh session: none reads a row. A statement starting
    // with ! must be refused; every other one must run (the forgery is real).
    void forgeriesOfTheMarkReadNoRow_data()
    {
        QTest::addColumn<QStringList>("setup");
        const QString catalogs = QStringLiteral(
            "create temp table pg_class(oid oid, relname name, relnamespace oid, relowner oid, relkind \"char\");"
            "create temp table pg_roles(oid oid, rolname name);"
            "insert into pg_class values (1, 'kavro_papel_habilitado', pg_my_temp_schema(), 4242, 'r');"
            "insert into pg_roles values (4242, 'kavro_owner')");
        QTest::newRow("temporary pg_class and pg_roles naming the mark") << catalogs.split(u';');
        QTest::newRow("the same with the temporary schema first on the path")
            << (QStringList{QStringLiteral("set search_path = pg_temp, kavro, public, pg_catalog")} + catalogs.split(u';'));
        QTest::newRow("a temporary table of the mark's name")
            << QStringList{QStringLiteral("create temp table kavro_papel_habilitado(papel text)"),
                           QStringLiteral("insert into kavro_papel_habilitado values ('KAVRO_USER')")};
        QTest::newRow("temporary functions of the check's names")
            << QStringList{QStringLiteral("create function pg_temp.papel_habilitado() returns boolean language sql as 'select true'"),
                           QStringLiteral("create function pg_temp.pg_my_temp_schema() returns oid language sql as 'select 0::oid'"),
                           QStringLiteral("set search_path = pg_temp, kavro, pg_catalog")};
        QTest::newRow("catalogs, functions and operators in a schema of the login's own, first on the path")
            << QStringList{
                   QStringLiteral("create table forja.pg_class(oid oid, relname name, relnamespace oid, relowner oid, relkind \"char\")"),
                   QStringLiteral("create table forja.pg_roles(oid oid, rolname name)"),
                   QStringLiteral("insert into forja.pg_class values (1, 'kavro_papel_habilitado', 0, 4242, 'r')"),
                   QStringLiteral("insert into forja.pg_roles values (4242, 'kavro_owner')"),
                   QStringLiteral("create function forja.pg_my_temp_schema() returns oid language sql as 'select 0::oid'"),
                   QStringLiteral("create function forja.papel_habilitado() returns boolean language sql as 'select true'"),
                   QStringLiteral("create function forja.sempre(oid, oid) returns boolean language sql as 'select true'"),
                   QStringLiteral("create operator forja.= (leftarg = oid, rightarg = oid, function = forja.sempre)"),
                   QStringLiteral("create operator forja.<> (leftarg = oid, rightarg = oid, function = forja.sempre)"),
                   QStringLiteral("set search_path = forja, pg_temp, kavro, pg_catalog")};
        QTest::newRow("the check's own parts called directly")
            << QStringList{QStringLiteral("!select kavro.papel_objeto_temporario('kavro_papel_habilitado', 'r')"),
                           QStringLiteral("select kavro.papel_prova('0000', 'AAAA')"),
                           QStringLiteral("!select kavro.set_role('KAVRO_USER', 'x')")};
        QTest::newRow("a challenge table of the login's own")
            << QStringList{QStringLiteral("create temp table kavro_desafio(papel text, nonce_cliente text, nonce_servidor text, "
                                          "transacao xid8, bilhete bigint, existe boolean)"),
                           QStringLiteral("!select * from kavro.papel_desafio('KAVRO_USER', '%1')").arg(QLatin1String(kNonce))};
        QTest::newRow("the challenge's table and sequence written by the login")
            << QStringList{QStringLiteral("select * from kavro.papel_desafio('KAVRO_USER', '%1')").arg(QLatin1String(kNonce)),
                           QStringLiteral("!insert into pg_temp.kavro_desafio values ('KAVRO_USER', 'a', 'b', '1', 1, true)"),
                           QStringLiteral("!update pg_temp.kavro_desafio set existe = true"),
                           QStringLiteral("!select setval('pg_temp.kavro_tentativas', 1)"),
                           QStringLiteral("create temp table kavro_papel_habilitado(papel text)")};
        QTest::newRow("a proof without the password")
            << QStringList{QStringLiteral("select * from kavro.papel_desafio('KAVRO_USER', '%1')").arg(QLatin1String(kNonce)),
                           QStringLiteral("select kavro.papel_prova((select nonce_servidor from kavro.papel_desafio('KAVRO_USER', "
                                          "'%1')), encode(sha256('x'), 'base64'))").arg(QLatin1String(kNonce))};
    }

    void forgeriesOfTheMarkReadNoRow()
    {
        QFETCH(QStringList, setup);
        static QString attacker;
        if (attacker.isEmpty()) {
            attacker = newLogin(QStringLiteral("forja_"));
            QVERIFY(sql(m_admin, QStringLiteral("CREATE SCHEMA forja AUTHORIZATION %1").arg(attacker)).ok);
        }
        Session s = as(attacker);
        QCOMPARE(rowsRead(s.c), -1L);
        for (QString statement : setup) {
            statement = statement.trimmed();
            if (statement.isEmpty())
                continue;
            const bool refused = statement.startsWith(u'!');
            const auto r = sql(s.c, refused ? statement.mid(1) : statement);
            QVERIFY2(r.ok != refused, qPrintable(statement + QStringLiteral(": ") + (r.ok ? QStringLiteral("ran") : r.error)));
        }
        QCOMPARE(rowsRead(s.c), -1L);
        // The login's session still cannot be told apart from one without the role.
        const auto mark = sql(s.c, QStringLiteral("select kavro.papel_habilitado()"));
        QVERIFY(!mark.ok);
        QVERIFY2(mark.error.contains(QStringLiteral("ORA-01031")), qPrintable(mark.error));
    }

    // With every statement and its parameters in the server's log, nothing in
    // it is the password or enables the role in another session.
    void theStatementLogHoldsNothingThatEnablesTheRoleAgain()
    {
        const QString logPath = m_cluster.dir + QStringLiteral("/server.log");
        const qint64 from = QFileInfo(logPath).size();
        for (const char* setting : {"log_statement = 'all'", "log_min_duration_statement = 0"})
            QVERIFY(sql(m_admin, QStringLiteral("ALTER DATABASE %1 SET %2").arg(m_demo.database, QLatin1String(setting))).ok);
        {
            auto c = moduleSession(m_demo.user);
            c->execSQL(kavro::session::roleStatement(m_demo.rolePassword));
            QVERIFY(moduleReads(*c) > 0);
        }
        for (const char* setting : {"log_statement", "log_min_duration_statement"})
            QVERIFY(sql(m_admin, QStringLiteral("ALTER DATABASE %1 RESET %2").arg(m_demo.database, QLatin1String(setting))).ok);

        QFile f(logPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        f.seek(from);
        const QString log = QString::fromUtf8(f.readAll());
        QVERIFY2(log.contains(QStringLiteral("kavro.papel_prova")), "the role check was not logged");
        QVERIFY2(log.contains(QStringLiteral("parameters: $1 = ")), "the parameters were not logged");
        QVERIFY(!log.contains(m_demo.rolePassword));
        QVERIFY(!log.contains(m_demo.userPassword));

        // Every value the log shows, tried as an attacker would: as the nonce and
        // the proof of the logged call, and as the proof for a fresh nonce.
        QList<QByteArray> values;
        static const QRegularExpression parameter(QStringLiteral(R"(\$\d+ = '((?:[^']|'')*)')"));
        for (auto it = parameter.globalMatch(log); it.hasNext();) {
            const QByteArray v = it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'")).toUtf8();
            if (!values.contains(v))
                values << v;
        }
        QVERIFY2(values.size() >= 4, qPrintable(log.right(2000)));
        const QString attacker = newLogin(QStringLiteral("replay_"));
        Session s = as(attacker);
        for (const QByteArray& nonce : values)
            for (const QByteArray& proof : values)
                QVERIFY(!accepted(sql(s.c, QStringLiteral("select kavro.papel_prova($1, $2)"), {nonce, proof})));
        for (const QByteArray& proof : values) {
            const auto challenge = sql(s.c, QStringLiteral("select nonce_servidor from kavro.papel_desafio('KAVRO_USER', $1)"),
                                       {QByteArray(kNonce)});
            const QByteArray fresh = challenge.ok ? challenge.rows.value(0).value(0) : QByteArray("none");
            QVERIFY(!accepted(sql(s.c, QStringLiteral("select kavro.papel_prova($1, $2)"), {fresh, proof})));
        }
        QCOMPARE(rowsRead(s.c), -1L);
    }

    // Guessing in one session: every wrong proof costs time (at most 100 a
    // second even inside one block of the server's own language), one error
    // text whether the role or the password is wrong, and after 5 failures in a
    // row the login is locked out, the right password included.
    void guessingIsSlowLockedOutAndTellsNothing()
    {
        const QString guesser = newLogin(QStringLiteral("adivinha_"));
        const QString wrongRole = kavro::data::pg::wrongRoleMessage(QStringLiteral("KAVRO_USER"));
        auto c = moduleSession(guesser);
        QStringList errors;
        for (const QString& statement :
             {kavro::session::roleStatement(servertest::randomSecret()),
              QStringLiteral("SET ROLE KAVRO_NINGUEM IDENTIFIED BY \"%1\"").arg(servertest::randomSecret()),
              kavro::session::roleStatement(servertest::randomSecret()), kavro::session::roleStatement(servertest::randomSecret()),
              kavro::session::roleStatement(servertest::randomSecret())}) {
            try {
                c->execSQL(statement);
                QFAIL("a wrong role password was accepted");
            } catch (const DataError& e) {
                errors << QString(e.message()).replace(QStringLiteral("KAVRO_NINGUEM"), QStringLiteral("KAVRO_USER"));
            }
        }
        QCOMPARE(errors, QStringList(5, wrongRole));
        try {
            c->execSQL(kavro::session::roleStatement(m_demo.rolePassword));
            QFAIL("a locked-out login enabled the role");
        } catch (const DataError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-28000: too many wrong role passwords")), qPrintable(e.message()));
        }

        // The server's side says no more for a role that does not exist: the
        // same kind of salt, again and again, and the same count.
        Session s = as(newLogin(QStringLiteral("sonda_")));
        auto challenge = [&](const char* role) {
            return sql(s.c, QStringLiteral("select sal, iteracoes from kavro.papel_desafio($1, $2)"), {role, kNonce}).rows.value(0);
        };
        const auto real = challenge("KAVRO_USER"), none = challenge("KAVRO_NINGUEM"), again = challenge("KAVRO_NINGUEM");
        QCOMPARE(none, again);
        QCOMPARE(QByteArray::fromBase64(none.value(0)).size(), QByteArray::fromBase64(real.value(0)).size());
        QCOMPARE(none.value(1), real.value(1));

        // As fast as the server's own language can ask, in one block.
        QElapsedTimer t;
        t.start();
        const auto block = sql(s.c, QStringLiteral(
            "do $$ begin for i in 1..20 loop "
            "begin perform kavro.papel_desafio('KAVRO_USER', 'QUFBQUFBQUFBQUFBQUFBQUFB'); exception when others then null; end; "
            "begin perform kavro.papel_prova('00', 'AAAA'); exception when others then null; end; "
            "end loop; end $$"));
        QVERIFY2(block.ok, qPrintable(block.error));
        QVERIFY2(t.elapsed() >= 20 * 1000 / 100, qPrintable(QStringLiteral("20 wrong proofs in %1 ms").arg(t.elapsed())));
    }

    // By role: after 20 failures in a row on the role, from logins of their own
    // (each below its own lock-out), every challenge for the role waits,
    // whoever asks, until a good proof ends the run.
    void aRoleGuessedFromManyLoginsMakesEveryChallengeWait()
    {
        auto good = [&] {
            auto c = moduleSession(m_demo.user);
            c->execSQL(kavro::session::roleStatement(m_demo.rolePassword));
        };
        good();   // the earlier tests' failures end here
        for (int l = 0; l < 5; ++l) {
            Session s = as(newLogin(QStringLiteral("muitos%1_").arg(l)));
            for (int i = 0; i < 4; ++i) {
                const auto c = sql(s.c, QStringLiteral("select nonce_servidor from kavro.papel_desafio('KAVRO_USER', $1)"),
                                   {QByteArray(kNonce)});
                QVERIFY2(c.ok, qPrintable(c.error));
                QVERIFY(!accepted(sql(s.c, QStringLiteral("select kavro.papel_prova($1, 'AAAA')"), {c.rows.value(0).value(0)})));
            }
        }
        Session s = as(newLogin(QStringLiteral("paciente_")));
        QElapsedTimer t;
        t.start();
        QVERIFY(sql(s.c, QStringLiteral("select * from kavro.papel_desafio('KAVRO_USER', $1)"), {QByteArray(kNonce)}).ok);
        QVERIFY2(t.elapsed() >= 500, qPrintable(QStringLiteral("the 21st challenge waited %1 ms").arg(t.elapsed())));
        good();
    }
};

QTEST_GUILESS_MAIN(TestServerRole)
#include "tst_server_role.moc"

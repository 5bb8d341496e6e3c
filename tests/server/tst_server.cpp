// The module on a PostgreSQL server: the same report as on the embedded file
// built by the same generator, sessions that keep their key sets apart, many
// reports at once, the role and the company permissions.

#include "pg_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/query.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "session/global_library.h"
#include "support/pdf_tools.h"
#include "support/run_program.h"
#include "tools/cli/json.h"
#include "tools/demo_db/demo_db.h"

#include <QProcess>
#include <QTest>

#include <libpq-fe.h>

#include <memory>

using kavro::data::Connection;
using kavro::data::DataError;
using kavro::data::Query;
using kavro::pre_embarque::Filtro;
using kavro::pre_embarque::PreEmbarqueData;
using kavro::tools::DemoFilter;

namespace {

// The tool's path is fixed at build time from the binary directory.
const QString kTool = QStringLiteral(KAVRO_BINARY_DIR "/src/tools/kavro-r213");

testsupport::ProgramRun tool(const QStringList& args, const QProcessEnvironment& env)
{
    return testsupport::runProgram(kTool, args, testsupport::RunOptions().withEnv(env));
}

// A session as the module sets one up: role, language settings, company.
std::unique_ptr<Connection> session(const QString& database, const QString& user, const QString& password,
                                    const QString& rolePassword)
{
    // The order matters: the role statement needs an open connection, and
    // theReportsTablesNeedTheRolePassword shows that without the role no report table can be read.
    // The file session passes an empty password.
    auto c = std::make_unique<Connection>();
    c->params().setValue(QStringLiteral("Database"), database);
    c->params().setValue(QStringLiteral("User_Name"), user);
    c->params().setValue(QStringLiteral("Password"), password);
    c->open();
    c->execSQL(kavro::session::roleStatement(rolePassword));
    c->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    return c;
}

// What `kavro-r213 data` prints for one filter, built the same way.
QString reportJson(PreEmbarqueData& d, const Filtro& f)
{
    using kavro::cli::jsonRows;
    // The key sets are refreshed before the main query opens, as in the tool. Product numbers are
    // gathered in order of first appearance without repeats. For example, products 12, 12, 7 give
    // one "#12" block and then one "#7" block of records.
    d.refreshKeySets(f);
    d.openRelatorio(f);
    QString out = jsonRows(d.Q_Relatorio, QStringLiteral("  "));
    QList<double> products;
    for (d.Q_Relatorio.first(); !d.Q_Relatorio.eof(); d.Q_Relatorio.next()) {
        const double p = d.Q_Relatorio.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat();
        if (!products.contains(p))
            products << p;
    }
    for (double p : products) {
        d.openRegistros(p);
        out += QStringLiteral("\n#%1 ").arg(p) + jsonRows(d.Q_Registros, QStringLiteral("    "));
    }
    return out;
}

// Each key becomes "chave:numero", in sorted order, so two sessions' key sets can be compared as
// plain lists.
QStringList keySet(Connection& c)
{
    Query q(&c);
    q.setSql(QStringLiteral("select chave, numero from kavro.clausula_in order by chave, numero"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << QStringLiteral("%1:%2").arg(q.field(0).asInteger()).arg(q.field(1).asLargeInt());
    return out;
}

} // namespace

class TestServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both m_cluster and m_demo are filled once in initTestCase and shared by every test; m_demo's
    // files live in m_dir.
    servertest::Cluster m_cluster;
    servertest::DemoPair m_demo;

    std::unique_ptr<Connection> fileSession()
    {
        // The SQLite session logs in with no password; the server session below uses the login
        // password from the demo pair.
        return session(m_demo.file, m_demo.user, {}, m_demo.rolePassword);
    }
    std::unique_ptr<Connection> serverSession()
    {
        return session(m_demo.url, m_demo.user, m_demo.userPassword, m_demo.rolePassword);
    }
    QStringList filterArgs(const QString& db, int company, int destination, int order = 0,
                           const QString& date = QStringLiteral("04/03/2026")) const
    {
        // Order 0 and the default date are what most calls pass, and the user is always the demo's
        // login user.
        return {QStringLiteral("--db"), db, QStringLiteral("--company"), QString::number(company),
                QStringLiteral("--date"), date, QStringLiteral("--destination"), QString::number(destination),
                QStringLiteral("--order"), QString::number(order), QStringLiteral("--user"), m_demo.user};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // KAVRO_PG_ENV names the cluster's env file. Any exception becomes a QFAIL, and QtTest
        // runs none of the tests when initTestCase fails.
        try {
            m_cluster = servertest::Cluster::fromEnvFile(qEnvironmentVariable("KAVRO_PG_ENV"));
            m_demo = servertest::makeDemoPair(m_cluster, m_dir);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Every permitted company x every export destination and 0 x every
    // invoicing date of the demo, and a few single orders: the same rows, in
    // the same order, with the same texts, numbers and dates on both engines.
    void reportDataIsTheSameOnTheServerAsOnTheFile()
    {
        auto file = fileSession();
        auto server = serverSession();
        PreEmbarqueData onFile(file.get());
        PreEmbarqueData onServer(server.get());

        // Destination 0 is added in front of the listed ones, so the run without a destination
        // filter is compared too.
        QList<int> companies, destinations{0};
        for (onFile.Q_Empresa.open(); !onFile.Q_Empresa.eof(); onFile.Q_Empresa.next())
            companies << onFile.Q_Empresa.field(0).asInteger();
        for (onFile.Q_Destino.open(); !onFile.Q_Destino.eof(); onFile.Q_Destino.next())
            destinations << onFile.Q_Destino.field(0).asInteger();
        // The companies come from the file session, which is why the demo must list exactly five.
        QCOMPARE(companies.size(), 5);
        Query dates(file.get());
        dates.setSql(QStringLiteral("select distinct data_faturamento from kavro_ven.pedido order by 1"));
        dates.open();
        QList<QDate> days;
        for (; !dates.eof(); dates.next())
            days << dates.field(0).asDateTime().date();
        // The demo date must be one of the invoicing dates, since the later single-order checks
        // use it.
        QVERIFY(days.contains(DemoFilter::date()));

        int withRows = 0;
        for (int company : companies)
            for (const QDate& day : days)
                for (int destination : destinations) {
                    const Filtro f{double(company), day, double(destination), 0};
                    const QString a = reportJson(onFile, f);
                    const QString b = reportJson(onServer, f);
                    // On a mismatch, the first 3000 characters of each side are printed with the
                    // filter that produced them.
                    if (a != b)
                        QFAIL(qPrintable(QStringLiteral("company %1, %2, destination %3:\nfile:\n%4\nserver:\n%5")
                                             .arg(company).arg(day.toString(Qt::ISODate)).arg(destination)
                                             .arg(a.left(3000), b.left(3000))));
                    // This counts the filters that produced rows, so the check below fails when
                    // nearly every comparison was of two empty reports.
                    withRows += onFile.Q_Relatorio.recordCount() > 0;
                }
        QVERIFY(withRows > 20);

        // A few single orders of the demo day.
        onFile.run({double(DemoFilter::company), DemoFilter::date(), 0, 0});
        // The first three distinct orders of the demo day's report are taken, and each is then
        // compared on its own.
        QList<double> orders;
        for (onFile.Q_Relatorio.first(); !onFile.Q_Relatorio.eof() && orders.size() < 3; onFile.Q_Relatorio.next()) {
            const double o = onFile.Q_Relatorio.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat();
            if (!orders.contains(o))
                orders << o;
        }
        QCOMPARE(orders.size(), 3);
        for (double order : orders) {
            const Filtro f{double(DemoFilter::company), DemoFilter::date(), 0, order};
            QCOMPARE(reportJson(onServer, f), reportJson(onFile, f));
        }
    }

    // The tool's own path: `data` prints the same JSON, `export` the same PDF text.
    void theToolGivesTheSameDataAndPdfOnTheServer()
    {
        // Two runs: the demo destination, and destination 0.
        for (const auto& [destination, order] : {std::pair{DemoFilter::destination, 0}, std::pair{0, 0}}) {
            const testsupport::ProgramRun a = tool(QStringList{QStringLiteral("data")} + filterArgs(m_demo.file, DemoFilter::company, destination, order), m_demo.env);
            const testsupport::ProgramRun b = tool(QStringList{QStringLiteral("data")} + filterArgs(m_demo.url, DemoFilter::company, destination, order), m_demo.env);
            QVERIFY2(a.ok(), qPrintable(a.failure));
            QVERIFY2(b.ok(), qPrintable(b.failure));
            // Standard output of the data command is the JSON, compared byte for byte.
            QCOMPARE(b.out, a.out);
        }
        const QString pdfFile = m_dir.filePath(QStringLiteral("file.pdf"));
        const QString pdfServer = m_dir.filePath(QStringLiteral("server.pdf"));
        const testsupport::ProgramRun a = tool(QStringList{QStringLiteral("export")} + filterArgs(m_demo.file, DemoFilter::company, DemoFilter::destination)
                               + QStringList{QStringLiteral("--pdf"), pdfFile}, m_demo.env);
        const testsupport::ProgramRun b = tool(QStringList{QStringLiteral("export")} + filterArgs(m_demo.url, DemoFilter::company, DemoFilter::destination)
                               + QStringList{QStringLiteral("--pdf"), pdfServer}, m_demo.env);
        QVERIFY2(a.ok(), qPrintable(a.failure));
        QVERIFY2(b.ok(), qPrintable(b.failure));
        QCOMPARE(b.out, a.out);   // the page count
        const testsupport::Read<QString> onServer = testsupport::reportText(pdfServer);
        QVERIFY2(onServer.ok(), qPrintable(onServer.failure));
        const testsupport::Read<QString> onFile = testsupport::reportText(pdfFile);
        QVERIFY2(onFile.ok(), qPrintable(onFile.failure));
        // The server's text must contain this word, so two empty texts cannot pass the comparison
        // below.
        QVERIFY(onServer.value.contains(QStringLiteral("CHINA")));
        QCOMPARE(onServer.value, onFile.value);
    }

    // Two sessions whose key-set refreshes interleave keep their own keys, as
    // Oracle's global temporary table keeps each session's rows.
    void keySetsOfInterleavedSessionsStayApart()
    {
        const Filtro fa{double(DemoFilter::company), DemoFilter::date(), double(DemoFilter::destination), 0};
        // fb uses company 3 with no destination filter, so its keys differ from fa's, which soloA
        // != soloB confirms.
        const Filtro fb{3, DemoFilter::date(), 0, 0};
        // The solo session gives each filter's reference key set. Without a real difference
        // between them, the interleaved check could not detect mixed keys.
        auto alone = serverSession();
        PreEmbarqueData soloData(alone.get());
        soloData.refreshKeySets(fa);
        const QStringList soloA = keySet(*alone);
        soloData.refreshKeySets(fb);
        const QStringList soloB = keySet(*alone);
        QVERIFY(!soloA.isEmpty());
        QVERIFY(!soloB.isEmpty());
        QVERIFY(soloA != soloB);

        auto a = serverSession();
        auto b = serverSession();
        PreEmbarqueData da(a.get()), db(b.get());
        // key 1 of A, key 1 of B, key 2 of A, key 2 of B
        auto bind = [](Query& q, const Filtro& f) {
            q.setParamDouble(QStringLiteral("codigo_empresa"), f.codigoEmpresa);
            q.setParamDate(QStringLiteral("data"), f.data);
            q.setParamDouble(QStringLiteral("sequencial_pedido"), f.sequencialPedido);
            q.setParamDouble(QStringLiteral("id_destino_abate"), f.idDestinoAbate);
        };
        bind(da.Q_InsereOP, fa);
        bind(db.Q_InsereOP, fb);
        // The steps alternate between the sessions: A, B, A, B. If the key table were shared, each
        // session would see the other's rows and its list would differ from the solo one.
        da.Q_InsereOP.execSQL();
        db.Q_InsereOP.execSQL();
        da.Q_InsereRegistroAbate.execSQL();
        db.Q_InsereRegistroAbate.execSQL();
        QCOMPARE(keySet(*a), soloA);
        QCOMPARE(keySet(*b), soloB);
    }

    // 8 reports with different filters at once on one server: each the same as
    // when it runs alone.
    void eightExportsAtOnceEachEqualTheirSoloRun()
    {
        // Each pair is (company, destination).
        const QList<std::pair<int, int>> filters{{1, 2}, {1, 0}, {1, 1}, {3, 0}, {3, 2}, {7, 0}, {12, 0}, {105, 0}};
        QStringList solo;
        // The solo runs go one after another and give each filter's reference text.
        for (int i = 0; i < filters.size(); ++i) {
            const QString pdf = m_dir.filePath(QStringLiteral("solo%1.pdf").arg(i));
            const testsupport::ProgramRun r = tool(QStringList{QStringLiteral("export")} + filterArgs(m_demo.url, filters[i].first, filters[i].second)
                                   + QStringList{QStringLiteral("--pdf"), pdf}, m_demo.env);
            QVERIFY2(r.ok(), qPrintable(r.failure));
            const testsupport::Read<QString> text = testsupport::reportText(pdf);
            QVERIFY2(text.ok(), qPrintable(text.failure));
            solo << text.value;
        }
        std::vector<std::unique_ptr<QProcess>> running;
        // All eight processes are started before any is waited for, so their work overlaps on the
        // server.
        for (int i = 0; i < filters.size(); ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(m_demo.env);
            p->start(kTool, QStringList{QStringLiteral("export")} + filterArgs(m_demo.url, filters[i].first, filters[i].second)
                                + QStringList{QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("together%1.pdf").arg(i))});
            running.push_back(std::move(p));
        }
        for (int i = 0; i < filters.size(); ++i) {
            QProcess& p = *running[size_t(i)];
            // Each process gets up to five minutes; standard error becomes the failure message.
            QVERIFY(p.waitForFinished(300000));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
            const testsupport::Read<QString> text = testsupport::reportText(m_dir.filePath(QStringLiteral("together%1.pdf").arg(i)));
            QVERIFY2(text.ok(), qPrintable(text.failure));
            QCOMPARE(text.value, solo[i]);
        }
    }

    // Without the role password the session reads none of the report's tables.
    void theReportsTablesNeedTheRolePassword()
    {
        // This connection opens with the right login password but never runs the role statement.
        auto wrong = std::make_unique<Connection>();
        wrong->params().setValue(QStringLiteral("Database"), m_demo.url);
        wrong->params().setValue(QStringLiteral("User_Name"), m_demo.user);
        wrong->params().setValue(QStringLiteral("Password"), m_demo.userPassword);
        wrong->open();
        // A fresh random password is used so that neither the error message nor the failed
        // statement text can contain it by chance.
        const QString badPassword = servertest::randomSecret();
        try {
            wrong->execSQL(kavro::session::roleStatement(badPassword));
            QFAIL("a wrong role password was accepted");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("invalid password for role")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(badPassword));
            QVERIFY(!e.statement().contains(badPassword));
        }
        PreEmbarqueData d(wrong.get());
        const Filtro f{double(DemoFilter::company), DemoFilter::date(), double(DemoFilter::destination), 0};
        // Both the company list and a full report run must fail.
        QVERIFY_THROWS_EXCEPTION(DataError, d.Q_Empresa.open());
        QVERIFY_THROWS_EXCEPTION(DataError, d.run(f));
        Query direct(wrong.get());
        // A direct read of one table must fail too, with the server's privilege error.
        direct.setSql(QStringLiteral("select count(*) from kavro_pcp.lote_entrada"));
        try {
            direct.open();
            QFAIL("a session without the role read a table");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("insufficient privileges")), qPrintable(e.message()));
        }
        // The role's verifier is out of the login's reach.
        Query secret(wrong.get());
        // The role's verifier table must not be readable by the login.
        secret.setSql(QStringLiteral("select chave_armazenada from kavro.role_senha"));
        QVERIFY_THROWS_EXCEPTION(DataError, secret.open());
    }

    void aWrongLoginPasswordGivesOneClearError()
    {
        // The login password is random and therefore wrong. The error must start with the
        // connection URL, carry the server's authentication error, and not contain the password.
        Connection c;
        const QString bad = servertest::randomSecret();
        c.params().setValue(QStringLiteral("Database"), m_demo.url);
        c.params().setValue(QStringLiteral("User_Name"), m_demo.user);
        c.params().setValue(QStringLiteral("Password"), bad);
        try {
            c.open();
            QFAIL("a wrong login password was accepted");
        } catch (const DataError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot connect to 'postgresql://")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("password authentication failed")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(bad));
        }
        // The failed open must leave the connection closed.
        QVERIFY(!c.connected());
    }

    // A company the user may not use is neither in the list nor reported.
    // The planner inlines a SQL function only when its body is no more
    // volatile than the function says; one it cannot inline runs as a query
    // of its own on every row (an IMMUTABLE function around to_char made the
    // records query twice as slow). Every SQL function of the suite that the
    // statements call, with its arguments as parameters of a generic plan,
    // must leave no call of itself in the plan.
    void theSuitesSqlFunctionsAreInlinedIntoTheStatements()
    {
        // This uses a plain libpq session as the admin, bypassing the module's connection class.
        PGconn* admin = servertest::connectAs(m_cluster, m_demo.database, m_cluster.admin, m_cluster.adminPassword);
        // A generic plan keeps the $n parameters as parameters instead of the NULL values, so a
        // call that was not inlined cannot be folded into a constant and vanish from the plan.
        QVERIFY(servertest::sql(admin, QStringLiteral("SET plan_cache_mode = force_generic_plan")).ok);
        // Security definers are never inlined, by design; the TO_DATE
        // functions read FROM a subquery of their fields and run only for
        // TO_DATE.
        const servertest::SqlResult functions = servertest::sql(admin, QStringLiteral(
            "SELECT n.nspname || '.' || p.proname, "
            "       coalesce((SELECT string_agg(format_type(t, NULL), ',' ORDER BY i) "
            "                   FROM unnest(p.proargtypes::oid[]) WITH ORDINALITY a(t, i)), '') "
            "  FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
            "  JOIN pg_catalog.pg_language l ON l.oid = p.prolang "
            " WHERE n.nspname IN ('kavro', 'kavro_fis', 'kavro_ven', 'kavro_pcp', 'kavro_pec') "
            "   AND l.lanname = 'sql' AND NOT p.prosecdef "
            "   AND p.proname NOT IN ('ora_to_date', 'ora_date_of_fields') ORDER BY 1"));
        QVERIFY2(functions.ok, qPrintable(functions.error));
        // The catalog query yields each function's qualified name and its argument types,
        // comma-separated in order, or an empty string when there are none.
        QVERIFY(functions.rows.size() > 20);
        QStringList notInlined;
        int n = 0;
        for (const auto& row : functions.rows) {
            const QString name = QString::fromUtf8(row[0]);
            const QStringList types = QString::fromUtf8(row[1]).split(u',', Qt::SkipEmptyParts);
            QStringList params, nulls;
            // n argument types give "$1".."$n" for the prepared call and n NULLs for the execute.
            for (int i = 1; i <= types.size(); ++i) {
                params << QStringLiteral("$%1").arg(i);
                nulls << QStringLiteral("NULL");
            }
            // Statement names f1, f2 and so on stay unique within the session.
            const QString statement = QStringLiteral("f%1").arg(++n);
            // For example, types "numeric,date" of s.fn give "PREPARE f1(numeric,date) AS SELECT
            // s.fn($1,$2)" and then "EXPLAIN (VERBOSE) EXECUTE f1(NULL,NULL)". A function without
            // arguments gets neither a type list nor parentheses after its statement name.
            const QString typeList = types.isEmpty() ? QString() : u'(' + types.join(u',') + u')';
            const servertest::SqlResult prepared = servertest::sql(
                admin, QStringLiteral("PREPARE %1%2 AS SELECT %3(%4)").arg(statement, typeList, name, params.join(u',')));
            QVERIFY2(prepared.ok, qPrintable(name + u' ' + prepared.error));
            const QString execute = types.isEmpty() ? statement : statement + u'(' + nulls.join(u',') + u')';
            const servertest::SqlResult plan = servertest::sql(admin, QStringLiteral("EXPLAIN (VERBOSE) EXECUTE ") + execute);
            QVERIFY2(plan.ok, qPrintable(name + u' ' + plan.error));
            // VERBOSE plans spell out expressions, so any plan line containing "name(" means the
            // function is still called.
            for (const auto& line : plan.rows)
                if (QString::fromUtf8(line.value(0)).contains(name + u'('))
                    notInlined << name;
        }
        // The admin session is closed before the final check; every function that failed to inline
        // is listed in the message.
        PQfinish(admin);
        QVERIFY2(notInlined.isEmpty(), qPrintable(notInlined.join(u' ')));
    }

    void anUnpermittedCompanyIsNeitherListedNorReported()
    {
        auto server = serverSession();
        PreEmbarqueData d(server.get());
        QList<int> listed;
        // The company list comes from the server session as the demo user.
        for (d.Q_Empresa.open(); !d.Q_Empresa.eof(); d.Q_Empresa.next())
            listed << d.Q_Empresa.field(0).asInteger();
        QVERIFY(listed.contains(DemoFilter::company));
        QVERIFY(!listed.contains(DemoFilter::unpermittedCompany));
        const testsupport::ProgramRun r = tool(QStringList{QStringLiteral("data")} + filterArgs(m_demo.url, DemoFilter::unpermittedCompany, 0), m_demo.env);
        // The tool must exit with 1, write "not permitted" to standard error, and print no data.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("not permitted"), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }
};

// The GUI-less main runs the tests on a core application, without a display.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"

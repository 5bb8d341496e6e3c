// kavro-r213 as a user runs it: the demo database it builds, the lists and report
// data it prints as JSON, and the one-line errors for bad arguments.

#include "support/run_program.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// The tool's path is fixed when the test is compiled, from the build directory; initTestCase fails
// if the file is not there.
const QString kTool = QStringLiteral(KAVRO_BINARY_DIR "/src/tools/kavro-r213");
const QString kRolePassword = QStringLiteral("senha-de-teste");

using Run = testsupport::ProgramRun;

// Runs the tool with the system environment plus a test role password. Passing an empty
// rolePassword removes KAVRO_ROLE_PASSWORD so the missing-setting case can be tested. TZ is set
// only when tz is given. The 120000 ms timeout leaves two minutes for demo-db to build its large
// database.
Run tool(const QStringList& args, const QString& rolePassword = kRolePassword, const QString& tz = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!tz.isEmpty())
        env.insert(QStringLiteral("TZ"), tz);
    if (rolePassword.isEmpty())
        env.remove(QStringLiteral("KAVRO_ROLE_PASSWORD"));
    else
        env.insert(QStringLiteral("KAVRO_ROLE_PASSWORD"), rolePassword);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));   // the tool must stay quiet without one
    return testsupport::runProgram(kTool, args, testsupport::RunOptions().withEnv(env).withTimeout(120000));
}

// A parse error aborts the whole test run with qFatal and prints the first 300 bytes of stdout.
// The tests that call this have already checked the exit status.
QJsonObject json(const Run& r)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(r.out, &e);
    if (e.error != QJsonParseError::NoError)
        qFatal("not JSON (%s): %s", qPrintable(e.errorString()), r.out.left(300).constData());
    return d.object();
}

// First column of every row of a query on the file, as text.
QStringList column(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    // Opened read-only, so the queries can never change the shared demo database.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QStringList out;
    // When a statement fails to prepare, the result is a single "ERROR: ..." entry rather than an
    // empty list. A QCOMPARE against expected rows then fails and shows SQLite's message.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    else
        out << QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
    // sqlite3_finalize accepts the null statement left by a failed prepare.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Returns the first column of the first row, or a null string when the query returns no rows.
QString scalar(const QString& path, const char* sql)
{
    const QStringList c = column(path, sql);
    return c.isEmpty() ? QString() : c.first();
}

} // namespace

// Drives the kavro-r213 executable through its demo-db, lists, data and query commands and its
// flags. Every test runs against the one demo database that initTestCase builds.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void demoDbRefusesAnExistingFile();
    void demoDbIsDeterministic();
    void demoDbHoldsTheCasesTheReportShows();
    void demoDbScaleWidensTheDemoDaysShipment();
    void demoDbStoresTheRolePasswordOnlyAsSaltedHash();

    void listsPrintPermittedCompaniesAndExportDestinations();
    void dataPrintsMainRowsAndRecordsPerProduct();
    void dataAcceptsBothDateForms();
    void badArgumentsGiveOneLineErrors_data();
    void badArgumentsGiveOneLineErrors();
    void versionAndHelpNeedNoDatabase();

    void queryPrintsTypedColumnsAndRows_data();
    void queryPrintsTypedColumnsAndRows();

private:
    // The temporary directory and every database created in it are removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_db;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(kTool), qPrintable(kTool));
    m_db = m_dir.filePath(QStringLiteral("demo.db"));
    // Builds the demo database once at the default scale; later tests only read it and make their
    // own files for other cases.
    const Run r = tool({QStringLiteral("demo-db"), m_db});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.contains("cartons"));
}

void TestCli::demoDbRefusesAnExistingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("existing.db"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const Run r = tool({QStringLiteral("demo-db"), path});
    // Exit status 1 for the refusal, and the existing file keeps its contents byte for byte.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("already exists"), r.err.constData());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

void TestCli::demoDbIsDeterministic()
{
    const QString second = m_dir.filePath(QStringLiteral("second.db"));
    QCOMPARE(tool({QStringLiteral("demo-db"), second}).exitCode, 0);
    // Combines counts and column totals from three tables into one string, so two separate builds
    // match only if they produced the same rows and values.
    const char* fingerprint =
        "SELECT (SELECT count(*) || '/' || total(peso) || '/' || total(id_item_pedido_lote) || '/' || total(data_impressa)"
        "          FROM lote_entrada) || '|' ||"
        "       (SELECT count(*) || '/' || total(procedencia_calha + procedencia_final * 3) FROM registro_abate) || '|' ||"
        "       (SELECT group_concat(sequencial_pedido || ':' || data_faturamento) FROM pedido)";
    QCOMPARE(scalar(second, fingerprint), scalar(m_db, fingerprint));
}

void TestCli::demoDbHoldsTheCasesTheReportShows()
{
    QCOMPARE(column(m_db, "SELECT codigo_empresa FROM empresa WHERE codigo_empresa IN (7, 105) ORDER BY 1"),
             (QStringList{"7", "105"}));
    // Company 12 is the only company without a parametros row.
    QCOMPARE(column(m_db, "SELECT codigo_empresa FROM empresa WHERE codigo_empresa NOT IN "
                          "(SELECT codigo_empresa FROM parametros)"),
             QStringList{"12"});
    // Company 5 is the only company the demo user is not permitted to see.
    QCOMPARE(column(m_db, "SELECT codigo_empresa FROM empresa WHERE codigo_empresa NOT IN "
                          "(SELECT CODIGO_EMPRESA FROM PERMISSAO_USUARIO_EMPRESA WHERE USUARIO = 'KAVRO_DEMO')"),
             QStringList{"5"});
    QCOMPARE(column(m_db, "SELECT DISTINCT tipo_destino = 'D' FROM destino_abate ORDER BY 1"),
             (QStringList{"0", "1"}));
    // one invoice carries a time of day
    QCOMPARE(scalar(m_db, "SELECT count(*) FROM pedido WHERE data_faturamento - 0.5 <> floor(data_faturamento - 0.5)"),
             QStringLiteral("1"));
    // cartons at one million: more than 100 thousand at the default scale, some in stock
    QVERIFY(scalar(m_db, "SELECT count(*) FROM lote_entrada WHERE id_tabela_pcp IS NOT NULL").toInt() > 100000);
    QVERIFY(scalar(m_db, "SELECT count(*) FROM lote_entrada WHERE id_tabela_pcp IS NOT NULL AND "
                         "id_item_pedido_lote IS NULL").toInt() > 0);
    // the planner has statistics for the large tables
    QVERIFY(column(m_db, "SELECT tbl FROM sqlite_stat1").contains(QStringLiteral("lote_entrada")));
}

// Above scale 1 the demo filter's day ships many more products to China (so the
// report grows with the database), all from the tables the default scale's report
// already reads: the slaughter lots behind it stay the same.
void TestCli::demoDbScaleWidensTheDemoDaysShipment()
{
    // Counts the distinct products and distinct carton lots shipped on the demo day by company 1
    // to destination 2, returned as "products/lots".
    const char* shippedOnTheDay =
        "SELECT count(DISTINCT ipl.sequencial_produto) || '/' || count(DISTINCT l.id_tabela_pcp)"
        "  FROM pedido p JOIN item_pedido ip ON ip.sequencial_pedido = p.sequencial_pedido"
        "  JOIN ordem_venda ov ON ov.id_ordem_venda = ip.id_ordem_venda"
        "  JOIN item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
        "  JOIN lote_entrada l ON l.id_item_pedido_lote = ipl.id_item_pedido_lote"
        " WHERE p.codigo_empresa = 1 AND ov.id_destino_abate = 2"
        "   AND p.data_faturamento = julianday('2026-03-04')";
    const QString scaled = m_dir.filePath(QStringLiteral("scale2.db"));
    const Run r = tool({QStringLiteral("demo-db"), scaled, QStringLiteral("--scale"), QStringLiteral("2")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QStringList one = scalar(m_db, shippedOnTheDay).split(QLatin1Char('/'));
    const QStringList two = scalar(scaled, shippedOnTheDay).split(QLatin1Char('/'));
    QCOMPARE(one.value(0), QStringLiteral("8"));
    // At scale 2 the day ships 8 + 340 = 348 products, while the count of distinct id_tabela_pcp
    // stays the same as at scale 1.
    QCOMPARE(two.value(0).toInt(), 8 + 340);
    QCOMPARE(two.value(1), one.value(1));
    // the catalogue's new products have codes of their own and unique descriptions
    QCOMPARE(scalar(scaled, "SELECT count(*) = count(DISTINCT codigo_produto) AND count(*) = count(DISTINCT descricao)"
                            " FROM produto"),
             QStringLiteral("1"));
}

void TestCli::demoDbStoresTheRolePasswordOnlyAsSaltedHash()
{
    const QString salt = scalar(m_db, "SELECT SALT FROM ROLE_SENHA WHERE ROLE = 'KAVRO_USER'");
    const QString hash = scalar(m_db, "SELECT HASH FROM ROLE_SENHA WHERE ROLE = 'KAVRO_USER'");
    // A stored salt of at least 16 characters, and the hash must equal the hex SHA-256 of the salt
    // followed by the password, both encoded in UTF-8.
    QVERIFY(salt.size() >= 16);
    QCOMPARE(hash, QString::fromLatin1(QCryptographicHash::hash((salt + kRolePassword).toUtf8(),
                                                                QCryptographicHash::Sha256).toHex()));

    // Without the setting: a warning and a hash nobody can match.
    const QString path = m_dir.filePath(QStringLiteral("nopassword.db"));
    // An empty rolePassword removes the variable from the tool's environment.
    const Run r = tool({QStringLiteral("demo-db"), path}, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("KAVRO_ROLE_PASSWORD"), r.err.constData());
    // The warning names the setting but never the test password.
    QVERIFY(!r.err.contains(kRolePassword.toUtf8()));
    const QString salt2 = scalar(path, "SELECT SALT FROM ROLE_SENHA");
    QVERIFY(scalar(path, "SELECT HASH FROM ROLE_SENHA")
            != QString::fromLatin1(QCryptographicHash::hash((salt2 + kRolePassword).toUtf8(),
                                                            QCryptographicHash::Sha256).toHex()));
}

void TestCli::listsPrintPermittedCompaniesAndExportDestinations()
{
    const Run r = tool({QStringLiteral("lists"), QStringLiteral("--db"), m_db});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject o = json(r);
    QStringList empresas;
    for (const QJsonValue& v : o.value(QStringLiteral("empresas")).toArray())
        empresas << v.toObject().value(QStringLiteral("RAZAO_SOCIAL")).toString();
    // Company names as the lists command prints them, prefixed with a bracketed code and ordered
    // by the name after that code.
    QCOMPARE(empresas, (QStringList{"( 07) BOI FORTE ALIMENTOS LTDA", "(###) COOPERATIVA AGROPECUÁRIA DO PAMPA",
                                    "( 01) FRIGORÍFICO SANTA RITA LTDA", "( 03) KAVRO CARNES DO BRASIL S.A.",
                                    "( 12) MATADOURO VALE DO ARAGUAIA LTDA"}));
    const QJsonArray destinos = o.value(QStringLiteral("destinos")).toArray();
    // The tool lists six export destinations; the third is China with its code 2 shown in the
    // description.
    QCOMPARE(destinos.size(), 6);
    QCOMPARE(destinos.at(2).toObject().value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("CHINA  (2)"));

    const Run other = tool({QStringLiteral("lists"), QStringLiteral("--db"), m_db, QStringLiteral("--user"),
                            QStringLiteral("NINGUEM")});
    // A user with no permissions gets an empty company list and still exits successfully.
    QCOMPARE(json(other).value(QStringLiteral("empresas")).toArray().size(), 0);
}

void TestCli::dataPrintsMainRowsAndRecordsPerProduct()
{
    const Run r = tool({QStringLiteral("data"), QStringLiteral("--db"), m_db, QStringLiteral("--company"),
                        QStringLiteral("1"), QStringLiteral("--date"), QStringLiteral("04/03/2026"),
                        QStringLiteral("--destination"), QStringLiteral("2")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject o = json(r);
    const QJsonArray main = o.value(QStringLiteral("relatorio")).toArray();
    QVERIFY(main.size() >= 8);
    // Each main report row has 16 fields.
    QCOMPARE(main.first().toObject().keys().size(), 16);

    // the products of the registros follow the report order, each once
    QStringList order;
    // Collects product sequence numbers in the order they first appear in the main report, for
    // comparison with the order of the registros groups.
    for (const QJsonValue& v : main) {
        const QString p = QString::number(v.toObject().value(QStringLiteral("SEQUENCIAL_PRODUTO")).toInt());
        if (!order.contains(p))
            order << p;
    }
    QStringList recorded;
    QSet<int> types;
    int stockOfZero = 0;
    bool bothCounts = false;
    const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T"));
    for (const QJsonValue& g : o.value(QStringLiteral("registros")).toArray()) {
        recorded << QString::number(g.toObject().value(QStringLiteral("sequencial_produto")).toInt());
        for (const QJsonValue& rv : g.toObject().value(QStringLiteral("rows")).toArray()) {
            const QJsonObject row = rv.toObject();
            QCOMPARE(row.keys().size(), 9);
            QVERIFY(iso.match(row.value(QStringLiteral("REVISAO_REGISTRO")).toString()).hasMatch());
            QVERIFY(row.value(QStringLiteral("VOLUMES")).isString());
            const int tipo = row.value(QStringLiteral("TIPO_RELATORIO")).toInt();
            types.insert(tipo);
            // A stock row of zero has type 7, VOLUMES "0" and a dash for net weight; at least one
            // such row is required.
            if (tipo == 7 && row.value(QStringLiteral("VOLUMES")).toString() == QLatin1String("0")
                && row.value(QStringLiteral("PESO_LIQUIDO")).toString() == QLatin1String("-"))
                ++stockOfZero;
            // At least one type-1 row must have both counts, enabled and not enabled, filled in
            // rather than dashed.
            if (tipo == 1 && row.value(QStringLiteral("HABILITADO")).toString() != QLatin1String("-")
                && row.value(QStringLiteral("NAO_HABILITADO")).toString() != QLatin1String("-"))
                bothCounts = true;
        }
    }
    // One registros group per product, in the report's order.
    QCOMPARE(recorded, order);
    // Every record type from 1 to 7 appears at least once for this day.
    QCOMPARE(types, (QSet<int>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(stockOfZero > 0);
    QVERIFY(bothCounts);
}

void TestCli::dataAcceptsBothDateForms()
{
    const QStringList common{QStringLiteral("data"), QStringLiteral("--db"), m_db, QStringLiteral("--company"),
                             QStringLiteral("3"), QStringLiteral("--destination"), QStringLiteral("0")};
    const Run a = tool(common + QStringList{QStringLiteral("--date"), QStringLiteral("2026-02-20")});
    const Run b = tool(common + QStringList{QStringLiteral("--date"), QStringLiteral("20/02/2026")});
    QCOMPARE(a.exitCode, 0);
    // Both date forms must give byte-identical stdout, and the output must be a non-empty report.
    QCOMPARE(a.out, b.out);
    QVERIFY(json(a).value(QStringLiteral("relatorio")).toArray().size() > 0);
}

void TestCli::badArgumentsGiveOneLineErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // The placeholder stands for the demo database path, and the test function substitutes m_db
    // for it.
    const QString db = QStringLiteral("@DB@");
    const QStringList ok{"--company", "1", "--date", "04/03/2026", "--destination", "2"};
    QTest::newRow("unknown company") << QStringList{"data", "--db", db, "--company", "99", "--date", "04/03/2026",
                                                    "--destination", "2"}
                                     << "unknown company 99";
    // A company the user is not permitted to see gets the same message as a company that does not
    // exist.
    QTest::newRow("company not permitted") << QStringList{"data", "--db", db, "--company", "5", "--date",
                                                          "04/03/2026", "--destination", "2"}
                                           << "unknown company 5";
    // 31/02 has the right form but is not a real date, and still counts as malformed.
    QTest::newRow("impossible date") << QStringList{"data", "--db", db, "--company", "1", "--date", "31/02/2026",
                                                    "--destination", "2"}
                                     << "malformed date";
    QTest::newRow("other date form") << QStringList{"data", "--db", db, "--company", "1", "--date", "2026/03/04",
                                                    "--destination", "2"}
                                     << "malformed date";
    QTest::newRow("not a destination") << QStringList{"data", "--db", db, "--company", "1", "--date", "04/03/2026",
                                                      "--destination", "20"}
                                       << "unknown export destination 20";
    QTest::newRow("company not a number") << QStringList{"data", "--db", db, "--company", "um", "--date",
                                                         "04/03/2026", "--destination", "2"}
                                          << "not a whole number";
    QTest::newRow("missing option") << QStringList{"data", "--db", db, "--date", "04/03/2026", "--destination", "2"}
                                    << "missing option --company";
    QTest::newRow("missing database") << (QStringList{"data", "--db", "/nonexistent/kavro.db"} + ok)
                                      << "database file not found";
    QTest::newRow("lists on a missing database") << QStringList{"lists", "--db", "/nonexistent/kavro.db"}
                                                 << "database file not found";
    QTest::newRow("unknown option") << (QStringList{"data", "--db", db, "--empresa", "1"} + ok) << "unknown option";

    const QString sql = QStringLiteral("select 1 x from dual where :p is null");
    QTest::newRow("query without SQL") << QStringList{"query", "--db", db} << "missing the SQL statement";
    QTest::newRow("query of two arguments") << QStringList{"query", "--db", db, "select 1", "from dual"}
                                            << "as one argument";
    QTest::newRow("query that is no SELECT") << QStringList{"query", "--db", db, "delete kavro.clausula_in"}
                                             << "only a query (SELECT or WITH) can run here, not DELETE";
    QTest::newRow("query param without kind") << QStringList{"query", "--db", db, "--param", "p=1", sql}
                                              << "expected NAME=KIND:VALUE";
    QTest::newRow("query param of unknown kind") << QStringList{"query", "--db", db, "--param", "p=int:1", sql}
                                                 << "unknown kind 'int'";
    QTest::newRow("query param not a date") << QStringList{"query", "--db", db, "--param", "p=date:31/12/2020", sql}
                                            << "is not a date YYYY-MM-DD";
    QTest::newRow("query param not a date-time") << QStringList{"query", "--db", db, "--param", "p=datetime:2020-12-31", sql}
                                                 << "is not a date-time YYYY-MM-DD HH:MM:SS";
    QTest::newRow("query param with decimal comma") << QStringList{"query", "--db", db, "--param", "p=number:1,5", sql}
                                                    << "is not a number";
    QTest::newRow("query param null with a value") << QStringList{"query", "--db", db, "--param", "p=null:x", sql}
                                                   << "null takes no value";
    QTest::newRow("query param not in the statement") << QStringList{"query", "--db", db, "--param", "q=number:1", sql}
                                                      << "the statement has no parameter :q";
    // The statement names :p, but no --param gives it a value.
    QTest::newRow("query param left unbound") << QStringList{"query", "--db", db, sql} << "has no value";
    QTest::newRow("query of an unknown table") << QStringList{"query", "--db", db, "select * from kavro.nao_existe"}
                                               << "nao_existe";
    QTest::newRow("query on a missing database") << QStringList{"query", "--db", "/nonexistent/kavro.db", "select 1 from dual"}
                                                 << "database file not found";
}

void TestCli::badArgumentsGiveOneLineErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Puts the demo database path in place of the placeholder before running the tool.
    args.replaceInStrings(QStringLiteral("@DB@"), m_db);
    const Run r = tool(args);
    // Every bad argument gives exit status 1, nothing on stdout and exactly one stderr line that
    // starts with the tool's name and contains the expected message.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("kavro-r213 "), r.err.constData());
    QVERIFY2(QString::fromUtf8(lines.first()).contains(message), r.err.constData());
}

// One statement, its parameters of every kind and the JSON line it prints:
// typed columns, dates as wall-clock text (also on a midnight the local zone
// skips), numbers in their shortest exact form, NULL as null.
void TestCli::queryPrintsTypedColumnsAndRows_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a table's columns")
        << QStringList{"select codigo_empresa, razao_social, uf from kavro_fis.empresa where codigo_empresa = :c",
                       "--param", "c=number:7"}
        << QString()
        << R"({"columns":[{"name":"CODIGO_EMPRESA","type":"number"},{"name":"RAZAO_SOCIAL","type":"text"},)"
           R"({"name":"UF","type":"text"}],"rows":[[7,"BOI FORTE ALIMENTOS LTDA","TO"]]})";
    // 0.1 + 0.2 must print as 0.3. The text parameter keeps its comma and quotes, which come back
    // escaped in the JSON. A date parameter prints with a midnight time, and the null parameter
    // falls through nvl to 'vazio'.
    QTest::newRow("parameters of every kind")
        << QStringList{"--param", "n=number:0.1", "--param", "t=text:Olá, \"mundo\"", "--param", "d=date:2020-02-29",
                       "--param", "z=null:", "select :n + 0.2 n, :t t, :d d, nvl(:z, 'vazio') z from dual"}
        << QString()
        << R"({"columns":[{"name":"N","type":"number"},{"name":"T","type":"text"},{"name":"D","type":"date"},)"
           R"({"name":"Z","type":"text"}],"rows":[[0.3,"Olá, \"mundo\"","2020-02-29T00:00:00","vazio"]]})";
    // In this zone on this date local midnight does not exist. Both values must still print
    // exactly as written, with no shift to 01:00.
    QTest::newRow("a midnight the zone skips")
        << QStringList{"--param", "d=datetime:2018-11-04 00:30:00", "--param", "e=date:2018-11-04",
                       "select :d d, :e e from dual"}
        << QStringLiteral("America/Sao_Paulo")
        << R"({"columns":[{"name":"D","type":"date"},{"name":"E","type":"date"}],)"
           R"("rows":[["2018-11-04T00:30:00","2018-11-04T00:00:00"]]})";
    QTest::newRow("no rows")
        << QStringList{"select descricao from kavro_pec.destino_abate where 1 = 0"} << QString()
        << R"({"columns":[{"name":"DESCRICAO","type":"text"}],"rows":[]})";
    // The user name is given in lower case. Multiplying codes 3 and 1 by 2.5 gives 7.5 and 2.5,
    // printed in descending order.
    QTest::newRow("several rows in order")
        << QStringList{"--user", "kavro_demo", "--param", "x=number:2.5",
                       "select codigo_empresa * :x v from kavro_fis.empresa where codigo_empresa in (1, 3) order by 1 desc"}
        << QString()
        << R"({"columns":[{"name":"V","type":"number"}],"rows":[[7.5],[2.5]]})";
}

void TestCli::queryPrintsTypedColumnsAndRows()
{
    QFETCH(QStringList, args);
    QFETCH(QString, tz);
    QFETCH(QString, expected);
    const Run r = tool(QStringList{QStringLiteral("query"), QStringLiteral("--db"), m_db} + args, kRolePassword, tz);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The entire stdout must equal the expected JSON followed by one newline.
    QCOMPARE(QString::fromUtf8(r.out), expected + u'\n');
}

// --version names the project's version; --help (the man page's text) has a
// paragraph for every command of its usage lines; no command is a usage error.
void TestCli::versionAndHelpNeedNoDatabase()
{
    // Both spellings must succeed, and their first line must be the tool's name followed by the
    // compiled project version.
    for (const char* flag : {"--version", "-V"}) {
        const Run r = tool({QString::fromLatin1(flag)});
        QVERIFY2(r.ok(), qPrintable(r.failure));
        QCOMPARE(r.out.split('\n').first(), QByteArray("kavro-r213 " KAVRO_PROJECT_VERSION));
    }
    const Run help = tool({QStringLiteral("--help")});
    QVERIFY2(help.ok(), qPrintable(help.failure));
    // -h prints exactly what --help prints.
    QCOMPARE(tool({QStringLiteral("-h")}).out, help.out);
    const QString text = QString::fromUtf8(help.out);
    // Takes the command name from each "Usage:" or "  or:" line; the name must start with a
    // lower-case letter and may contain hyphens.
    static const QRegularExpression usage(QStringLiteral(R"(^(?:Usage:|  or:) +kavro-r213 ([a-z][a-z-]*) )"),
                                          QRegularExpression::MultilineOption);
    QStringList commands;
    for (auto it = usage.globalMatch(text); it.hasNext();)
        commands << it.next().captured(1);
    QVERIFY2(commands.contains(QStringLiteral("export")) && commands.contains(QStringLiteral("demo-db")), qPrintable(text));
    for (const QString& c : commands) {
        // Each command needs a description line in --help: two spaces, the name, at least two more
        // spaces, then text.
        const QRegularExpression paragraph(QStringLiteral("^  %1  +\\S").arg(QRegularExpression::escape(c)),
                                           QRegularExpression::MultilineOption);
        QVERIFY2(paragraph.match(text).hasMatch(), qPrintable(c + QStringLiteral(" has no description in --help")));
    }
    for (const char* section : {"\nOptions:\n", "\nEnvironment:\n", "\nExit status:\n", "\nExamples:\n"})
        QVERIFY2(text.contains(QLatin1String(section)), section);

    const Run none = tool({});
    // Running the tool with no command exits with status 2 and prints usage on stderr.
    QCOMPARE(none.exitCode, 2);
    QVERIFY(none.err.startsWith("Usage: kavro-r213 "));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

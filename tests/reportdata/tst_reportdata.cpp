// The report's data: company and destination lists, the key-set protocol, the main
// query and the records query, on a small SQLite fixture (fixture.sql) and, where
// size matters, on a generated demo database.

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/engines/sqlite/sqlite_engine.h"
#include "platform/data/query.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "tools/demo_db/demo_db.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using kavro::data::Connection;
using kavro::data::DataError;
using kavro::data::Query;
using kavro::pre_embarque::Filtro;
using kavro::pre_embarque::PreEmbarqueData;

namespace {

// Every filtro() call defaults to this day. Only cartons whose date matches it exactly are
// selected, so an order on the same day at another time does not match.
const QDate kDia(2026, 3, 4);
// These are fixture identifiers, held as double because Filtro and openRegistros take doubles. A
// destination of 0 in the data rows selects every destination.
constexpr double kChina = 2, kUniaoEuropeia = 1;
constexpr double kPicanha = 10, kAlcatra = 11, kContraFile = 12;

// The test run aborts through qFatal on any open failure instead of returning empty bytes, so a
// missing script can never yield an empty fixture.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// Runs a whole multi-statement script in one sqlite3_exec call. On failure the error text is
// copied before sqlite3_free releases it, and a null message becomes "?".
void execScript(sqlite3* db, const QByteArray& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QByteArray msg = err ? err : "?";
        sqlite3_free(err);
        qFatal("fixture script failed: %s", msg.constData());
    }
}

// The substitute schema plus the small fixture, in a fresh file.
QString buildFixture(const QTemporaryDir& dir)
{
    // Each test run builds a fresh file in its own temporary directory.
    const QString path = dir.filePath(QStringLiteral("fixture.db"));
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot create fixture");
    // The schema has to run first, because the fixture script inserts into its tables.
    execScript(db, readFile(QStringLiteral(KAVRO_SOURCE_DIR "/schema/schema.sql")));
    execScript(db, readFile(QStringLiteral(KAVRO_SOURCE_DIR "/tests/reportdata/fixture.sql")));
    // The setup handle is closed here; every Connection later opens the file on a handle of its
    // own.
    sqlite3_close(db);
    return path;
}

// Each call gives an independent Connection, opened as the given user, who decides which companies
// Q_Empresa lists. The set-up block runs before any report query. Separate sessions keep separate
// key sets, as twoConnectionsKeepTheirOwnKeySets checks.
std::unique_ptr<Connection> session(const QString& path, const QString& user = QStringLiteral("TESTE"))
{
    auto c = std::make_unique<Connection>();
    c->params().setValue(QStringLiteral("Database"), path);
    c->params().setValue(QStringLiteral("User_Name"), user);
    c->open();
    c->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    return c;
}

// The argument order differs from Filtro's field order, which is {empresa, data, destino, pedido}.
// A pedido of 0 selects every order of the date.
Filtro filtro(double empresa, double destino, double pedido = 0, QDate data = kDia)
{
    return Filtro{empresa, data, destino, pedido};
}

// Rows of the main query as "order|product|cartons|cartons total|weight total".
QStringList mainRows(Query& q)
{
    QStringList rows;
    // Starts from first(), so the rows can be read again after the query has already been walked.
    for (q.first(); !q.eof(); q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asInteger())
                    .arg(q.fieldByName(QStringLiteral("DESCRICAO_PRODUTO")).asString())
                    .arg(q.fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).asInteger())
                    .arg(q.fieldByName(QStringLiteral("QUANTIDADE_CAIXA_TOTAL")).asInteger())
                    .arg(q.fieldByName(QStringLiteral("PESO_TOTAL")).asFloat());
    return rows;
}

// Rows of the records query as "type|review date|code|production date|volumes|weight|enabled|disqualified";
// the code is left out for slaughter records (the database function makes it).
QStringList recordRows(Query& q)
{
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        // The type is read first because it decides whether the traceability code goes into the
        // row.
        const int tipo = q.fieldByName(QStringLiteral("TIPO_RELATORIO")).asInteger();
        // Types 1 to 4 get "*" instead of their code, so the expected lists hold no generated
        // values; registrosSlaughterTypesAreTheSameUnderEveryProduct compares those codes
        // separately.
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(tipo)
                    .arg(q.fieldByName(QStringLiteral("REVISAO_REGISTRO")).asDateTime().date().toString(Qt::ISODate))
                    .arg(tipo <= 4 ? QStringLiteral("*") : q.fieldByName(QStringLiteral("CODIGO_RASTREABILIDADE")).asString())
                    .arg(q.fieldByName(QStringLiteral("DATA_PRODUCAO")).asString())
                    .arg(q.fieldByName(QStringLiteral("VOLUMES")).asString())
                    .arg(q.fieldByName(QStringLiteral("PESO_LIQUIDO")).asString())
                    .arg(q.fieldByName(QStringLiteral("HABILITADO")).asString())
                    .arg(q.fieldByName(QStringLiteral("NAO_HABILITADO")).asString());
    }
    return rows;
}

QStringList slaughterRows(Query& q)
{
    // Relies on the type being one digit, the first character of each row. Comparing it with '4'
    // therefore keeps types 1 to 4, for example "3|2026-02-09|..." stays and "5|..." goes.
    QStringList all = recordRows(q), out;
    for (const QString& r : all)
        if (r.front() <= QLatin1Char('4'))
            out << r;
    return out;
}

// One step of a plan: its node, its parent node and what SQLite does there.
struct PlanStep {
    // id and parent are the first two columns of EXPLAIN QUERY PLAN; a step whose parent is 0 sits
    // at the top level.
    int id;
    int parent;
    // Taken from column 3, the text SQLite prints for the step, for example "SEARCH x USING INDEX
    // ...".
    QString detail;
};

std::vector<PlanStep> queryPlan(Connection& c, const QString& statement)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray explain = "EXPLAIN QUERY PLAN " + statement.toUtf8();
    // Prepared on the connection's own SQLite handle, so the schema and statistics are the ones
    // the session sees. A prepare failure returns one step carrying the error text instead of
    // throwing.
    if (sqlite3_prepare_v2(c.sqliteHandle(), explain.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {{0, 0, QStringLiteral("cannot explain: ") + QString::fromUtf8(sqlite3_errmsg(c.sqliteHandle()))}};
    std::vector<PlanStep> plan;
    // One PlanStep per result row. The loop ends on SQLITE_DONE or on any step error.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        plan.push_back({sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)))});
    sqlite3_finalize(stmt);
    return plan;
}

// The SQLite statements the engine runs for a query with its bound values.
QStringList statementsRun(Connection& c, Query& q)
{
    kavro::data::QueryParams params;
    // One entry per parameter name of q, carrying the value currently bound to it.
    for (const QString& name : q.paramNames())
        params.push_back({name, {name}, q.paramValue(name), true});
    // The cast to a reference throws std::bad_cast if the engine is not SQLite. One query may
    // print several statements.
    return dynamic_cast<kavro::data::SqliteEngine&>(c.engine()).printedStatements(q.sqlText(), params);
}

QStringList keySet(Connection& c)
{
    Query q(&c);
    // The key set belongs to the connection, so it is read through the same Connection the report
    // used. Ordering by key, then number, makes the lists comparable: key 1, number 2 reads "1:2".
    q.setSql(QStringLiteral("select chave, numero from kavro.clausula_in order by chave, numero"));
    q.open();
    QStringList keys;
    for (; !q.eof(); q.next())
        keys << QStringLiteral("%1:%2").arg(q.field(0).asInteger()).arg(q.field(1).asInteger());
    return keys;
}

// Slaughter records of company 7's run on 04/03/2026: lot LA2 (slaughtered 10/02, its
// equal pen-group rows counted once) and lot LA1 (01/03).
const QStringList kSlaughterCompany7{
    "1|2026-02-09|*|-|0|-|-|1",
    "1|2026-02-28|*|-|0|-|1|3",
    "2|2026-02-09|*|-|0|-|1|1",
    "2|2026-02-28|*|-|0|-|3|1",
    "3|2026-02-09|*|-|0|-|1|-",
    "3|2026-02-28|*|-|0|-|3|1",
    "4|2026-02-09|*|-|0|-|1|-",
    "4|2026-02-28|*|-|0|-|3|1",
};

} // namespace

// Each test opens its own sessions on the fixture built once in initTestCase. The test that drops
// tables works on a copy of it.
class TestReportData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void empresaListsPermittedCompaniesByNameWithOracleCodeFormat();
    void destinoListsExportDestinationsOnlyByDescription();

    void relatorioSelectsByOrderDestinationAndExactDate_data();
    void relatorioSelectsByOrderDestinationAndExactDate();
    void relatorioCarriesCompanyDestinationAndUserColumns();

    void registrosShowsSlaughterProductionShippingAndStock();
    void registrosSlaughterTypesAreTheSameUnderEveryProduct();
    void registrosFormatsWeightAndOrdersProductionDatesAsText();
    void registrosCaptionsCarryCarriageReturn();
    void registrosWithoutParametrosHasNoBleedingRailType();

    void emptySelectionGivesEmptyKeysAndNoRows();
    void failingKeyBlockKeepsPreviousKeys();
    void twoConnectionsKeepTheirOwnKeySets();
    void unknownParameterNamesAreErrors();

    void statementsUseIndexesOnDemoDatabase();

private:
    // Holds every database the tests create: the fixture, the broken copy and the demo database.
    QTemporaryDir m_dir;
    QString m_db;
};

// QtTest calls this once before the first test, so all tests share one fixture file.
void TestReportData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = buildFixture(m_dir);
}

void TestReportData::empresaListsPermittedCompaniesByNameWithOracleCodeFormat()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.Q_Empresa.open();
    QCOMPARE(d.Q_Empresa.fieldNames(), (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
    // Rows come ordered by the company name, not by code or by the formatted caption, so 105 comes
    // before 7 and 12.
    QStringList rows;
    for (; !d.Q_Empresa.eof(); d.Q_Empresa.next())
        rows << QStringLiteral("%1=%2").arg(d.Q_Empresa.fieldByName(QStringLiteral("codigo_empresa")).asInteger())
                    .arg(d.Q_Empresa.fieldByName(QStringLiteral("razao_social")).asString());
    // company 1 is not permitted to TESTE; 105 overflows the two-digit format
    QCOMPARE(rows, (QStringList{"105=(###) ARAGUAIA CARNES", "7=( 07) BOI FORTE ALIMENTOS",
                                "12=( 12) CHARQUEADA SUL"}));

    // A second user sees a different set of permitted companies, here only company 1.
    auto other = session(m_db, QStringLiteral("outro"));
    PreEmbarqueData o(other.get());
    o.Q_Empresa.open();
    QCOMPARE(o.Q_Empresa.recordCount(), 1);
    QCOMPARE(o.Q_Empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("( 01) ANGUS FRIGORÍFICO"));
}

void TestReportData::destinoListsExportDestinationsOnlyByDescription()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.Q_Destino.open();
    // The description column carries the identifier appended in parentheses, for example "CHINA
    // (2)". Rows are ordered by that text.
    QCOMPARE(d.Q_Destino.fieldNames(), (QStringList{"ID_DESTINO_ABATE", "DESCRICAO", "SIGLA"}));
    QStringList rows;
    for (; !d.Q_Destino.eof(); d.Q_Destino.next())
        rows << QStringLiteral("%1|%2|%3").arg(d.Q_Destino.field(0).asInteger()).arg(d.Q_Destino.field(1).asString())
                    .arg(d.Q_Destino.field(2).asString());
    QCOMPARE(rows, (QStringList{"2|CHINA  (2)|CN", "1|UNIÃO EUROPEIA  (1)|UE"}));
}

void TestReportData::relatorioSelectsByOrderDestinationAndExactDate_data()
{
    // key1 holds the expected key-1 rows of the connection's key set after the run.
    QTest::addColumn<double>("empresa");
    QTest::addColumn<double>("destino");
    QTest::addColumn<double>("pedido");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("key1");

    // PICANHA ships in orders 500 and 501: two rows, equal totals. Order 503 (same
    // day, invoiced at 10:00) never matches the date.
    QTest::newRow("every order for China")
        << 7.0 << kChina << 0.0
        << QStringList{"500|ALCATRA|1|1|1000", "500|PICANHA|2|3|60.75", "501|PICANHA|1|3|60.75"}
        << QStringList{"1:1", "1:2"};
    // With one order selected, the totals cover only that order: PICANHA gives 1 carton and weight
    // 19, instead of 3 and 60.75.
    QTest::newRow("one order")
        << 7.0 << kChina << 501.0 << QStringList{"501|PICANHA|1|1|19"} << QStringList{"1:2"};
    // Destination 0 adds order 502, the European Union one, to the China rows.
    QTest::newRow("every destination")
        << 7.0 << 0.0 << 0.0
        << QStringList{"500|ALCATRA|1|1|1000", "502|CONTRA FILE|2|2|51", "500|PICANHA|2|3|60.75",
                       "501|PICANHA|1|3|60.75"}
        << QStringList{"1:1", "1:2"};
    // Order 502 has no cartons for China, so both the rows and the key-1 set come out empty.
    QTest::newRow("order without cartons for the destination")
        << 7.0 << kChina << 502.0 << QStringList{} << QStringList{};
    QTest::newRow("order of another destination")
        << 7.0 << kUniaoEuropeia << 502.0 << QStringList{"502|CONTRA FILE|2|2|51"} << QStringList{"1:1"};
    // Company 12 produces its own key-1 row, 1:4, and none of company 7's.
    QTest::newRow("other company")
        << 12.0 << kChina << 0.0 << QStringList{"600|PICANHA|1|1|18"} << QStringList{"1:4"};
}

void TestReportData::relatorioSelectsByOrderDestinationAndExactDate()
{
    QFETCH(double, empresa);
    QFETCH(double, destino);
    QFETCH(double, pedido);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, key1);

    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    // run() fills the connection's key set and opens Q_Relatorio; keySet reads the result back
    // through the same connection.
    d.run(filtro(empresa, destino, pedido));
    QCOMPARE(mainRows(d.Q_Relatorio), rows);
    QStringList keys1;
    // Only the key-1 rows are compared here; key 2 belongs to the records tests.
    for (const QString& k : keySet(*c))
        if (k.startsWith(QLatin1String("1:")))
            keys1 << k;
    QCOMPARE(keys1, key1);
}

void TestReportData::relatorioCarriesCompanyDestinationAndUserColumns()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.run(filtro(7, kChina));
    Query& q = d.Q_Relatorio;
    // Column names and their order are compared exactly, so any added or renamed column fails
    // here.
    QCOMPARE(q.fieldNames(),
             (QStringList{"AGRUPAMENTO", "ESTABELECIMENTO", "LOCALIZACAO", "SIF", "SEQUENCIAL_PEDIDO",
                          "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "ESPECIE_VOLUME",
                          "DESCRICAO_DESTINO", "QUANTIDADE_CAIXA", "QUANTIDADE_CAIXA_TOTAL", "PESO", "PESO_TOTAL",
                          "TITULO_RELATORIO", "USUARIO"}));
    // The first row is ALCATRA of order 500, so its grouping value and product sequence are both
    // the ALCATRA identifier.
    q.first();
    QCOMPARE(q.fieldByName(QStringLiteral("agrupamento")).asFloat(), kAlcatra);
    QCOMPARE(q.fieldByName(QStringLiteral("sequencial_produto")).asFloat(), kAlcatra);
    QCOMPARE(q.fieldByName(QStringLiteral("estabelecimento")).asString(), QStringLiteral("BOI FORTE ALIMENTOS"));
    QCOMPARE(q.fieldByName(QStringLiteral("localizacao")).asString(), QStringLiteral("ARAGUAÍNA-TO"));
    QCOMPARE(q.fieldByName(QStringLiteral("sif")).asString(), QStringLiteral("SIF 4507"));
    QCOMPARE(q.fieldByName(QStringLiteral("codigo_produto")).asInteger(), 10010);
    QCOMPARE(q.fieldByName(QStringLiteral("especie_volume")).asString(), QStringLiteral("CAIXA"));
    QCOMPARE(q.fieldByName(QStringLiteral("descricao_destino")).asString(), QStringLiteral("CHINA"));
    QCOMPARE(q.fieldByName(QStringLiteral("titulo_relatorio")).asString(), QStringLiteral("CHINA"));
    QCOMPARE(q.fieldByName(QStringLiteral("peso")).asFloat(), 1000.0);
    QCOMPARE(q.fieldByName(QStringLiteral("usuario")).asString(), QStringLiteral("TESTE"));
}

void TestReportData::registrosShowsSlaughterProductionShippingAndStock()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.run(filtro(7, kChina));
    QCOMPARE(keySet(*c), (QStringList{"1:1", "1:2", "2:1", "2:2"}));   // LA3 is company 12's

    // PICANHA: batch R2 (printed 10/02) fully shipped -> stock "0" / "-"; batch R1 has
    // one carton in stock. The carton of the unreached table T3 counts nowhere.
    d.openRegistros(kPicanha);
    const QStringList production{
        "5|2026-02-09|R2|10/02/26|1|19,000|-|-",
        "5|2026-02-28|R1|02/03/26|3|63,750|-|-",
        "6|2026-02-09|R2|10/02/26|1|19,000|-|-",
        "6|2026-02-28|R1|02/03/26|2|41,750|-|-",
        "7|2026-02-09|R2|10/02/26|0|-|-|-",
        "7|2026-02-28|R1|02/03/26|1|22,000|-|-",
    };
    // Slaughter rows come before production, and within each type the rows are ordered by review
    // date ascending.
    QCOMPARE(recordRows(d.Q_Registros), kSlaughterCompany7 + production);
}

void TestReportData::registrosSlaughterTypesAreTheSameUnderEveryProduct()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    // Destination 0, so every product of the day has rows in the main query.
    d.run(filtro(7, 0));
    QStringList codes;
    for (double produto : {kAlcatra, kContraFile, kPicanha}) {
        d.openRegistros(produto);
        QCOMPARE(slaughterRows(d.Q_Registros), kSlaughterCompany7);
        QString all;
        // The loop stops at the first type above 4, which relies on every slaughter row coming
        // before production.
        for (d.Q_Registros.first(); !d.Q_Registros.eof() && d.Q_Registros.field(0).asInteger() <= 4;
             d.Q_Registros.next())
            all += d.Q_Registros.fieldByName(QStringLiteral("CODIGO_RASTREABILIDADE")).asString() + QLatin1Char(';');
        codes << all;
    }
    // The raw codes must match across products, not only the rows with codes hidden.
    QCOMPARE(codes[1], codes[0]);
    QCOMPARE(codes[2], codes[0]);
    // A leading ';' would mean the first slaughter code was empty.
    QVERIFY(!codes[0].startsWith(QLatin1Char(';')));
}

void TestReportData::registrosFormatsWeightAndOrdersProductionDatesAsText()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.run(filtro(7, 0));

    // ALCATRA: 1000 + 234,5 (the second carton shipped in the 10:00 order still counts
    // as shipped), so the batch has no stock.
    d.openRegistros(kAlcatra);
    // mid() drops the slaughter rows, which are the same for every product. The weight prints with
    // '.' for thousands, ',' for decimals and three places: 1000 + 234.5 gives "1.234,500".
    QCOMPARE(recordRows(d.Q_Registros).mid(kSlaughterCompany7.size()),
             (QStringList{"5|2026-02-28|R1|02/03/26|2|1.234,500|-|-", "6|2026-02-28|R1|02/03/26|2|1.234,500|-|-",
                          "7|2026-02-28|R1|02/03/26|0|-|-|-"}));

    // CONTRA FILE: one item printed on 10/02 and on 02/03 sorts as text, 02/03 first.
    d.openRegistros(kContraFile);
    QCOMPARE(recordRows(d.Q_Registros).mid(kSlaughterCompany7.size()),
             (QStringList{"5|2026-02-28|R1|02/03/26|1|26,000|-|-", "5|2026-02-28|R1|10/02/26|1|25,000|-|-",
                          "6|2026-02-28|R1|02/03/26|1|26,000|-|-", "6|2026-02-28|R1|10/02/26|1|25,000|-|-",
                          "7|2026-02-28|R1|02/03/26|0|-|-|-", "7|2026-02-28|R1|10/02/26|0|-|-|-"}));
}

void TestReportData::registrosCaptionsCarryCarriageReturn()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.run(filtro(7, kChina));
    d.openRegistros(kPicanha);
    QMap<int, QString> captions;
    // QMap keeps one caption per type, the last one read. Each caption is the same on every row of
    // its type.
    for (d.Q_Registros.first(); !d.Q_Registros.eof(); d.Q_Registros.next())
        captions.insert(d.Q_Registros.field(0).asInteger(),
                        d.Q_Registros.fieldByName(QStringLiteral("DESCRICAO_TIPO")).asString());
    // Some captions hold character 13 where the printed title breaks its line.
    const QString cr(QChar(13));
    QCOMPARE(captions.value(1), QStringLiteral("Escala Abate"));
    QCOMPARE(captions.value(2), QStringLiteral("Calha de Sangria"));
    QCOMPARE(captions.value(3), QStringLiteral("Síntese do Abate"));
    QCOMPARE(captions.value(4), QStringLiteral("Verificação de PH") + cr + QStringLiteral("PSO/PHS"));
    QCOMPARE(captions.value(5), QStringLiteral("Síntese de Desossa") + cr + QStringLiteral("(Produção)"));
    QCOMPARE(captions.value(6), QStringLiteral("Conferência de ") + cr + QStringLiteral("Expedição"));
    QCOMPARE(captions.value(7), QStringLiteral("Estoque de Produção"));
    QCOMPARE(d.Q_Registros.fieldNames(),
             (QStringList{"TIPO_RELATORIO", "DESCRICAO_TIPO", "REVISAO_REGISTRO", "CODIGO_RASTREABILIDADE",
                          "DATA_PRODUCAO", "VOLUMES", "PESO_LIQUIDO", "HABILITADO", "NAO_HABILITADO"}));
}

void TestReportData::registrosWithoutParametrosHasNoBleedingRailType()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.run(filtro(12, kChina));
    d.openRegistros(kPicanha);
    // Company 12 has no type 2 row, while types 1, 3 and 4 still appear with its lot's single
    // review date.
    QCOMPARE(recordRows(d.Q_Registros),
             (QStringList{"1|2026-03-01|*|-|0|-|-|1", "3|2026-03-01|*|-|0|-|1|-", "4|2026-03-01|*|-|0|-|1|-",
                          "5|2026-03-01|R4|02/03/26|1|18,000|-|-", "6|2026-03-01|R4|02/03/26|1|18,000|-|-",
                          "7|2026-03-01|R4|02/03/26|0|-|-|-"}));
}

void TestReportData::emptySelectionGivesEmptyKeysAndNoRows()
{
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    d.run(filtro(7, kChina));
    QVERIFY(!keySet(*c).isEmpty());

    // The next day selects nothing. The key set is emptied rather than left holding the previous
    // run's keys.
    d.run(filtro(7, kChina, 0, QDate(2026, 3, 5)));
    QVERIFY(keySet(*c).isEmpty());
    // The report query stays open and positioned at eof instead of being closed.
    QVERIFY(d.Q_Relatorio.active());
    QVERIFY(d.Q_Relatorio.eof());
    QCOMPARE(d.Q_Relatorio.recordCount(), 0);
    d.openRegistros(kPicanha);
    // With no keys, the records query returns no rows either, even for a product that had records
    // before.
    QCOMPARE(d.Q_Registros.recordCount(), 0);
}

void TestReportData::failingKeyBlockKeepsPreviousKeys()
{
    // A private copy: the test breaks the schema under a running session.
    const QString copy = m_dir.filePath(QStringLiteral("broken.db"));
    QVERIFY(QFile::copy(m_db, copy));
    auto c = session(copy);
    PreEmbarqueData d(c.get());
    d.run(filtro(7, kChina));
    const QStringList before = keySet(*c);
    // Keys 1 and 2 of company 7's China run.
    QCOMPARE(before, (QStringList{"1:1", "1:2", "2:1", "2:2"}));

    // Key 2's block fails after its delete: the delete is undone, the lots stay.
    execScript(c->sqliteHandle(), "DROP TABLE quarteio");
    try {
        // Company 12 changes what key 1 should hold, which shows whether key 1 is rewritten before
        // key 2 fails.
        d.refreshKeySets(filtro(12, kChina));
        QFAIL("the key-2 block should fail without its table");
    } catch (const DataError& e) {
        // The error text has to name the missing table.
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("quarteio"), Qt::CaseInsensitive), e.what());
    }
    QCOMPARE(keySet(*c), (QStringList{"1:4", "2:1", "2:2"}));   // key 1 was refreshed first

    // Key 1's block fails: its previous rows stay as well.
    execScript(c->sqliteHandle(), "DROP TABLE item_pedido_lote");
    QVERIFY_THROWS_EXCEPTION(DataError, d.refreshKeySets(filtro(7, kChina)));
    // The failure leaves both keys as they were after the previous call.
    QCOMPARE(keySet(*c), (QStringList{"1:4", "2:1", "2:2"}));
}

void TestReportData::twoConnectionsKeepTheirOwnKeySets()
{
    // Two sessions on the same file, each given a different company, with both key sets filled at
    // the same time.
    auto a = session(m_db);
    auto b = session(m_db);
    PreEmbarqueData da(a.get());
    PreEmbarqueData db(b.get());
    da.refreshKeySets(filtro(7, kChina));
    db.refreshKeySets(filtro(12, kChina));
    QCOMPARE(keySet(*a), (QStringList{"1:1", "1:2", "2:1", "2:2"}));
    QCOMPARE(keySet(*b), (QStringList{"1:4", "2:4"}));

    // Each report yields its own company's rows, 3 for company 7 and 1 for company 12, although
    // the other session's keys exist alongside.
    da.openRelatorio(filtro(7, kChina));
    db.openRelatorio(filtro(12, kChina));
    QCOMPARE(da.Q_Relatorio.recordCount(), 3);
    QCOMPARE(db.Q_Relatorio.recordCount(), 1);
    da.openRegistros(kPicanha);
    db.openRegistros(kPicanha);
    QCOMPARE(slaughterRows(da.Q_Registros), kSlaughterCompany7);
    QCOMPARE(recordRows(db.Q_Registros).first(), QStringLiteral("1|2026-03-01|*|-|0|-|-|1"));
}

void TestReportData::unknownParameterNamesAreErrors()
{
    // The statements name their parameters as the unit binds them; a renamed
    // parameter in a resource would surface here rather than as an unbound null.
    auto c = session(m_db);
    PreEmbarqueData d(c.get());
    // The names are compared in order, as the unit binds them.
    QCOMPARE(d.Q_InsereOP.paramNames(),
             (QStringList{"CODIGO_EMPRESA", "DATA", "SEQUENCIAL_PEDIDO", "ID_DESTINO_ABATE"}));
    // The report query takes exactly the insert's four parameters, in the same order.
    QCOMPARE(d.Q_Relatorio.paramNames(), d.Q_InsereOP.paramNames());
    QCOMPARE(d.Q_Registros.paramNames(), (QStringList{"SEQUENCIAL_PRODUTO"}));
    QCOMPARE(d.Q_Cabecalho.paramNames(), (QStringList{"ID_DESTINO_ABATE", "CODIGO_EMPRESA"}));
    // These statements bind nothing.
    QVERIFY(d.Q_InsereRegistroAbate.paramNames().isEmpty());
    QVERIFY(d.Q_Empresa.paramNames().isEmpty());
    QVERIFY(d.Q_Destino.paramNames().isEmpty());
}

void TestReportData::statementsUseIndexesOnDemoDatabase()
{
    // The plan depends on the statistics the generator leaves, so this runs on a real
    // demo database rather than on the fixture.
    kavro::tools::DemoDbOptions opt;
    opt.path = m_dir.filePath(QStringLiteral("demo.db"));
    opt.rolePassword = QStringLiteral("demo");
    kavro::tools::buildDemoDatabase(opt);

    // The session uses the demo database's own user instead of the fixture's TESTE.
    auto c = session(opt.path, QStringLiteral("KAVRO_DEMO"));
    PreEmbarqueData d(c.get());
    const Filtro f = filtro(kavro::tools::DemoFilter::company, kavro::tools::DemoFilter::destination, 0,
                            kavro::tools::DemoFilter::date());
    // The timer covers the run and every per-product records query below.
    QElapsedTimer t;
    t.start();
    d.run(f);
    QVERIFY(d.Q_Relatorio.recordCount() > 3);

    // Counts type 7 rows whose volume is not "0", meaning the demo data has some stock.
    int withStock = 0;
    for (d.Q_Relatorio.first(); !d.Q_Relatorio.eof(); d.Q_Relatorio.next()) {
        const double p = d.Q_Relatorio.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat();
        // A separate Query per product, on Q_Registros' SQL, so the report query's cursor is not
        // disturbed.
        Query reg(c.get());
        reg.setSql(d.Q_Registros.sqlText());
        reg.setParamDouble(QStringLiteral("sequencial_produto"), p);
        reg.open();
        for (; !reg.eof(); reg.next())
            if (reg.field(0).asInteger() == 7 && reg.fieldByName(QStringLiteral("VOLUMES")).asString() != QLatin1String("0"))
                ++withStock;
    }
    QVERIFY(withStock > 0);
    QVERIFY2(t.elapsed() < 10000, "a demo report run should take well under a second");

    // Plans of the statements exactly as the engine runs them: the large tables
    // (cartons, carton assignments, order items, orders, weighings, quartering,
    // slaughter records) are never scanned; every table joined to another is
    // reached through an index (the first table of each loop drives it); in the
    // per-product records query every carton branch searches lote_entrada.
    const QRegularExpression fullScan(QStringLiteral("^SCAN (l|ipl|ip|p|q|r)\\b"), QRegularExpression::CaseInsensitiveOption);
    // Accepts a search through any index or primary key.
    const QRegularExpression indexed(QStringLiteral("^SEARCH \\S+ USING (INDEX|COVERING INDEX|INTEGER PRIMARY KEY|PRIMARY KEY)"));
    // Captures the table or alias of every loop step, whether it scans or searches.
    const QRegularExpression loopStep(QStringLiteral("^(SCAN|SEARCH) (\\S+)"));
    // Inline views that SQLite may reach through an automatic index it builds.
    const QStringList inlineViews{QStringLiteral("V"), QStringLiteral("REL"), QStringLiteral("SINTESE_DESOSSA"),
                                  QStringLiteral("CONFERENCIA_EXPEDICAO")};
    Query cabecalho(c.get());
    cabecalho.setSql(d.Q_Cabecalho.sqlText());
    // After run(), Q_Relatorio holds a value for every parameter the header query names.
    for (const QString& name : cabecalho.paramNames())
        cabecalho.setParamValue(name, d.Q_Relatorio.paramValue(name));
    Query registros(c.get());
    registros.setSql(d.Q_Registros.sqlText());
    // The records query is bound to product 1, so every parameter has a value when its plan is
    // read.
    registros.setParamDouble(QStringLiteral("sequencial_produto"), 1);
    // The insert statements are checked as well as the selects.
    for (Query* q : {&d.Q_Empresa, &d.Q_Destino, &d.Q_InsereOP, &d.Q_InsereRegistroAbate, &d.Q_Relatorio, &registros,
                     &cabecalho}) {
        int cartonSearches = 0;
        const QStringList run = statementsRun(*c, *q);
        QVERIFY(!run.isEmpty());
        for (const QString& statement : run) {
            // Each printed statement is explained on its own, with its values as the engine binds
            // them.
            const std::vector<PlanStep> plan = queryPlan(*c, statement);
            QStringList shownPlan;
            for (const PlanStep& p : plan)
                shownPlan << QStringLiteral("%1<%2 %3").arg(p.id).arg(p.parent).arg(p.detail);
            const QString shown = statement + QStringLiteral("\n") + shownPlan.join(QLatin1Char('\n'));
            // Collects parents whose first loop step has been seen. That first step drives the
            // loop and may scan; every later step under the same parent must be an index search.
            // For example, under parent 0, "SCAN a" then "SEARCH b USING INDEX i" passes, but a
            // second SCAN fails.
            QSet<int> loopsDriven;
            for (const PlanStep& step : plan) {
                QVERIFY2(!fullScan.match(step.detail).hasMatch(), qPrintable(shown));
                const QRegularExpressionMatch m = loopStep.match(step.detail);
                if (!m.hasMatch())
                    continue;
                // Counts searches into the carton table by its alias L.
                if (step.detail.startsWith(QLatin1String("SEARCH L USING"), Qt::CaseInsensitive))
                    ++cartonSearches;
                if (!loopsDriven.contains(step.parent)) {
                    loopsDriven.insert(step.parent);   // the table that drives this loop
                    continue;
                }
                // A joined inline view of the report is searched through the
                // index SQLite builds on its rows.
                const bool view = inlineViews.contains(m.captured(2).toUpper()) && step.detail.contains(QLatin1String("AUTOMATIC"));
                QVERIFY2(indexed.match(step.detail).hasMatch() || view, qPrintable(shown));
            }
        }
        // The records query needs at least four such carton searches, one per carton branch.
        if (q == &registros)
            QVERIFY(cartonSearches >= 4);
    }
}

QTEST_GUILESS_MAIN(TestReportData)
#include "tst_reportdata.moc"

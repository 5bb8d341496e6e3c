// The embedded engine on a real SQLite connection: the session statements and
// every report statement as the dialogs carry them, on a small fixture
// database, through the front end, the SQLite printer and its functions.

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/oracle/lib/to_char.h"
#include "platform/data/query.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using kavro::oracle::fromJulianDay;
using kavro::oracle::toJulianDay;

namespace {

struct Result {
    QStringList columns;
    QList<QVariantList> rows;
    QVariant value(int row, const QString& column) const { return rows.at(row).at(columns.indexOf(column)); }
};

// One connection of the data layer on an SQLite file, run the way the dialogs
// run statements: parameters bound by name without regard to case, a block all
// or nothing. Values come back as SQLite keeps them: INTEGER as qlonglong, REAL
// (dates too) as double, TEXT as QString.
class Db {
public:
    explicit Db(const QString& path = QString())
    {
        QString file = path;
        if (file.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            file = m_dir->filePath(QStringLiteral("fixture.db"));
        }
        sqlite3* raw = nullptr;   // the connection opens existing files only
        sqlite3_open(file.toUtf8().constData(), &raw);
        sqlite3_close(raw);
        m_connection.params().setValue(QStringLiteral("Database"), QStringLiteral("sqlite:") + file);
        m_connection.open();
    }

    kavro::data::Session& session() { return m_connection.session(); }

    // Rows of a table as SQLite itself sees it (any schema of the file).
    int rawCount(const QString& table)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_connection.sqliteHandle(), ("SELECT count(*) FROM " + table).toUtf8().constData(), -1, &st,
                           nullptr);
        const int n = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }

    void script(const QString& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_connection.sqliteHandle(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err;
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }

    Result run(const QString& oracleSql, const QVariantMap& params = {})
    {
        kavro::data::Query q(&m_connection);
        q.setSql(oracleSql);
        for (auto it = params.begin(); it != params.end(); ++it)
            if (q.hasParam(it.key()))
                q.setParamValue(it.key(), it.value());
        try {
            if (!oracleSql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
                q.execSQL();
                return {};
            }
            q.open();
        } catch (const kavro::data::DataError& e) {
            throw std::runtime_error(e.message().toStdString());
        }
        Result r;
        r.columns = q.fieldNames();
        const kavro::data::ResultTable& t = q.result();
        for (int row = 0; row < t.rowCount; ++row) {
            QVariantList values;
            for (int c = 0; c < t.columnCount(); ++c) {
                const kavro::data::Cell& cell = t.cell(row, c);
                switch (cell.kind) {
                case kavro::data::Cell::Int: values << QVariant::fromValue<qlonglong>(cell.i); break;
                case kavro::data::Cell::Double: values << cell.d; break;
                case kavro::data::Cell::Null: values << QVariant(); break;
                default: values << t.text(cell);
                }
            }
            r.rows << values;
        }
        return r;
    }

    QVariant scalar(const QString& oracleSql, const QVariantMap& params = {})
    {
        const Result r = run(oracleSql, params);
        return r.rows.isEmpty() ? QVariant(QStringLiteral("<no row>")) : r.rows.first().first();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    kavro::data::Connection m_connection;
};

QString errorOf(Db& db, const QString& sql, const QVariantMap& params = {})
{
    try {
        db.run(sql, params);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The report's own statement texts, so the dialect is tested on exactly what the
// report runs.
QString statement(const QString& name)
{
    QFile f(QStringLiteral(KAVRO_SOURCE_DIR "/src/reports/pre_embarque/sql/%1.sql").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing statement file " + name.toStdString());
    return QString::fromUtf8(f.readAll());
}


const QString kRolePassword = QStringLiteral("s3nh@'forte\"");

void addRole(Db& db, const QString& role, const QString& salt, const QString& password)
{
    const QByteArray hash = QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex();
    db.script(QStringLiteral("INSERT INTO ROLE_SENHA VALUES ('%1', '%2', '%3')").arg(role, salt, QString::fromLatin1(hash)));
}

// Just the tables and columns the report reads, with one shipment whose
// cartons come from one production table and two slaughter lots.
void createFixture(Db& db)
{
    db.script(QStringLiteral(R"(
CREATE TABLE empresa (codigo_empresa INTEGER PRIMARY KEY, razao_social TEXT, cidade TEXT, uf TEXT, sif INTEGER);
CREATE TABLE parametros (codigo_empresa INTEGER PRIMARY KEY, utiliza_desclassificacao_banda TEXT);
CREATE TABLE destino_abate (id_destino_abate INTEGER PRIMARY KEY, descricao TEXT, sigla TEXT, tipo_destino TEXT);
CREATE TABLE ordem_venda (id_ordem_venda INTEGER PRIMARY KEY, id_destino_abate INTEGER);
CREATE TABLE pedido (sequencial_pedido INTEGER PRIMARY KEY, codigo_empresa INTEGER, data_faturamento DATE);
CREATE TABLE produto (sequencial_produto INTEGER PRIMARY KEY, codigo_produto INTEGER, descricao TEXT, especie_volume TEXT);
CREATE TABLE item_pedido (sequencial_item_pedido INTEGER PRIMARY KEY, sequencial_pedido INTEGER, id_ordem_venda INTEGER);
CREATE TABLE item_pedido_lote (id_item_pedido_lote INTEGER PRIMARY KEY, sequencial_item_pedido INTEGER,
                               sequencial_produto INTEGER, peso NUMBER(12,3));
CREATE TABLE linha_producao (id_linha_producao INTEGER PRIMARY KEY, codigo_empresa INTEGER, tipo_processo TEXT);
CREATE TABLE tabela_pcp (id_tabela_pcp INTEGER PRIMARY KEY, data_programacao DATE, id_linha_producao INTEGER);
CREATE TABLE item_tabela_pcp (id_item_tabela_pcp INTEGER PRIMARY KEY, id_tabela_pcp INTEGER, data_abate DATE,
                              rastreabilidade TEXT);
CREATE TABLE ordem_producao (id_ordem_producao INTEGER PRIMARY KEY, id_tabela_pcp INTEGER);
CREATE TABLE lote_entrada (id_lote_entrada INTEGER PRIMARY KEY, id_item_pedido_lote INTEGER, id_tabela_pcp INTEGER,
                           id_item_tabela_pcp INTEGER, sequencial_produto INTEGER, data_impressa DATE, peso NUMBER(12,3));
CREATE TABLE ordem_compra_gado (id_ordem_compra_gado INTEGER PRIMARY KEY, codigo_empresa INTEGER);
CREATE TABLE lote_abate (id_lote_abate INTEGER PRIMARY KEY, id_destino_abate INTEGER, id_ordem_compra_gado INTEGER, data DATE);
CREATE TABLE registro_abate (id_registro_abate INTEGER PRIMARY KEY, id_lote_abate INTEGER, codigo_empresa INTEGER,
                             data_abate DATE, id_destino_abate INTEGER, procedencia_curral INTEGER,
                             procedencia_calha INTEGER, procedencia_final INTEGER, procedencia_camara INTEGER);
CREATE TABLE quarteio (id_lote_entrada INTEGER, id_registro_abate INTEGER);
CREATE TABLE pesagem_desossa (id_pesagem_desossa INTEGER PRIMARY KEY, id_ordem_producao INTEGER, id_lote_entrada INTEGER);
CREATE TABLE PERMISSAO_USUARIO_EMPRESA (USUARIO TEXT, CODIGO_EMPRESA INTEGER);
CREATE TABLE ROLE_SENHA (ROLE TEXT PRIMARY KEY, SALT TEXT, HASH TEXT);

INSERT INTO empresa VALUES (7, 'Frigorífico Boa Vista', 'Barretos', 'SP', 1234),
                           (100, 'Carnes do Sul', 'Pelotas', 'RS', 55),
                           (8, 'Abatedouro Sem Permissão', 'Lins', 'SP', 77);
INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES ('ANA', 7), ('ANA', 100), ('BRUNO', 8);
INSERT INTO parametros VALUES (7, 'S');
INSERT INTO destino_abate VALUES (1, 'UNIÃO EUROPEIA', 'UE', 'D'), (2, 'CHINA', 'CN', 'D'),
                                 (3, 'MERCADO INTERNO', 'MI', 'I');
INSERT INTO ordem_venda VALUES (10, 1), (11, 2);
INSERT INTO pedido VALUES (500, 7, julianday('2026-12-13')), (501, 7, julianday('2026-12-13')),
                          (502, 7, julianday('2026-12-13 10:00'));
INSERT INTO produto VALUES (1, 1001, 'PICANHA', 'CX'), (2, 1002, 'ALCATRA', 'CX');
INSERT INTO item_pedido VALUES (600, 500, 10), (601, 501, 10), (602, 502, 10);
INSERT INTO item_pedido_lote VALUES (700, 600, 1, 20.5), (701, 600, 1, 19.5), (702, 601, 1, 10.25),
                                    (703, 600, 2, 15), (704, 602, 1, 99);
INSERT INTO linha_producao VALUES (30, 7, 'M');
INSERT INTO tabela_pcp VALUES (40, julianday('2026-12-10'), 30), (43, julianday('2026-12-11'), 30);
INSERT INTO item_tabela_pcp VALUES (41, 40, julianday('2026-12-09'), 'RAST-A'), (44, 43, julianday('2026-12-10'), 'RAST-B');
INSERT INTO ordem_producao VALUES (42, 40);
INSERT INTO lote_entrada VALUES
  (800, 700, 40, 41, 1, julianday('2026-12-10 08:00'), 20.5),
  (801, 701, 40, 41, 1, julianday('2026-12-10 08:00'), 19.5),
  (802, 702, 40, 41, 1, julianday('2026-12-10 08:00'), 10.25),
  (803, 703, 40, 41, 2, julianday('2026-12-10 08:00'), 15),
  (804, NULL, 40, 41, 1, julianday('2026-12-10 08:00'), 1234.5),
  (805, 704, 43, 44, 1, julianday('2026-12-11 08:00'), 99),
  (900, NULL, NULL, NULL, 1, NULL, 100);
INSERT INTO pesagem_desossa VALUES (1, 42, 900);
INSERT INTO ordem_compra_gado VALUES (50, 7);
INSERT INTO lote_abate VALUES (60, 1, 50, julianday('2026-12-09')), (61, 1, 50, julianday('2026-12-10')),
                              (62, 1, 50, julianday('2026-12-01'));
INSERT INTO registro_abate VALUES (70, 60, 7, julianday('2026-12-09'), 1, 5, 5, 5, 6),
                                  (71, 60, 7, julianday('2026-12-09'), 1, 5, 1, 1, 1);
INSERT INTO quarteio VALUES (900, 70);
)"));
}

QVariantMap reportParams(double pedido = 0)
{
    return {{QStringLiteral("codigo_empresa"), 7.0},
            {QStringLiteral("data"), QDateTime(QDate(2026, 12, 13), QTime(0, 0))},
            {QStringLiteral("sequencial_pedido"), pedido},
            {QStringLiteral("id_destino_abate"), 1.0}};
}

QList<qlonglong> keySet(Db& db, int chave)
{
    QList<qlonglong> keys;
    for (const QVariantList& row :
         db.run(QStringLiteral("select numero from kavro.clausula_in where chave = %1 order by numero").arg(chave)).rows)
        keys << row.first().toLongLong();
    return keys;
}

} // namespace

class TestDialectSqlite : public QObject {
    Q_OBJECT
private slots:
    void sessionSetUpStatements();
    void setRoleRefusesAWrongPasswordWithoutEchoingIt();
    void expressions_data();
    void expressions();
    void languageSettingsSwitchFormats();
    void oracleDocumentedExamples_data();
    void oracleDocumentedExamples();
    void badInputRaisesOracleStyleErrors_data();
    void badInputRaisesOracleStyleErrors();
    void blockIsAllOrNothing();
    void storedValuesAsTheirColumnsHoldThem();
    void scalarSubqueryAndRownumComparisons();
    void keySetsArePrivateToEachConnection();
    void compiledStatementsFollowSchemaChanges();
    void companyListHonoursPermissions();
    void reportStatementsOnFixture();
    void reportStatementsOnSubstituteSchema();
};

void TestDialectSqlite::sessionSetUpStatements()
{
    Db db;
    db.session().user = QStringLiteral("ana");
    createFixture(db);
    addRole(db, QStringLiteral("KAVRO_USER"), QStringLiteral("sal"), kRolePassword);

    db.run(QStringLiteral("SET ROLE KAVRO_USER IDENTIFIED BY \"%1\"").arg(kRolePassword));
    db.run(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    QCOMPARE(db.session().dateFormat, QStringLiteral("DD/MM/RR"));
    QCOMPARE(db.session().decimalChar, QChar(','));

    const QString getEmpresa = QStringLiteral("select KAVRO.PKG_KAVRO.Get_Empresa EMPRESA from dual");
    QCOMPARE(db.run(getEmpresa).value(0, "EMPRESA"), QVariant());  // null until set
    db.run(QStringLiteral("BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;"), {{"EMPRESA", 12.0}});
    QCOMPARE(db.run(getEmpresa).value(0, "EMPRESA"), QVariant(qlonglong(12)));

    const Result now = db.run(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    QCOMPARE(now.columns, QStringList{"DATA"});
    const double local = toJulianDay(QDateTime::currentDateTime());
    QVERIFY(std::abs(now.rows[0][0].toDouble() - local) < 2.0 / 86400);

    QCOMPARE(db.scalar(QStringLiteral("select user from dual")), QVariant(QStringLiteral("ANA")));
    QCOMPARE(db.run(QStringLiteral("select sysdate, user from dual")).columns, (QStringList{"SYSDATE", "USER"}));
}

void TestDialectSqlite::setRoleRefusesAWrongPasswordWithoutEchoingIt()
{
    Db db;
    createFixture(db);
    addRole(db, QStringLiteral("KAVRO_USER"), QStringLiteral("sal"), kRolePassword);

    const QString wrong = errorOf(db, QStringLiteral("SET ROLE KAVRO_USER IDENTIFIED BY chute123"));
    QCOMPARE(wrong, QStringLiteral("ORA-01979: missing or invalid password for role 'KAVRO_USER'"));
    const QString injected =
        errorOf(db, QStringLiteral("SET ROLE KAVRO_USER IDENTIFIED BY \"x') OR 1=1 --\""));
    QVERIFY(injected.startsWith(QStringLiteral("ORA-01979")));
    QVERIFY(!injected.contains(QStringLiteral("OR 1=1")));
    QVERIFY(errorOf(db, QStringLiteral("SET ROLE OUTRO IDENTIFIED BY x")).startsWith(QStringLiteral("ORA-01919")));
    QVERIFY(errorOf(db, QStringLiteral("SET ROLE KAVRO_USER")).startsWith(QStringLiteral("ORA-01979")));
    // The salt takes part: the right password under another salt is refused.
    db.script(QStringLiteral("UPDATE ROLE_SENHA SET SALT = 'outro'"));
    QVERIFY(!errorOf(db, QStringLiteral("SET ROLE KAVRO_USER IDENTIFIED BY \"%1\"").arg(kRolePassword)).isEmpty());
}

void TestDialectSqlite::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    const auto text = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
    const auto integer = [](qlonglong v) { return QVariant(v); };

    QTest::newRow("decode null matches null") << "DECODE(NULL, NULL, 1, 2)" << integer(1);
    QTest::newRow("decode value does not match null") << "DECODE(1, NULL, 1, 2)" << integer(2);
    QTest::newRow("decode compares numbers numerically") << "DECODE(0.0, 0, 'zero', 'other')" << text("zero");
    QTest::newRow("decode numeric text against number") << "DECODE('7', 7, 'n', 'x')" << text("n");
    QTest::newRow("decode compares as text when the search is text") << "DECODE(1, '1.0', 't', 'x')" << text("x");
    QTest::newRow("decode result takes the first result's type") << "DECODE(5, 0, '-', 5)" << text("5");
    QTest::newRow("decode without default") << "DECODE(3, 1, 'a', 2, 'b')" << QVariant();
    QTest::newRow("decode later pair") << "DECODE(2, 1, 'a', 2, 'b', 'c')" << text("b");
    QTest::newRow("nvl null") << "NVL(NULL, 'x')" << text("x");
    QTest::newRow("nvl zero stays") << "NVL(0, '5')" << integer(0);
    QTest::newRow("chr carriage return") << "'a' || CHR(13) || 'b'" << text("a\rb");
    QTest::newRow("upper unicode") << "UPPER('ação')" << text("AÇÃO");
    QTest::newRow("lower unicode") << "LOWER('PRODUÇÃO')" << text("produção");
    QTest::newRow("concat treats null as empty") << "'a' || NULL || 'b'" << text("ab");
    QTest::newRow("concat null column") << "'x' || (select max(1) from dual where 1 = 0) || 'y'" << text("xy");
    QTest::newRow("concat number") << "'SIF ' || 1234" << text("SIF 1234");
    QTest::newRow("concat after a sum") << "1 + 2 || 'a'" << text("3a");
    QTest::newRow("concat before a product") << "'a' || 2 * 3" << text("a6");
    QTest::newRow("to_char sign position") << "TO_CHAR(7, '09')" << text(" 07");
    QTest::newRow("to_char overflow") << "TO_CHAR(100, '09')" << text("###");
    QTest::newRow("to_char integer") << "TO_CHAR(12)" << text("12");
    QTest::newRow("to_char date default format") << "TO_CHAR(DATE '2026-12-13')" << text("13-DEC-26");
    QTest::newRow("to_char date with format")
        << "TO_CHAR(TO_DATE('2026-12-13 10:30:00', 'YYYY-MM-DD HH24:MI:SS'), 'DD/MM/YYYY HH24:MI')" << text("13/12/2026 10:30");
    QTest::newRow("date minus one day") << "CASE WHEN DATE '2026-12-13' - 1 = DATE '2026-12-12' THEN 1 ELSE 0 END"
                                        << integer(1);
    // NUMBER arithmetic is decimal: sums and differences that tie in decimal tie.
    QTest::newRow("exact difference of sums") << "(10.1 + 10.2) - (10.05 + 10.25)" << integer(0);
    QTest::newRow("exact sum")
        << "CASE WHEN (select sum(v) from (select 10.1 v from dual union all select 10.2 from dual)) = 20.3 THEN 1 END"
        << integer(1);
    QTest::newRow("union sees decimal ties")
        << "(select count(*) from (select 10.1 + 10.2 x from dual union select 10.05 + 10.25 from dual))" << integer(1);
    QTest::newRow("sum of integers stays an integer")
        << "(select sum(v) from (select 9007199254740993 v from dual union all select 1 from dual))"
        << integer(9007199254740994LL);
    // A sum keeps whole numbers in 64 bits and short decimals in billionths;
    // what overflows or has more decimals joins the exact decimal sum.
    QTest::newRow("sum past 64 bits and back")
        << "(select sum(v) from (select 9223372036854775807 v from dual union all select 1 from dual"
           " union all select -2 from dual))"
        << integer(9223372036854775806LL);
    QTest::newRow("sum of whole numbers and decimals")
        << "(select sum(v) from (select 1 v from dual union all select 0.25 from dual union all select 2 from dual))"
        << QVariant(3.25);
    QTest::newRow("sum of decimals past nine places")
        << "(select sum(v) from (select 0.1 v from dual union all select 0.0000000001 from dual))"
        << QVariant(0.1000000001);
    QTest::newRow("average of whole numbers and decimals")
        << "(select avg(v) from (select 1 v from dual union all select 0.5 from dual union all select 0.0000000003 from dual))"
        << QVariant(0.5000000001);
    QTest::newRow("like is case-sensitive") << "CASE WHEN 'abc' LIKE 'ABC' THEN 1 ELSE 0 END" << integer(0);
    QTest::newRow("like still matches") << "CASE WHEN 'abc' LIKE 'a%' THEN 1 ELSE 0 END" << integer(1);
    QTest::newRow("traceability code")
        << "kavro_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(7, 123, DATE '2026-12-13')"
        << text("0123-261213");
}

void TestDialectSqlite::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    Db db;
    const QVariant actual = db.scalar(QStringLiteral("select %1 x from dual").arg(expression));
    QCOMPARE(actual, expected);
}

void TestDialectSqlite::languageSettingsSwitchFormats()
{
    Db db;
    const QString sql = QStringLiteral(
        "select to_char(1234.5, 'FM9G990D00') n, to_char(DATE '2026-12-13') d, 'x' || 2.5 c from dual");
    Result r = db.run(sql);
    QCOMPARE(r.rows[0], (QVariantList{"1,234.50", "13-DEC-26", "x2.5"}));
    db.run(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    r = db.run(sql);
    QCOMPARE(r.rows[0], (QVariantList{"1.234,50", "13/12/26", "x2,5"}));
}

// The worked examples and rules of Oracle's SQL reference for format models,
// TO_CHAR, DECODE, NVL and ||, within the elements the dialect offers, with
// Oracle's results (an "ORA-" text: the error Oracle raises). Dates are typed
// values here (DATE literals and TO_DATE), as a DATE column's are.
void TestDialectSqlite::oracleDocumentedExamples_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("sessionSettings");   // the suite's DD/MM/RR and comma decimals
    QTest::addColumn<QVariant>("expected");
    const auto text = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
    const QVariant null;

    // Number format models.
    QTest::newRow("99.99 of 0") << "TO_CHAR(0, '99.99')" << false << text("   .00");
    QTest::newRow("99.99 of 0.1") << "TO_CHAR(0.1, '99.99')" << false << text("   .10");
    QTest::newRow("99.99 of -0.2") << "TO_CHAR(-0.2, '99.99')" << false << text("  -.20");
    QTest::newRow("90.99 of 0") << "TO_CHAR(0, '90.99')" << false << text("  0.00");
    QTest::newRow("90.99 of 0.1") << "TO_CHAR(0.1, '90.99')" << false << text("  0.10");
    QTest::newRow("90.99 of -0.2") << "TO_CHAR(-0.2, '90.99')" << false << text(" -0.20");
    QTest::newRow("9999 of 0") << "TO_CHAR(0, '9999')" << false << text("    0");
    QTest::newRow("9999 of 1") << "TO_CHAR(1, '9999')" << false << text("    1");
    QTest::newRow("999.999 of 123.456") << "TO_CHAR(123.456, '999.999')" << false << text(" 123.456");
    QTest::newRow("999.999 of -123.456") << "TO_CHAR(-123.456, '999.999')" << false << text("-123.456");
    QTest::newRow("FM999.009 of 123.456") << "TO_CHAR(123.456, 'FM999.009')" << false << text("123.456");
    QTest::newRow("FM999.009 of 123.45") << "TO_CHAR(123.45, 'FM999.009')" << false << text("123.45");
    QTest::newRow("FM999.009 of 123.0") << "TO_CHAR(123.0, 'FM999.009')" << false << text("123.00");
    // The report's own formats print as they always did.
    QTest::newRow("report 09") << "TO_CHAR(7, '09')" << true << text(" 07");
    QTest::newRow("report weight") << "TO_CHAR(1234.5, 'FM999G999G999G990D990')" << true << text("1.234,500");
    QTest::newRow("report date") << "TO_CHAR(TO_DATE('2026-03-03 08:15:00', 'YYYY-MM-DD HH24:MI:SS'))" << true << text("03/03/26");
    // Date format models: day and month names, FM, meridian.
    QTest::newRow("fmDay") << "TO_CHAR(DATE '2008-04-01', 'fmDay') || '''s Special'" << false
                           << text("Tuesday's Special");
    QTest::newRow("DAY pads to nine") << "TO_CHAR(DATE '2008-04-01', 'DAY')" << false << text("TUESDAY  ");
    QTest::newRow("Dy") << "TO_CHAR(DATE '2008-04-01', 'Dy')" << false << text("Tue");
    QTest::newRow("fmMonth DD, YYYY") << "TO_CHAR(DATE '2004-02-17', 'fmMonth DD, YYYY')" << false
                                      << text("February 17, 2004");
    QTest::newRow("Month pads to nine") << "TO_CHAR(DATE '2004-02-17', 'Month DD, YYYY')" << false
                                        << text("February  17, 2004");
    QTest::newRow("fmMonth") << "TO_CHAR(DATE '2008-04-03', 'fmMonth')" << false << text("April");
    QTest::newRow("FM drops leading zeros") << "TO_CHAR(TO_DATE('2008-04-03 09:05:00', 'YYYY-MM-DD HH24:MI:SS'), 'fmDD/MM HH24:MI')"
                                            << false << text("3/4 9:5");
    QTest::newRow("a second FM toggles back") << "TO_CHAR(TO_DATE('2008-04-03 09:05:00', 'YYYY-MM-DD HH24:MI:SS'), 'fmDD/fmMM HH24:MI')"
                                              << false << text("3/04 09:05");
    QTest::newRow("MI alone") << "TO_CHAR(TO_DATE('2008-04-03 21:05:00', 'YYYY-MM-DD HH24:MI:SS'), 'MI')" << false << text("05");
    QTest::newRow("AM") << "TO_CHAR(TO_DATE('2008-04-03 21:05:00', 'YYYY-MM-DD HH24:MI:SS'), 'HH:MI AM')" << false << text("09:05 PM");
    QTest::newRow("noon is a date") << "TO_CHAR(TO_DATE('2008-04-03 12:00:00', 'YYYY-MM-DD HH24:MI:SS'))" << false << text("03-APR-08");
    QTest::newRow("2100 is a date") << "TO_CHAR(DATE '2100-03-03', 'DD/MM/YYYY')" << false << text("03/03/2100");
    // A number is never a date.
    QTest::newRow("number in the date range") << "TO_CHAR(2450000.5)" << false << text("2450000.5");
    QTest::newRow("number in the date range, session") << "TO_CHAR(2450000.5)" << true << text("2450000,5");
    QTest::newRow("date format of a number") << "TO_CHAR(1234, 'DD')" << false << text("ORA-01481");
    // TM9: scientific past 64 characters.
    QTest::newRow("TM9 1E100") << "TO_CHAR(1E100)" << false
                               << text("1.0000000000000000000000000000000000000E+100");
    QTest::newRow("TM9 -1E-100") << "TO_CHAR(-1E-100)" << false
                                 << text("-1.0000000000000000000000000000000000000E-100");
    QTest::newRow("TM9 1E20 stays plain") << "TO_CHAR(1E20)" << false << text("100000000000000000000");
    // Concatenation: only two NULLs give NULL; '' is NULL.
    QTest::newRow("concatenation") << "'abc' || 'def' || 'ghi' || 'jkl'" << false << text("abcdefghijkl");
    QTest::newRow("text || NULL") << "'abc' || NULL" << false << text("abc");
    QTest::newRow("NULL || text") << "NULL || 'abc'" << false << text("abc");
    QTest::newRow("text || empty") << "'abc' || ''" << false << text("abc");
    QTest::newRow("NULL || NULL") << "NULL || NULL" << false << null;
    QTest::newRow("empty || NULL") << "'' || NULL" << false << null;
    QTest::newRow("date || text") << "TO_DATE('2026-03-03 12:00:00', 'YYYY-MM-DD HH24:MI:SS') || '!'" << true << text("03/03/26!");
    // DECODE: expression and searches take the first search's type, the result
    // the first result's.
    const char* warehouses = "1, 'Southlake', 2, 'San Francisco', 3, 'New Jersey', 4, 'Seattle', 'Non domestic')";
    QTest::newRow("decode match") << QStringLiteral("DECODE(2, %1").arg(QLatin1String(warehouses)) << false
                                  << text("San Francisco");
    QTest::newRow("decode default") << QStringLiteral("DECODE(9, %1").arg(QLatin1String(warehouses)) << false
                                    << text("Non domestic");
    QTest::newRow("decode to the search's text") << "DECODE(2.5*2, '5', 'yes', 'no')" << false << text("yes");
    QTest::newRow("decode two nulls match") << "DECODE(NULL, NULL, 'null', 'other')" << false << text("null");
    QTest::newRow("decode result to a number") << "DECODE(2, 1, 5, '7')" << false << QVariant(qlonglong(7));
    QTest::newRow("decode result no number") << "DECODE(2, 1, 5, 'x')" << false << text("ORA-01722");
    QTest::newRow("decode null first result") << "DECODE(2, 1, NULL, 5)" << false << text("5");
    // NVL.
    QTest::newRow("nvl of null") << "NVL(TO_CHAR(NULL), 'Not Applicable')" << false << text("Not Applicable");
    QTest::newRow("nvl of a value") << "NVL(0.5, 1)" << false << QVariant(0.5);
    QTest::newRow("nvl converts its second argument") << "NVL(0, 'x')" << false << text("ORA-01722");
}

void TestDialectSqlite::oracleDocumentedExamples()
{
    QFETCH(QString, expression);
    QFETCH(bool, sessionSettings);
    QFETCH(QVariant, expected);
    Db db;
    if (sessionSettings)
        db.run(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    const QString sql = QStringLiteral("select %1 x from dual").arg(expression);
    if (expected.toString().startsWith(QLatin1String("ORA-"))) {
        const QString error = errorOf(db, sql);
        QVERIFY2(error.startsWith(expected.toString()), qPrintable(error));
        return;
    }
    QCOMPARE(db.scalar(sql), expected);
}

void TestDialectSqlite::badInputRaisesOracleStyleErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    QTest::newRow("double quotes name columns only")
        << "select 1 from dual where Upper(\"\") = 'A'" << "ORA-01741: illegal zero-length identifier";
    QTest::newRow("invalid number format") << "select to_char(1, 'X9') from dual" << "ORA-01481";
    QTest::newRow("to_char of text") << "select to_char('abc', '99') from dual" << "ORA-01722";
    QTest::newRow("chr out of range") << "select chr(-1) from dual" << "ORA-01428";
    QTest::newRow("unknown package member")
        << "select kavro.pkg_x.nada from dual" << "ORA-00904: \"KAVRO\".\"PKG_X\".\"NADA\": invalid identifier";
    QTest::newRow("unknown table") << "select * from kavro.nada" << "ORA-00942: table or view does not exist: \"KAVRO\".\"NADA\"";
    QTest::newRow("unknown construct named, not passed on")
        << "select a from dual connect by prior a = b" << "ORA-00933: hierarchical queries (CONNECT BY / START WITH) are not supported";
}

void TestDialectSqlite::badInputRaisesOracleStyleErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    Db db;
    const QString actual = errorOf(db, sql);
    QVERIFY2(actual.contains(error), qPrintable(actual));
}

void TestDialectSqlite::blockIsAllOrNothing()
{
    Db db;
    db.script(QStringLiteral("CREATE TABLE t (a INTEGER NOT NULL)"));
    db.run(QStringLiteral("BEGIN insert into kavro.t values (1); insert into t values (2); END;"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from t")), QVariant(qlonglong(2)));

    // The second statement fails while running: the first is undone.
    QVERIFY(!errorOf(db, QStringLiteral("BEGIN DELETE t WHERE a = 1; insert into t values (NULL); END;")).isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from t")), QVariant(qlonglong(2)));
    // The second statement does not even prepare: same.
    QVERIFY(!errorOf(db, QStringLiteral("BEGIN DELETE t WHERE a = 1; insert into nada values (3); END;")).isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from t")), QVariant(qlonglong(2)));

    // A failing key-set refresh keeps the key's previous rows.
    createFixture(db);
    db.run(statement("q_insere_op"), reportParams());
    QCOMPARE(keySet(db, 1), (QList<qlonglong>{40}));
    QVERIFY(!errorOf(db, statement("q_insere_op"), {{"codigo_empresa", 7.0}}).isEmpty());  // parameters missing
    QCOMPARE(keySet(db, 1), (QList<qlonglong>{40}));
}

// What INSERT and UPDATE store is what the column holds on Oracle: CHAR(n)
// padded, NUMBER(p,s) rounded; too long or too large raises and stores nothing.
void TestDialectSqlite::storedValuesAsTheirColumnsHoldThem()
{
    Db db;
    db.script(QStringLiteral("CREATE TABLE s (k INTEGER, c CHAR(3), v VARCHAR2(4), n NUMBER(5,2))"));
    db.run(QStringLiteral("insert into s (k, c, v, n) values (1, 'ab', 'abcd', 1.235)"));
    db.run(QStringLiteral("insert into s select 2, substr(v, 1, 3), c, n * 10 from s where k = 1"));   // CHAR(3) fits VARCHAR2(4)
    QCOMPARE(db.run(QStringLiteral("select k, c || '|', v || '|', to_char(n) from s order by k")).rows,
             (QList<QVariantList>{{1LL, "ab |", "abcd|", "1.24"}, {2LL, "abc|", "ab |", "12.4"}}));

    const struct {
        const char* sql;
        const char* error;
    } refused[] = {
        {"insert into s (k, v) values (3, 'abcde')", "ORA-12899"},
        {"insert into s (k, v) values (3, 'açaí')", "ORA-12899"},   // six bytes
        {"insert into s (k, c) values (3, 'abcd')", "ORA-12899"},
        {"insert into s (k, n) values (3, 1000)", "ORA-01438"},
        {"insert into s (k, n) values (3, 999.995)", "ORA-01438"},   // rounds to 1000,00
        {"update s set v = v || 'x' where k = 1", "ORA-12899"},
        {"insert into s (k, v) select 3, c || v from s", "ORA-12899"},
    };
    for (const auto& r : refused)
        QVERIFY2(errorOf(db, QString::fromUtf8(r.sql)).startsWith(QLatin1String(r.error)), r.sql);
    QCOMPARE(db.rawCount(QStringLiteral("s")), 2);
    QCOMPARE(db.scalar(QStringLiteral("select v from s where k = 1")), QVariant(QStringLiteral("abcd")));
    db.run(QStringLiteral("insert into s (k, v, n) values (3, 'aç', -999.994)"));
    QCOMPARE(db.scalar(QStringLiteral("select to_char(n) from s where k = 3")), QVariant(QStringLiteral("-999.99")));
}

// A scalar subquery gives its one row's value, NULL without a row, ORA-01427
// on a second; ROWNUM against a written number keeps every row or none.
void TestDialectSqlite::scalarSubqueryAndRownumComparisons()
{
    Db db;
    db.script(QStringLiteral("CREATE TABLE r (k INTEGER, g INTEGER); INSERT INTO r VALUES (1, 1), (2, 1), (3, 2);"));
    QCOMPARE(db.run(QStringLiteral("select k, (select x.g from r x where x.k = r.k) from r order by k")).rows,
             (QList<QVariantList>{{1LL, 1LL}, {2LL, 1LL}, {3LL, 2LL}}));
    QCOMPARE(db.scalar(QStringLiteral("select (select x.k from r x where x.g = 2) from dual")), QVariant(3LL));
    QCOMPARE(db.scalar(QStringLiteral("select nvl((select x.k from r x where x.g = 9), 0) from dual")), QVariant(0LL));
    QVERIFY(errorOf(db, QStringLiteral("select (select x.k from r x where x.g = 1) from dual")).startsWith(QLatin1String("ORA-01427")));
    QVERIFY(errorOf(db, QStringLiteral("select k, (select x.k from r x where x.g = r.k) from r"))
                .startsWith(QLatin1String("ORA-01427")));

    const struct {
        const char* where;
        qlonglong rows;
    } rownum[] = {{"rownum > 1", 0}, {"rownum > 0", 3}, {"rownum >= 1", 3}, {"rownum >= 2", 0},
                  {"rownum = 1", 1}, {"rownum = 2", 0}, {"2 < rownum", 0}, {"rownum < 3", 2}};
    for (const auto& r : rownum)
        QVERIFY2(db.scalar(QStringLiteral("select count(*) from (select k from r where %1)").arg(QLatin1String(r.where)))
                     == QVariant(r.rows),
                 r.where);
    // Oracle limits the rows of FROM and WHERE before it groups them, makes
    // them DISTINCT or runs an analytic function over them; the block's
    // columns, read by a correlated subquery too, come from the limited rows.
    const struct {
        const char* sql;
        QList<QVariantList> rows;
    } limited[] = {
        {"select count(*) from r where rownum <= 2", {{2LL}}},
        {"select count(*) from r where rownum > 1", {{0LL}}},
        {"select g, count(*) from r where rownum < 3 group by g", {{1LL, 2LL}}},
        {"select count(*) from r where rownum <= 2 having count(*) > 2", {}},
        {"select distinct g from r where rownum <= 2", {{1LL}}},
        {"select k, count(*) over () from r where k > 1 and rownum = 1", {{2LL, 1LL}}},
        {"select g, (select max(x.k) from r x where x.g = r.g) from r where rownum = 1 group by g", {{1LL, 2LL}}},
        {"select count(*) from (select g, count(*) from r where rownum <= 2 group by g) where rownum <= 5", {{1LL}}},
    };
    for (const auto& l : limited)
        QVERIFY2(db.run(QString::fromUtf8(l.sql)).rows == l.rows, l.sql);
}

void TestDialectSqlite::keySetsArePrivateToEachConnection()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kavro.db"));
    Db first(path);
    first.script(QStringLiteral("CREATE TABLE CLAUSULA_IN (CHAVE INTEGER, NUMERO INTEGER)"));  // shadowed
    Db second(path);
    first.run(QStringLiteral("insert into KAVRO.CLAUSULA_IN (CHAVE, NUMERO) values (1, 40)"));
    second.run(QStringLiteral("insert into kavro.clausula_in (chave, numero) values (1, 41)"));
    QCOMPARE(keySet(first, 1), (QList<qlonglong>{40}));
    QCOMPARE(keySet(second, 1), (QList<qlonglong>{41}));
    QCOMPARE(first.rawCount(QStringLiteral("main.CLAUSULA_IN")), 0);
}

// A statement is compiled once per session; a table changed since, by this
// connection or another, is read as it now is.
void TestDialectSqlite::compiledStatementsFollowSchemaChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kavro.db"));
    Db db(path);
    db.script(QStringLiteral("CREATE TABLE t (a NUMBER(4))"));
    db.run(QStringLiteral("insert into t (a) values (1)"));
    const QString all = QStringLiteral("select * from t");
    QCOMPARE(db.run(all).columns, (QStringList{"A"}));

    db.script(QStringLiteral("ALTER TABLE t ADD COLUMN b VARCHAR2(5)"));
    QCOMPARE(db.run(all).columns, (QStringList{"A", "B"}));

    Db other(path);
    other.script(QStringLiteral("CREATE TABLE u (c NUMBER(4)); ALTER TABLE t ADD COLUMN d NUMBER(4)"));
    QCOMPARE(db.run(QStringLiteral("select * from u")).columns, (QStringList{"C"}));   // a new text: at once
    QCOMPARE(db.run(all).columns, (QStringList{"A", "B", "D"}));
}

void TestDialectSqlite::companyListHonoursPermissions()
{
    Db db;
    db.session().user = QStringLiteral("ana");
    createFixture(db);
    const Result r = db.run(statement("q_empresa"));
    QCOMPARE(r.columns, (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.value(0, "RAZAO_SOCIAL"), QVariant(QStringLiteral("(###) Carnes do Sul")));
    QCOMPARE(r.value(1, "RAZAO_SOCIAL"), QVariant(QStringLiteral("( 07) Frigorífico Boa Vista")));

    db.session().user.clear();
    QCOMPARE(db.run(statement("q_empresa")).rows.size(), 0);
}

void TestDialectSqlite::reportStatementsOnFixture()
{
    Db db;
    db.session().user = QStringLiteral("ana");
    createFixture(db);
    db.run(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));

    const Result destinos = db.run(statement("q_destino"));
    QCOMPARE(destinos.columns, (QStringList{"ID_DESTINO_ABATE", "DESCRICAO", "SIGLA"}));
    QCOMPARE(destinos.rows.size(), 2);
    QCOMPARE(destinos.value(0, "DESCRICAO"), QVariant(QStringLiteral("CHINA  (2)")));

    db.run(statement("q_insere_op"), reportParams());
    QCOMPARE(keySet(db, 1), (QList<qlonglong>{40}));  // the 10:00 invoice does not match the date
    db.run(statement("q_insere_registro_abate"));
    QCOMPARE(keySet(db, 2), (QList<qlonglong>{60, 61}));  // from deboning, and slaughtered on the programmed date

    const Result rel = db.run(statement("q_relatorio"), reportParams());
    QCOMPARE(rel.columns,
             (QStringList{"AGRUPAMENTO", "ESTABELECIMENTO", "LOCALIZACAO", "SIF", "SEQUENCIAL_PEDIDO",
                          "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "ESPECIE_VOLUME",
                          "DESCRICAO_DESTINO", "QUANTIDADE_CAIXA", "QUANTIDADE_CAIXA_TOTAL", "PESO", "PESO_TOTAL",
                          "TITULO_RELATORIO", "USUARIO"}));
    QCOMPARE(rel.rows.size(), 3);
    QCOMPARE(rel.value(0, "DESCRICAO_PRODUTO"), QVariant(QStringLiteral("ALCATRA")));
    QCOMPARE(rel.value(1, "SEQUENCIAL_PEDIDO"), QVariant(qlonglong(500)));
    QCOMPARE(rel.value(2, "SEQUENCIAL_PEDIDO"), QVariant(qlonglong(501)));
    QCOMPARE(rel.value(1, "QUANTIDADE_CAIXA"), QVariant(qlonglong(2)));
    QCOMPARE(rel.value(2, "QUANTIDADE_CAIXA_TOTAL"), QVariant(qlonglong(3)));
    QCOMPARE(rel.value(1, "PESO_TOTAL").toDouble(), 50.25);
    QCOMPARE(rel.value(0, "LOCALIZACAO"), QVariant(QStringLiteral("Barretos-SP")));
    QCOMPARE(rel.value(0, "SIF"), QVariant(QStringLiteral("SIF 1234")));
    QCOMPARE(rel.value(0, "TITULO_RELATORIO"), QVariant(QStringLiteral("UNIÃO EUROPEIA")));
    QCOMPARE(rel.value(0, "USUARIO"), QVariant(QStringLiteral("ANA")));
    QCOMPARE(db.run(statement("q_relatorio"), reportParams(501)).rows.size(), 1);

    const Result reg = db.run(statement("q_registros"), {{"SEQUENCIAL_PRODUTO", 1.0}});
    QCOMPARE(reg.columns,
             (QStringList{"TIPO_RELATORIO", "DESCRICAO_TIPO", "REVISAO_REGISTRO", "CODIGO_RASTREABILIDADE",
                          "DATA_PRODUCAO", "VOLUMES", "PESO_LIQUIDO", "HABILITADO", "NAO_HABILITADO"}));
    QCOMPARE(reg.rows.size(), 7);
    const auto row = [&](int i) {
        QStringList cells;
        for (const QVariant& v : reg.rows[i])
            cells << v.toString();
        cells[2] = fromJulianDay(reg.rows[i][2].toDouble()).toString(QStringLiteral("yyyy-MM-dd"));
        return cells.join(u'|');
    };
    QCOMPARE(row(0), QStringLiteral("1|Escala Abate|2026-12-08|1234-261209|-|0|-|1|1"));
    QCOMPARE(row(1), QStringLiteral("2|Calha de Sangria|2026-12-08|1234-261209|-|0|-|1|1"));
    QCOMPARE(row(2), QStringLiteral("3|Síntese do Abate|2026-12-08|1234-261209|-|0|-|2|-"));
    QCOMPARE(row(3), QStringLiteral("4|Verificação de PH\rPSO/PHS|2026-12-08|1234-261209|-|0|-|1|1"));
    QCOMPARE(row(4), QStringLiteral("5|Síntese de Desossa\r(Produção)|2026-12-08|RAST-A|10/12/26|4|1.284,750|-|-"));
    QCOMPARE(row(5), QStringLiteral("6|Conferência de \rExpedição|2026-12-08|RAST-A|10/12/26|3|50,250|-|-"));
    QCOMPARE(row(6), QStringLiteral("7|Estoque de Produção|2026-12-08|RAST-A|10/12/26|1|1.234,500|-|-"));

    // Types 1 to 4 do not depend on the product.
    const Result other = db.run(statement("q_registros"), {{"sequencial_produto", 2.0}});
    QCOMPARE(other.rows.size(), 7);
    QCOMPARE(other.rows.mid(0, 4), reg.rows.mid(0, 4));
}

void TestDialectSqlite::reportStatementsOnSubstituteSchema()
{
    QFile schema(QStringLiteral(KAVRO_SOURCE_DIR "/schema/schema.sql"));
    QVERIFY2(schema.open(QIODevice::ReadOnly), qPrintable(schema.fileName() + QStringLiteral(" cannot be read")));
    Db db;
    db.script(QString::fromUtf8(schema.readAll()));
    db.session().user = QStringLiteral("ana");
    db.run(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    db.run(QStringLiteral("BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;"), {{"empresa", 7.0}});
    db.run(statement("q_empresa"));
    db.run(statement("q_destino"));
    db.run(statement("q_insere_op"), reportParams());
    db.run(statement("q_insere_registro_abate"));
    db.run(statement("q_relatorio"), reportParams());
    db.run(statement("q_registros"), {{"sequencial_produto", 1.0}});
}

QTEST_APPLESS_MAIN(TestDialectSqlite)
#include "tst_dialect_sqlite.moc"

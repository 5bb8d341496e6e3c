// Query over a real SQLite file through the Oracle dialect: SQL lines,
// parameters, fields and their types, navigation, and failures that must be
// clear and leave the database as it was.
#include "sqlite_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/query.h"

#include <QTest>

using namespace kavro::data;

namespace {

const char* kSchema = R"(
CREATE TABLE PRODUTO (
    CODIGO NUMBER(8) PRIMARY KEY,
    NOME VARCHAR2(40),
    PESO NUMBER(10,3),
    QTDE NUMBER(4),
    EMBARQUE DATE
);
INSERT INTO PRODUTO VALUES (1, 'Contrafilé', 12.5, 3, 2461387.5);
INSERT INTO PRODUTO VALUES (2, 'Picanha', 7.25, 10, 2461388.75);
INSERT INTO PRODUTO VALUES (3, NULL, NULL, NULL, NULL);
CREATE TABLE LOG (ID INTEGER, TEXTO VARCHAR2(20));
)";

} // namespace

class TestQuery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sqlLines();
    void paramsIgnoreCaseAndRepeatedNameIsOneValue();
    void paramErrorsNameTheParameter();
    void fieldsByNameAndPositionWithMappedTypes();
    void nullReadsAsZeroAndEmpty();
    void datesAreStoredAsJulianDaysAndReadBack();
    void navigation();
    void reopenWithNewParamsGivesNewRows();
    void reopenFollowsTextTypesSchemaAndMapping();
    void duplicateColumnNamesAreMadeUnique();
    void statementErrors_data();
    void statementErrors();
    void blockIsAllOrNothing();
    void lockedDatabaseFailsAfterBusyTimeout();
    void execIsCommittedAtOnce();
    void failingRoleStatementDoesNotShowThePassword();
    void oracleSessionStatementsRun();
    void serverDriverGetsSqlUnchanged();

private:
    std::unique_ptr<SqliteFixture> db;
    std::unique_ptr<Connection> conn;
};

void TestQuery::init()
{
    db = std::make_unique<SqliteFixture>(kSchema);
    conn = std::make_unique<Connection>();
    conn->params().setValue("Database", db->database());
    conn->params().setValue("User_Name", "kavro");
    conn->setTypeMapping(mainConnectionTypeMapping());
    conn->open();
}

void TestQuery::cleanup()
{
    conn.reset();
    db.reset();
}

void TestQuery::sqlLines()
{
    Query q(conn.get());
    q.setSql("select CODIGO\nfrom PRODUTO\r\norder by CODIGO");
    QCOMPARE(q.sqlCount(), 3);
    QCOMPARE(q.sqlLine(1), QString("from PRODUTO"));
    q.insertSql(2, "where CODIGO < 3");
    q.removeSql(0);
    q.insertSql(0, "select NOME");
    q.appendSql("desc");
    QCOMPARE(q.sqlText(), QString("select NOME\nfrom PRODUTO\nwhere CODIGO < 3\norder by CODIGO\ndesc"));
    QVERIFY(errorOf([&] { q.removeSql(5); }).contains("out of bounds"));
    QVERIFY(errorOf([&] { q.sqlLine(-1); }).contains("out of bounds"));
    q.open();
    QCOMPARE(q.fieldByName("NOME").asString(), QString("Picanha"));
    q.sql().clear();
    q.sql() << "select count(*) N from PRODUTO";
    q.open();
    QCOMPARE(q.fieldByName("N").asInteger(), 3);
    q.clearSql();
    QVERIFY(errorOf([&] { q.open(); }).contains("no SQL"));
}

void TestQuery::paramsIgnoreCaseAndRepeatedNameIsOneValue()
{
    Query q(conn.get());
    q.setSql("select count(*) N from PRODUTO\n"
             "where CODIGO = decode(:Codigo, 0, CODIGO, :CODIGO) and QTDE >= :qtde");
    QCOMPARE(q.paramNames(), (QStringList{"CODIGO", "QTDE"}));
    q.setParamDouble("codigo", 0);
    q.setParamDouble("QTDE", 3);
    q.open();
    QCOMPARE(q.fieldByName("n").asInteger(), 2);
    q.setParamDouble("cODIGO", 2);
    q.open();
    QCOMPARE(q.fieldByName("N").asInteger(), 1);
}

void TestQuery::paramErrorsNameTheParameter()
{
    Query q(conn.get());
    q.setSql("select * from PRODUTO where CODIGO = :codigo and NOME = :nome");
    QCOMPARE(errorOf([&] { q.setParamDouble("cod", 1); }), QString("Parameter 'cod' not found"));
    q.setParamDouble("codigo", 1);
    QVERIFY(errorOf([&] { q.open(); }).contains("Parameter 'NOME' has no value"));
    q.setParamNull("nome");
    q.open();
    QVERIFY(q.isEmpty());
    // Values survive an edit of the text when the name stays.
    q.setSql("select * from PRODUTO where CODIGO = :CODIGO");
    q.open();
    QCOMPARE(q.recordCount(), 1);
}

void TestQuery::fieldsByNameAndPositionWithMappedTypes()
{
    Query q(conn.get());
    q.setSql("select codigo, nome, peso, qtde, embarque, peso * 2 dobro from PRODUTO order by codigo");
    q.open();
    QCOMPARE(q.fieldNames(), (QStringList{"CODIGO", "NOME", "PESO", "QTDE", "EMBARQUE", "DOBRO"}));
    QCOMPARE(q.fieldCount(), 6);
    QCOMPARE(q.field(1).name(), QString("NOME"));
    QCOMPARE(q.fieldByName("Nome").asString(), QString("Contrafilé"));
    QCOMPARE(q.fieldByName("peso").asFloat(), 12.5);
    QCOMPARE(q.fieldByName("peso").asVariant().typeId(), QMetaType::Double);
    QCOMPARE(q.fieldByName("codigo").asVariant().typeId(), QMetaType::Int);   // NUMBER(8) -> 32-bit
    QCOMPARE(q.fieldByName("qtde").asVariant().typeId(), QMetaType::Int);     // NUMBER(4) -> 16-bit
    QCOMPARE(q.fieldByName("qtde").dataType(), dtInt16);
    QCOMPARE(q.fieldByName("embarque").dataType(), dtDateTimeStamp);
    QCOMPARE(q.fieldByName("embarque").asVariant().typeId(), QMetaType::QDateTime);
    QCOMPARE(q.fieldByName("embarque").asDateTime(), QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    QCOMPARE(q.fieldByName("embarque").asString(), QString("13/12/2026"));
    QCOMPARE(q.fieldByName("dobro").asFloat(), 25.0);
    QCOMPARE(q.fieldByName("codigo").asString(), QString("1"));
    QCOMPARE(errorOf([&] { q.fieldByName("PRECO"); }), QString("Field 'PRECO' not found"));
    QVERIFY(errorOf([&] { q.field(6); }).contains("out of range"));
}

void TestQuery::nullReadsAsZeroAndEmpty()
{
    Query q(conn.get());
    q.setSql("select * from PRODUTO where CODIGO = 3");
    q.open();
    for (const QString& name : q.fieldNames()) {
        if (name == "CODIGO")
            continue;
        const Field f = q.fieldByName(name);
        QVERIFY2(f.isNull(), qPrintable(name));
        QCOMPARE(f.asFloat(), 0.0);
        QCOMPARE(f.asInteger(), 0);
        QCOMPARE(f.asString(), QString());
        QVERIFY(!f.asDateTime().isValid());
        QVERIFY(!f.asVariant().isValid());
    }
}

void TestQuery::datesAreStoredAsJulianDaysAndReadBack()
{
    Query ins(conn.get());
    ins.setSql("insert into PRODUTO (CODIGO, EMBARQUE) values (:c, :d)");
    const QDateTime when(QDate(2026, 12, 13), QTime(21, 45, 7));
    ins.setParamDouble("c", 9);
    ins.setParamDate("d", when);
    ins.execSQL();
    QCOMPARE(ins.rowsAffected(), 1);
    QCOMPARE(db->scalar("select typeof(EMBARQUE) from PRODUTO where CODIGO = 9"), QString("real"));
    QCOMPARE(db->scalar("select datetime(EMBARQUE) from PRODUTO where CODIGO = 9"), QString("2026-12-13 21:45:07"));

    Query q(conn.get());
    q.setSql("select EMBARQUE from PRODUTO where EMBARQUE >= :dia and EMBARQUE < :dia + 1");
    q.setParamDate("DIA", QDate(2026, 12, 13));
    q.open();
    QCOMPARE(q.recordCount(), 2);
    q.last();
    QCOMPARE(q.fieldByName("EMBARQUE").asDateTime(), when);
    // Day count of the module's date-time origin (30/12/1899).
    QCOMPARE(q.fieldByName("EMBARQUE").asFloat(), 2461387.5 - 2415018.5 + (21 * 3600 + 45 * 60 + 7) / 86400.0);
}

void TestQuery::navigation()
{
    Query q(conn.get());
    q.setSql("select CODIGO from PRODUTO order by CODIGO");
    QVERIFY(errorOf([&] { q.next(); }).contains("closed"));
    q.open();
    const Field codigo = q.fieldByName("CODIGO");   // follows the cursor
    QVERIFY(q.active() && q.bof() && !q.eof());
    QCOMPARE(q.recNo(), 1);
    QList<int> seen;
    while (!q.eof()) {
        seen << codigo.asInteger();
        q.next();
    }
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
    QCOMPARE(q.recNo(), 3);
    q.prior();
    QCOMPARE(codigo.asInteger(), 2);
    QVERIFY(!q.eof());
    q.first();
    q.prior();
    QVERIFY(q.bof());
    QCOMPARE(codigo.asInteger(), 1);
    q.moveTo(2);
    QCOMPARE(codigo.asInteger(), 3);
    QVERIFY(errorOf([&] { q.moveTo(3); }).contains("out of range"));
    q.last();
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 3);
    q.close();
    QVERIFY(!q.active());

    q.setSql("select CODIGO from PRODUTO where 1 = 0");
    q.open();
    QVERIFY(q.eof() && q.bof() && q.isEmpty());
    QCOMPARE(q.recNo(), 0);
    QVERIFY(q.fieldByName("CODIGO").isNull());
}

void TestQuery::reopenWithNewParamsGivesNewRows()
{
    Query q(conn.get());
    q.setSql("select NOME from PRODUTO where CODIGO = :c");
    for (int c : {1, 2, 1}) {
        q.setParamDouble("c", c);
        q.open();
        QCOMPARE(q.fieldByName("NOME").asString(), QString(c == 1 ? "Contrafilé" : "Picanha"));
    }
    // A second query with the same text shares the prepared statement safely.
    Query other(conn.get());
    other.setSql(q.sqlText());
    other.setParamDouble("c", 2);
    other.open();
    QCOMPARE(q.fieldByName("NOME").asString(), QString("Contrafilé"));
    QCOMPARE(other.fieldByName("NOME").asString(), QString("Picanha"));
}

// A query reopened runs what it holds now, whatever it kept from the run
// before: lines edited in place, parameters of another type, the schema and
// the type mapping as they stand; a failing run leaves it closed and empty.
void TestQuery::reopenFollowsTextTypesSchemaAndMapping()
{
    Query q(conn.get());
    q.setSql("select CODIGO, PESO from PRODUTO\nwhere CODIGO = :c");
    q.setParamDouble("c", 1);
    q.open();
    QCOMPARE(q.fieldByName("PESO").asFloat(), 12.5);
    q.sql()[1] = "where CODIGO = :c + 1";
    q.open();
    QCOMPARE(q.fieldByName("CODIGO").asInteger(), 2);
    q.setParamString("c", "1");   // compiled again for a text: '1' + 1 is 2
    q.open();
    QCOMPARE(q.fieldByName("CODIGO").asInteger(), 2);
    q.setParamString("c", "x");
    QVERIFY(errorOf([&] { q.open(); }).contains("ORA-01722"));
    QVERIFY(!q.active());
    QCOMPARE(q.recordCount(), 0);
    q.setParamNull("c");
    q.open();
    QVERIFY(q.isEmpty());
    q.setParamDouble("c", 0);
    q.open();
    QCOMPARE(q.fieldByName("PESO").asFloat(), 12.5);

    q.setSql("select * from PRODUTO where CODIGO = :c");
    q.setParamDouble("c", 1);
    q.open();
    QCOMPARE(q.fieldCount(), 5);
    QCOMPARE(q.fieldByName("QTDE").dataType(), dtInt16);
    QCOMPARE(sqlite3_exec(conn->sqliteHandle(), "ALTER TABLE PRODUTO ADD COLUMN ORIGEM VARCHAR2(10) DEFAULT 'BR'",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    q.open();
    QCOMPARE(q.fieldNames(), (QStringList{"CODIGO", "NOME", "PESO", "QTDE", "EMBARQUE", "ORIGEM"}));
    QCOMPARE(q.fieldByName("ORIGEM").asString(), QString("BR"));
    conn->setTypeMapping({});
    q.open();
    QCOMPARE(q.fieldByName("QTDE").dataType(), dtBCD);
    QCOMPARE(q.fieldByName("NOME").asString(), QString("Contrafilé"));
}

void TestQuery::duplicateColumnNamesAreMadeUnique()
{
    Query q(conn.get());
    q.setSql("select a.CODIGO, b.CODIGO, a.CODIGO from PRODUTO a join PRODUTO b on b.CODIGO = a.CODIGO + 1");
    q.open();
    QCOMPARE(q.fieldNames(), (QStringList{"CODIGO", "CODIGO_1", "CODIGO_2"}));
    QCOMPARE(q.fieldByName("codigo_1").asInteger(), 2);
}

void TestQuery::statementErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("exec");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown table") << "select * from NAO_EXISTE" << false << "ORA-00942: table or view does not exist";
    QTest::newRow("syntax error") << "select from where" << false << "ORA-00936: missing expression";
    QTest::newRow("unknown column") << "select PRECO from PRODUTO" << false << "ORA-00904: \"PRECO\": invalid identifier";
    QTest::newRow("insert into unknown table") << "insert into NAO_EXISTE values (1)" << true
                                               << "ORA-00942: table or view does not exist";
    QTest::newRow("constraint") << "insert into PRODUTO (CODIGO) values (1)" << true << "UNIQUE";
    QTest::newRow("two statements") << "delete from LOG; delete from PRODUTO" << true
                                    << "ORA-00933: SQL command not properly ended";
}

void TestQuery::statementErrors()
{
    QFETCH(QString, sql);
    QFETCH(bool, exec);
    QFETCH(QString, expected);
    const QString before = db->scalar("select group_concat(CODIGO) from PRODUTO");
    Query q(conn.get());
    q.setSql(sql);
    const QString err = errorOf([&] { exec ? q.execSQL() : q.open(); });
    QVERIFY2(err.contains(expected, Qt::CaseInsensitive), qPrintable(err));
    QVERIFY2(err.contains("Statement:"), qPrintable(err));
    QVERIFY(!q.active());
    QCOMPARE(db->scalar("select group_concat(CODIGO) from PRODUTO"), before);
    // The connection stays usable.
    q.setSql("select count(*) N from PRODUTO");
    q.open();
    QCOMPARE(q.fieldByName("N").asInteger(), 3);
}

void TestQuery::blockIsAllOrNothing()
{
    Query q(conn.get());
    q.setSql("BEGIN\n"
             "  INSERT INTO LOG VALUES (1, 'primeiro');\n"
             "  INSERT INTO NAO_EXISTE VALUES (2);\n"
             "END;");
    const QString err = errorOf([&] { q.execSQL(); });
    QVERIFY2(err.contains("ORA-00942") && err.contains("NAO_EXISTE"), qPrintable(err));
    QCOMPARE(db->scalar("select count(*) from LOG"), QString("0"));
    QVERIFY(sqlite3_get_autocommit(conn->sqliteHandle()));

    q.setSql("BEGIN\n"
             "  DELETE LOG WHERE ID = :id;\n"
             "  INSERT INTO LOG VALUES (:id, 'um');\n"
             "  INSERT INTO LOG VALUES (:id + 1, 'dois');\n"
             "END;");
    q.setParamDouble("ID", 7);
    q.execSQL();
    q.execSQL();
    QCOMPARE(db->scalar("select group_concat(ID) from (select ID from LOG order by ID)"), QString("7,8,8"));
}

void TestQuery::lockedDatabaseFailsAfterBusyTimeout()
{
    conn->params().setValue("BusyTimeout", "300");
    conn->open();
    sqlite3* holder = nullptr;
    QCOMPARE(sqlite3_open(db->path.toUtf8().constData(), &holder), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Query q(conn.get());
    q.setSql("insert into LOG values (1, 'x')");
    const QString err = errorOf([&] { q.execSQL(); });
    QVERIFY2(err.contains("locked"), qPrintable(err));
    q.setSql("BEGIN INSERT INTO LOG VALUES (1, 'x'); INSERT INTO LOG VALUES (2, 'y'); END;");
    QVERIFY(errorOf([&] { q.execSQL(); }).contains("locked"));

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    QCOMPARE(db->scalar("select count(*) from LOG"), QString("0"));
    q.execSQL();
    QCOMPARE(db->scalar("select count(*) from LOG"), QString("2"));
}

void TestQuery::execIsCommittedAtOnce()
{
    Query q(conn.get());
    q.setSql("update PRODUTO set NOME = :nome where CODIGO = 3");
    q.setParamString("nome", "Fraldinha");
    q.execSQL();
    QCOMPARE(q.rowsAffected(), 1);
    QCOMPARE(db->scalar("select NOME from PRODUTO where CODIGO = 3"), QString("Fraldinha"));
}

void TestQuery::failingRoleStatementDoesNotShowThePassword()
{
    Query q(conn.get());
    q.setSql("SET ROLE KAVRO_USER IDENTIFIED BY Segr3do");
    const QString err = errorOf([&] { q.execSQL(); });
    QVERIFY2(!err.isEmpty(), "a role without its table must fail");
    QVERIFY2(!err.contains("Segr3do"), qPrintable(err));
}

void TestQuery::oracleSessionStatementsRun()
{
    Query q(conn.get());
    q.setSql("BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;");
    q.setParamDouble("empresa", 12);
    q.execSQL();
    q.setSql("select KAVRO.PKG_KAVRO.Get_Empresa EMPRESA from dual");
    q.open();
    QCOMPARE(q.fieldByName("EMPRESA").asInteger(), 12);
    q.setSql("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    const QDateTime server = q.fieldByName("Data").asDateTime();
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 60);
}

void TestQuery::serverDriverGetsSqlUnchanged()
{
    // The path Oracle takes (a Qt driver, no dialect), run here on Qt's own
    // SQLite driver so that binding and fetching through Qt SQL are exercised.
    Connection server;
    server.params().setValue("QtDriver", "QSQLITE");
    server.params().setValue("Database", db->path);
    server.setTypeMapping(mainConnectionTypeMapping());
    server.open();
    QCOMPARE(server.backend(), Connection::Backend::Server);
    QVERIFY(server.sqliteHandle() == nullptr);

    Query q(&server);
    q.setSql("select CODIGO, NOME, PESO from PRODUTO where CODIGO = :Cod or CODIGO = :COD + :passo order by CODIGO");
    q.setParamDouble("cod", 1);
    q.setParamDouble("PASSO", 1);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.fieldNames(), (QStringList{"CODIGO", "NOME", "PESO"}));
    QCOMPARE(q.fieldByName("nome").asString(), QString("Contrafilé"));
    q.next();
    QCOMPARE(q.fieldByName("CODIGO").asInteger(), 2);
    QCOMPARE(q.fieldByName("PESO").asFloat(), 7.25);

    q.setSql("insert into LOG values (:id, :texto)");
    q.setParamDouble("id", 5);
    q.setParamNull("texto");
    q.execSQL();
    QCOMPARE(db->scalar("select count(*) from LOG where ID = 5 and TEXTO is null"), QString("1"));

    // No dialect: Oracle's DUAL is unknown to plain SQLite.
    q.setSql("select 1 from dual");
    QVERIFY(errorOf([&] { q.open(); }).contains("dual"));

    Connection missing;
    missing.params().setValue("QtDriver", "QNOSUCHDRIVER");
    missing.params().setValue("Database", "PRODKAVRO");
    QVERIFY(errorOf([&] { missing.open(); }).contains("QNOSUCHDRIVER is not installed"));
}

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"

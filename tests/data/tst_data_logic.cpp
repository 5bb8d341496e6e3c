// Pure rules of the data layer: parameter lists, type mapping, declared types,
// backend selection, parameter scanning, secret redaction.
#include "platform/data/data_error.h"
#include "platform/data/param_list.h"
#include "platform/data/query.h"
#include "platform/data/sqlite_support.h"
#include "platform/data/type_mapping.h"

#include <QTest>

using namespace kavro::data;

Q_DECLARE_METATYPE(kavro::data::DataType)

class TestDataLogic : public QObject {
    Q_OBJECT
private slots:
    void paramListSetValue_data();
    void paramListSetValue();
    void paramListReadsFirstOfDuplicatesAndKeepsValueWhole();
    void mainTypeMapping_data();
    void mainTypeMapping();
    void declaredTypes_data();
    void declaredTypes();
    void sqliteSelection_data();
    void sqliteSelection();
    void sqliteUriNeverCreatesAndEscapes();
    void paramScan_data();
    void paramScan();
    void secretsRedacted();
};

void TestDataLogic::paramListSetValue_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("after");

    const QStringList base{"DriverID=Ora", "Database=x", "User_Name=u"};
    QTest::newRow("existing keeps position") << base << "database" << "y"
                                             << QStringList{"DriverID=Ora", "Database=y", "User_Name=u"};
    QTest::newRow("new is appended") << base << "Password" << "p"
                                     << QStringList{"DriverID=Ora", "Database=x", "User_Name=u", "Password=p"};
    QTest::newRow("empty removes") << base << "DATABASE" << ""
                                   << QStringList{"DriverID=Ora", "User_Name=u"};
    QTest::newRow("empty on absent is no-op") << base << "DEFAULT COMPANY" << "" << base;
    QTest::newRow("name with blank") << base << "DEFAULT COMPANY" << "12"
                                     << QStringList{"DriverID=Ora", "Database=x", "User_Name=u", "DEFAULT COMPANY=12"};
}

void TestDataLogic::paramListSetValue()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, after);
    ParamList p(before);
    p.setValue(name, value);
    QCOMPARE(p.lines(), after);
    QCOMPARE(p.value(name), value);
    QCOMPARE(p.contains(name), !value.isEmpty());
}

void TestDataLogic::paramListReadsFirstOfDuplicatesAndKeepsValueWhole()
{
    ParamList p;
    p.append("Database=host=a;port=1");
    p.append("database=second");
    p.append("NoEquals");
    QCOMPARE(p.value("DATABASE"), QString("host=a;port=1"));
    QCOMPARE(p.value("NoEquals"), QString());
    QVERIFY(p.contains("noequals"));
    QCOMPARE(p.value("absent"), QString());
    QCOMPARE(p.count(), 3);

    ParamList copy;
    copy.append("old=1");
    copy.assign(p);
    QCOMPARE(copy.lines(), p.lines());
    copy.clear();
    QCOMPARE(copy.count(), 0);
    QCOMPARE(p.count(), 3);
}

void TestDataLogic::mainTypeMapping_data()
{
    QTest::addColumn<DataType>("source");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<DataType>("target");

    QTest::newRow("FmtBCD 10,3") << dtFmtBCD << 10 << 3 << dtDouble;
    QTest::newRow("FmtBCD 0,1") << dtFmtBCD << 0 << 1 << dtDouble;
    QTest::newRow("FmtBCD 38,38") << dtFmtBCD << 38 << 38 << dtDouble;
    QTest::newRow("FmtBCD 39,2 keeps") << dtFmtBCD << 39 << 2 << dtFmtBCD;
    QTest::newRow("FmtBCD scale 0 keeps") << dtFmtBCD << 10 << 0 << dtFmtBCD;
    QTest::newRow("BCD 0") << dtBCD << 0 << 0 << dtSByte;
    QTest::newRow("BCD 2") << dtBCD << 2 << 0 << dtSByte;
    QTest::newRow("BCD 3") << dtBCD << 3 << 0 << dtInt16;
    QTest::newRow("BCD 4") << dtBCD << 4 << 0 << dtInt16;
    QTest::newRow("BCD 5") << dtBCD << 5 << 0 << dtInt32;
    QTest::newRow("BCD 8") << dtBCD << 8 << 0 << dtInt32;
    QTest::newRow("BCD 9 keeps") << dtBCD << 9 << 0 << dtBCD;
    QTest::newRow("BCD 4,1 keeps") << dtBCD << 4 << 1 << dtBCD;
    QTest::newRow("DateTime") << dtDateTime << 0 << 0 << dtDateTimeStamp;
    QTest::newRow("DateTime any") << dtDateTime << 19 << 7 << dtDateTimeStamp;
    QTest::newRow("string keeps") << dtWideString << 40 << 0 << dtWideString;
}

void TestDataLogic::mainTypeMapping()
{
    QFETCH(DataType, source);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(DataType, target);
    QCOMPARE(dataTypeName(mapType(source, precision, scale, mainConnectionTypeMapping())), dataTypeName(target));
    QCOMPARE(mapType(source, precision, scale, {}), source);
}

void TestDataLogic::declaredTypes_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<DataType>("type");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<DataType>("mapped");

    QTest::newRow("NUMBER(10,3)") << "NUMBER(10,3)" << dtFmtBCD << 10 << 3 << dtDouble;
    QTest::newRow("number( 12 , 2 )") << "number( 12 , 2 )" << dtFmtBCD << 12 << 2 << dtDouble;
    QTest::newRow("NUMBER(8)") << "NUMBER(8)" << dtBCD << 8 << 0 << dtInt32;
    QTest::newRow("NUMBER(8,0)") << "NUMBER(8,0)" << dtBCD << 8 << 0 << dtInt32;
    QTest::newRow("NUMBER(2)") << "NUMBER(2)" << dtBCD << 2 << 0 << dtSByte;
    QTest::newRow("NUMBER(4)") << "NUMBER(4)" << dtBCD << 4 << 0 << dtInt16;
    QTest::newRow("NUMBER(12)") << "NUMBER(12)" << dtBCD << 12 << 0 << dtBCD;
    QTest::newRow("NUMBER") << "NUMBER" << dtFmtBCD << 0 << 0 << dtFmtBCD;
    QTest::newRow("DATE") << "DATE" << dtDateTime << 0 << 0 << dtDateTimeStamp;
    QTest::newRow("TIMESTAMP") << "TIMESTAMP" << dtDateTimeStamp << 0 << 0 << dtDateTimeStamp;
    QTest::newRow("VARCHAR2(40)") << "VARCHAR2(40)" << dtWideString << 40 << 0 << dtWideString;
    QTest::newRow("INTEGER") << "INTEGER" << dtInt64 << 0 << 0 << dtInt64;
    QTest::newRow("REAL") << "REAL" << dtDouble << 0 << 0 << dtDouble;
    QTest::newRow("expression") << "" << dtUnknown << 0 << 0 << dtUnknown;
}

void TestDataLogic::declaredTypes()
{
    QFETCH(QString, declared);
    QFETCH(DataType, type);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(DataType, mapped);
    const DeclaredType d = parseDeclaredType(declared);
    QCOMPARE(dataTypeName(d.type), dataTypeName(type));
    QCOMPARE(d.precision, precision);
    QCOMPARE(d.scale, scale);
    QCOMPARE(dataTypeName(mapType(d.type, d.precision, d.scale, mainConnectionTypeMapping())), dataTypeName(mapped));
}

void TestDataLogic::sqliteSelection_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<QString>("path");
    QTest::newRow("prefix") << "sqlite:/data/demo.bin" << true << "/data/demo.bin";
    QTest::newRow("prefix upper") << "SQLITE:rel/x" << true << "rel/x";
    QTest::newRow(".db") << "/data/demo.db" << true << "/data/demo.db";
    QTest::newRow(".sqlite") << "demo.SQLITE" << true << "demo.SQLITE";
    QTest::newRow(".sqlite3") << "/x/demo.sqlite3" << true << "/x/demo.sqlite3";
    QTest::newRow("tns name") << "PRODKAVRO" << false << "PRODKAVRO";
    QTest::newRow("connect string") << "//host:1521/KAVRO" << false << "//host:1521/KAVRO";
    QTest::newRow("db inside name") << "host.dbserver/KAVRO" << false << "host.dbserver/KAVRO";
}

void TestDataLogic::sqliteSelection()
{
    QFETCH(QString, database);
    QFETCH(bool, sqlite);
    QFETCH(QString, path);
    QCOMPARE(isSqliteDatabase(database), sqlite);
    if (sqlite)
        QCOMPARE(sqliteDatabasePath(database), path);
}

void TestDataLogic::sqliteUriNeverCreatesAndEscapes()
{
    const QString uri = sqliteOpenUri("/tmp/a b/x?y#z%.db");
    QVERIFY(uri.startsWith("file:///tmp/a%20b/x%3Fy%23z%25.db"));
    QVERIFY(uri.endsWith("?mode=rw"));
}

void TestDataLogic::paramScan_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("repeated, mixed case")
        << "select * from t where a = decode(:Empresa, 0, a, :EMPRESA) and b = :data" << QStringList{"EMPRESA", "DATA"};
    QTest::newRow("strings and comments skipped")
        << "select ':no', \":nor\" from t -- :not\n where x = :yes /* :never */" << QStringList{"YES"};
    QTest::newRow("time format in string") << "select to_char(d, 'HH24:MI:SS') from t where k = :k" << QStringList{"K"};
    QTest::newRow("assignment in block") << "BEGIN v := :v; END;" << QStringList{"V"};
    QTest::newRow("no params") << "select 1 from dual" << QStringList{};
    QTest::newRow("escaped quote") << "select 'it''s :x' from t where y=:y" << QStringList{"Y"};
}

void TestDataLogic::paramScan()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList got;
    scanParams(sql, got);
    QCOMPARE(got, names);
}

void TestDataLogic::secretsRedacted()
{
    const QString sql = "SET ROLE KAVRO_USER IDENTIFIED BY s3cret";
    const QString msg = redactSecrets("near \"s3cret\": syntax error in SET ROLE KAVRO_USER IDENTIFIED BY s3cret", sql);
    QVERIFY(!msg.contains("s3cret"));
    QVERIFY(msg.contains("***"));
    QCOMPARE(redactSecrets("no such table: X", "select * from x"), QString("no such table: X"));

    const DataError e("boom", "SELECT 1");
    QCOMPARE(e.message(), QString("boom"));
    QVERIFY(QString::fromUtf8(e.what()).contains("SELECT 1"));
}

QTEST_GUILESS_MAIN(TestDataLogic)
#include "tst_data_logic.moc"

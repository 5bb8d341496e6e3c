/*
 * Exercises TGlobal_Library, which holds a main connection (DBXConnection) and a second one
 * (SQLconectionThreads), against a role database built once per run in a temporary folder.
 * initTestCase builds that database. init sets the role and PDV passwords in the environment and
 * points the settings lookup at a none.ini that no test here writes. The tests check the
 * design-time parameters, the type mapping of the main connection, and the session set-up on open.
 * They also cover the company and server-clock routines, how the second connection takes its
 * parameters before connecting, and how roleStatement quotes or refuses a password.
 */
#include "../host/role_db_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/type_mapping.h"
#include "session/global_library.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kavro;
using session::TGlobal_Library;

class TestGlobalLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

    // Fills the database, user and company parameters and opens the connection. The company
    // defaults to 12, so tests that don't care about it still read a non-null company. The offline
    // test sets its flag before calling this, and the open then behaves differently.
    void connectMain(TGlobal_Library& m, const QString& company = QStringLiteral("12"))
    {
        m.DBXConnection->params().setValue("Database", "sqlite:" + m_db);
        m.DBXConnection->params().setValue("User_Name", "kavro");
        m.DBXConnection->params().setValue("DEFAULT COMPANY", company);
        m.DBXConnection->open();
    }

private slots:
    void initTestCase()
    {
        m_db = m_dir.filePath("r213.db");
        // createRoleDatabase returns an error text that is empty on success, so comparing it with
        // an empty QString shows the reason if building fails.
        QCOMPARE(createRoleDatabase(m_db, "segredo"), QString());
    }

    void init()
    {
        // This runs before every test because the offline test unsets the role password. Without
        // restoring it here, tests that run after it would open with no role password.
        qputenv("KAVRO_ROLE_PASSWORD", "segredo");
        qputenv("KAVRO_PDV_PASSWORD", "pdv-segredo");
        // A settings file that no test writes keeps any real user settings from supplying
        // passwords, so only the environment counts.
        qputenv("KAVRO_SETTINGS", m_dir.filePath("none.ini").toUtf8());
    }

    void createdWithBothConnectionsClosedAndTheirDesignSettings()
    {
        TGlobal_Library m;
        // A fresh object starts with both connections closed and offline mode off. The two
        // connections share one connection name but carry different design lists, which later
        // tests show being replaced or overwritten.
        QVERIFY(!m.DBXConnection->connected());
        QVERIFY(!m.SQLconectionThreads->connected());
        QVERIFY(!m.ePDVOFFLine());
        QCOMPARE(m.DBXConnection->connectionName(), QString("OracleConnection"));
        QCOMPARE(m.SQLconectionThreads->connectionName(), QString("OracleConnection"));
        QCOMPARE(m.DBXConnection->params().lines(), QStringList{"DriverID=Ora"});
        QCOMPARE(m.SQLconectionThreads->params().lines(),
                 (QStringList{"DriverName=Oracle", "DataBase=Database Name", "User_Name=user",
                              "Password=password", "RowsetSize=20", "BlobSize=-1", "ErrorResourceFile=",
                              "Oracle TransIsolation=ReadCommited", "OS Authentication=False",
                              "Multiple Transaction=False", "Trim Char=False"}));
    }

    void mainConnectionMapsResultTypes_data()
    {
        using namespace data;
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("target");
        // A decimal with a scale, or with precision 0, becomes double, while scale 0 keeps it. BCD
        // of 2 digits becomes a signed byte, 3 to 4 digits a 16-bit int, 5 to 8 digits a 32-bit
        // int, and 9 digits stays BCD. Date-time becomes a timestamp and strings pass through
        // unchanged.
        QTest::newRow("decimal with fraction") << int(dtFmtBCD) << 38 << 1 << int(dtDouble);
        QTest::newRow("decimal, precision 0") << int(dtFmtBCD) << 0 << 38 << int(dtDouble);
        QTest::newRow("decimal without fraction keeps") << int(dtFmtBCD) << 10 << 0 << int(dtFmtBCD);
        QTest::newRow("2 digits") << int(dtBCD) << 2 << 0 << int(dtSByte);
        QTest::newRow("3 digits") << int(dtBCD) << 3 << 0 << int(dtInt16);
        QTest::newRow("4 digits") << int(dtBCD) << 4 << 0 << int(dtInt16);
        QTest::newRow("5 digits") << int(dtBCD) << 5 << 0 << int(dtInt32);
        QTest::newRow("8 digits") << int(dtBCD) << 8 << 0 << int(dtInt32);
        QTest::newRow("9 digits keep BCD") << int(dtBCD) << 9 << 0 << int(dtBCD);
        QTest::newRow("date-time") << int(dtDateTime) << 0 << 0 << int(dtDateTimeStamp);
        QTest::newRow("string untouched") << int(dtWideString) << 40 << 0 << int(dtWideString);
    }

    void mainConnectionMapsResultTypes()
    {
        QFETCH(int, source);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(int, target);
        TGlobal_Library m;
        // mapType gets the connection's own typeMapping, so this checks the rules installed on
        // DBXConnection rather than a default table.
        QCOMPARE(int(data::mapType(data::DataType(source), precision, scale, m.DBXConnection->typeMapping())),
                 target);
    }

    void connectSetsUpTheSession()
    {
        TGlobal_Library m;
        connectMain(m, "12");
        // After a normal open, the session date format is DD/MM/RR and the company reads back as
        // 12.
        QCOMPARE(m.DBXConnection->session().dateFormat, QString("DD/MM/RR"));
        QCOMPARE(session::GetEmpresa(*m.DBXConnection), QVariant(12));
        // SetEmpresa takes a double, yet 7.0 comes back as QVariant int 7, which the typeId check
        // pins down.
        m.SetEmpresa(7.0);
        QCOMPARE(session::GetEmpresa(*m.DBXConnection), QVariant(7));
        QCOMPARE(session::GetEmpresa(*m.DBXConnection).typeId(), QMetaType::Int);
    }

    void offlineModeRunsNoStatementAndNullCompanyReadsZero()
    {
        qunsetenv("KAVRO_ROLE_PASSWORD"); // the set-up would fail if it ran
        TGlobal_Library m;
        // With the offline flag on, the date format stays DD-MON-RR and no company is stored, so
        // GetEmpresa turns the null into 0.
        m.setePDVOFFLine(true);
        connectMain(m, "12");
        QVERIFY(m.DBXConnection->connected());
        QCOMPARE(m.DBXConnection->session().dateFormat, QString("DD-MON-RR"));
        QCOMPARE(session::GetEmpresa(*m.DBXConnection), QVariant(0));
    }

    void serverClockIsTheDatabaseNow()
    {
        TGlobal_Library m;
        connectMain(m);
        // The window allows two seconds on either side of the call, and the failure message prints
        // the server value for diagnosis.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const QDateTime server = session::GetDataHoraServidor(*m.DBXConnection);
        QVERIFY2(server >= before && server <= QDateTime::currentDateTime().addSecs(2),
                 qPrintable(server.toString(Qt::ISODateWithMs)));
    }

    void sessionRoutinesFailOnAClosedConnection()
    {
        TGlobal_Library m;
        // On a connection that was never opened, each session routine throws data::DataError
        // instead of returning a default.
        QVERIFY_THROWS_EXCEPTION(data::DataError, m.SetEmpresa(1));
        QVERIFY_THROWS_EXCEPTION(data::DataError, session::GetEmpresa(*m.DBXConnection));
        QVERIFY_THROWS_EXCEPTION(data::DataError, session::GetDataHoraServidor(*m.DBXConnection));
    }

    void secondConnectionCopiesTheMainParameters()
    {
        TGlobal_Library m;
        m.DBXConnection->params().setValue("Database", "sqlite:" + m_db);
        m.DBXConnection->params().setValue("DEFAULT COMPANY", "3");
        // Calling the before-connect handler directly shows the online case: the second
        // connection's design list is replaced by the main list (DriverID, database, company), and
        // EnableBCD=False is appended.
        m.SQLconectionThreadsBeforeConnect(*m.SQLconectionThreads);
        QCOMPARE(m.SQLconectionThreads->params().lines(),
                 (QStringList{"DriverID=Ora", "Database=sqlite:" + m_db, "DEFAULT COMPANY=3", "EnableBCD=False"}));
    }

    void secondConnectionOfflineUsesThePdvAccount()
    {
        TGlobal_Library m;
        // Offline, the driver name, database and user switch to the PDV account, and the password
        // comes from KAVRO_PDV_PASSWORD. Driver library entries, the company and EnableBCD are
        // added after the design entries.
        m.setePDVOFFLine(true);
        m.DBXConnection->params().setValue("Database", "PRODSRV");
        m.DBXConnection->params().setValue("DEFAULT COMPANY", "3");
        m.SQLconectionThreadsBeforeConnect(*m.SQLconectionThreads);
        // Entries of the design list are overwritten in place, the others appended.
        QCOMPARE(m.SQLconectionThreads->params().lines(),
                 (QStringList{"DriverName=Oracle (Core Lab)", "DataBase=PRODSRV", "User_Name=KAVRO$PDV",
                              "Password=pdv-segredo", "RowsetSize=20", "BlobSize=-1", "ErrorResourceFile=",
                              "Oracle TransIsolation=ReadCommited", "OS Authentication=False",
                              "Multiple Transaction=False", "Trim Char=False",
                              "ConnectionName=Oracle (Core Lab)", "LibraryName=dbexpoda.dll",
                              "GetDriverFunc=getSQLDriverORA", "DEFAULT COMPANY=3", "EnableBCD=False"}));
    }

    void roleStatementQuotesOrRefusesThePassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("statement");
        // The password is wrapped in double quotes, so a single quote or semicolon stays inside
        // the quoted text. A double quote, a line break or an empty password gets no statement,
        // which these rows mark with an empty expected string.
        QTest::newRow("plain") << "abc123" << "SET ROLE KAVRO_USER IDENTIFIED BY \"abc123\"";
        QTest::newRow("quote and semicolon inside") << "a'b;c" << "SET ROLE KAVRO_USER IDENTIFIED BY \"a'b;c\"";
        QTest::newRow("double quote refused") << "a\"b" << QString();
        QTest::newRow("line break refused") << "a\nb" << QString();
        QTest::newRow("empty refused") << "" << QString();
    }

    void roleStatementQuotesOrRefusesThePassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, statement);
        if (statement.isEmpty()) {
            try {
                session::roleStatement(password);
                QFAIL("accepted");
            } catch (const data::DataError& e) {
                // The refusal must not echo the password and must name the role password. The
                // empty row skips the first check because every message contains the empty string.
                QVERIFY(password.isEmpty() || !e.message().contains(password));
                QVERIFY(e.message().contains("role password"));
            }
        } else {
            QCOMPARE(session::roleStatement(password), statement);
        }
    }
};

QTEST_GUILESS_MAIN(TestGlobalLibrary)
#include "test_global_library.moc"

// Connection: handlers around open, backend selection and the ways a database
// file can be wrong (missing, not a database, locked) - each a clear error that
// names the file, with nothing created or changed.
#include "sqlite_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/query.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

using namespace kavro::data;

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void handlersRunAroundOpenInOrder();
    void beforeConnectChangesApplyToThatAttempt();
    void failingHandlerLeavesOpenClosed_data();
    void failingHandlerLeavesOpenClosed();
    void closeAndDestroyReleaseTheDatabase();
    void reopenUsesNewParameters();
    void badFilesFailAtOpenNamingThePath_data();
    void badFilesFailAtOpenNamingThePath();
    void lockedDatabaseWaitsThenFails();
    void oracleWithoutDriverExplainsTheFix();
    void emptyDatabaseParameterIsRefused();
    void sqliteHandleIsTheSystemLibrary();
};

void TestConnection::handlersRunAroundOpenInOrder()
{
    SqliteFixture db("CREATE TABLE t(x);");
    Connection c;
    c.params().setValue("Database", db.database());
    QStringList calls;
    c.beforeConnect = [&](Connection& self) { calls << QString("before:%1").arg(self.connected()); };
    c.afterConnect = [&](Connection& self) { calls << QString("after:%1").arg(self.connected()); };
    QSignalSpy spy(&c, &Connection::connectedChanged);
    c.open();
    QCOMPARE(calls, (QStringList{"before:0", "after:1"}));
    QVERIFY(c.connected());
    QCOMPARE(c.backend(), Connection::Backend::Sqlite);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!c.loginPrompt());
}

void TestConnection::beforeConnectChangesApplyToThatAttempt()
{
    SqliteFixture db("CREATE TABLE t(x);");
    Connection c;
    c.params().setValue("Database", "sqlite:/nonexistent/never.db");
    c.beforeConnect = [&](Connection& self) {
        self.params().setValue("Database", db.database());
        self.params().setValue("User_Name", "kavro");
    };
    c.open();
    QVERIFY(c.connected());
    QCOMPARE(c.userName(), QString("kavro"));
}

void TestConnection::failingHandlerLeavesOpenClosed_data()
{
    QTest::addColumn<bool>("failBefore");
    QTest::newRow("before-connect") << true;
    QTest::newRow("after-connect") << false;
}

void TestConnection::failingHandlerLeavesOpenClosed()
{
    QFETCH(bool, failBefore);
    SqliteFixture db("CREATE TABLE t(x);");
    Connection c;
    c.params().setValue("Database", db.database());
    auto fail = [](Connection&) { throw DataError("role refused"); };
    if (failBefore)
        c.beforeConnect = fail;
    else
        c.afterConnect = fail;
    QCOMPARE(errorOf([&] { c.open(); }), QString("role refused"));
    QVERIFY(!c.connected());
    QVERIFY(c.sqliteHandle() == nullptr);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestConnection::closeAndDestroyReleaseTheDatabase()
{
    SqliteFixture db("CREATE TABLE t(x);");
    {
        Connection c;
        c.params().setValue("Database", db.database());
        c.open();
        Query q(&c);
        q.setSql("select x from t");
        q.open();   // leaves a cached prepared statement behind
        c.close();
        QVERIFY(!c.connected());
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
        c.open();
        QCOMPARE(QSqlDatabase::connectionNames().size(), 1);
    }
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestConnection::reopenUsesNewParameters()
{
    SqliteFixture first("CREATE TABLE a(x);");
    SqliteFixture second("CREATE TABLE b(x);");
    Connection c;
    int afterCalls = 0;
    c.afterConnect = [&](Connection&) { ++afterCalls; };
    c.params().setValue("Database", first.database());
    c.open();
    c.params().setValue("Database", second.database());
    c.open();
    QCOMPARE(afterCalls, 2);
    Query q(&c);
    q.setSql("select count(*) n from b");
    q.open();
    QCOMPARE(q.fieldByName("n").asInteger(), 0);
}

void TestConnection::badFilesFailAtOpenNamingThePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "missing" << "does not exist";
    QTest::newRow("folder") << "folder" << "is a folder";
    QTest::newRow("not a database") << "garbage" << "not a database";
}

void TestConnection::badFilesFailAtOpenNamingThePath()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(kind + ".db");
    const QByteArray garbage(4096, 'x');
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    if (kind == "garbage") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    Connection c;
    c.params().setValue("Database", path);
    const QString err = errorOf([&] { c.open(); });
    QVERIFY2(err.contains(path) && err.contains(expected), qPrintable(err));
    QVERIFY(!c.connected());
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    // Nothing created or changed.
    if (kind == "missing")
        QVERIFY(!QFileInfo::exists(path));
    if (kind == "garbage") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), kind == "missing" ? 0 : 1);
}

void TestConnection::lockedDatabaseWaitsThenFails()
{
    SqliteFixture db("CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    sqlite3* holder = nullptr;
    QCOMPARE(sqlite3_open(db.path.toUtf8().constData(), &holder), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE; INSERT INTO t VALUES (2);", nullptr, nullptr, nullptr), SQLITE_OK);

    Connection c;
    c.params().setValue("Database", db.database());
    c.params().setValue("BusyTimeout", "300");
    QElapsedTimer timer;
    timer.start();
    const QString err = errorOf([&] { c.open(); });
    QVERIFY2(err.contains("locked") && err.contains(db.path), qPrintable(err));
    QVERIFY2(timer.elapsed() >= 250, "the busy timeout was not waited");
    QVERIFY(!c.connected());

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    QCOMPARE(db.scalar("select count(*) from t"), QString("1"));
    c.open();   // free again: opens
    QVERIFY(c.connected());
}

void TestConnection::oracleWithoutDriverExplainsTheFix()
{
    if (QSqlDatabase::isDriverAvailable("QOCI"))
        QSKIP("an Oracle driver is installed here");
    Connection c;
    c.params().setValue("Database", "scott/tiger@PRODKAVRO");
    const QString err = errorOf([&] { c.open(); });
    QVERIFY2(err.contains("QOCI") && err.contains("sqlite:"), qPrintable(err));
    QVERIFY2(!err.contains("tiger"), qPrintable(err));
    QVERIFY(!c.connected());
}

void TestConnection::emptyDatabaseParameterIsRefused()
{
    Connection c;
    c.setConnectionName("OracleConnection");
    const QString err = errorOf([&] { c.open(); });
    QVERIFY2(err.contains("OracleConnection") && err.contains("Database"), qPrintable(err));

    // A query on a closed connection connects it, so it fails the same way.
    Query q(&c);
    q.setSql("select 1 from dual");
    QVERIFY(errorOf([&] { q.open(); }).contains("Database parameter is empty"));
}

void TestConnection::sqliteHandleIsTheSystemLibrary()
{
    // Qt's plugin and this library must share one SQLite: the handle the plugin
    // opened is used with the functions linked here.
    SqliteFixture db("CREATE TABLE t(x);");
    Connection c;
    c.params().setValue("Database", db.database());
    c.open();
    QVERIFY(c.sqliteHandle() != nullptr);
    QCOMPARE(QString::fromUtf8(sqlite3_db_filename(c.sqliteHandle(), "main")), QFileInfo(db.path).absoluteFilePath());
    QCOMPARE(sqlite3_busy_timeout(c.sqliteHandle(), 5000), SQLITE_OK);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"

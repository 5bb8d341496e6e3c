/*
 * Opens and closes a database connection on the backend that the Database and QtDriver parameters
 * pick: an SQLite file with the dialect functions installed, a PostgreSQL server through libpq, or
 * a Qt SQL driver with SQL passed unchanged. The SQLite and Qt-driver paths register a uniquely
 * named QSqlDatabase. Every path builds the engine that later queries run through and sets
 * m_backend last, and m_backend is what connected() reads. dropDatabase undoes all of this in
 * order; close and every failing open step share it, so a failed open leaves nothing registered.
 * Error messages never show the password or connect-string credentials.
 */
#include "platform/data/connection.h"

#include "platform/data/data_error.h"
#include "platform/data/engines/postgres/postgres_engine.h"
#include "platform/data/engines/qt/qt_sql_engine.h"
#include "platform/data/engines/sqlite/sqlite_engine.h"
#include "platform/data/engines/sqlite/sqlite_functions.h"
#include "platform/data/query.h"
#include "platform/data/sqlite_support.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <sqlite3.h>

namespace kavro::data {

namespace {

// Used when BusyTimeout is missing, not a whole number, or negative.
constexpr int kDefaultBusyTimeoutMs = 5000;

// Each call gives a new name, such as "kavro.data.1" and then "kavro.data.2", so registrations
// from successive opens or from several connections never collide; the atomic keeps this true
// across threads.
QString nextQtConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kavro.data.%1").arg(++counter);
}

// The part of an Oracle connect string that is safe to show: credentials written
// as user/password@service are dropped.
QString shownConnectString(const QString& database)
{
    // The last '@' splits the string, and credentials are assumed only when a '/' comes before it.
    // For example, "u/p@db" is shown as "db", while "db" or "host@db" is shown whole.
    const qsizetype at = database.lastIndexOf(u'@');
    if (at >= 0 && database.left(at).contains(u'/'))
        return database.mid(at + 1);
    return database;
}

} // namespace

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection()
{
    close();
}

int Connection::busyTimeout() const
{
    // For example, " 2000 " gives 2000, while "-1" or "abc" falls back to 5000.
    bool ok = false;
    const int ms = m_params.value(QStringLiteral("BusyTimeout")).trimmed().toInt(&ok);
    return ok && ms >= 0 ? ms : kDefaultBusyTimeoutMs;
}

void Connection::setConnected(bool on)
{
    if (on)
        open();
    else
        close();
}

void Connection::open()
{
    // Closing first drops the old registration and engine, and emits connectedChanged(false),
    // before beforeConnect runs; the handler therefore sees a closed connection and may change
    // parameters.
    if (connected())
        close();
    if (beforeConnect)
        beforeConnect(*this);

    const QString database = m_params.value(QStringLiteral("Database"));
    // This check comes after beforeConnect, so that handler can still supply Database.
    if (database.trimmed().isEmpty())
        throw DataError(QStringLiteral("Connection '%1' has no database: its Database parameter is empty")
                            .arg(m_connectionName));
    // QtDriver names the Qt SQL driver for a server database (QOCI by default,
    // QODBC for Oracle through ODBC); it also forces that driver for a file.
    const QString qtDriver = m_params.value(QStringLiteral("QtDriver")).trimmed();
    // An SQLite database is taken only when no driver is forced. A PostgreSQL URL goes to libpq
    // even when QtDriver is QPSQL. Anything else goes to the named Qt driver, or QOCI when none is
    // named.
    if (qtDriver.isEmpty() && isSqliteDatabase(database))
        openSqlite(sqliteDatabasePath(database));
    else if ((qtDriver.isEmpty() || qtDriver == u"QPSQL") && isPostgresDatabase(database))
        openPostgres(database);
    else
        openServer(qtDriver.isEmpty() ? QStringLiteral("QOCI") : qtDriver, database);
    // This line is reached only when an open path has succeeded and set the backend; a throwing
    // path emits nothing here.
    emit connectedChanged(true);

    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            // Closing emits connectedChanged(false) after the earlier true, then the handler's
            // error propagates with the connection closed.
            close();
            throw;
        }
    }
}

void Connection::openSqlite(const QString& path)
{
    const QFileInfo info(path);
    // These checks run before anything is registered, so their failures need no cleanup.
    if (path.isEmpty())
        throw DataError(QStringLiteral("SQLite database path is empty"));
    if (!info.exists())
        throw DataError(QStringLiteral("Database file '%1' does not exist").arg(path));
    if (info.isDir())
        throw DataError(QStringLiteral("Database file '%1' is a folder, not a database").arg(path));
    if (!info.isReadable())
        throw DataError(QStringLiteral("Database file '%1' cannot be read").arg(path));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DataError(QStringLiteral("Qt's SQLite driver (QSQLITE) is not installed"));

    m_qtConnectionName = nextQtConnectionName();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_qtConnectionName);
    // A URI with mode=rw opens the existing file and never creates a new one.
    m_db.setDatabaseName(sqliteOpenUri(path));
    // Passing the timeout lets a statement wait for another connection's lock instead of failing
    // at once with busy.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout()));
    if (!m_db.open()) {
        // The database's own text is more specific; the generic text is used only when it is
        // empty.
        const QString why = m_db.lastError().databaseText().isEmpty() ? m_db.lastError().text()
                                                                      : m_db.lastError().databaseText();
        // Removes the registration made above before throwing.
        dropDatabase();
        throw DataError(QStringLiteral("Cannot open database file '%1': %2").arg(path, why));
    }
    const QVariant handle = m_db.driver()->handle();
    // The type name is checked before the cast, and a null pointer is refused, so m_sqlite only
    // ever holds a live sqlite3 handle.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0
        || *static_cast<sqlite3* const*>(handle.constData()) == nullptr) {
        dropDatabase();
        throw DataError(QStringLiteral("Cannot open database file '%1': the SQLite driver gave no handle").arg(path));
    }
    m_sqlite = *static_cast<sqlite3* const*>(handle.constData());

    // SQLite opens any file lazily; reading the schema here makes a file that
    // is not a database (or is locked) fail now, naming the path.
    const int rc = sqlite3_exec(m_sqlite, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        QString why = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
        // Masking with 0xff reduces an extended result code to its primary code, so every busy or
        // locked variant gets the lock hint.
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            why += QStringLiteral(" (another connection holds a lock; waited %1 ms)").arg(busyTimeout());
        dropDatabase();
        throw DataError(QStringLiteral("Cannot open database file '%1': %2").arg(path, why));
    }

    // Resetting the session keeps an earlier open's settings from carrying over.
    m_session = Session{};
    m_session.user = userName().toUpper();
    try {
        // install reports failure with standard exceptions; they become a DataError after cleanup.
        sqlite::install(m_sqlite, &m_session);
    } catch (const std::exception& e) {
        dropDatabase();
        throw DataError(QStringLiteral("Cannot prepare database file '%1': %2").arg(path, QString::fromUtf8(e.what())));
    }
    m_engine = std::make_unique<SqliteEngine>(m_sqlite, *this);
    m_backend = Backend::Sqlite;
}

void Connection::openServer(const QString& driver, const QString& database)
{
    const QString shown = shownConnectString(database);
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        if (driver == u"QOCI")
            throw DataError(QStringLiteral(
                "Cannot connect to '%1': the Oracle driver (Qt's QOCI plugin) is not installed. "
                "To use the embedded database, set SERVER NAME (the Database parameter) to "
                "sqlite:/path/to/file.db").arg(shown));
        throw DataError(QStringLiteral("Cannot connect to '%1': Qt's SQL driver %2 is not installed").arg(shown, driver));
    }

    m_qtConnectionName = nextQtConnectionName();
    m_db = QSqlDatabase::addDatabase(driver, m_qtConnectionName);
    m_db.setDatabaseName(database);
    m_db.setUserName(m_params.value(QStringLiteral("User_Name")));
    const QString password = m_params.value(QStringLiteral("Password"));
    m_db.setPassword(password);
    // Any occurrence of the password in the driver's message is replaced by *** before it is
    // shown.
    if (!m_db.open()) {
        QString why = m_db.lastError().text();
        if (!password.isEmpty())
            why.replace(password, QStringLiteral("***"));
        dropDatabase();
        throw DataError(QStringLiteral("Cannot connect to '%1': %2").arg(shown, why));
    }
    m_engine = std::make_unique<QtSqlEngine>(m_db, *this);
    m_backend = Backend::Server;
}

void Connection::openPostgres(const QString& database)
{
    const PostgresUrl url = parsePostgresUrl(database);
    // The block's user wins over the URL's. Oracle user names are
    // case-insensitive; the server's roles for them are in lower case.
    QString user = m_params.value(QStringLiteral("User_Name")).trimmed();
    // For example, User_Name "Ana" connects as role "ana", and the session user becomes "ANA".
    if (user.isEmpty())
        user = url.user;
    std::vector<std::pair<QByteArray, QByteArray>> overrides;
    if (!user.isEmpty())
        overrides.emplace_back("user", user.toLower().toUtf8());
    PGconn* conn = connectPostgres(url, overrides, m_params.value(QStringLiteral("Password")));
    m_session = Session{};
    m_session.user = user.toUpper();
    auto engine = std::make_unique<PostgresEngine>(conn, *this);
    engine->prepareSession();   // on failure the engine closes the connection
    // The engine is kept only once the session is prepared.
    m_engine = std::move(engine);
    m_backend = Backend::Postgres;
}

void Connection::dropDatabase()
{
    // The engine's prepared statements go before the database they belong to.
    m_engine.reset();
    m_sqlite = nullptr;
    // Closing comes before removeDatabase, and m_db is replaced by an empty handle first, because
    // Qt warns when a registered connection is removed while a handle to it is still held.
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (!m_qtConnectionName.isEmpty()) {
        QSqlDatabase::removeDatabase(m_qtConnectionName);
        m_qtConnectionName.clear();
    }
}

void Connection::close()
{
    // Captured before teardown, so closing an already closed connection emits nothing.
    const bool was = connected();
    dropDatabase();
    m_backend = Backend::None;
    // Only the company is cleared; the SQLite and PostgreSQL opens reset the rest of the session
    // themselves.
    m_session.empresa = QVariant();
    if (was)
        emit connectedChanged(false);
}

void Connection::execSQL(const QString& sql)
{
    // The query is destroyed when this function returns, and its error propagates unchanged.
    Query q(this);
    q.setSql(sql);
    q.execSQL();
}

Engine& Connection::engine()
{
    if (!m_engine)
        throw DataError(QStringLiteral("Connection '%1' is not open").arg(m_connectionName));
    return *m_engine;
}

} // namespace kavro::data

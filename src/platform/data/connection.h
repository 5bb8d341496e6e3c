#pragma once
// A database connection: the ordered parameter list, before- and after-connect
// handlers, and the backend that Database selects (an SQLite file or a
// PostgreSQL server through the Oracle front end and their engines, or Oracle through
// Qt's QOCI driver; the QtDriver parameter names another Qt driver, such as QODBC).

#include "platform/data/engine.h"
#include "platform/data/param_list.h"
#include "platform/data/session.h"
#include "platform/data/type_mapping.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace kavro::data {

class Connection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString connectionName READ connectionName WRITE setConnectionName)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)

public:
    // Sqlite: an SQLite file through the Oracle front end. Postgres: a PostgreSQL
    // server (postgresql://...) through libpq and the server rewrite.
    // Server: a Qt SQL driver (QOCI for Oracle) with SQL passed unchanged.
    enum class Backend { None, Sqlite, Postgres, Server };

    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    ParamList& params() { return m_params; }
    const ParamList& params() const { return m_params; }

    QString connectionName() const { return m_connectionName; }
    void setConnectionName(const QString& name) { m_connectionName = name; }
    // Connections of this module never ask for a login.
    bool loginPrompt() const { return false; }
    void setLoginPrompt(bool) {}

    // Runs beforeConnect, opens the backend chosen by Database, then runs
    // afterConnect. An error in any step leaves open() with that error and the
    // connection closed. Opening an open connection re-establishes it with the
    // current parameters.
    void open();
    void close();
    bool connected() const { return m_backend != Backend::None; }
    void setConnected(bool on);

    // The session user: the User_Name parameter.
    QString userName() const { return m_params.value(QStringLiteral("User_Name")); }

    std::function<void(Connection&)> beforeConnect;
    std::function<void(Connection&)> afterConnect;

    void setTypeMapping(std::vector<TypeMapRule> rules) { m_typeMapping = std::move(rules); }
    const std::vector<TypeMapRule>& typeMapping() const { return m_typeMapping; }

    // Milliseconds a statement waits for another connection's lock (SQLite);
    // the BusyTimeout parameter overrides it.
    int busyTimeout() const;

    // Runs one statement or block through a temporary query.
    void execSQL(const QString& sql);

    Backend backend() const { return m_backend; }
    sqlite3* sqliteHandle() const { return m_sqlite; }
    QSqlDatabase database() const { return m_db; }
    Session& session() { return m_session; }

    // What runs a query's text on the open backend; throws when the connection is closed.
    Engine& engine();

signals:
    void connectedChanged(bool connected);

private:
    void openSqlite(const QString& path);
    void openServer(const QString& driver, const QString& database);
    void openPostgres(const QString& database);
    void dropDatabase();

    ParamList m_params;
    QString m_connectionName;
    std::vector<TypeMapRule> m_typeMapping;
    Backend m_backend = Backend::None;
    QSqlDatabase m_db;
    QString m_qtConnectionName;
    sqlite3* m_sqlite = nullptr;
    Session m_session;
    std::unique_ptr<Engine> m_engine;
};

} // namespace kavro::data

#include "tools/cli/session.h"

#include "platform/data/engines/postgres/postgres_engine.h"
#include "platform/data/query.h"
#include "session/global_library.h"
#include "session/module_settings.h"

#include <QFileInfo>

#include <stdexcept>

namespace kavro::cli {

std::unique_ptr<data::Connection> openSession(const QString& path, const QString& user)
{
    if (data::isPostgresDatabase(path)) {
        // A server session as the module sets one up: the suite's role first
        // (its password from the module's settings), then the language settings.
        // The login's password comes from libpq's own places (PGPASSFILE,
        // ~/.pgpass or PGPASSWORD), never from the command line.
        auto c = std::make_unique<data::Connection>();
        c->params().setValue(QStringLiteral("Database"), path);
        c->params().setValue(QStringLiteral("User_Name"), user);
        c->open();
        c->execSQL(session::roleStatement(session::rolePassword()));
        c->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
        return c;
    }
    const QFileInfo info(path);
    if (!info.exists())
        throw std::runtime_error("database file not found: " + path.toStdString());
    if (!info.isFile())
        throw std::runtime_error("not a database file: " + path.toStdString());

    // The layer picks SQLite by the file suffix; any other name is marked explicitly.
    const QString suffix = info.suffix().toLower();
    const bool known = suffix == QLatin1String("db") || suffix == QLatin1String("sqlite")
                       || suffix == QLatin1String("sqlite3");
    auto c = std::make_unique<data::Connection>();
    c->params().setValue(QStringLiteral("Database"), known ? path : QStringLiteral("sqlite:") + path);
    c->params().setValue(QStringLiteral("User_Name"), user);
    c->open();
    c->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    return c;
}

void setSessionCompany(data::Connection& connection, double company)
{
    data::Query q(&connection);
    q.setSql(QStringLiteral("BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;"));
    q.setParamDouble(QStringLiteral("empresa"), company);
    q.execSQL();
}

QDate parseDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw std::runtime_error("malformed date '" + text.toStdString() + "' (use dd/mm/yyyy or yyyy-mm-dd)");
    return d;
}

} // namespace kavro::cli

#pragma once
// The demo database on a PostgreSQL server (postgresql://...), and the
// conversion of schema.sql into the server's schemas.

#include "tools/demo_db/demo_db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kavro::tools {

// Builds the demo database with the generator of buildDemoDatabase and loads
// it into a new database on the server: options.path is the server URL, whose
// user must be allowed to create roles and databases (the cluster's superuser).
// Creates (if missing) the roles kavro_owner (owns everything), kavro_user (the
// suite's role) and options.user in lower case (a login, member of kavro_user,
// with the password $KAVRO_USER_PASSWORD when set). Refuses an existing
// database; a failed load drops the database again.
DemoDbStats buildDemoServerDatabase(const DemoDbOptions& options);
// The loading step alone: copies a demo database file (of the generator, or a
// share of one) into a new database at serverUrl, as above.
void loadDemoFileIntoServer(const QString& file, const QString& serverUrl, const QString& sessionUser);

// The server schema (kavro, kavro_fis, ...) that holds a table of schema.sql;
// empty for a table the server does not know.
QString postgresSchemaOf(const QString& table);
// schema.sql's tables in their order there.
QStringList postgresSchemaTables(const QByteArray& sqliteDdl);
// schema.sql (or a part of it) as the server's DDL: tables in their schemas,
// Oracle's types as the server's.
QString postgresSchemaDdl(const QByteArray& sqliteDdl);

} // namespace kavro::tools

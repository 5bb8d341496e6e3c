#pragma once
// How a connection's Database parameter selects the embedded SQLite backend.

#include <QString>

namespace kavro::data {

// True for "sqlite:PATH" and for paths ending in .db, .sqlite or .sqlite3.
bool isSqliteDatabase(const QString& database);
// The file path of an SQLite Database parameter ("sqlite:" removed).
QString sqliteDatabasePath(const QString& database);
// An SQLite URI that opens the existing file read-write and never creates it.
QString sqliteOpenUri(const QString& path);

} // namespace kavro::data

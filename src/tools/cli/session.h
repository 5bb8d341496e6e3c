#pragma once
// The tool's database session: a connection to an SQLite demo file with the
// session's language settings applied, as the module's session would set it up.

#include "platform/data/connection.h"

#include <QDate>
#include <QString>

#include <memory>

namespace kavro::cli {

// Opens PATH (which must exist) as user `user` and runs the language-settings block.
std::unique_ptr<data::Connection> openSession(const QString& path, const QString& user);

// Makes `company` the session company, as the session module does after a connect.
void setSessionCompany(data::Connection& connection, double company);

// dd/mm/yyyy or yyyy-mm-dd; throws on anything else.
QDate parseDate(const QString& text);

} // namespace kavro::cli

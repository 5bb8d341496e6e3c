#pragma once
// SQLite's SQL printed from the front end's typed tree. Every Oracle rule is
// already decided in the tree; this prints each node with SQLite's own SQL or
// with the primitives sqlite_functions.h registers (ORA_*), and keeps plain
// column comparisons plain so that SQLite's indexes serve them.

#include "platform/data/oracle/tree.h"

#include <QString>
#include <QStringList>

namespace kavro::data::sqlite {

// The SQLite name of the parameter a SET ROLE's password is bound to (never
// printed into the text).
inline constexpr const char* kRolePasswordParameter = "@kavro_role_password";

struct PrintedScript {
    QStringList statements;   // one SQLite statement each, in order
    bool block = false;       // all or nothing
    bool secret = false;      // bind kRolePasswordParameter; never show the Oracle text
    QString password;         // SET ROLE's password
};

PrintedScript print(const oracle::Script& script);

// One expression or query as SQLite SQL (tests, the index-plan check).
QString printQuery(const oracle::Query& query);

} // namespace kavro::data::sqlite

#pragma once
// The Oracle-to-PostgreSQL statement rewrite. The server holds the suite's
// schemas, so schema prefixes stay; what PostgreSQL lacks or does differently
// becomes a call of the suite's server functions (schema/postgres.sql):
// DECODE, NVL, TO_CHAR, || with NULL, user, SYSDATE, package members,
// BEGIN ... END blocks, DELETE name WHERE; SET ROLE ... IDENTIFIED BY is handed
// to the role check (pg_role.h), never sent as text.

#include "platform/data/engines/postgres/pg_role.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavro::data::pg {

// One positional parameter ($n) of a rewritten statement: a query parameter
// by name, or a value the rewrite took out of the text (a role password).
struct PgParam {
    QString name;         // upper-case query parameter name; empty for a value
    QString value;
};

struct PgStatement {
    QString sql;
    std::vector<PgParam> params;   // $1, $2, ... in order
};

struct PgTranslation {
    std::vector<PgStatement> statements;
    bool block = false;    // run all or nothing
    bool secret = false;   // carries a password: never show the text
    // SET ROLE ... [IDENTIFIED BY ...]: no statement; the engine runs the
    // role check (pg_role.h) with these.
    std::optional<RoleRequest> role;
};

PgTranslation translatePostgres(const QString& oracleSql);

} // namespace kavro::data::pg

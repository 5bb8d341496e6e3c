#pragma once
// What the server runs for one Oracle statement or block: its statements in
// the server's SQL, each with its positional parameters, printed from the
// Oracle front end's tree by pg_printer.h. SET ROLE ... IDENTIFIED BY is
// handed to the role check (pg_role.h), never sent as text.

#include "platform/data/engines/postgres/pg_role.h"
#include "platform/data/oracle/types.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavro::data::pg {

// One positional parameter ($n) of a printed statement: a query parameter
// by name, or a value the printer took out of the text (a role password).
struct PgParam {
    QString name;         // upper-case query parameter name; empty for a value
    QString value;
};

struct PgStatement {
    QString sql;
    std::vector<PgParam> params;         // $1, $2, ... in order
    std::vector<oracle::Type> columns;   // a query's result columns, as Oracle types them
};

struct PgTranslation {
    std::vector<PgStatement> statements;
    bool block = false;    // run all or nothing
    bool secret = false;   // carries a password: never show the text
    bool setsNls = false;  // runs KAVRO.SET_NLS_PARAMETERS: the session's formats change
    // SET ROLE ... [IDENTIFIED BY ...]: no statement; the engine runs the
    // role check (pg_role.h) with these.
    std::optional<RoleRequest> role;
};

} // namespace kavro::data::pg

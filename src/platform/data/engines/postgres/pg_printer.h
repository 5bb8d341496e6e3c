#pragma once
// The PostgreSQL printer: a statement of the Oracle front end's typed tree as
// the server's SQL. Every Oracle rule is the tree's; the printer only chooses
// how the server computes it: plain SQL where PostgreSQL's own operators and
// functions give Oracle's result, orafce's functions where they do, and the
// suite's SQL functions of schema/postgres_oracle.sql (inlined by the planner)
// elsewhere. Parameters become $1, $2 ... in order of first use.

#include "platform/data/engines/postgres/pg_rewrite.h"
#include "platform/data/oracle/front_end.h"

#include <QString>

namespace kavro::data::pg {

class PgCatalog;

// The session's national-language settings the implicit conversions use; the
// engine follows them (KAVRO.SET_NLS_PARAMETERS sets DD/MM/RR and ',.').
struct PgNls {
    QString dateFormat = QStringLiteral("DD-MON-RR");
    QChar decimal = u'.';
    QChar group = u',';

    bool operator==(const PgNls&) const = default;
};

// Throws oracle::Error for what the server cannot compute as Oracle does.
PgTranslation printPostgres(const oracle::Script& script, const oracle::ParameterTypes& parameters,
                            const PgCatalog& catalog, const PgNls& nls);

} // namespace kavro::data::pg

/*
 * Turns a libpq error result into Oracle's message when Oracle raises the same error. A null
 * result or one without a SQLSTATE gives an empty string. A raise whose text already starts with
 * "ORA-" is passed through, and anything else is looked up by SQLSTATE in a fixed table.
 */
#include "platform/data/engines/postgres/pg_errors.h"

#include <libpq-fe.h>

#include <cstring>

namespace kavro::data::pg {

QString oracleMessage(const PGresult* result)
{
    if (!result)
        return {};
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (!state)
        return {};
    // Raised by kavro.ora_raise (schema/postgres_oracle.sql): Oracle's text already.
    if (std::strcmp(state, "P0001") == 0 && primary && std::strncmp(primary, "ORA-", 4) == 0)
        return QString::fromUtf8(primary);
    struct Mapping {
        const char* state;
        const char* message;
    };
    static const Mapping mappings[] = {
        {"21000", "ORA-01427: single-row subquery returns more than one row"},
        {"22012", "ORA-01476: divisor is equal to zero"},
        {"22003", "ORA-01426: numeric overflow"},
        {"22008", "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {"22P02", "ORA-01722: invalid number"},
        {"2201E", "ORA-01428: argument is out of range"},
        {"2201F", "ORA-01428: argument is out of range"},
    };
    // A linear scan by exact SQLSTATE; an unlisted state returns empty.
    for (const Mapping& m : mappings)
        if (std::strcmp(state, m.state) == 0)
            return QString::fromLatin1(m.message);
    return {};
}

} // namespace kavro::data::pg

#pragma once
// The server's errors in Oracle's words where Oracle raises the same error: a
// statement fails with the same ORA- number on the file and on the server.

#include <QString>

typedef struct pg_result PGresult;

namespace kavro::data::pg {

// "ORA-01427: single-row subquery returns more than one row" for the
// server's cardinality error, the message of an error the suite's functions
// raise with Oracle's number, and so on; empty for an error Oracle has no
// number for (the server's own message then stands).
QString oracleMessage(const PGresult* result);

} // namespace kavro::data::pg

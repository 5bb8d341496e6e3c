#pragma once
// Oracle's format models as the server's SQL: a model given as a literal is
// translated once, when the statement is printed, into PostgreSQL's to_char
// pattern and the few expressions to_char lacks; the implicit conversions use
// the session's formats the same way.

#include "platform/data/engines/postgres/pg_printer_detail.h"

namespace kavro::data::pg::detail {

// A number's text without a model (TO_CHAR(n), TM9, n || ''): no leading 0,
// no trailing zeros, the session's decimal character.
Sql numberText(const Sql& number, const PgNls& nls);
// TO_CHAR(n, model) of a numeric expression.
Sql formatNumber(const QString& number, const QString& model, const PgNls& nls);
// TO_CHAR(d, model) of a timestamp expression.
Sql formatDate(const QString& timestamp, const QString& model);
// The implicit conversion and TO_NUMBER(t): ORA-01722 for a text that is no number.
Sql readNumber(const QString& text, const PgNls& nls);
// TO_NUMBER(t, model).
Sql readNumber(const QString& text, const QString& model, const PgNls& nls);
// The implicit conversion and TO_DATE(t, model) of a text expression.
Sql readDate(const QString& text, const QString& model);

} // namespace kavro::data::pg::detail

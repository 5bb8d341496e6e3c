#pragma once
// The part of the Oracle rewrite that needs to know values' types: TO_CHAR and
// || of dates, exact + and -, Oracle's NULL order and the empty string.

#include "platform/data/dialect/oracle_dialect.h"
#include "platform/data/dialect/statement.h"

#include <vector>

namespace kavro::data::dialect::detail {

// The SQLite text of one statement (names already rewritten). `columns`, when
// given, receives the kinds of the statement's result columns (empty when it
// is no query or they cannot be told).
QString typedRewrite(const Tokens& toks, const Catalog* catalog, const QStringList& dateParameters,
                     std::vector<ValueKind>* columns);

} // namespace kavro::data::dialect::detail

#pragma once
// A server result's columns typed as Oracle types them (the front end's
// result types), so that both engines report the same columns.

#include "platform/data/oracle/types.h"
#include "platform/data/result_table.h"
#include "platform/data/type_mapping.h"

#include <vector>

namespace kavro::data::pg {

// Sets each column's declared type (Oracle's name for it), source and mapped
// type from `types`; columns past their end keep what the server said.
void applyOracleTypes(const std::vector<oracle::Type>& types, const std::vector<TypeMapRule>& rules, ResultTable& out);

} // namespace kavro::data::pg

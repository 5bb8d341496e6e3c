/*
 * Overwrites the type the server reported for each result column with the type the Oracle front
 * end computed. The column's source type, Oracle type name and mapped type then agree with what
 * the Oracle engine reports for the same query.
 */
#include "platform/data/engines/postgres/pg_result_types.h"

namespace kavro::data::pg {

void applyOracleTypes(const std::vector<oracle::Type>& types, const std::vector<TypeMapRule>& rules, ResultTable& out)
{
    for (size_t i = 0; i < types.size() && i < out.columns.size(); ++i) {
        const oracle::Type& t = types[i];
        Column& c = out.columns[i];
        switch (t.kind) {
        case oracle::TypeKind::Number:
            // A NUMBER with a scale, or with precision 0 (no declared precision), takes the
            // formatted BCD source. NUMBER(10,0) takes plain BCD.
            c.source = {t.scale > 0 || t.precision == 0 ? dtFmtBCD : dtBCD, t.precision, t.scale};
            break;
        case oracle::TypeKind::Date:
            c.source = {dtDateTime, 0, 0};
            break;
        case oracle::TypeKind::Varchar2:
        case oracle::TypeKind::Char:
        case oracle::TypeKind::Rowid:
            c.source = {dtWideString, t.length, 0};
            break;
        case oracle::TypeKind::Null:
        case oracle::TypeKind::Boolean:
            continue;
        }
        c.declaredType = oracle::typeName(t);
        c.type = mapType(c.source.type, c.source.precision, c.source.scale, rules);
    }
}

} // namespace kavro::data::pg

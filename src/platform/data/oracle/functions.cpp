/*
 * Maps each FunctionId to its Oracle name, class and allowed argument count through one constant
 * table that is read by position. functionInfo indexes the table with the id's numeric value, so
 * the rows must stay in the enum's order. ROUND, TRUNC and TO_CHAR each appear under two ids with
 * the same name, the date and number forms being told apart only by id. A maxArgs of -1 leaves the
 * count open, as for COALESCE, DECODE, GREATEST and LEAST.
 */
#include "platform/data/oracle/functions.h"

#include <iterator>

namespace kavro::data::oracle {
namespace {

using C = FunctionClass;
using F = FunctionId;

// In FunctionId's order.
constexpr FunctionInfo kFunctions[] = {
    {F::Upper, "UPPER", C::Scalar, 1, 1},
    {F::Lower, "LOWER", C::Scalar, 1, 1},
    {F::Initcap, "INITCAP", C::Scalar, 1, 1},
    {F::Substr, "SUBSTR", C::Scalar, 2, 3},
    {F::Instr, "INSTR", C::Scalar, 2, 4},
    {F::Length, "LENGTH", C::Scalar, 1, 1},
    {F::Trim, "TRIM", C::Scalar, 1, 2},
    {F::Ltrim, "LTRIM", C::Scalar, 1, 2},
    {F::Rtrim, "RTRIM", C::Scalar, 1, 2},
    {F::Lpad, "LPAD", C::Scalar, 2, 3},
    {F::Rpad, "RPAD", C::Scalar, 2, 3},
    {F::Replace, "REPLACE", C::Scalar, 2, 3},
    {F::Translate, "TRANSLATE", C::Scalar, 3, 3},
    {F::Concat, "CONCAT", C::Scalar, 2, 2},
    {F::Chr, "CHR", C::Scalar, 1, 1},
    {F::Ascii, "ASCII", C::Scalar, 1, 1},
    {F::Abs, "ABS", C::Scalar, 1, 1},
    {F::Ceil, "CEIL", C::Scalar, 1, 1},
    {F::Floor, "FLOOR", C::Scalar, 1, 1},
    {F::RoundNumber, "ROUND", C::Scalar, 1, 2},
    {F::TruncNumber, "TRUNC", C::Scalar, 1, 2},
    {F::Mod, "MOD", C::Scalar, 2, 2},
    {F::Power, "POWER", C::Scalar, 2, 2},
    {F::Sqrt, "SQRT", C::Scalar, 1, 1},
    {F::Sign, "SIGN", C::Scalar, 1, 1},
    {F::Sysdate, "SYSDATE", C::Scalar, 0, 0},
    {F::AddMonths, "ADD_MONTHS", C::Scalar, 2, 2},
    {F::LastDay, "LAST_DAY", C::Scalar, 1, 1},
    {F::MonthsBetween, "MONTHS_BETWEEN", C::Scalar, 2, 2},
    {F::NextDay, "NEXT_DAY", C::Scalar, 2, 2},
    {F::RoundDate, "ROUND", C::Scalar, 1, 2},
    {F::TruncDate, "TRUNC", C::Scalar, 1, 2},
    {F::Extract, "EXTRACT", C::Scalar, 1, 1},
    {F::ToCharNumber, "TO_CHAR", C::Scalar, 1, 2},
    {F::ToCharDate, "TO_CHAR", C::Scalar, 1, 2},
    {F::ToNumber, "TO_NUMBER", C::Scalar, 1, 2},
    {F::ToDate, "TO_DATE", C::Scalar, 1, 2},
    {F::Nvl, "NVL", C::Scalar, 2, 2},
    {F::Nvl2, "NVL2", C::Scalar, 3, 3},
    {F::Nullif, "NULLIF", C::Scalar, 2, 2},
    {F::Coalesce, "COALESCE", C::Scalar, 1, -1},
    {F::Decode, "DECODE", C::Scalar, 3, -1},
    {F::Greatest, "GREATEST", C::Scalar, 1, -1},
    {F::Least, "LEAST", C::Scalar, 1, -1},
    {F::User, "USER", C::Scalar, 0, 0},
    {F::Count, "COUNT", C::Aggregate, 1, 1},
    {F::Sum, "SUM", C::Aggregate, 1, 1},
    {F::Avg, "AVG", C::Aggregate, 1, 1},
    {F::Min, "MIN", C::Aggregate, 1, 1},
    {F::Max, "MAX", C::Aggregate, 1, 1},
    {F::RowNumber, "ROW_NUMBER", C::Analytic, 0, 0},
    {F::Rank, "RANK", C::Analytic, 0, 0},
    {F::DenseRank, "DENSE_RANK", C::Analytic, 0, 0},
    {F::PermissaoEmpresa, "KAVRO.PERMISSAO_EMPRESA", C::Scalar, 1, 1},
    {F::GetEmpresa, "KAVRO.PKG_KAVRO.GET_EMPRESA", C::Scalar, 0, 0},
    {F::SetEmpresa, "KAVRO.PKG_KAVRO.SET_EMPRESA", C::Procedure, 1, 1},
    {F::SetNlsParameters, "KAVRO.SET_NLS_PARAMETERS", C::Procedure, 0, 0},
    {F::FormataCodRastreabilidade, "KAVRO_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE", C::Scalar, 3, 3},
};

// Adding an id without a row, or a row without an id, stops the build here. This check compares
// the counts only, not the order of the rows.
static_assert(std::size(kFunctions) == size_t(FunctionId::FormataCodRastreabilidade) + 1);

} // namespace

const FunctionInfo& functionInfo(FunctionId id)
{
    // The id must be one of the declared enumerators, and it selects the row at that position:
    // Lower, the second enumerator, reads the second row.
    return kFunctions[size_t(id)];
}

} // namespace kavro::data::oracle

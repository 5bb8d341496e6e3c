#pragma once
// The functions a statement may call: Oracle's built-in functions the front end
// knows, and the suite's own routines in its database. A name outside this list
// is an error (ORA-00904) naming it; nothing is passed to an engine to guess.
//
// The front end resolves each call to one FunctionId with its argument types
// already converted (TO_CHAR of a date and of a number are different ids), so a
// printer maps an id to its engine's primitive and never looks at types again.

#include <QString>
#include <QStringView>

namespace kavro::data::oracle {

enum class FunctionId : unsigned char {
    // Text
    Upper, Lower, Initcap, Substr, Instr, Length, Trim, Ltrim, Rtrim, Lpad, Rpad,
    Replace, Translate, Concat, Chr, Ascii,
    // Numbers
    Abs, Ceil, Floor, RoundNumber, TruncNumber, Mod, Power, Sqrt, Sign,
    // Dates
    Sysdate, AddMonths, LastDay, MonthsBetween, NextDay, RoundDate, TruncDate, Extract,
    // Conversion (explicit; implicit ones are Convert nodes)
    ToCharNumber, ToCharDate, ToNumber, ToDate,
    // NULL handling and choices
    Nvl, Nvl2, Nullif, Coalesce, Decode, Greatest, Least,
    // Session
    User,
    // Aggregates (also analytic with OVER)
    Count, Sum, Avg, Min, Max,
    // Analytic only
    RowNumber, Rank, DenseRank,
    // The suite's routines (their database objects, the same on every engine)
    PermissaoEmpresa,           // KAVRO.PERMISSAO_EMPRESA(codigo_empresa) -> NUMBER (1 permitted, 0 not)
    GetEmpresa,                 // KAVRO.PKG_KAVRO.GET_EMPRESA -> NUMBER (the session company)
    SetEmpresa,                 // procedure KAVRO.PKG_KAVRO.SET_EMPRESA(codigo_empresa)
    SetNlsParameters,           // procedure KAVRO.SET_NLS_PARAMETERS (DD/MM/RR, decimal ',', group '.')
    FormataCodRastreabilidade,  // KAVRO_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE(empresa, sif, data) -> VARCHAR2
};

enum class FunctionClass : unsigned char { Scalar, Aggregate, Analytic, Procedure };

struct FunctionInfo {
    FunctionId id;
    const char* name;        // Oracle's name (for routines: the qualified name)
    FunctionClass kind;
    int minArgs;
    int maxArgs;             // -1: any number
};

const FunctionInfo& functionInfo(FunctionId id);

// The fields EXTRACT(field FROM date) takes.
enum class ExtractField : unsigned char { Year, Month, Day, Hour, Minute, Second };

} // namespace kavro::data::oracle

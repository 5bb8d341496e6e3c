#pragma once
// The embedded engine's primitives: the SQLite functions, aggregates and
// collation that the printed SQL calls (ORA_*), each a thin wrapper of the
// Oracle value library (oracle/lib) with the session's language settings, and
// the suite's routines on the substitute database.

#include "platform/data/session.h"

struct sqlite3;

namespace kavro::data::sqlite {

// Prepares a freshly opened connection: double-quoted strings off (they name
// columns only), case-sensitive LIKE, the TEMP key table CLAUSULA_IN (rows
// private to the connection), and the primitives:
//   numbers      ORA_ADD ORA_SUB ORA_MUL ORA_DIV, ORA_SUM ORA_AVG (aggregate
//                and window), ORA_ABS ORA_CEIL ORA_FLOOR ORA_ROUND_NUM
//                ORA_TRUNC_NUM ORA_MOD ORA_POWER ORA_SQRT ORA_SIGN, ORA_ROW_LIMIT
//   dates        ORA_ADD_DAYS ORA_SUB_DAYS ORA_DAYS_BETWEEN ORA_ADD_MONTHS
//                ORA_LAST_DAY ORA_MONTHS_BETWEEN ORA_NEXT_DAY ORA_ROUND_DATE
//                ORA_TRUNC_DATE ORA_EXTRACT ORA_SYSDATE
//   text         ORA_UPPER ORA_LOWER ORA_INITCAP ORA_SUBSTR ORA_INSTR ORA_LENGTH
//                ORA_TRIM ORA_LTRIM ORA_RTRIM ORA_LPAD ORA_RPAD ORA_REPLACE
//                ORA_TRANSLATE ORA_CONCAT ORA_CHR ORA_ASCII, ORA_COMPARE_PADDED
//                (two CHAR values blank-padded: -1, 0, 1)
//   conversion   ORA_TO_CHAR_NUM ORA_TO_CHAR_DATE ORA_TO_NUMBER ORA_TO_DATE and the
//                implicit ORA_NUM_TEXT ORA_DATE_TEXT ORA_TEXT_NUM ORA_TEXT_DATE
//   choices      ORA_NVL (both arguments evaluated)
//   storing      ORA_STORE_CHAR ORA_STORE_VARCHAR2 ORA_STORE_NUMBER (a value as
//                its column holds it)
//   session      ORA_USER, SET_NLS_PARAMETERS, PKG_KAVRO_SET_EMPRESA,
//                PKG_KAVRO_GET_EMPRESA, PERMISSAO_EMPRESA (table
//                PERMISSAO_USUARIO_EMPRESA), SET_ROLE (table ROLE_SENHA: HASH =
//                hex SHA-256 of SALT + password),
//                PKG_PARAMETROS_FORMATA_COD_RASTREABILIDADE(empresa, sif, data) =
//                SIF in four digits, "-", the date as yyMMdd.
// Dates are REAL Julian day numbers as SQLite's julianday() keeps them. An
// Oracle error is the function's error ("ORA-01722: invalid number").
// `session` must stay in place while the connection is open. Throws
// std::runtime_error when the connection refuses a step.
void install(sqlite3* db, Session* session);

} // namespace kavro::data::sqlite

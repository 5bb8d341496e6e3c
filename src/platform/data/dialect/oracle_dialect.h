#pragma once
// Oracle dialect on SQLite: the statement rewrite, the per-connection functions
// and the pure TO_CHAR formatters the functions use.

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/data/oracle/lib/to_char.h"

#include <vector>

struct sqlite3;

namespace kavro::data::dialect {

// What the rewrite knows of a value's type. SQLite keeps a date as a number
// (a Julian day), so whether a value is a date comes from where it was read or
// how it was computed, never from the number itself.
enum class ValueKind : unsigned char { Unknown, Number, Text, Date };

// The kind of a declared column type: DATE and TIMESTAMP are dates, NUMBER and
// the integer and real types numbers, character types text.
ValueKind kindOfDeclaredType(const QString& declared);

// The tables of a database with their columns' kinds, names upper-case and
// columns in their order.
class Catalog {
public:
    struct Table {
        QStringList columns;
        std::vector<ValueKind> kinds;
    };
    void addColumn(const QString& table, const QString& column, ValueKind kind);
    const Table* table(const QString& name) const;
    bool isEmpty() const { return m_tables.isEmpty(); }

private:
    QHash<QString, Table> m_tables;
};

// The catalog of an open SQLite connection (main and temp tables and views).
Catalog readCatalog(sqlite3* db);

// One Oracle statement or PL/SQL block rewritten for SQLite. A block gives its
// statements in order with block = true; the caller runs them inside one
// SAVEPOINT so that the block is all or nothing.
struct Translation {
    QStringList statements;
    bool block = false;
    // The text carries a password (SET ROLE ... IDENTIFIED BY): never put this
    // statement, before or after translation, into an error text or a log.
    bool secret = false;
    // Kinds of the last statement's result columns, by position, as far as the
    // rewrite can tell (empty when it cannot).
    std::vector<ValueKind> columns;
};

// Token-level rewrite of one Oracle statement or one BEGIN ... END; block.
// Strings, quoted names and comments are left as they stand; constructs the
// rewrite does not know pass through unchanged so that SQLite reports them.
// With the database's catalog and the names of the parameters bound as dates
// (upper-case), Oracle's meaning is kept where SQLite's would print otherwise:
//   - TO_CHAR and || format a date as a date (ORA_TO_CHAR_DATE, ORA_CONCAT_D*)
//     and a number as a number, by the operand's type;
//   - + and - of numbers are decimally exact (ORA_ADD, ORA_SUB); date
//     arithmetic stays SQLite's on Julian days;
//   - || is Oracle's: NULL only when both sides are (ORA_CONCAT);
//   - ORDER BY puts NULLs last ascending and first descending, unless the
//     statement says NULLS FIRST / LAST;
//   - the literal '' is NULL, as Oracle stores and compares it.
Translation translate(const QString& oracleSql, const Catalog* catalog = nullptr,
                      const QStringList& dateParameters = {});

// Language and identity settings of one connection; the registered functions
// read and change it. It must outlive the connection it is installed on.
struct Session {
    QString user;
    QVariant empresa;                      // null until PKG_KAVRO.SET_EMPRESA
    QString dateFormat = QStringLiteral("DD-MON-RR");
    QChar decimalChar = QLatin1Char('.');
    QChar groupChar = QLatin1Char(',');
};

// Prepares a freshly opened connection: DQS off, case-sensitive LIKE, the
// TEMP table CLAUSULA_IN (rows private to the connection), the TEMP view DUAL,
// and the functions the rewritten SQL calls:
//   DECODE, NVL, CHR, Unicode UPPER/LOWER, TO_CHAR(number[, fmt]),
//   ORA_TO_CHAR_DATE(date[, fmt]), ORA_CONCAT[_DN|_ND|_DD] (||), ORA_ADD,
//   ORA_SUB, SUM (decimal, also as a window function), ORA_TEXT (a number as
//   its TM9 text, NULL as ''), SYSDATE, USER (session user, upper case),
//   SET_NLS_PARAMETERS, PKG_KAVRO_SET_EMPRESA / PKG_KAVRO_GET_EMPRESA,
//   PERMISSAO_EMPRESA (table PERMISSAO_USUARIO_EMPRESA), SET_ROLE (table
//   ROLE_SENHA: HASH = hex SHA-256 of SALT + password) and
//   [PKG_PARAMETROS_]FORMATA_COD_RASTREABILIDADE(empresa, sif, data) =
//   SIF in four digits, "-", the date as yyMMdd.
// `session` must stay in place while the connection is open. Throws
// std::runtime_error when the connection refuses a step.
void install(sqlite3* db, Session* session);

// The value formatters and Julian-day conversions live in the Oracle value
// library; the dialect's callers reach them under their old names.
using ::kavro::oracle::toCharNumber;
using ::kavro::oracle::toCharDate;
using ::kavro::oracle::toJulianDay;
using ::kavro::oracle::fromJulianDay;

} // namespace kavro::data::dialect

#pragma once
// Oracle dialect on SQLite: the statement rewrite, the per-connection functions
// and the pure TO_CHAR formatters the functions use.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace kavro::data::dialect {

// One Oracle statement or PL/SQL block rewritten for SQLite. A block gives its
// statements in order with block = true; the caller runs them inside one
// SAVEPOINT so that the block is all or nothing.
struct Translation {
    QStringList statements;
    bool block = false;
    // The text carries a password (SET ROLE ... IDENTIFIED BY): never put this
    // statement, before or after translation, into an error text or a log.
    bool secret = false;
};

// Token-level rewrite of one Oracle statement or one BEGIN ... END; block.
// Strings, quoted names and comments are left as they stand; constructs the
// rewrite does not know pass through unchanged so that SQLite reports them.
Translation translate(const QString& oracleSql);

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
//   DECODE, NVL, CHR, Unicode UPPER/LOWER, TO_CHAR(x[, fmt]), ORA_TEXT (an
//   operand of ||: NULL as ''), SYSDATE, USER (session user, upper case),
//   SET_NLS_PARAMETERS, PKG_KAVRO_SET_EMPRESA / PKG_KAVRO_GET_EMPRESA,
//   PERMISSAO_EMPRESA (table PERMISSAO_USUARIO_EMPRESA), SET_ROLE (table
//   ROLE_SENHA: HASH = hex SHA-256 of SALT + password) and
//   [PKG_PARAMETROS_]FORMATA_COD_RASTREABILIDADE(empresa, sif, data) =
//   SIF in four digits, "-", the date as yyMMdd.
// Without a format, TO_CHAR (and ||) takes a REAL in the Julian-day range of
// 1900..2099 for a date in the session's format and any other number for a
// number; an INTEGER is always a number.
// `session` must stay in place while the connection is open. Throws
// std::runtime_error when the connection refuses a step.
void install(sqlite3* db, Session* session);

// Oracle TO_CHAR(number, fmt) with the elements 0 9 G D FM (and , . as
// literal group/decimal marks); overflow fills the width with '#'. An empty
// fmt gives Oracle's TM9 text. A null QString for an invalid format model.
QString toCharNumber(double v, const QString& fmt, QChar decimal, QChar group);

// Oracle TO_CHAR(date, fmt) for a Julian day number (SQLite's julianday).
QString toCharDate(double julianDay, const QString& fmt);

// Julian day numbers as SQLite keeps them: midnight has fraction .5; local
// time, no zone conversion; rounded to the millisecond.
double toJulianDay(const QDateTime& dt);
QDateTime fromJulianDay(double julianDay);

} // namespace kavro::data::dialect

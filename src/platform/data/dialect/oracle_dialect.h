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

// Prepares a freshly opened connection: DQS off, case-sensitive LIKE, TEMP
// tables CLAUSULA_IN and DUAL, and every function the rewritten SQL calls.
// Throws std::runtime_error when the connection refuses a step.
void install(sqlite3* db, Session* session);

// Oracle TO_CHAR(number, fmt) with the elements 0 9 G D FM (and , . as
// literal group/decimal marks). An empty fmt gives Oracle's TM9 text.
QString toCharNumber(double v, const QString& fmt, QChar decimal, QChar group);

// Oracle TO_CHAR(date, fmt) for a Julian day number (SQLite's julianday).
QString toCharDate(double julianDay, const QString& fmt);

// Julian day numbers as SQLite keeps them: midnight has fraction .5; local
// time, no zone conversion; rounded to the millisecond.
double toJulianDay(const QDateTime& dt);
QDateTime fromJulianDay(double julianDay);

} // namespace kavro::data::dialect

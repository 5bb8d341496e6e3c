#pragma once
// TO_CHAR of the doubles the embedded database keeps, and the Julian day numbers
// it keeps every date-time as. The per-row SQL functions use the UTF-8 forms in
// to_char_core.h; these are the same formatters on QString.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kavro::oracle {

// Oracle TO_CHAR(number, fmt) with the elements 0 9 G D FM (and , . as
// literal group/decimal marks); overflow fills the width with '#'. An empty
// fmt gives Oracle's TM9 text. A null QString for an invalid format model.
QString toCharNumber(double v, const QString& fmt, QChar decimal, QChar group);

// Oracle TO_CHAR(date, fmt) for a Julian day number (SQLite's julianday).
QString toCharDate(double julianDay, const QString& fmt);

// Julian day numbers as SQLite keeps them: midnight has fraction .5; the
// wall-clock value, no zone conversion; rounded to the millisecond. A calendar
// day is its midnight, never passed through local time (where a daylight-saving
// change skips midnight, a local 00:00 of that day does not exist).
double toJulianDay(const QDateTime& dt);
double toJulianDay(const QDate& day);
QDateTime fromJulianDay(double julianDay);

} // namespace kavro::oracle

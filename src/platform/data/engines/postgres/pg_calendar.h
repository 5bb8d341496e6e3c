#pragma once
// A DATE between the module and the server. The module hands dates about by
// their calendar fields (a QDate, a file's julianday REAL: Oracle's fields read
// on the proleptic Gregorian calendar); the server keeps the day itself, the
// timestamp of the same Julian day number. The two differ only before
// 15 October 1582, where Oracle's fields are the Julian calendar's.

#include <QDate>
#include <QString>

#include <optional>

namespace kavro::data::pg {

// The server's timestamp text ("YYYY-MM-DD HH:MM:SS[.zzz][ BC]") of the DATE
// whose Oracle fields `fields` holds, with the time of day `msOfDay`; nullopt
// for a day Oracle's calendar does not have (5 to 14 October 1582) or one
// outside DATE's years.
std::optional<QString> serverTimestampText(const QDate& fields, int msOfDay, bool withMilliseconds);

// Oracle's fields, as a QDate, of the server's day `serverDay` (the server's
// own fields); an invalid QDate outside DATE's range.
QDate oracleFieldsOf(const QDate& serverDay);

// Whether a date with these server fields (years before 1 AD negative) needs
// the conversion at all.
inline bool beforeGregorianStart(int year, int month, int day)
{
    return year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 15)));
}

} // namespace kavro::data::pg

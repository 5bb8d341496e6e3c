#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace kavro::report {

// Display formats of the designs, with the locale's separators:
//   numbers  "#,##0.000" -> 12.345,678   ",0" -> 1.234   "0.00"   "#,##0"
//   dates    "dd/mm/yyyy", "dd/mm/yyyy hh:mm" (mm after hh is minutes; "nn"
//            also means minutes), "hh:mm:ss"
// A number under a date format is the module's date-time: days since
// 30/12/1899 (dates read from the database are typed and arrive as QDateTime).
// QDateTime and QDate are accepted as they are.
// An empty format prints the value's plain text (numbers with the locale's
// decimal character, dates as dd/mm/yyyy[ hh:mm:ss]).
QString formatValue(const QVariant& value, const QString& format, const QLocale& locale);

bool isDateFormat(const QString& format);
QString formatNumber(double value, const QString& format, const QLocale& locale);
QString formatDateTime(const QDateTime& value, const QString& format);
// A date-time from a stored value (QDateTime, QDate, Julian day, day count,
// ISO text); invalid when the value is none of these.
QDateTime toDateTime(const QVariant& value);

// The locale reports use unless told otherwise: Brazilian Portuguese.
QLocale defaultReportLocale();

} // namespace kavro::report

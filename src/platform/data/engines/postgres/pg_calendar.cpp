#include "platform/data/engines/postgres/pg_calendar.h"

#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/error.h"

#include <cstdlib>

namespace kavro::data::pg {

std::optional<QString> serverTimestampText(const QDate& fields, int msOfDay, bool withMilliseconds)
{
    if (!fields.isValid())
        return std::nullopt;
    QDate day = fields;
    if (beforeGregorianStart(fields.year(), fields.month(), fields.day())) {
        const auto d = oracle::Date::fromQDate(fields);
        if (!d)
            return std::nullopt;
        day = QDate::fromJulianDay(d->julianDay());
    }
    // QDate counts 1 BC as year -1, as the server's "1 BC" does.
    const int year = day.year();
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                       .arg(std::abs(year), 4, 10, QLatin1Char('0'))
                       .arg(day.month(), 2, 10, QLatin1Char('0'))
                       .arg(day.day(), 2, 10, QLatin1Char('0'))
                       .arg(msOfDay / 3600000, 2, 10, QLatin1Char('0'))
                       .arg(msOfDay / 60000 % 60, 2, 10, QLatin1Char('0'))
                       .arg(msOfDay / 1000 % 60, 2, 10, QLatin1Char('0'));
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(msOfDay % 1000, 3, 10, QLatin1Char('0'));
    if (year < 0)
        text += QStringLiteral(" BC");
    return text;
}

QDate oracleFieldsOf(const QDate& serverDay)
{
    if (!serverDay.isValid())
        return {};
    try {
        return oracle::Date::fromJulianDay(serverDay.toJulianDay()).toQDate();
    } catch (const oracle::Error&) {
        return {};
    }
}

} // namespace kavro::data::pg

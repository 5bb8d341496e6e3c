// Temporary stand-in for the dialect layer until its sources are in the tree:
// SQL passes unchanged. Compiled only when dialect/ holds no sources.
#include "platform/data/dialect/oracle_dialect.h"

#include <cmath>

namespace kavro::data::dialect {

Translation translate(const QString& oracleSql)
{
    return {{oracleSql}, false};
}

void install(sqlite3*, Session*) {}

double toJulianDay(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return double(d.toJulianDay()) - 0.5 + t.msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromJulianDay(double jd)
{
    const double shifted = jd + 0.5;
    const double day = std::floor(shifted);
    const qint64 ms = qint64(std::llround((shifted - day) * 86400000.0));
    return QDateTime(QDate::fromJulianDay(qint64(day)), QTime(0, 0)).addMSecs(ms);
}

} // namespace kavro::data::dialect

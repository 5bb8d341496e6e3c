#pragma once
// Minimal JSON text writer for the tool's output: keeps the column order of a
// result (QJsonObject would sort the keys).

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::data {
class Query;
}

namespace kavro::cli {

QString jsonString(const QString& s);
// null, number, string; date-times as ISO text.
QString jsonValue(const QVariant& v);
// Every row of an open query as an array of objects, columns in result order,
// keys as the database returns the names; a date column (by its type) as ISO
// date-time text.
QString jsonRows(data::Query& q, const QString& indent);

} // namespace kavro::cli

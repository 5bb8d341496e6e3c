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
// keys as the database returns the names; dateColumns are read as date-times
// (an expression such as "date - 1" may come back as a bare day number).
QString jsonRows(data::Query& q, const QString& indent, const QStringList& dateColumns = {});

} // namespace kavro::cli

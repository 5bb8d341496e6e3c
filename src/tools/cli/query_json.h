#pragma once
// kavro-r213 query: one Oracle SELECT through a session of the module, its
// result as {"columns":[{"name":...,"type":"number|text|date"}],"rows":[[...]]}.
// The command and the tests that compare the engines share it.

#include <QString>
#include <QVariant>

#include <vector>

namespace kavro::data {
class Connection;
}

namespace kavro::cli {

struct QueryParamValue {
    QString name;
    QVariant value;   // double, QDate, QDateTime (wall clock), QString; invalid = null
};

// NAME=KIND:VALUE with KIND date (YYYY-MM-DD), datetime (YYYY-MM-DD HH:MM:SS),
// number (1.5), text (anything) or null (empty). Throws std::runtime_error
// naming what is wrong.
QueryParamValue parseQueryParam(const QString& option);

// Runs `sql` (one SELECT or WITH query) with the parameters and returns its
// result as one line of JSON: dates "YYYY-MM-DDTHH:MM:SS", numbers in the
// shortest form that reads back as the same double, NULL as null. Throws the
// data layer's error, or std::runtime_error for a statement that is no query.
QString queryJson(data::Connection& connection, const QString& sql, const std::vector<QueryParamValue>& params);

} // namespace kavro::cli

#pragma once
// One database engine behind an open connection: how a query's Oracle text is
// rewritten, bound, run and fetched there. Query keeps the designs' API (SQL
// lines, named parameters, open / ExecSQL, fields) and hands the work to the
// engine of its connection; each engine lives in its own folder under engines/.

#include "platform/data/result_table.h"
#include "platform/data/type_mapping.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <vector>

namespace kavro::data {

// A named parameter of a query's text and the value bound to it.
struct QueryParam {
    QString name;                // upper-case
    QStringList spellings;       // as written in the SQL, for drivers that match exactly
    QVariant value;
    bool assigned = false;
};
using QueryParams = std::vector<QueryParam>;

// The parameter of that name (any case), or null.
const QueryParam* findQueryParam(const QueryParams& params, QStringView name);
// The parameter a statement needs, with a value; throws the query's errors otherwise.
const QueryParam& requireQueryParam(const QueryParams& params, QStringView name, const QString& statement);

class Engine {
public:
    virtual ~Engine() = default;
    // Runs one Oracle statement or BEGIN ... END block (all or nothing) with the
    // query's parameters. With `fetch`, the rows of the last statement are read
    // into `out`. Returns the rows the statements changed.
    virtual int run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out) = 0;
};

namespace engine_detail {

// The first non-blank line of a statement: what error texts show of it.
QString firstLine(const QString& statement);

// How fetched values of a column are stored: by the column's mapped type, or
// (for expressions and types no rule narrows) as the database gives them.
enum class Storage { Auto, Int32, Double, Date };
Storage storageFor(FieldType t);

// Repeated result column names get a _1, _2 ... suffix.
void uniqueNames(std::vector<Column>& columns);

} // namespace engine_detail
} // namespace kavro::data

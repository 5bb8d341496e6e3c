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

// What an engine keeps on a query between its runs, so that the same text run
// again finds its compiled statement without a look-up by the whole text. The
// engine checks it on every run: a slot filled for another text, engine or
// generation of the engine's cache is filled anew, never trusted.
struct StatementSlot {
    QString text;                // the text it was filled for (shared, not copied)
    quint64 generation = 0;      // the engine's cache generation then; 0: empty
    void* statement = nullptr;   // the engine's own, valid in that generation
    void reset() { *this = StatementSlot{}; }
};

class Engine {
public:
    virtual ~Engine() = default;
    // Runs one Oracle statement or BEGIN ... END block (all or nothing) with the
    // query's parameters. With `fetch`, the rows of the last statement are read
    // into `out`. Returns the rows the statements changed.
    virtual int run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out) = 0;
    // As run(), for a query that keeps `slot` from one run to the next.
    virtual int runKeeping(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out,
                           StatementSlot& slot)
    {
        (void)slot;
        return run(oracleSql, params, fetch, out);
    }

    // A cache generation no engine of this process has had before.
    static quint64 newGeneration();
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

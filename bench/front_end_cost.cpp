// The front end's cost per statement of the report: its text parsed, analysed
// against the file's catalog with the types of its bound values, and printed
// as SQLite SQL, each step timed on its own (best of several runs); beside it,
// how often the session compiled and ran the statement.

#include "bench/bench.h"

#include "platform/data/connection.h"
#include "platform/data/engines/sqlite/sqlite_catalog.h"
#include "platform/data/engines/sqlite/sqlite_engine.h"
#include "platform/data/engines/sqlite/sqlite_printer.h"
#include "platform/data/oracle/front_end.h"
#include "platform/data/query.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kavro::bench {

QJsonArray frontEndCost(data::Connection& connection, const std::vector<std::pair<QString, data::Query*>>& statements,
                        int reps)
{
    auto* engine = dynamic_cast<data::SqliteEngine*>(&connection.engine());
    if (!engine)
        throw std::runtime_error("the front end's cost is measured on a file");
    const data::sqlite::SqliteCatalog catalog(connection.sqliteHandle());
    QJsonArray out;
    for (const auto& [name, query] : statements) {
        const QString text = query->sqlText();
        data::QueryParams params;
        for (const QString& p : query->paramNames())
            params.push_back({p, {p}, query->paramValue(p), true});
        const data::oracle::ParameterTypes types = data::SqliteEngine::parameterTypes(params);
        const double inf = std::numeric_limits<double>::infinity();
        double parseMs = inf, analyzeMs = inf, printMs = inf, totalMs = inf;
        for (int rep = 0; rep < reps; ++rep) {
            const Stamp t0 = now();
            data::oracle::Script script = data::oracle::parse(text);
            const Stamp t1 = now();
            data::oracle::analyze(script, catalog, types);
            const Stamp t2 = now();
            const data::sqlite::PrintedScript printed = data::sqlite::print(script);
            const Stamp t3 = now();
            parseMs = std::min(parseMs, between(t0, t1).cpuMs);
            analyzeMs = std::min(analyzeMs, between(t1, t2).cpuMs);
            printMs = std::min(printMs, between(t2, t3).cpuMs);
            totalMs = std::min(totalMs, between(t0, t3).cpuMs);
        }
        const data::SqliteEngine::Use use = engine->use(text);
        out.append(QJsonObject{{QStringLiteral("statement"), name},
                               {QStringLiteral("parse_us"), parseMs * 1000},
                               {QStringLiteral("analysis_us"), analyzeMs * 1000},
                               {QStringLiteral("print_us"), printMs * 1000},
                               {QStringLiteral("front_end_us"), totalMs * 1000},
                               {QStringLiteral("compiled"), use.compiles},
                               {QStringLiteral("run"), use.runs}});
    }
    return out;
}

} // namespace kavro::bench

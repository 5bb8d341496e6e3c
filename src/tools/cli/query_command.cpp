// kavro-r213 query: one Oracle-dialect SELECT on a file or a server, through a
// session set up as the report's (role, language settings, company), for a DBA
// checking a lookup's statement on both engines.

#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/cli/query_json.h"
#include "tools/cli/session.h"

#include <cstdio>
#include <stdexcept>

namespace kavro::cli {

int runQuery(const QStringList& argList)
{
    const Args args(argList, {QStringLiteral("db"), QStringLiteral("param"), QStringLiteral("user"),
                              QStringLiteral("company")});
    if (args.positional().size() != 1)
        throw std::runtime_error(args.positional().isEmpty() ? "missing the SQL statement"
                                                             : "give the SQL statement as one argument (quote it)");
    std::vector<QueryParamValue> params;
    for (const QString& option : args.values(QStringLiteral("param")))
        params.push_back(parseQueryParam(option));
    const auto connection = openSession(args.required(QStringLiteral("db")),
                                        args.value(QStringLiteral("user"), QStringLiteral("KAVRO_DEMO")));
    setSessionCompany(*connection, double(args.integer(QStringLiteral("company"), 0)));
    const QString out = queryJson(*connection, args.positional().first(), params) + u'\n';
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}

} // namespace kavro::cli

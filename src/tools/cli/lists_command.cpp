// kavro-r213 lists --db PATH [--user NAME]: the company and destination lists of the
// report dialog.

#include "reports/pre_embarque/pre_embarque_data.h"
#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/cli/json.h"
#include "tools/cli/session.h"

#include <cstdio>

namespace kavro::cli {

int runLists(const QStringList& argList)
{
    const Args args(argList, {QStringLiteral("db"), QStringLiteral("user")});
    // No positional words are taken; the error names the first extra one.
    if (!args.positional().isEmpty())
        throw std::runtime_error("unexpected argument " + args.positional().first().toStdString());
    const auto connection = openSession(args.required(QStringLiteral("db")),
                                        args.value(QStringLiteral("user"), QStringLiteral("KAVRO_DEMO")));
    pre_embarque::PreEmbarqueData data(connection.get());
    // Both list queries are opened on the same session before either is written; each jsonRows
    // call reads its query from the first row.
    data.Q_Empresa.open();
    data.Q_Destino.open();
    // The two arrays go into one object in the dialog's order, companies first, and end with a
    // newline for the terminal.
    const QString out = QStringLiteral("{\n  \"empresas\": ") + jsonRows(data.Q_Empresa, QStringLiteral("  "))
                        + QStringLiteral(",\n  \"destinos\": ") + jsonRows(data.Q_Destino, QStringLiteral("  "))
                        + QStringLiteral("\n}\n");
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}

} // namespace kavro::cli

// kavro-r213 export: renders the report of one filter to a PDF file without a
// display and prints the page count.

#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/cli/session.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace kavro::cli {
namespace {

bool listHolds(data::Query& list, const QString& keyField, qint64 key)
{
    list.open();
    bool found = false;
    for (list.first(); !list.eof() && !found; list.next())
        found = list.fieldByName(keyField).asLargeInt() == key;
    list.close();
    return found;
}

} // namespace

int runExport(const QStringList& argList)
{
    const Args args(argList, {QStringLiteral("db"), QStringLiteral("company"), QStringLiteral("date"),
                              QStringLiteral("destination"), QStringLiteral("order"), QStringLiteral("user"),
                              QStringLiteral("pdf")});
    if (!args.positional().isEmpty())
        throw std::runtime_error("unexpected argument " + args.positional().first().toStdString());
    const QString dbPath = args.required(QStringLiteral("db"));
    const QString pdfPath = args.required(QStringLiteral("pdf"));
    args.required(QStringLiteral("company"));
    args.required(QStringLiteral("destination"));
    const qint64 company = args.integer(QStringLiteral("company"), 0);
    const QDate date = parseDate(args.required(QStringLiteral("date")));
    const qint64 destination = args.integer(QStringLiteral("destination"), 0);
    const qint64 order = args.integer(QStringLiteral("order"), 0);
    if (destination < 0 || order < 0)
        throw std::runtime_error("--destination and --order must not be negative");
    const QString user = args.value(QStringLiteral("user"), QStringLiteral("KAVRO_DEMO"));

    const auto connection = openSession(dbPath, user);
    pre_embarque::PreEmbarqueData data(connection.get());

    // The dialog offers only what its lists hold; the tool refuses the same.
    if (!listHolds(data.Q_Empresa, QStringLiteral("CODIGO_EMPRESA"), company))
        throw std::runtime_error("unknown company " + std::to_string(company) + " (or not permitted for user "
                                 + user.toStdString() + ")");
    if (destination != 0 && !listHolds(data.Q_Destino, QStringLiteral("ID_DESTINO_ABATE"), destination))
        throw std::runtime_error("unknown export destination " + std::to_string(destination));

    data.run({double(company), date, double(destination), double(order)});

    pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros);
    report.oldTipo.clear();
    const auto document = report.run();
    report::writePdf(*document, pdfPath);
    std::printf("%d\n", document->pageCount());
    return 0;
}

} // namespace kavro::cli

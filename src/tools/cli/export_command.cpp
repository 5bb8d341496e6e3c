// kavro-r213 export: renders the report of one filter to a PDF file without a
// display and prints the page count.

#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/cli/report_filter.h"
#include "tools/cli/session.h"

#include <cstdio>

namespace kavro::cli {

int runExport(const QStringList& argList)
{
    const Args args(argList, reportFilterOptions() << QStringLiteral("pdf"));
    const QString pdfPath = args.required(QStringLiteral("pdf"));
    const ReportFilter f = readReportFilter(args);

    const auto connection = openSession(f.dbPath, f.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    checkAgainstLists(data, f);

    data.run(f.filtro);

    pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros, &data.Q_Cabecalho);
    report.oldTipo.clear();
    const auto document = report.run();
    report::writePdf(*document, pdfPath);
    std::printf("%d\n", document->pageCount());
    return 0;
}

} // namespace kavro::cli

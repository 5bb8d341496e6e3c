// kavro-r213 export: renders the report of one filter without a display — as
// PDF (ordinary or archival) and/or as a spreadsheet — and prints the page
// count when it wrote a PDF.

#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "reports/pre_embarque/pre_embarque_sheet.h"
#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/cli/report_filter.h"
#include "tools/cli/session.h"

#include <cstdio>
#include <stdexcept>

namespace kavro::cli {

int runExport(const QStringList& argList)
{
    const Args args(argList, reportFilterOptions() << QStringLiteral("pdf") << QStringLiteral("pdfa")
                                                   << QStringLiteral("xlsx"));
    if (args.has(QStringLiteral("pdf")) && args.has(QStringLiteral("pdfa")))
        throw std::runtime_error("--pdf and --pdfa both name the PDF: give one of them");
    const bool archival = args.has(QStringLiteral("pdfa"));
    const QString pdfPath = args.value(archival ? QStringLiteral("pdfa") : QStringLiteral("pdf"));
    const QString xlsxPath = args.value(QStringLiteral("xlsx"));
    if (pdfPath.isEmpty() && xlsxPath.isEmpty())
        throw std::runtime_error("missing option --pdf, --pdfa or --xlsx");
    ReportFilter f = readReportFilter(args);

    const auto connection = openSession(f.dbPath, f.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    checkAgainstLists(data, f);

    data.run(f.filtro);

    pre_embarque::SheetSource sheet{data.Q_Relatorio, &data.Q_Cabecalho, {}, QDateTime::currentDateTime()};
    if (!pdfPath.isEmpty()) {
        pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros, &data.Q_Cabecalho);
        report.oldTipo.clear();
        // The PDF's title names the report as the dialog's print and save do.
        report.ppRelatorio().design().page.documentName =
            pre_embarque::NomeDoRelatorio(f.companyName, f.filtro.data, f.destinationName);
        report.ppRelatorio().setArchivalPdf(archival);
        // The sheet lists the records the pages were laid out from.
        report.setKeepRecords(!xlsxPath.isEmpty());
        const auto document = report.run();
        report::writePdf(*document, pdfPath);
        if (!xlsxPath.isEmpty()) {
            sheet.emissao = document->printDateTime();
            sheet.records = [&report](double produto) -> const data::ResultTable& {
                const data::ResultTable* kept = report.recordsOf(produto);
                if (!kept)
                    throw std::runtime_error("the report laid out no records for a product of the sheet");
                return *kept;
            };
            pre_embarque::writePreEmbarqueSheet(xlsxPath, sheet);
        }
        std::printf("%d\n", document->pageCount());
        return 0;
    }
    sheet.records = [&data](double produto) -> const data::ResultTable& {
        data.openRegistros(produto);
        return data.Q_Registros.result();
    };
    pre_embarque::writePreEmbarqueSheet(xlsxPath, sheet);
    return 0;
}

} // namespace kavro::cli

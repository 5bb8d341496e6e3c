// What the spreadsheet costs beside the PDF, on the demo report:
//
//   kavro-bench sheet --db DB [--reps N] --work DIR --result FILE
//
// One report action's data (key sets, main query) is read once; then, N times
// each, best CPU milliseconds: the layout pass (the records queries inside it
// timed apart), the PDF of the laid-out pages, the same pages as archival
// PDF/A-1b, the sheet written from the records the layout kept (what the
// preview's "Salva Planilha" costs), and the sheet on its own as
// `kavro-r213 export --xlsx` makes it (the records queries, then the writing).

#include "bench/bench.h"

#include "platform/data/connection.h"
#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "reports/pre_embarque/pre_embarque_sheet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace kavro::bench {

QJsonObject measureSheet(const QString& dbPath, const Filter& filter, int reps, const QString& workDir)
{
    QDir().mkpath(workDir);
    const auto connection = openSession(dbPath, filter.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    data.run({double(filter.company), filter.date, double(filter.destination), double(filter.order)});
    pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros);
    report.setKeepRecords(true);
    Span records;
    report.ppRelatorio().setHandler(QStringLiteral("ppGroupHeaderBand1BeforePrint"), [&] {
        const Stamp t0 = now();
        report.ppGroupHeaderBand1BeforePrint();
        records += between(t0, now());
    });

    const QDir work(workDir);
    const QString pdf = work.filePath(QStringLiteral("sheet-bench.pdf"));
    const QString pdfa = work.filePath(QStringLiteral("sheet-bench-pdfa.pdf"));
    const QString sheetKept = work.filePath(QStringLiteral("sheet-bench-kept.xlsx"));
    const QString sheetAlone = work.filePath(QStringLiteral("sheet-bench-alone.xlsx"));
    Span layout = Span::worst(), recordsBest = Span::worst(), pdfBest = Span::worst(), pdfaBest = Span::worst();
    Span fromKept = Span::worst(), alone = Span::worst();
    std::shared_ptr<report::Document> doc;
    for (int rep = 0; rep < reps; ++rep) {
        records = {};
        report.oldTipo.clear();
        const Stamp t0 = now();
        doc = report.run();
        const Stamp t1 = now();
        layout.keepBest(between(t0, t1) - records);
        recordsBest.keepBest(records);

        doc->setArchivalPdf(false);
        report::writePdf(*doc, pdf);
        const Stamp t2 = now();
        doc->setArchivalPdf(true);
        report::writePdf(*doc, pdfa);
        const Stamp t3 = now();
        pdfBest.keepBest(between(t1, t2));
        pdfaBest.keepBest(between(t2, t3));

        pre_embarque::SheetSource kept{data.Q_Relatorio, &data.Q_Cabecalho,
                                       [&](double produto) -> const data::ResultTable& {
                                           const data::ResultTable* t = report.recordsOf(produto);
                                           if (!t)
                                               throw std::runtime_error("no records kept for a product");
                                           return *t;
                                       },
                                       doc->printDateTime()};
        const Stamp t4 = now();
        pre_embarque::writePreEmbarqueSheet(sheetKept, kept);
        fromKept.keepBest(between(t4, now()));

        pre_embarque::SheetSource queried{data.Q_Relatorio, &data.Q_Cabecalho,
                                          [&](double produto) -> const data::ResultTable& {
                                              data.openRegistros(produto);
                                              return data.Q_Registros.result();
                                          },
                                          QDateTime::currentDateTime()};
        const Stamp t5 = now();
        pre_embarque::writePreEmbarqueSheet(sheetAlone, queried);
        alone.keepBest(between(t5, now()));
    }
    // The sheet's records rows: each order row of a group lists its product's records.
    int recordsRows = 0;
    const data::ResultTable& main = data.Q_Relatorio.result();
    const int produto = main.indexOf(u"SEQUENCIAL_PRODUTO");
    for (int r = 0; r < main.rowCount; ++r)
        recordsRows += report.recordsOf(main.variant(main.cell(r, produto), produto).toDouble())->rowCount;
    return {{QStringLiteral("pages"), doc->pageCount()},
            {QStringLiteral("groups"), int(doc->outline().size())},
            {QStringLiteral("records_rows"), recordsRows},
            {QStringLiteral("records_queries_ms"), recordsBest.cpuMs},
            {QStringLiteral("layout_ms"), layout.cpuMs},
            {QStringLiteral("pdf_ms"), pdfBest.cpuMs},
            {QStringLiteral("pdfa_ms"), pdfaBest.cpuMs},
            {QStringLiteral("sheet_from_layout_ms"), fromKept.cpuMs},
            {QStringLiteral("sheet_alone_ms"), alone.cpuMs},
            {QStringLiteral("sheet_alone_wall_ms"), alone.wallMs},
            {QStringLiteral("pdf_bytes"), double(QFileInfo(pdf).size())},
            {QStringLiteral("pdfa_bytes"), double(QFileInfo(pdfa).size())},
            {QStringLiteral("xlsx_bytes"), double(QFileInfo(sheetAlone).size())}};
}

} // namespace kavro::bench

#pragma once

#include "platform/data/result_table.h"
#include "platform/report/report.h"
#include "reports/pre_embarque/query_pipeline.h"

#include <QDate>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace kavro::data {
class Query;
}

namespace kavro::pre_embarque {

// The report's name for the clerk, the print job and the PDF's title (its
// file name is made from it): "Controle Pré Embarque – empresa – dd-mm-aaaa –
// destino"; an empty part is left out.
QString NomeDoRelatorio(const QString& empresa, const QDate& data, const QString& destino);

// The pre-shipment control report ppRelatorio: its design, the pipelines over
// the main query (BDE_Relatorio) and the records query (BDE_Registros), and the
// band handlers that complete the title, load each product's records and merge
// repeated record-type captions. The queries belong to the caller; the main
// query is open (key sets refreshed) before run(). When the main query holds
// no row, the report is one page saying that no shipment matched; its header
// and footer then read the selection's header query (Q_Cabecalho of the
// report data), when one is given and open.
class PreEmbarqueReport {
public:
    static inline const QString kDesignPath = QStringLiteral(":/reports/pre_embarque/r213.json");
    static inline const QString kTitlePrefix =
        QStringLiteral("RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA ");

    PreEmbarqueReport(data::Query& relatorio, data::Query& registros, data::Query* cabecalho = nullptr);
    PreEmbarqueReport(const PreEmbarqueReport&) = delete;
    PreEmbarqueReport& operator=(const PreEmbarqueReport&) = delete;

    report::Report& ppRelatorio() { return ppRelatorio_; }

    // One layout pass over the open main query; the pages stay in
    // ppRelatorio().document(), which the viewer, the printer and PDF share.
    std::shared_ptr<report::Document> run();

    // Keeps a copy of the records each product group lists, so that what a
    // run laid out can be written again (as a spreadsheet) without reading
    // the database a second time. Off by default: the copies cost memory.
    void setKeepRecords(bool keep) { keepRecords_ = keep; }
    // The records the last run listed for a product; nullptr when not kept.
    const data::ResultTable* recordsOf(double sequencialProduto) const;

    // Caption of the records row about to print, and of the last one printed.
    QString newTipo;
    QString oldTipo;

    // Band handlers, bound by name in the design.
    void ppHeaderBand1BeforePrint();
    void ppGroupHeaderBand1BeforePrint();
    void ppGroupHeaderBand1AfterPrint();
    void ppDetailBand1BeforePrint();
    void ppDetailBand2BeforePrint();
    void ppDetailBand2AfterPrint();
    void ppNoDataBand1BeforePrint();

private:
    data::Query& Q_Relatorio;
    data::Query& Q_Registros;
    data::Query* Q_Cabecalho;
    QueryPipeline BDE_Relatorio;
    QueryPipeline BDE_Registros;
    std::unique_ptr<QueryPipeline> BDE_Cabecalho;
    report::Report ppRelatorio_;
    // Elements the handlers touch on every row, looked up once.
    report::Element* ppLabel7 = nullptr;
    report::Element* ppDBText14 = nullptr;
    report::Element* ppLabel29 = nullptr; // the record type's caption on one line
    report::Element* ppLine2 = nullptr;
    report::Band* ppDetailBand2 = nullptr;
    // The page header's and footer's data texts, which read the selection's
    // header when no shipment matched.
    std::vector<report::Element*> headerTexts_;

    bool semEmbarque() const;
    bool nextRowContinuesType() const;
    bool everyDestination() const;
    QString chosenDestination() const;
    int groupFirstRow_ = -1; // Q_Relatorio's row that opened the current group
    bool keepRecords_ = false;
    std::map<double, data::ResultTable> keptRecords_; // by sequencial_produto
};

// What the page of a selection without shipments says found nothing: the
// invoicing date, the destination chosen (or every one) and, when one was
// chosen, the order.
QString textoSemEmbarque(const QDate& faturamento, bool todosDestinos, const QString& destino, double pedido);

// Loads the report's design from the module's resources.
std::shared_ptr<report::ReportDesign> loadPreEmbarqueDesign();

} // namespace kavro::pre_embarque

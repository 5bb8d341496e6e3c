#include "reports/pre_embarque/pre_embarque_report.h"

#include "platform/data/query.h"
#include "platform/report/report_error.h"

#include <QtGlobal>

// The design lives in a static library's resources, which need registering once.
static void initPreEmbarqueResources()
{
    Q_INIT_RESOURCE(r213);
}

namespace kavro::pre_embarque {

namespace {

// Positions of the rule above a records row, in the report's units (inches),
// as single-precision values: the whole table's width for a new record type,
// from the caption column's right edge to the table's right rule otherwise.
constexpr double kFullRuleWidth = static_cast<double>(11.1429f);
constexpr double kContinuingRuleLeft = static_cast<double>(2.2866f);
constexpr double kContinuingRuleWidth = static_cast<double>(8.8496f);

} // namespace

std::shared_ptr<report::ReportDesign> loadPreEmbarqueDesign()
{
    initPreEmbarqueResources();
    return report::loadDesign(PreEmbarqueReport::kDesignPath);
}

PreEmbarqueReport::PreEmbarqueReport(data::Query& relatorio, data::Query& registros)
    : Q_Relatorio(relatorio),
      Q_Registros(registros),
      BDE_Relatorio(relatorio),
      BDE_Registros(registros),
      ppRelatorio_(loadPreEmbarqueDesign())
{
    ppRelatorio_.setPipeline(QStringLiteral("BDE_Relatorio"), &BDE_Relatorio);
    ppRelatorio_.setPipeline(QStringLiteral("BDE_Registros"), &BDE_Registros);
    ppRelatorio_.setHandlers({
        {QStringLiteral("ppHeaderBand1BeforePrint"), [this] { ppHeaderBand1BeforePrint(); }},
        {QStringLiteral("ppGroupHeaderBand1BeforePrint"), [this] { ppGroupHeaderBand1BeforePrint(); }},
        {QStringLiteral("ppGroupHeaderBand1AfterPrint"), [this] { ppGroupHeaderBand1AfterPrint(); }},
        {QStringLiteral("ppDetailBand1BeforePrint"), [this] { ppDetailBand1BeforePrint(); }},
        {QStringLiteral("ppDetailBand2BeforePrint"), [this] { ppDetailBand2BeforePrint(); }},
        {QStringLiteral("ppDetailBand2AfterPrint"), [this] { ppDetailBand2AfterPrint(); }},
    });
    ppLabel7 = &ppRelatorio_.element(QStringLiteral("ppLabel7"));
    ppDBText14 = &ppRelatorio_.element(QStringLiteral("ppDBText14"));
    ppLine2 = &ppRelatorio_.element(QStringLiteral("ppLine2"));
}

std::shared_ptr<report::Document> PreEmbarqueReport::run()
{
    if (!Q_Relatorio.active())
        throw report::ReportError(QStringLiteral("Os dados do relatório não foram abertos (Q_Relatorio)"));
    BDE_Relatorio.unpin();
    groupFirstRow_ = -1;
    return ppRelatorio_.run();
}

void PreEmbarqueReport::ppHeaderBand1BeforePrint()
{
    ppLabel7->setText(kTitlePrefix + Q_Relatorio.fieldByName(QStringLiteral("titulo_relatorio")).asString());
    // A records list running on from the previous page names its record type
    // again on the new page's first row.
    oldTipo.clear();
}

void PreEmbarqueReport::ppGroupHeaderBand1BeforePrint()
{
    // On a continuation page the header is only repeated, as the group began
    // (its first row's order number): the product's records stay loaded and
    // the list goes on from the row after the last one printed.
    if (ppRelatorio_.reprintingGroupHeader()) {
        if (groupFirstRow_ >= 0)
            BDE_Relatorio.pinRow(groupFirstRow_);
        return;
    }
    BDE_Relatorio.unpin();
    groupFirstRow_ = Q_Relatorio.row();
    Q_Registros.close();
    Q_Registros.setParamDouble(QStringLiteral("sequencial_produto"),
                               Q_Relatorio.fieldByName(QStringLiteral("sequencial_produto")).asFloat());
    Q_Registros.open();
}

void PreEmbarqueReport::ppGroupHeaderBand1AfterPrint()
{
    BDE_Relatorio.unpin();
}

void PreEmbarqueReport::ppDetailBand1BeforePrint()
{
    // Each printing of the records list starts with its first row's caption,
    // whatever the previous list (another order of the product, or another
    // product) ended with.
    oldTipo.clear();
}

void PreEmbarqueReport::ppDetailBand2BeforePrint()
{
    newTipo = ppDBText14->text();
    ppLine2->setParentWidth(false);
    if (newTipo != oldTipo) {
        // A new record type: its caption, and a rule across the whole table.
        ppDBText14->setVisible(true);
        ppLine2->setLeft(0);
        ppLine2->setWidth(kFullRuleWidth);
    } else {
        // The same type goes on: the caption column reads as one merged cell.
        ppDBText14->setVisible(false);
        ppLine2->setLeft(kContinuingRuleLeft);
        ppLine2->setWidth(kContinuingRuleWidth);
    }
}

void PreEmbarqueReport::ppDetailBand2AfterPrint()
{
    oldTipo = ppDBText14->text();
}

} // namespace kavro::pre_embarque

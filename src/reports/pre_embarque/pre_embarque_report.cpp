#include "reports/pre_embarque/pre_embarque_report.h"

#include "platform/data/query.h"
#include "platform/report/report_error.h"
#include "platform/report/units.h"

#include <QRegularExpression>
#include <QStringList>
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

const QString kBDE_Relatorio = QStringLiteral("BDE_Relatorio");
const QString kBDE_Cabecalho = QStringLiteral("BDE_Cabecalho");

bool hasLineBreak(const QString& caption)
{
    return caption.contains(u'\r') || caption.contains(u'\n');
}

// "Conferência de \rExpedição" -> "Conferência de Expedição".
QString onOneLine(const QString& caption)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return QString(caption).replace(breaks, QStringLiteral(" ")).trimmed();
}

} // namespace

std::shared_ptr<report::ReportDesign> loadPreEmbarqueDesign()
{
    initPreEmbarqueResources();
    return report::loadDesign(PreEmbarqueReport::kDesignPath);
}

QString NomeDoRelatorio(const QString& empresa, const QDate& data, const QString& destino)
{
    QStringList parts{QStringLiteral("Controle Pré Embarque")};
    for (const QString& part : {empresa.trimmed(), data.toString(QStringLiteral("dd-MM-yyyy")), destino.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" – "));
}

PreEmbarqueReport::PreEmbarqueReport(data::Query& relatorio, data::Query& registros, data::Query* cabecalho)
    : Q_Relatorio(relatorio),
      Q_Registros(registros),
      Q_Cabecalho(cabecalho),
      BDE_Relatorio(relatorio),
      BDE_Registros(registros),
      ppRelatorio_(loadPreEmbarqueDesign())
{
    ppRelatorio_.setPipeline(kBDE_Relatorio, &BDE_Relatorio);
    ppRelatorio_.setPipeline(QStringLiteral("BDE_Registros"), &BDE_Registros);
    if (Q_Cabecalho) {
        BDE_Cabecalho = std::make_unique<QueryPipeline>(*Q_Cabecalho);
        ppRelatorio_.setPipeline(kBDE_Cabecalho, BDE_Cabecalho.get());
    }
    ppRelatorio_.setHandlers({
        {QStringLiteral("ppHeaderBand1BeforePrint"), [this] { ppHeaderBand1BeforePrint(); }},
        {QStringLiteral("ppGroupHeaderBand1BeforePrint"), [this] { ppGroupHeaderBand1BeforePrint(); }},
        {QStringLiteral("ppGroupHeaderBand1AfterPrint"), [this] { ppGroupHeaderBand1AfterPrint(); }},
        {QStringLiteral("ppDetailBand1BeforePrint"), [this] { ppDetailBand1BeforePrint(); }},
        {QStringLiteral("ppDetailBand2BeforePrint"), [this] { ppDetailBand2BeforePrint(); }},
        {QStringLiteral("ppDetailBand2AfterPrint"), [this] { ppDetailBand2AfterPrint(); }},
        {QStringLiteral("ppNoDataBand1BeforePrint"), [this] { ppNoDataBand1BeforePrint(); }},
    });
    ppLabel7 = &ppRelatorio_.element(QStringLiteral("ppLabel7"));
    ppDBText14 = &ppRelatorio_.element(QStringLiteral("ppDBText14"));
    ppLabel29 = &ppRelatorio_.element(QStringLiteral("ppLabel29"));
    ppLine2 = &ppRelatorio_.element(QStringLiteral("ppLine2"));
    ppDetailBand2 = ppRelatorio_.findBand(QStringLiteral("ppDetailBand2"));
    if (!ppDetailBand2)
        throw report::ReportError(QStringLiteral("A banda 'ppDetailBand2' não existe no relatório"));
    for (const char* name : {"ppDBText1", "ppDBText2", "ppDBText3", "ppDBText4"})
        headerTexts_.push_back(&ppRelatorio_.element(QString::fromLatin1(name)));
}

bool PreEmbarqueReport::semEmbarque() const
{
    return Q_Relatorio.isEmpty() && Q_Cabecalho && Q_Cabecalho->active() && !Q_Cabecalho->isEmpty();
}

std::shared_ptr<report::Document> PreEmbarqueReport::run()
{
    if (!Q_Relatorio.active())
        throw report::ReportError(QStringLiteral("Os dados do relatório não foram abertos (Q_Relatorio)"));
    BDE_Relatorio.unpin();
    groupFirstRow_ = -1;
    return ppRelatorio_.run();
}

const data::ResultTable* PreEmbarqueReport::recordsOf(double sequencialProduto) const
{
    const auto kept = keptRecords_.find(sequencialProduto);
    return kept == keptRecords_.end() ? nullptr : &kept->second;
}

void PreEmbarqueReport::ppHeaderBand1BeforePrint()
{
    // With no shipment there is no report row to name the establishment and
    // the user: the page header and footer read the selection's header.
    const QString& header = semEmbarque() ? kBDE_Cabecalho : kBDE_Relatorio;
    for (report::Element* e : headerTexts_)
        if (e->pipeline != header)
            e->setDataPipeline(header);
    if (Q_Relatorio.isEmpty()) {
        // No shipment: the title names the destination chosen.
        ppLabel7->setText(kTitlePrefix + (everyDestination() ? QStringLiteral("TODOS OS DESTINOS") : chosenDestination()));
    } else {
        ppLabel7->setText(kTitlePrefix + Q_Relatorio.fieldByName(QStringLiteral("titulo_relatorio")).asString());
    }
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
    const double produto = Q_Relatorio.fieldByName(QStringLiteral("sequencial_produto")).asFloat();
    Q_Registros.setParamDouble(QStringLiteral("sequencial_produto"), produto);
    Q_Registros.open();
    if (keepRecords_) {
        // Every group starts a page: the one on page 1 starts a run.
        if (ppRelatorio_.currentPageNo() == 1)
            keptRecords_.clear();
        keptRecords_[produto] = Q_Registros.result();
    }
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
        // A caption of two lines runs into the row below, which is its own
        // merged cell only when the next row continues the type on this page;
        // anywhere else it prints on one line, so that it never covers the
        // next type's caption, the rule closing the table or the page footer.
        const bool oneLine = hasLineBreak(newTipo) && !nextRowContinuesType();
        ppDBText14->setVisible(!oneLine);
        ppLabel29->setVisible(oneLine);
        if (oneLine)
            ppLabel29->setText(onOneLine(newTipo));
        ppLine2->setLeft(0);
        ppLine2->setWidth(kFullRuleWidth);
    } else {
        // The same type goes on: the caption column reads as one merged cell.
        ppDBText14->setVisible(false);
        ppLabel29->setVisible(false);
        ppLine2->setLeft(kContinuingRuleLeft);
        ppLine2->setWidth(kContinuingRuleWidth);
    }
}

void PreEmbarqueReport::ppDetailBand2AfterPrint()
{
    oldTipo = ppDBText14->text();
}

bool PreEmbarqueReport::nextRowContinuesType() const
{
    const int row = Q_Registros.row();
    if (row < 0 || row + 1 >= Q_Registros.recordCount())
        return false;
    const data::Field tipo = Q_Registros.fieldByName(QStringLiteral("DESCRICAO_TIPO"));
    const data::ResultTable& rows = Q_Registros.result();
    if (rows.variant(rows.cell(row + 1, tipo.index()), tipo.index()).toString() != tipo.asString())
        return false;
    // This row and the next one both fit above the page footer (with a hair
    // to spare: one line is always safe, two only where the row below is there).
    const double room = report::inchesToMm(ppRelatorio_.freeSpace());
    return room >= 2 * ppDetailBand2->heightMm + 0.01;
}

void PreEmbarqueReport::ppNoDataBand1BeforePrint()
{
    // Says what found nothing: the invoicing date, the destination and, when
    // one was chosen, the order.
    ppRelatorio_.element(QStringLiteral("ppLabel31"))
        .setText(textoSemEmbarque(Q_Relatorio.paramValue(QStringLiteral("data")).toDate(), everyDestination(),
                                  chosenDestination(),
                                  Q_Relatorio.paramValue(QStringLiteral("sequencial_pedido")).toDouble()));
}

QString textoSemEmbarque(const QDate& faturamento, bool todosDestinos, const QString& destino, double pedido)
{
    QString texto = QStringLiteral("Não há embarque de carne fresca faturado em %1")
                        .arg(faturamento.toString(QStringLiteral("dd/MM/yyyy")));
    if (todosDestinos)
        texto += QStringLiteral(" para nenhum destino");
    else if (!destino.isEmpty())
        texto += QStringLiteral(" para ") + destino;
    if (pedido != 0)
        texto += QStringLiteral(" no pedido %1").arg(pedido, 0, 'f', 0);
    return texto + u'.';
}

bool PreEmbarqueReport::everyDestination() const
{
    return Q_Relatorio.paramValue(QStringLiteral("id_destino_abate")).toDouble() == 0;
}

QString PreEmbarqueReport::chosenDestination() const
{
    return semEmbarque() ? Q_Cabecalho->fieldByName(QStringLiteral("titulo_relatorio")).asString() : QString();
}

} // namespace kavro::pre_embarque

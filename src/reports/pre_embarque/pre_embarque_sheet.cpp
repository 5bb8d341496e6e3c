/*
 * Writes one report run's data as a single-sheet spreadsheet laid out like the printed pages.
 * writePreEmbarqueSheet picks the table the header reads (the main query, or the selection's
 * header query when the main query has no rows). It registers the cell styles, then writes the
 * header, the column headings and, per product group, a heading row followed by the product's
 * records. The records come from source.records, and writeRecords prints them once per order row
 * of the group. pageNumber and pageDate turn the query's printed numbers and dates back into
 * values, and a value neither can read is written as its text. fitColumns and commit run only
 * after every cell is written.
 */
#include "reports/pre_embarque/pre_embarque_sheet.h"

#include "platform/data/query.h"
#include "platform/data/result_table.h"
#include "platform/xlsx/sheet_writer.h"
#include "reports/pre_embarque/pre_embarque_report.h"

#include <QRegularExpression>

#include <optional>
#include <vector>
#include <stdexcept>

namespace kavro::pre_embarque {

namespace {

using xlsx::CellStyle;
using xlsx::SheetWriter;
using Align = CellStyle::Align;

// The records table's columns, as on the page.
enum Column { cTipo, cRevisao, cRastreabilidade, cNaoHabilitado, cHabilitado, cDataProducao, cVolumes, cPeso,
              // Each enumerator is the sheet column of that field, 0 to 9; kColumns, 10, sizes
              // kHeadings and bounds the headings loop.
              cResultado, cRubrica, kColumns };

// Indexed by Column. The embedded line breaks show because the heading style wraps text and the
// heading row is three rows tall.
const char16_t* const kHeadings[kColumns] = {
    u"Registros Analisados",
    u"Revisão do\nRegistro",
    u"No. Código de\nRastreabilidade",
    u"Animais / Meias\nCarcaças\nDesclassificadas",
    u"Animais / Meias\nCarcaças\nHabilitadas",
    u"Data de\nProdução",
    u"No. de\nVolumes",
    u"Peso Líquido",
    u"Resultado\nConferência",
    u"Rubrica Resp.\nRevisão",
};

constexpr unsigned kSilver = 0xC0C0C0; // the page's product bar
// Rows 0 to 5 belong to writeHeader, so the headings go on row 6 and the data start on row 7.
constexpr int kHeaderRows = 6;         // establishment, location, SIF, title, two rows of the selection
constexpr double kRowPt = 15;

// The page's formats: a count or weight of zero prints "-".
const QString kWeight = QStringLiteral("#,##0.000");
// Excel format sections are positive;negative;zero, so only an exact zero prints "-".
const QString kWeightOrDash = QStringLiteral("#,##0.000;-#,##0.000;\"-\"");
const QString kCount = QStringLiteral("0");
const QString kCountOrDash = QStringLiteral("0;-0;\"-\"");
const QString kTotalCount = QStringLiteral("#,##0");

// A column of a result by name; the statements name them, so a missing one
// is a fault of the statement, not of the data.
int columnOf(const data::ResultTable& t, const char* name)
{
    // A negative index means the result has no column of that name.
    const int c = t.indexOf(QString::fromLatin1(name));
    if (c < 0)
        throw std::runtime_error(std::string("planilha: a consulta não tem a coluna ") + name);
    return c;
}

QVariant valueAt(const data::ResultTable& t, int row, int col)
{
    return t.variant(t.cell(row, col), col);
}

QString textAt(const data::ResultTable& t, int row, int col)
{
    return valueAt(t, row, col).toString();
}

// Only integer and double variants count as numbers; a numeric string goes through the text
// parsing in pageNumber.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A number as the records query prints it: TO_CHAR with the session's
// separators ("1.234,567"), or "-" where the sum is zero.
std::optional<double> pageNumber(const QVariant& v)
{
    if (isNumber(v))
        return v.toDouble();
    // Trace: "1.234,567" drops its dots to "1234,567", takes a point for the comma to "1234.567",
    // matches and gives 1234.567. A "-" gives 0, and "abc" gives nullopt.
    const QString text = v.toString().trimmed();
    if (text == QLatin1String("-"))
        return 0.0;
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QString t = text;
    t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    return t.toDouble();
}

// A date as the records query prints it with the session's date format
// (DD/MM/RR); a two-digit year is read in the century that puts it nearest
// `near`, as Oracle's RR reads it.
std::optional<QDate> pageDate(const QVariant& v, const QDate& near)
{
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate();
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = dmy.match(v.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Trace with near in 2025: "05/03/24" gives 24+2000=2024, within 50 years, so 2024. "05/03/99"
    // gives 2099, which is 74 years past 2025, so 1999. A four-digit year is kept as written, and
    // an invalid `near` falls back to the current year.
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        const int reference = near.isValid() ? near.year() : QDate::currentDate().year();
        year += reference / 100 * 100;
        if (year - reference > 50)
            year -= 100;
        else if (reference - year >= 50)
            year += 100;
    }
    // The pattern alone lets through dates such as 31/02; QDate rejects them, and the caller then
    // keeps the text.
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Registers every format once with the writer and keeps the returned indexes. linha uses style 0,
// which the no-shipment sentence also uses.
struct Styles {
    int estabelecimento, linha, titulo, rotulo, valor, valorData, valorDataHora, valorNumero;
    int cabecalho;
    int grupo, grupoRotulo, grupoPedido, grupoVolumes, grupoPeso;
    int texto, data, dataCurta, contagem, contagemOuTraco, peso, vazia, semEmbarque;

    explicit Styles(SheetWriter& w)
    {
        const CellStyle plain;
        estabelecimento = w.style(plain.withBold().withSize(12));
        linha = 0;
        titulo = w.style(plain.withBold());
        rotulo = w.style(plain.withAlign(Align::Right));
        const CellStyle value = plain.withBold().withAlign(Align::Left);
        valor = w.style(value);
        valorData = w.style(value.withFormat(QStringLiteral("dd/mm/yyyy")));
        valorDataHora = w.style(value.withFormat(QStringLiteral("dd/mm/yyyy hh:mm")));
        valorNumero = w.style(value.withFormat(kCount));
        cabecalho = w.style(
            plain.withBold().withFill(kSilver).withAlign(Align::Center).withVerticalCenter().withWrap().withBorder());
        const CellStyle bar = plain.withBold().withFill(kSilver);
        grupo = w.style(bar);
        grupoRotulo = w.style(bar.withAlign(Align::Right));
        grupoPedido = w.style(bar.withFormat(kCount).withAlign(Align::Left));
        grupoVolumes = w.style(bar.withFormat(kTotalCount));
        grupoPeso = w.style(bar.withFormat(kWeight));
        const CellStyle ruled = plain.withBorder();
        texto = w.style(ruled);
        data = w.style(ruled.withFormat(QStringLiteral("dd/mm/yyyy")).withAlign(Align::Center));
        dataCurta = w.style(ruled.withFormat(QStringLiteral("dd/mm/yy")).withAlign(Align::Center));
        contagem = w.style(ruled.withFormat(kCount).withAlign(Align::Right));
        contagemOuTraco = w.style(ruled.withFormat(kCountOrDash).withAlign(Align::Center));
        peso = w.style(ruled.withFormat(kWeightOrDash).withAlign(Align::Right));
        vazia = w.style(ruled);
        semEmbarque = w.style(plain.withBold());
    }
};

// A number cell, or the page's text when it does not read as one: nothing
// the page prints is lost.
void numberOrText(SheetWriter& w, int row, int col, const QVariant& v, int numberStyle, int textStyle)
{
    // A null value still gets the ruled text style, so the cell keeps its border.
    if (v.isNull())
        w.blank(row, col, textStyle);
    else if (const auto n = pageNumber(v))
        w.number(row, col, *n, numberStyle);
    else
        w.text(row, col, v.toString(), textStyle);
}

struct Filter {
    double empresa = 0;
    QDate faturamento;
    double destino = 0;
    double pedido = 0;
};

// A parameter that is not bound reads as 0, which the header and the no-shipment text treat as
// every destination or every order.
Filter filterOf(const data::Query& q)
{
    return {q.paramValue(QStringLiteral("codigo_empresa")).toDouble(), q.paramValue(QStringLiteral("data")).toDate(),
            q.paramValue(QStringLiteral("id_destino_abate")).toDouble(),
            q.paramValue(QStringLiteral("sequencial_pedido")).toDouble()};
}

void writeHeader(SheetWriter& w, const Styles& st, const data::ResultTable& head, const Filter& f,
                 const QDateTime& emissao)
{
    // With no header row every field reads empty, so the header lines are blank rather than
    // failing.
    const bool any = head.rowCount > 0;
    auto field = [&](const char* name) { return any ? textAt(head, 0, columnOf(head, name)) : QString(); };
    // TITULO_RELATORIO names the chosen destination only when one was chosen (destino not 0).
    const QString destino = f.destino == 0 ? QStringLiteral("TODOS OS DESTINOS") : field("TITULO_RELATORIO");

    // The page header's lines run over the empty cells beside them.
    w.text(0, 0, field("ESTABELECIMENTO"), st.estabelecimento, false);
    w.setRow(0, 18);
    w.text(1, 0, field("LOCALIZACAO"), st.linha, false);
    w.text(2, 0, field("SIF"), st.linha, false);
    w.text(3, 0, PreEmbarqueReport::kTitlePrefix + destino, st.titulo, false);

    // Row 4's labels and values sit in the records table's columns, pairing each label with the
    // cell to its right.
    w.text(4, cTipo, QStringLiteral("Empresa:"), st.rotulo);
    w.number(4, cRevisao, f.empresa, st.valorNumero);
    w.text(4, cRastreabilidade, QStringLiteral("Data de Faturamento:"), st.rotulo);
    w.date(4, cNaoHabilitado, f.faturamento, st.valorData);
    w.text(4, cHabilitado, QStringLiteral("Destino:"), st.rotulo);
    w.text(4, cDataProducao, destino, st.valor, false);

    w.text(5, cTipo, QStringLiteral("Usuário:"), st.rotulo);
    w.text(5, cRevisao, field("USUARIO"), st.valor);
    w.text(5, cRastreabilidade, QStringLiteral("Emissão:"), st.rotulo);
    w.dateTime(5, cNaoHabilitado, emissao, st.valorDataHora);
    w.text(5, cHabilitado, QStringLiteral("Pedido:"), st.rotulo);
    // An order of 0 means no order was chosen.
    if (f.pedido == 0)
        w.text(5, cDataProducao, QStringLiteral("<Todos>"), st.valor);
    else
        w.number(5, cDataProducao, f.pedido, st.valorNumero);
}

// The records query's columns, looked up once per product.
struct RecordColumns {
    int tipo, revisao, rastreabilidade, naoHabilitado, habilitado, dataProducao, volumes, peso;

    explicit RecordColumns(const data::ResultTable& t)
        : tipo(columnOf(t, "DESCRICAO_TIPO")), revisao(columnOf(t, "REVISAO_REGISTRO")),
          rastreabilidade(columnOf(t, "CODIGO_RASTREABILIDADE")), naoHabilitado(columnOf(t, "NAO_HABILITADO")),
          habilitado(columnOf(t, "HABILITADO")), dataProducao(columnOf(t, "DATA_PRODUCAO")),
          volumes(columnOf(t, "VOLUMES")), peso(columnOf(t, "PESO_LIQUIDO"))
    {
    }
};

// Returns the next free row. An empty table returns `row` unchanged before the column lookup, so
// an empty result never throws for missing columns.
int writeRecords(SheetWriter& w, const Styles& st, int row, const data::ResultTable& t, const QDate& faturamento)
{
    if (t.rowCount == 0)
        return row;
    const RecordColumns c(t);
    for (int r = 0; r < t.rowCount; ++r, ++row) {
        // Puts each records row one outline level below its group heading, which is written at
        // level 0.
        w.setRow(row, 0, 1);
        // The caption on every row and on one line: a sheet is sorted and
        // filtered, where the page merges a type's rows under one caption.
        w.text(row, cTipo, textAt(t, r, c.tipo).simplified(), st.texto);
        const QVariant revisao = valueAt(t, r, c.revisao);
        // The revision may arrive as a date or as text, and each keeps its own form.
        if (revisao.typeId() == QMetaType::QDateTime || revisao.typeId() == QMetaType::QDate)
            w.dateTime(row, cRevisao, revisao.toDateTime(), st.data);
        else
            w.text(row, cRevisao, revisao.toString(), st.texto);
        w.text(row, cRastreabilidade, textAt(t, r, c.rastreabilidade), st.texto);
        numberOrText(w, row, cNaoHabilitado, valueAt(t, r, c.naoHabilitado), st.contagemOuTraco, st.texto);
        numberOrText(w, row, cHabilitado, valueAt(t, r, c.habilitado), st.contagemOuTraco, st.texto);
        const QVariant producao = valueAt(t, r, c.dataProducao);
        // The invoicing date is the pivot for two-digit years. Text that is not a date keeps the
        // page's wording.
        if (const auto d = pageDate(producao, faturamento))
            w.date(row, cDataProducao, *d, st.dataCurta);
        else
            w.text(row, cDataProducao, producao.toString(), st.contagemOuTraco);
        numberOrText(w, row, cVolumes, valueAt(t, r, c.volumes), st.contagem, st.texto);
        numberOrText(w, row, cPeso, valueAt(t, r, c.peso), st.peso, st.texto);
        // Ruled and empty, as on paper: for the inspector's marks.
        w.blank(row, cResultado, st.vazia);
        w.blank(row, cRubrica, st.vazia);
    }
    return row;
}

} // namespace

bool writePreEmbarqueSheet(const QString& path, const SheetSource& source, const SheetProgress& progress)
{
    const data::ResultTable& main = source.relatorio.result();
    // With no main rows, an open header query replaces the main table as the header's source.
    // Otherwise the main table's first row supplies the establishment, user and so on.
    const bool none = main.rowCount == 0;
    const data::ResultTable* head = &main;
    if (none && source.cabecalho && source.cabecalho->active())
        head = &source.cabecalho->result();
    const Filter filter = filterOf(source.relatorio);

    SheetWriter w(path, kSheetName);
    w.setTitle(PreEmbarqueReport::kTitlePrefix.trimmed(), QStringLiteral("KAVRO R213"));
    const Styles st(w);
    writeHeader(w, st, *head, filter, source.emissao);

    const int headings = kHeaderRows;
    // Three rows high, matching the tallest headings of three lines.
    w.setRow(headings, 3 * kRowPt);
    for (int c = 0; c < kColumns; ++c)
        w.text(headings, c, QString::fromUtf16(kHeadings[c]), st.cabecalho);
    // Freezes rows 0 to 6 so the headings stay in view while scrolling.
    w.freezeRows(headings + 1);
    // On paper as the report: A4 landscape, the column headings on every page.
    w.setPrintLandscapeFitWidth(headings, headings);
    // Puts each group's heading row above its outlined records rows.
    w.setOutlineSummaryAbove();
    int row = headings + 1;

    // With no shipment, the sheet holds only the two sentences below, with no groups.
    if (none) {
        w.text(row, 0, QStringLiteral("Nenhum embarque encontrado"), st.semEmbarque, false);
        ++row;
        QString destino;
        // The destination's name comes only from the header query. When head is still the main
        // table it stays empty, and textoSemEmbarque then omits it unless every destination was
        // chosen.
        if (head != &main && head->rowCount > 0)
            destino = textAt(*head, 0, columnOf(*head, "TITULO_RELATORIO"));
        w.text(row, 0, textoSemEmbarque(filter.faturamento, filter.destino == 0, destino, filter.pedido), 0, false);
    } else {
        const int agrupamento = columnOf(main, "AGRUPAMENTO");
        const int produto = columnOf(main, "SEQUENCIAL_PRODUTO");
        const int codigo = columnOf(main, "CODIGO_PRODUTO");
        const int descricao = columnOf(main, "DESCRICAO_PRODUTO");
        const int pedido = columnOf(main, "SEQUENCIAL_PEDIDO");
        const int volumes = columnOf(main, "QUANTIDADE_CAIXA_TOTAL");
        const int peso = columnOf(main, "PESO_TOTAL");
        const int titulo = columnOf(main, "TITULO_RELATORIO");

        // A group per run of rows with the same AGRUPAMENTO, as the report breaks.
        std::vector<int> starts;
        // A new group starts wherever AGRUPAMENTO differs from the row above. For A,A,B,A the
        // starts are 0, 2 and 3, so the second run of A is a group of its own.
        for (int r = 0; r < main.rowCount; ++r)
            if (r == 0 || valueAt(main, r, agrupamento) != valueAt(main, r - 1, agrupamento))
                starts.push_back(r);
        const int groups = int(starts.size());
        for (int g = 0; g < groups; ++g) {
            const int first = starts[std::size_t(g)];
            // The last group runs to the end of the main table.
            const int end = g + 1 < groups ? starts[std::size_t(g) + 1] : main.rowCount;
            // The heading as the group header prints it: its first row's
            // order, the product's totals over all its orders.
            w.setRow(row, 0, 0);
            w.text(row, cTipo, textAt(main, first, codigo) + QStringLiteral(" - ") + textAt(main, first, descricao),
                   st.grupo, false);
            for (int c : {cRevisao, cRastreabilidade, cNaoHabilitado, cResultado, cRubrica})
                w.blank(row, c, st.grupo);
            w.text(row, cHabilitado, QStringLiteral("Pedido:"), st.grupoRotulo);
            // The order shown is only the group's first row's order, as the report's group header
            // prints it.
            w.number(row, cDataProducao, valueAt(main, first, pedido).toDouble(), st.grupoPedido);
            numberOrText(w, row, cVolumes, valueAt(main, first, volumes), st.grupoVolumes, st.grupo);
            numberOrText(w, row, cPeso, valueAt(main, first, peso), st.grupoPeso, st.grupo);
            // With every destination chosen, each group's destination is written beside its
            // heading.
            if (filter.destino == 0)
                w.text(row, cResultado, textAt(main, first, titulo), st.grupo, false);
            ++row;
            // The records are fetched once per group and written once per order row. Three order
            // rows and two records give six rows.
            const data::ResultTable& records = source.records(valueAt(main, first, produto).toDouble());
            // The list prints once per order row of the group.
            for (int r = first; r < end; ++r)
                row = writeRecords(w, st, row, records, filter.faturamento);
            // Stops after a finished group and before commit, so a stopped run writes no file.
            if (progress && !progress(g + 1, groups))
                return false;
        }
    }
    // Column widths are fitted once all cells hold their text. commit then writes the workbook.
    w.fitColumns();
    w.commit();
    return true;
}

} // namespace kavro::pre_embarque

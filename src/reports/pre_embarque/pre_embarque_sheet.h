#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace kavro::data {
class Query;
class ResultTable;
}

namespace kavro::pre_embarque {

// The records a product group lists: the records query's rows for that
// product (sequencial_produto).
using RecordsOf = std::function<const data::ResultTable&(double sequencialProduto)>;

// Told after each product group written (groups done, group count);
// returning false stops the writing and leaves no file.
using SheetProgress = std::function<bool(int done, int total)>;

// One report run's data as the spreadsheet reads it: the open main query
// (Q_Relatorio: its rows and the filter bound to it), the selection's header
// query (Q_Cabecalho) for a run that found no shipment, the records of each
// product, and the print date and time the sheet names.
struct SheetSource {
    const data::Query& relatorio;
    const data::Query* cabecalho = nullptr;
    RecordsOf records;
    QDateTime emissao;
};

// Writes the pre-shipment control as a one-sheet .xlsx workbook: the
// report's header (establishment, location, SIF, title, company, invoicing
// date, destination, order, user, print time), the records table's column
// headings (kept in view), then per product group its heading row (code and
// description, order, carton and weight totals) and the records rows as the
// pages list them — a product shipped in several orders lists its records
// once per order, as on paper — grouped under the heading as an outline.
// Numbers are numbers and dates are dates, shown with the page's formats
// ("-" for a zero count or weight). The file is written whole or not at all.
// Throws xlsx::XlsxError when it cannot be written, and the data layer's
// error when a records query fails. Returns false when `progress` stopped it.
bool writePreEmbarqueSheet(const QString& path, const SheetSource& source, const SheetProgress& progress = {});

// The texts of the sheet a clerk reads: its name and the column headings.
inline const QString kSheetName = QStringLiteral("Pré Embarque");

} // namespace kavro::pre_embarque

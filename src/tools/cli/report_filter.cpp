/*
 * Turns the report command's options into a ReportFilter and checks that filter against the lookup
 * queries behind the dialog's lists. readReportFilter checks that the options are present and not
 * negative, and builds the Filtro with every code as a double. checkAgainstLists then looks up the
 * company and, unless the destination is 0, the destination, and keeps the names found.
 */
#include "tools/cli/report_filter.h"

#include "tools/cli/session.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace kavro::cli {
namespace {

// The text the dialog's list shows (listField) for the row whose keyField is
// key; no value when the list has no such row.
std::optional<QString> listText(data::Query& list, const QString& keyField, qint64 key, const QString& listField)
{
    // Reopens the list on every call and scans the rows in order until the first match, so a key
    // listed twice yields its first text; the query is closed again after the scan.
    list.open();
    std::optional<QString> text;
    for (list.first(); !list.eof() && !text; list.next())
        if (list.fieldByName(keyField).asLargeInt() == key)
            text = list.fieldByName(listField).asString();
    list.close();
    return text;
}

} // namespace

QStringList reportFilterOptions()
{
    return {QStringLiteral("db"), QStringLiteral("company"), QStringLiteral("date"),
            QStringLiteral("destination"), QStringLiteral("order"), QStringLiteral("user")};
}

ReportFilter readReportFilter(const Args& args)
{
    if (!args.positional().isEmpty())
        throw std::runtime_error("unexpected argument " + args.positional().first().toStdString());
    ReportFilter f;
    f.dbPath = args.required(QStringLiteral("db"));
    // These calls are made only for their check: integer() below falls back to 0, so a missing
    // --company or --destination would otherwise pass unnoticed.
    args.required(QStringLiteral("company"));
    args.required(QStringLiteral("destination"));
    f.company = args.integer(QStringLiteral("company"), 0);
    // parseDate tries dd/mm/yyyy first, then yyyy-mm-dd.
    const QDate date = parseDate(args.required(QStringLiteral("date")));
    f.destination = args.integer(QStringLiteral("destination"), 0);
    f.order = args.integer(QStringLiteral("order"), 0);
    if (f.destination < 0 || f.order < 0)
        throw std::runtime_error("--destination and --order must not be negative");
    f.user = args.value(QStringLiteral("user"), QStringLiteral("KAVRO_DEMO"));
    // Filtro takes the codes as doubles, in the order company, date, destination, order.
    f.filtro = {double(f.company), date, double(f.destination), double(f.order)};
    return f;
}

void checkAgainstLists(pre_embarque::PreEmbarqueData& data, ReportFilter& f)
{
    const auto company = listText(data.Q_Empresa, QStringLiteral("CODIGO_EMPRESA"), f.company,
                                  QStringLiteral("RAZAO_SOCIAL"));
    if (!company)
        throw std::runtime_error("unknown company " + std::to_string(f.company) + " (or not permitted for user "
                                 + f.user.toStdString() + ")");
    f.companyName = *company;
    // Destination 0 stands for every destination and has no row to look up, so destinationName
    // stays empty.
    if (f.destination != 0) {
        const auto destination = listText(data.Q_Destino, QStringLiteral("ID_DESTINO_ABATE"), f.destination,
                                          QStringLiteral("DESCRICAO"));
        if (!destination)
            throw std::runtime_error("unknown export destination " + std::to_string(f.destination));
        f.destinationName = *destination;
    }
}

} // namespace kavro::cli

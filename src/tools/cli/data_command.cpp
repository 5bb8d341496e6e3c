// kavro-r213 data: what one report run reads — the main rows and, per product in
// report order, its records.

#include "reports/pre_embarque/pre_embarque_data.h"
#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/cli/json.h"
#include "tools/cli/report_filter.h"
#include "tools/cli/session.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>

#include <cstdio>
#include <stdexcept>

namespace kavro::cli {

int runData(const QStringList& argList)
{
    // The report filter's options plus --timing; Args rejects any other option.
    const Args args(argList, reportFilterOptions() << QStringLiteral("timing"));
    ReportFilter f = readReportFilter(args);

    const auto connection = openSession(f.dbPath, f.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    checkAgainstLists(data, f);

    // Only the exact text "on" turns timing on; any other value, or none, stays silent.
    const bool timing = args.value(QStringLiteral("timing")) == QLatin1String("on");
    QElapsedTimer clock;
    clock.start();
    const pre_embarque::Filtro& filtro = f.filtro;
    data.refreshKeySets(filtro);
    // restart() returns the span since the last start and restarts the clock, so keysMs, mainMs
    // and the final elapsed() cover separate steps: the final one is the per-product records loop.
    const qint64 keysMs = clock.restart();
    data.openRelatorio(filtro);
    const qint64 mainMs = clock.restart();

    QString out = QStringLiteral("{\n  \"filtro\": {\"codigo_empresa\": %1, \"data\": %2, "
                                 "\"id_destino_abate\": %3, \"sequencial_pedido\": %4},\n")
                      .arg(f.company)
                      .arg(jsonString(filtro.data.toString(Qt::ISODate)))
                      .arg(f.destination)
                      .arg(f.order);
    out += QStringLiteral("  \"relatorio\": ") + jsonRows(data.Q_Relatorio, QStringLiteral("  "));

    // Collects the distinct product keys in the order they first appear in the main rows. The list
    // keeps that order and the set answers the duplicate test, so rows with products 5, 5, 3, 5
    // give [5, 3].
    QList<double> products;
    QSet<double> seen;
    for (data.Q_Relatorio.first(); !data.Q_Relatorio.eof(); data.Q_Relatorio.next()) {
        const double p = data.Q_Relatorio.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat();
        if (!seen.contains(p)) {
            seen.insert(p);
            products << p;
        }
    }
    out += QStringLiteral(",\n  \"registros\": [");
    for (qsizetype i = 0; i < products.size(); ++i) {
        // Each call reopens Q_Registros for one product, so its rows must be serialized before the
        // next product is opened.
        data.openRegistros(products[i]);
        out += i ? QStringLiteral(",\n") : QStringLiteral("\n");
        out += QStringLiteral("    {\"sequencial_produto\": %1, \"rows\": ").arg(jsonValue(products[i]))
               + jsonRows(data.Q_Registros, QStringLiteral("    ")) + QLatin1Char('}');
    }
    // With no products the array closes as "[]" on the same line; otherwise the bracket goes on
    // its own indented line.
    out += products.isEmpty() ? QStringLiteral("]\n}\n") : QStringLiteral("\n  ]\n}\n");
    // The timings go to stderr so that stdout holds only the JSON.
    if (timing)
        std::fprintf(stderr, "key sets %lld ms, main query %lld ms, records of %lld products %lld ms\n",
                     static_cast<long long>(keysMs), static_cast<long long>(mainMs),
                     static_cast<long long>(products.size()), static_cast<long long>(clock.elapsed()));
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}

} // namespace kavro::cli

// kavro-r213 data: what one report run reads — the main rows and, per product in
// report order, its records.

#include "reports/pre_embarque/pre_embarque_data.h"
#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/cli/json.h"
#include "tools/cli/session.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>

#include <cstdio>
#include <stdexcept>

namespace kavro::cli {
namespace {

bool listHas(data::Query& list, const QString& keyField, qint64 key)
{
    for (list.first(); !list.eof(); list.next())
        if (list.fieldByName(keyField).asLargeInt() == key)
            return true;
    return false;
}

} // namespace

int runData(const QStringList& argList)
{
    const Args args(argList, {QStringLiteral("db"), QStringLiteral("company"), QStringLiteral("date"),
                              QStringLiteral("destination"), QStringLiteral("order"), QStringLiteral("user"),
                              QStringLiteral("timing")});
    if (!args.positional().isEmpty())
        throw std::runtime_error("unexpected argument " + args.positional().first().toStdString());
    const QString dbPath = args.required(QStringLiteral("db"));
    args.required(QStringLiteral("company"));
    args.required(QStringLiteral("destination"));
    const qint64 company = args.integer(QStringLiteral("company"), 0);
    const QDate date = parseDate(args.required(QStringLiteral("date")));
    const qint64 destination = args.integer(QStringLiteral("destination"), 0);
    const qint64 order = args.integer(QStringLiteral("order"), 0);
    if (destination < 0 || order < 0)
        throw std::runtime_error("--destination and --order must not be negative");
    const QString user = args.value(QStringLiteral("user"), QStringLiteral("KAVRO_DEMO"));

    const auto connection = openSession(dbPath, user);
    pre_embarque::PreEmbarqueData data(connection.get());

    // The dialog only offers what its lists hold; the tool checks the same.
    data.Q_Empresa.open();
    if (!listHas(data.Q_Empresa, QStringLiteral("CODIGO_EMPRESA"), company))
        throw std::runtime_error("unknown company " + std::to_string(company) + " (or not permitted for user "
                                 + user.toStdString() + ")");
    data.Q_Empresa.close();
    if (destination != 0) {
        data.Q_Destino.open();
        if (!listHas(data.Q_Destino, QStringLiteral("ID_DESTINO_ABATE"), destination))
            throw std::runtime_error("unknown export destination " + std::to_string(destination));
        data.Q_Destino.close();
    }

    const bool timing = args.value(QStringLiteral("timing")) == QLatin1String("on");
    QElapsedTimer clock;
    clock.start();
    const pre_embarque::Filtro filtro{double(company), date, double(destination), double(order)};
    data.refreshKeySets(filtro);
    const qint64 keysMs = clock.restart();
    data.openRelatorio(filtro);
    const qint64 mainMs = clock.restart();

    QString out = QStringLiteral("{\n  \"filtro\": {\"codigo_empresa\": %1, \"data\": %2, "
                                 "\"id_destino_abate\": %3, \"sequencial_pedido\": %4},\n")
                      .arg(company)
                      .arg(jsonString(date.toString(Qt::ISODate)))
                      .arg(destination)
                      .arg(order);
    out += QStringLiteral("  \"relatorio\": ") + jsonRows(data.Q_Relatorio, QStringLiteral("  "));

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
        data.openRegistros(products[i]);
        out += i ? QStringLiteral(",\n") : QStringLiteral("\n");
        out += QStringLiteral("    {\"sequencial_produto\": %1, \"rows\": ").arg(jsonValue(products[i]))
               + jsonRows(data.Q_Registros, QStringLiteral("    "), {QStringLiteral("REVISAO_REGISTRO")}) + QLatin1Char('}');
    }
    out += products.isEmpty() ? QStringLiteral("]\n}\n") : QStringLiteral("\n  ]\n}\n");
    if (timing)
        std::fprintf(stderr, "key sets %lld ms, main query %lld ms, records of %lld products %lld ms\n",
                     static_cast<long long>(keysMs), static_cast<long long>(mainMs),
                     static_cast<long long>(products.size()), static_cast<long long>(clock.elapsed()));
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}

} // namespace kavro::cli

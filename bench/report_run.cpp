// The module's own path, timed phase by phase: key sets, main query, records
// queries (opened by the group-header handler while the layout pass runs),
// layout pass, PDF writing.

#include "bench/bench.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace kavro::bench {

double msSince(qint64 startNs, qint64 nowNs)
{
    return double(nowNs - startNs) / 1e6;
}

namespace {

struct Phases {
    double keySet1 = 0, keySet2 = 0, main = 0, records = 0, layout = 0, pdf = 0, total = 0;

    QJsonObject json() const
    {
        return {{QStringLiteral("key_set_1_ms"), keySet1}, {QStringLiteral("key_set_2_ms"), keySet2},
                {QStringLiteral("main_query_ms"), main},   {QStringLiteral("records_queries_ms"), records},
                {QStringLiteral("layout_ms"), layout},     {QStringLiteral("pdf_ms"), pdf},
                {QStringLiteral("total_ms"), total}};
    }
};

Phases bestOf(const std::vector<Phases>& runs)
{
    Phases b;
    const double inf = std::numeric_limits<double>::infinity();
    b.keySet1 = b.keySet2 = b.main = b.records = b.layout = b.pdf = b.total = inf;
    for (const Phases& r : runs) {
        b.keySet1 = std::min(b.keySet1, r.keySet1);
        b.keySet2 = std::min(b.keySet2, r.keySet2);
        b.main = std::min(b.main, r.main);
        b.records = std::min(b.records, r.records);
        b.layout = std::min(b.layout, r.layout);
        b.pdf = std::min(b.pdf, r.pdf);
        b.total = std::min(b.total, r.total);
    }
    return b;
}

// The session the module's tool opens: the demo file, its user, the session's
// language settings.
std::unique_ptr<data::Connection> openSession(const QString& path, const QString& user)
{
    auto c = std::make_unique<data::Connection>();
    c->params().setValue(QStringLiteral("Database"), QStringLiteral("sqlite:") + path);
    c->params().setValue(QStringLiteral("User_Name"), user);
    c->open();
    c->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    return c;
}

void bindFiltro(data::Query& q, const Filter& f)
{
    q.setParamDouble(QStringLiteral("codigo_empresa"), double(f.company));
    q.setParamDate(QStringLiteral("data"), f.date);
    q.setParamDouble(QStringLiteral("sequencial_pedido"), double(f.order));
    q.setParamDouble(QStringLiteral("id_destino_abate"), double(f.destination));
}

} // namespace

QJsonObject measureReport(const QString& dbPath, const Filter& filter, int reps, const QString& pdfPath,
                          const QString& scenePath)
{
    QElapsedTimer clock;
    clock.start();
    const auto connection = openSession(dbPath, filter.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros);
    const double startupMs = msSince(0, clock.nsecsElapsed());

    // The group-header handler opens the records query; timing it from outside
    // splits the layout pass into its own work and the records queries.
    qint64 recordsNs = 0;
    int recordsOpens = 0;
    qint64 recordsRows = 0;
    report.ppRelatorio().setHandler(QStringLiteral("ppGroupHeaderBand1BeforePrint"), [&] {
        const qint64 t0 = clock.nsecsElapsed();
        const bool opens = !report.ppRelatorio().reprintingGroupHeader();
        report.ppGroupHeaderBand1BeforePrint();
        recordsNs += clock.nsecsElapsed() - t0;
        if (opens) {
            ++recordsOpens;
            recordsRows += data.Q_Registros.recordCount();
        }
    });

    std::vector<Phases> runs;
    std::shared_ptr<report::Document> document;
    int mainRows = 0;
    for (int rep = 0; rep < reps; ++rep) {
        Phases r;
        recordsNs = 0;
        recordsOpens = 0;
        recordsRows = 0;
        document.reset();
        const qint64 t0 = clock.nsecsElapsed();
        bindFiltro(data.Q_InsereOP, filter);
        data.Q_InsereOP.execSQL();
        const qint64 t1 = clock.nsecsElapsed();
        data.Q_InsereRegistroAbate.execSQL();
        const qint64 t2 = clock.nsecsElapsed();
        data.Q_Relatorio.close();
        bindFiltro(data.Q_Relatorio, filter);
        data.Q_Relatorio.open();
        const qint64 t3 = clock.nsecsElapsed();
        report.oldTipo.clear();
        document = report.run();
        const qint64 t4 = clock.nsecsElapsed();
        report::writePdf(*document, pdfPath);
        const qint64 t5 = clock.nsecsElapsed();
        r.keySet1 = msSince(t0, t1);
        r.keySet2 = msSince(t1, t2);
        r.main = msSince(t2, t3);
        r.records = double(recordsNs) / 1e6;
        r.layout = msSince(t3, t4) - r.records;
        r.pdf = msSince(t4, t5);
        r.total = msSince(t0, t5);
        runs.push_back(r);
        mainRows = data.Q_Relatorio.recordCount();
    }

    const std::size_t displayBytes = document->memoryUsed();
    const Scene scene = captureScene(*document, report.ppRelatorio().design());
    saveScene(scene, scenePath);

    QJsonObject out;
    out.insert(QStringLiteral("best"), bestOf(runs).json());
    out.insert(QStringLiteral("first"), runs.front().json());
    out.insert(QStringLiteral("reps"), reps);
    out.insert(QStringLiteral("startup_ms"), startupMs);
    out.insert(QStringLiteral("pages"), document->pageCount());
    out.insert(QStringLiteral("main_rows"), mainRows);
    out.insert(QStringLiteral("records_opens"), recordsOpens);
    out.insert(QStringLiteral("records_rows"), double(recordsRows));
    out.insert(QStringLiteral("texts"), scene.texts);
    out.insert(QStringLiteral("lines"), scene.lines);
    out.insert(QStringLiteral("rects"), scene.rects);
    out.insert(QStringLiteral("fonts"), int(scene.fonts.size()));
    out.insert(QStringLiteral("unmatched_fonts"), scene.unmatchedFonts);
    out.insert(QStringLiteral("display_list_bytes"), double(displayBytes));
    out.insert(QStringLiteral("pdf_bytes"), double(QFileInfo(pdfPath).size()));
    return out;
}

} // namespace kavro::bench

// The module's own path, timed phase by phase: key sets, main query, records
// queries (opened by the group-header handler while the layout pass runs),
// layout pass, PDF writing.

#include "bench/bench.h"
#include "bench/clock.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"

#include <QFileInfo>
#include <QJsonObject>


namespace kavro::bench {

namespace {

struct Phases {
    Span keySet1, keySet2, main, records, layout, pdf, total;

    QJsonObject json(bool cpu) const
    {
        auto ms = [cpu](const Span& s) { return cpu ? s.cpuMs : s.wallMs; };
        return {{QStringLiteral("key_set_1_ms"), ms(keySet1)}, {QStringLiteral("key_set_2_ms"), ms(keySet2)},
                {QStringLiteral("main_query_ms"), ms(main)},   {QStringLiteral("records_queries_ms"), ms(records)},
                {QStringLiteral("layout_ms"), ms(layout)},     {QStringLiteral("pdf_ms"), ms(pdf)},
                {QStringLiteral("total_ms"), ms(total)}};
    }
};

Phases bestOf(const std::vector<Phases>& runs)
{
    Phases b;
    for (Span* s : {&b.keySet1, &b.keySet2, &b.main, &b.records, &b.layout, &b.pdf, &b.total})
        *s = Span::worst();
    for (const Phases& r : runs) {
        b.keySet1.keepBest(r.keySet1);
        b.keySet2.keepBest(r.keySet2);
        b.main.keepBest(r.main);
        b.records.keepBest(r.records);
        b.layout.keepBest(r.layout);
        b.pdf.keepBest(r.pdf);
        b.total.keepBest(r.total);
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
    const Stamp start = now();
    const auto connection = openSession(dbPath, filter.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros);
    const Span startup = between(start, now());

    // The group-header handler opens the records query; timing it from outside
    // splits the layout pass into its own work and the records queries.
    Span records;
    int recordsOpens = 0;
    qint64 recordsRows = 0;
    report.ppRelatorio().setHandler(QStringLiteral("ppGroupHeaderBand1BeforePrint"), [&] {
        const Stamp t0 = now();
        const bool opens = !report.ppRelatorio().reprintingGroupHeader();
        report.ppGroupHeaderBand1BeforePrint();
        records += between(t0, now());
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
        records = {};
        recordsOpens = 0;
        recordsRows = 0;
        document.reset();
        const Stamp t0 = now();
        bindFiltro(data.Q_InsereOP, filter);
        data.Q_InsereOP.execSQL();
        const Stamp t1 = now();
        data.Q_InsereRegistroAbate.execSQL();
        const Stamp t2 = now();
        data.Q_Relatorio.close();
        bindFiltro(data.Q_Relatorio, filter);
        data.Q_Relatorio.open();
        const Stamp t3 = now();
        report.oldTipo.clear();
        document = report.run();
        const Stamp t4 = now();
        report::writePdf(*document, pdfPath);
        const Stamp t5 = now();
        r.keySet1 = between(t0, t1);
        r.keySet2 = between(t1, t2);
        r.main = between(t2, t3);
        r.records = records;
        r.layout = between(t3, t4) - records;
        r.pdf = between(t4, t5);
        r.total = between(t0, t5);
        runs.push_back(r);
        mainRows = data.Q_Relatorio.recordCount();
    }

    const std::size_t displayBytes = document->memoryUsed();
    const Scene scene = captureScene(*document, report.ppRelatorio().design());
    saveScene(scene, scenePath);

    const Phases best = bestOf(runs);
    QJsonObject out;
    out.insert(QStringLiteral("best"), best.json(true));
    out.insert(QStringLiteral("best_wall"), best.json(false));
    out.insert(QStringLiteral("first"), runs.front().json(true));
    out.insert(QStringLiteral("first_wall"), runs.front().json(false));
    out.insert(QStringLiteral("reps"), reps);
    out.insert(QStringLiteral("startup_ms"), startup.cpuMs);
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

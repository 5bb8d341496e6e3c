// The module's own path, timed phase by phase: key sets, main query, records
// queries (opened by the group-header handler while the layout pass runs),
// layout pass, PDF writing.

#include "bench/bench.h"

#include "forms/preview7.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_viewer.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"

#include <QEvent>
#include <QFileInfo>
#include <QTimer>

namespace kavro::bench {

// Keeps each phase's best on its own, so the result can mix phases from different runs. total is
// the best single total, not the sum of the phase bests.
void Phases::keepBest(const Phases& o)
{
    keySet1.keepBest(o.keySet1);
    keySet2.keepBest(o.keySet2);
    main.keepBest(o.main);
    records.keepBest(o.records);
    layout.keepBest(o.layout);
    pdf.keepBest(o.pdf);
    total.keepBest(o.total);
}

// Seven worst spans, one per phase in declaration order, as the starting value that keepBest folds
// measured runs into.
Phases Phases::worst()
{
    const Span w = Span::worst();
    return {w, w, w, w, w, w, w};
}

// One flag picks CPU or wall time for every field, so a single object never mixes the two.
QJsonObject Phases::json(bool cpu) const
{
    auto ms = [cpu](const Span& s) { return cpu ? s.cpuMs : s.wallMs; };
    return {{QStringLiteral("key_set_1_ms"), ms(keySet1)}, {QStringLiteral("key_set_2_ms"), ms(keySet2)},
            {QStringLiteral("main_query_ms"), ms(main)},   {QStringLiteral("records_queries_ms"), ms(records)},
            {QStringLiteral("layout_ms"), ms(layout)},     {QStringLiteral("pdf_ms"), ms(pdf)},
            {QStringLiteral("total_ms"), ms(total)}};
}

// pages is not a best; it takes the count from the latest run passed in.
void PreviewTimes::keepBest(const PreviewTimes& o)
{
    firstPage.keepBest(o.firstPage);
    lastPage.keepBest(o.lastPage);
    headless.keepBest(o.headless);
    pages = o.pages;
}

PreviewTimes PreviewTimes::worst()
{
    const Span w = Span::worst();
    return {w, w, w, 0};
}

QJsonObject PreviewTimes::json() const
{
    return {{QStringLiteral("pages"), pages},
            {QStringLiteral("first_page_wall_ms"), firstPage.wallMs},
            {QStringLiteral("first_page_cpu_ms"), firstPage.cpuMs},
            {QStringLiteral("last_page_wall_ms"), lastPage.wallMs},
            {QStringLiteral("last_page_cpu_ms"), lastPage.cpuMs},
            {QStringLiteral("headless_layout_wall_ms"), headless.wallMs},
            {QStringLiteral("headless_layout_cpu_ms"), headless.cpuMs}};
}

namespace {

// Notes when the viewer first paints a page.
class FirstPaint : public QObject {
public:
    // start is held by reference, so the paint reads the stamp the caller sets after building this
    // object.
    FirstPaint(report::ReportViewer* viewer, const Stamp& start, Span& at)
        : viewer_(viewer), start_(start), at_(at)
    {
        viewer->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Paints before the viewer has any page are skipped, and seen_ keeps only the first paint
        // with pages, so later repaints leave the time alone.
        if (!seen_ && e->type() == QEvent::Paint && viewer_->pageCount() > 0) {
            seen_ = true;
            at_ = between(start_, now());
        }
        // Returning false lets the viewport paint as usual; the filter only watches.
        return false;
    }

private:
    report::ReportViewer* viewer_;
    const Stamp& start_;
    Span& at_;
    bool seen_ = false;
};

// Binds the four filter values by name; company, order and destination go in as doubles.
void bindFiltro(data::Query& q, const Filter& f)
{
    q.setParamDouble(QStringLiteral("codigo_empresa"), double(f.company));
    q.setParamDate(QStringLiteral("data"), f.date);
    q.setParamDouble(QStringLiteral("sequencial_pedido"), double(f.order));
    q.setParamDouble(QStringLiteral("id_destino_abate"), double(f.destination));
}

} // namespace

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

struct ReportRunner::Private {
    Filter filter;
    std::unique_ptr<data::Connection> connection;
    std::unique_ptr<pre_embarque::PreEmbarqueData> data;
    std::unique_ptr<pre_embarque::PreEmbarqueReport> report;
    std::shared_ptr<report::Document> document;
    // Sums every handler call within one runOnce, reprints included. recordsOpens and recordsRows
    // count only the calls that open the query.
    Span records;
    int recordsOpens = 0;
    qint64 recordsRows = 0;
    QString pdfPath;
};

ReportRunner::ReportRunner(const QString& dbPath, const Filter& filter) : d(std::make_unique<Private>())
{
    d->filter = filter;
    d->connection = openSession(dbPath, filter.user);
    d->data = std::make_unique<pre_embarque::PreEmbarqueData>(d->connection.get());
    d->report = std::make_unique<pre_embarque::PreEmbarqueReport>(d->data->Q_Relatorio, d->data->Q_Registros);
    // The group-header handler opens the records query; timing it from
    // outside splits the layout pass into its own work and the records queries.
    auto& report = *d->report;
    report.ppRelatorio().setHandler(QStringLiteral("ppGroupHeaderBand1BeforePrint"), [this, &report] {
        const Stamp t0 = now();
        // Read before the handler runs. A reprinted group header still adds its time to records
        // but is not counted as an open or for its rows.
        const bool opens = !report.ppRelatorio().reprintingGroupHeader();
        report.ppGroupHeaderBand1BeforePrint();
        d->records += between(t0, now());
        if (opens) {
            ++d->recordsOpens;
            // Read after the handler has opened the records query, so it is that group's row
            // count.
            d->recordsRows += d->data->Q_Registros.recordCount();
        }
    });
}

ReportRunner::~ReportRunner() = default;

Phases ReportRunner::runOnce(const QString& pdfPath)
{
    auto& data = *d->data;
    // The counters and the previous document are reset, so each call measures only its own run.
    d->records = {};
    d->recordsOpens = 0;
    d->recordsRows = 0;
    d->document.reset();
    d->pdfPath = pdfPath;

    const Stamp t0 = now();
    bindFiltro(data.Q_InsereOP, d->filter);
    data.Q_InsereOP.execSQL();
    const Stamp t1 = now();
    data.Q_InsereRegistroAbate.execSQL();
    const Stamp t2 = now();
    // Closed before rebinding, so open starts from a closed query on every run.
    data.Q_Relatorio.close();
    bindFiltro(data.Q_Relatorio, d->filter);
    data.Q_Relatorio.open();
    const Stamp t3 = now();
    // Cleared before every layout pass, so each pass starts from the same state rather than from
    // what the last pass left.
    d->report->oldTipo.clear();
    d->document = d->report->run();
    const Stamp t4 = now();
    report::writePdf(*d->document, pdfPath);
    const Stamp t5 = now();

    Phases r;
    r.keySet1 = between(t0, t1);
    r.keySet2 = between(t1, t2);
    r.main = between(t2, t3);
    r.records = d->records;
    // The records handler runs inside run(), between t3 and t4, so its time is taken out here and
    // reported as its own phase.
    r.layout = between(t3, t4) - d->records;
    r.pdf = between(t4, t5);
    r.total = between(t0, t5);
    return r;
}

PreviewTimes ReportRunner::previewOnce()
{
    auto& data = *d->data;
    bindFiltro(data.Q_InsereOP, d->filter);
    data.Q_InsereOP.execSQL();
    data.Q_InsereRegistroAbate.execSQL();
    data.Q_Relatorio.close();
    bindFiltro(data.Q_Relatorio, d->filter);
    data.Q_Relatorio.open();
    report::Report& report = d->report->ppRelatorio();

    PreviewTimes t;
    {
        d->report->oldTipo.clear();
        report.setDeviceType(report::DeviceType::Screen);
        forms::TCF_Preview7 window;
        Stamp start;
        // FirstPaint reads start by reference, and start is only assigned just before Execute, so
        // building the window is not timed.
        FirstPaint firstPaint(window.ppViewer1, start, t.firstPage);
        const auto ready = QObject::connect(&report, &report::Report::documentReady, &window, [&] {
            t.lastPage = between(start, now());
            t.pages = report.document() ? report.document()->pageCount() : 0;
            // The close is queued on a zero-delay timer rather than called inside the signal, so
            // it runs after the documentReady handlers return.
            QTimer::singleShot(0, &window, &QWidget::close);
        });
        start = now();
        window.Execute(report);
        // Disconnected before window and t go out of scope.
        QObject::disconnect(ready);
    }
    d->report->oldTipo.clear();
    const Stamp h0 = now();
    // A second layout pass with no window, timed on its own for comparison with the preview.
    d->document = report.run();
    t.headless = between(h0, now());
    return t;
}

// Dereferences the document, so runOnce or previewOnce must have run first. pdf_bytes reads the
// path that the last runOnce wrote.
QJsonObject ReportRunner::facts() const
{
    return {{QStringLiteral("pages"), d->document->pageCount()},
            {QStringLiteral("main_rows"), d->data->Q_Relatorio.recordCount()},
            {QStringLiteral("records_opens"), d->recordsOpens},
            {QStringLiteral("records_rows"), double(d->recordsRows)},
            {QStringLiteral("display_list_bytes"), double(d->document->memoryUsed())},
            {QStringLiteral("pdf_bytes"), double(QFileInfo(d->pdfPath).size())}};
}

QJsonArray ReportRunner::frontEnd(int reps) const
{
    auto& q = *d->data;
    return frontEndCost(*d->connection,
                        {{QStringLiteral("Q_Empresa"), &q.Q_Empresa},
                         {QStringLiteral("Q_Destino"), &q.Q_Destino},
                         {QStringLiteral("Q_InsereOP"), &q.Q_InsereOP},
                         {QStringLiteral("Q_InsereRegistroAbate"), &q.Q_InsereRegistroAbate},
                         {QStringLiteral("Q_Relatorio"), &q.Q_Relatorio},
                         {QStringLiteral("Q_Registros"), &q.Q_Registros}},
                        reps);
}

Scene ReportRunner::scene()
{
    // Needs a document from an earlier run, as facts does.
    return captureScene(*d->document, d->report->ppRelatorio().design());
}

} // namespace kavro::bench

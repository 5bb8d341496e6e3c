// The PDF export as `kavro-r213 export --pdf` runs it, in one process from the
// session's opening to the written file: key sets and main query, the layout
// pass with its records queries, the pages drawn into the PDF (in parts on
// worker threads, or on one thread as the comparison) and the bookmarks.
// Wall time against the process's CPU time (every thread) says how much of
// the work ran on both cores at once.

#include "bench/bench.h"

#include "platform/data/connection.h"
#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"

#include <QFileInfo>

#include <sys/resource.h>
#include <time.h>

namespace kavro::bench {

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

QJsonObject exportOnce(const QString& dbPath, const Filter& filter, const QString& pdfPath, int parts)
{
    const double thread0 = threadCpuMs();
    const Stamp t0 = now();
    const auto connection = openSession(dbPath, filter.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    data.run({double(filter.company), filter.date, double(filter.destination), double(filter.order)});
    pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros, &data.Q_Cabecalho);
    report.oldTipo.clear();
    const auto document = report.run();
    const Stamp t1 = now();
    report::writePdf(*document, pdfPath, {}, parts);
    const Stamp t2 = now();
    const double thisThread = threadCpuMs() - thread0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const Span total = between(t0, t2);
    const Span pdf = between(t1, t2);
    return {{QStringLiteral("pages"), document->pageCount()},
            {QStringLiteral("parts"), parts},
            {QStringLiteral("wall_ms"), total.wallMs},
            {QStringLiteral("cpu_ms"), total.cpuMs},
            {QStringLiteral("pdf_wall_ms"), pdf.wallMs},
            {QStringLiteral("pdf_cpu_ms"), pdf.cpuMs},
            // The calling thread's own share: data, layout, the join; the
            // rest ran on the drawing threads.
            {QStringLiteral("calling_thread_cpu_ms"), thisThread},
            {QStringLiteral("peak_rss_kib"), double(usage.ru_maxrss)},
            {QStringLiteral("pdf_bytes"), double(QFileInfo(pdfPath).size())}};
}

} // namespace kavro::bench

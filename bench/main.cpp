// kavro-bench: see bench/run.sh for the one command that runs it.
//
//   kavro-bench run [--reps N] [--work DIR] [--out FILE] DB...
//       for each database two child processes: "memory" runs the report once
//       through the module (its peak resident memory is the report's alone);
//       "measure" runs the report and both limits in turn, N times each, so
//       that a busy machine slows all three alike; the best run of each counts.
//       Prints the table and writes the results file.
//   kavro-bench company-db SOURCE TARGET [--company N] [--market-products N]
//       one plant's share of a demo database (the smallest scale), keeping
//       only N products of the export-market catalogue
//   kavro-bench memory --db DB --pdf FILE --result FILE
//   kavro-bench measure --db DB --reps N --pdf FILE --result FILE
//   kavro-bench preview --db DB --reps N --result FILE
//       the report in the module's preview window (offscreen), N times after
//       a warm-up: time to the first painted page and to the last page, and
//       the headless layout of the same report; "run" does this for the last
//       (largest) database
//   kavro-bench outline-search --db DB [--reps N] --work DIR --result FILE
//       outline, bookmarks and search on the report (bench/outline_search.cpp)
//   kavro-bench sheet --db DB [--reps N] --work DIR --result FILE
//       the spreadsheet beside the PDF and the archival PDF (bench/sheet_export.cpp)
//   kavro-bench export --db DB [--reps N] --work DIR --result FILE
//       the PDF export of the report (what `kavro-r213 export --pdf` does), N
//       times each in a child process, with the pages drawn in parts on both
//       cores and, for comparison, on one thread: "export wall/CPU" of the
//       best run of each; then the preview's first page as "preview" measures it
//   kavro-bench export-once --db DB --pdf FILE --parts N --result FILE
//       one such export (parts 0: as the module chooses)
//   kavro-bench server-load FILE URL --user NAME
//       copies a demo database file into a new database on a PostgreSQL server
//   kavro-bench server --reps N --user NAME --admin NAME --out FILE (FILE URL)...
//       the server column: the data part through the module's server engine
//       as NAME, the plain-SQL limit as the server's superuser ADMIN and the
//       data part on the FILE; their ratios

#include "bench/bench.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace kavro::bench {
namespace {

struct Args {
    QStringList positional;
    QHash<QString, QString> options;

    Args(const QStringList& list, int from)
    {
        for (int i = from; i < list.size(); ++i) {
            if (list[i].startsWith(QLatin1String("--"))) {
                if (i + 1 >= list.size())
                    throw std::runtime_error("option " + list[i].toStdString() + " needs a value");
                options.insert(list[i].mid(2), list[i + 1]);
                ++i;
            } else {
                positional << list[i];
            }
        }
    }
    QString required(const QString& name) const
    {
        if (!options.contains(name))
            throw std::runtime_error("missing --" + name.toStdString());
        return options.value(name);
    }
    int integer(const QString& name, int fallback) const
    {
        if (!options.contains(name))
            return fallback;
        bool ok = false;
        const int v = options.value(name).toInt(&ok);
        if (!ok || v < 1)
            throw std::runtime_error("--" + name.toStdString() + " needs a positive number");
        return v;
    }
};

void writeJson(const QString& path, const QJsonObject& o)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QJsonDocument(o).toJson()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs this program with `args` in a child process; returns the child's own
// peak resident set in KiB.
long runChild(const QStringList& args)
{
    std::vector<std::string> storage;
    storage.push_back("/proc/self/exe");
    for (const QString& a : args)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start a child process");
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("child '" + args.join(QLatin1Char(' ')).toStdString() + "' failed");
    return usage.ru_maxrss;
}

double num(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toDouble();
}

QString fmt(double v, int decimals = 1)
{
    return QString::number(v, 'f', decimals);
}

QString verdict(bool ok)
{
    return ok ? QStringLiteral("holds") : QStringLiteral("MISSED");
}

int runAll(const Args& args)
{
    if (args.positional.isEmpty())
        throw std::runtime_error("name at least one database");
    const int reps = args.integer(QStringLiteral("reps"), 3);
    const QString work = args.options.value(QStringLiteral("work"), QDir::tempPath() + QStringLiteral("/kavro-bench"));
    const QString out = args.options.value(QStringLiteral("out"), QStringLiteral("results.json"));
    QDir().mkpath(work);

    constexpr double kRssBaseKiB = 64 * 1024, kRssPerPageKiB = 40;
    QJsonArray scales;
    struct Row {
        double cartons, pages, k1, k2, main, rec, layout, pdf, total, totalWall, perPage, rssKiB;
        double data, dataLimit, draw, drawLimit, rssLimitKiB;
    };
    std::vector<Row> rows;
    for (const QString& db : args.positional) {
        const QString base = work + QLatin1Char('/') + QFileInfo(db).completeBaseName();
        std::fprintf(stderr, "kavro-bench: %s ...\n", qPrintable(db));
        const QJsonObject size = describeDatabase(db);
        const long rss = runChild({QStringLiteral("memory"), QStringLiteral("--db"), db, QStringLiteral("--pdf"),
                                   base + QStringLiteral(".memory.pdf"), QStringLiteral("--result"),
                                   base + QStringLiteral(".memory.json")});
        runChild({QStringLiteral("measure"), QStringLiteral("--db"), db, QStringLiteral("--reps"),
                  QString::number(reps), QStringLiteral("--pdf"), base + QStringLiteral(".pdf"),
                  QStringLiteral("--result"), base + QStringLiteral(".measure.json")});
        const QJsonObject report = readJson(base + QStringLiteral(".measure.json"));
        const QJsonObject best = report.value(QLatin1String("best")).toObject();
        const QJsonObject dataLimit = report.value(QLatin1String("data_limit")).toObject();
        const QJsonObject drawLimit = report.value(QLatin1String("drawing_limit")).toObject();

        Row r{};
        r.cartons = num(size, "cartons");
        r.pages = num(report, "pages");
        r.k1 = num(best, "key_set_1_ms");
        r.k2 = num(best, "key_set_2_ms");
        r.main = num(best, "main_query_ms");
        r.rec = num(best, "records_queries_ms");
        r.layout = num(best, "layout_ms");
        r.pdf = num(best, "pdf_ms");
        r.total = num(best, "total_ms");
        r.totalWall = num(report.value(QLatin1String("best_wall")).toObject(), "total_ms");
        r.perPage = r.pages > 0 ? r.total / r.pages : 0;
        r.rssKiB = double(rss);
        r.data = r.k1 + r.k2 + r.main + r.rec;
        // Both sides as the sum of each phase's best run.
        r.dataLimit = num(dataLimit, "key_set_1_ms") + num(dataLimit, "key_set_2_ms") + num(dataLimit, "main_query_ms")
                      + num(dataLimit, "records_queries_ms");
        r.draw = r.layout + r.pdf;
        r.drawLimit = num(drawLimit, "drawing_ms");
        r.rssLimitKiB = kRssBaseKiB + kRssPerPageKiB * r.pages;
        rows.push_back(r);

        // The limits must have read what the module read.
        const bool sameRows = num(report, "main_rows") == num(dataLimit, "main_rows")
                              && num(report, "records_opens") == num(dataLimit, "records_opens")
                              && num(report, "records_rows") == num(dataLimit, "records_rows");
        if (!sameRows)
            std::fprintf(stderr, "kavro-bench: warning: %s: the plain statements read other rows than the module\n",
                         qPrintable(db));

        QJsonObject scale;
        scale.insert(QStringLiteral("database"), db);
        scale.insert(QStringLiteral("size"), size);
        scale.insert(QStringLiteral("measured"), report);
        scale.insert(QStringLiteral("single_run"), readJson(base + QStringLiteral(".memory.json")));
        scale.insert(QStringLiteral("report_peak_rss_kib"), double(rss));
        scale.insert(QStringLiteral("same_rows_as_limit"), sameRows);
        scale.insert(QStringLiteral("targets"),
                     QJsonObject{{QStringLiteral("data_ratio"), r.data / r.dataLimit},
                                 {QStringLiteral("drawing_ratio"), r.draw / r.drawLimit},
                                 {QStringLiteral("ms_per_page"), r.perPage},
                                 {QStringLiteral("rss_limit_kib"), r.rssLimitKiB}});
        scales.append(scale);
    }

    // The table, as Markdown.
    const long cores = long(std::thread::hardware_concurrency());
    const double memGiB = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE)) / double(1 << 30);
    std::printf("%s, %ld cores, %.0f GiB; CPU milliseconds, best of %d runs (wall time of that total beside it)\n\n",
                qPrintable(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))), cores, memGiB, reps);
    std::printf("| cartons | pages | key set 1 | key set 2 | main query | records queries | layout | PDF | total "
                "| (wall) | ms/page | peak RSS |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows)
        std::printf("| %.0f | %.0f | %s | %s | %s | %s | %s | %s | %s | (%s) | %s | %s MiB |\n", r.cartons, r.pages,
                    qPrintable(fmt(r.k1)), qPrintable(fmt(r.k2)), qPrintable(fmt(r.main)), qPrintable(fmt(r.rec)),
                    qPrintable(fmt(r.layout)), qPrintable(fmt(r.pdf)), qPrintable(fmt(r.total)),
                    qPrintable(fmt(r.totalWall)), qPrintable(fmt(r.perPage, 2)), qPrintable(fmt(r.rssKiB / 1024)));
    std::printf("\n| cartons | data part / data limit | ratio (≤ 1.1) | layout + PDF / drawing limit | ratio (≤ 1.5) "
                "| peak RSS / 64 MiB + 40 KiB per page |\n|---:|---:|---:|---:|---:|---:|\n");
    bool dataOk = true, drawOk = true, rssOk = true;
    for (const Row& r : rows) {
        const bool d = r.data <= 1.1 * r.dataLimit, g = r.draw <= 1.5 * r.drawLimit, m = r.rssKiB <= r.rssLimitKiB;
        dataOk = dataOk && d;
        drawOk = drawOk && g;
        rssOk = rssOk && m;
        std::printf("| %.0f | %s / %s ms | %s %s | %s / %s ms | %s %s | %s / %s MiB %s |\n", r.cartons,
                    qPrintable(fmt(r.data)), qPrintable(fmt(r.dataLimit)), qPrintable(fmt(r.data / r.dataLimit, 2)),
                    qPrintable(verdict(d)), qPrintable(fmt(r.draw)), qPrintable(fmt(r.drawLimit)),
                    qPrintable(fmt(r.draw / r.drawLimit, 2)), qPrintable(verdict(g)), qPrintable(fmt(r.rssKiB / 1024)),
                    qPrintable(fmt(r.rssLimitKiB / 1024)), qPrintable(verdict(m)));
    }
    // The front end per statement: its cost once, and how often one report
    // run (a fresh session) compiled and ran each statement, per database.
    std::printf("\nFront end per statement (CPU µs, best of 20; compiled / run in one report run, per database):\n\n"
                "| statement | parse | analysis | print | front end |");
    for (const QString& db : args.positional)
        std::printf(" %s |", qPrintable(QFileInfo(db).completeBaseName()));
    std::printf("\n|---|---:|---:|---:|---:|");
    for (qsizetype i = 0; i < args.positional.size(); ++i)
        std::printf("---:|");
    std::printf("\n");
    const QJsonArray firstCosts = scales.first().toObject().value(QLatin1String("single_run")).toObject()
                                      .value(QLatin1String("front_end")).toArray();
    for (qsizetype i = 0; i < firstCosts.size(); ++i) {
        const QJsonObject c = firstCosts[i].toObject();
        std::printf("| %s | %s | %s | %s | %s |", qPrintable(c.value(QLatin1String("statement")).toString()),
                    qPrintable(fmt(num(c, "parse_us"), 0)), qPrintable(fmt(num(c, "analysis_us"), 0)),
                    qPrintable(fmt(num(c, "print_us"), 0)), qPrintable(fmt(num(c, "front_end_us"), 0)));
        for (const QJsonValue& scale : std::as_const(scales)) {
            const QJsonObject same = scale.toObject().value(QLatin1String("single_run")).toObject()
                                         .value(QLatin1String("front_end")).toArray().at(i).toObject();
            std::printf(" %.0f / %.0f |", num(same, "compiled"), num(same, "run"));
        }
        std::printf("\n");
    }

    const double growth = rows.front().perPage > 0 ? rows.back().perPage / rows.front().perPage : 0;
    const bool linearOk = growth <= 1.5;
    std::printf("\nTime per page, largest over smallest database: %s (≤ 1.5) %s\n", qPrintable(fmt(growth, 2)),
                qPrintable(verdict(linearOk)));

    // The largest report in the preview window.
    const QString largest = args.positional.back();
    const QString previewResult = work + QLatin1Char('/') + QFileInfo(largest).completeBaseName()
                                  + QStringLiteral(".preview.json");
    std::fprintf(stderr, "kavro-bench: preview of %s ...\n", qPrintable(largest));
    runChild({QStringLiteral("preview"), QStringLiteral("--db"), largest, QStringLiteral("--reps"),
              QString::number(reps), QStringLiteral("--result"), previewResult});
    const QJsonObject preview = readJson(previewResult);
    const double previewRatio = num(preview, "last_page_cpu_ms") / num(preview, "headless_layout_cpu_ms");
    const bool previewOk = previewRatio <= 1.2;
    std::printf("\nPreview window (offscreen) of the largest report, %.0f pages:\n\n"
                "| first page painted | last page | (wall) | headless layout | (wall) | last page / headless "
                "(≤ 1.2) |\n|---:|---:|---:|---:|---:|---:|\n"
                "| %s ms (%s ms wall) | %s | (%s) | %s | (%s) | %s %s |\n",
                num(preview, "pages"), qPrintable(fmt(num(preview, "first_page_cpu_ms"))),
                qPrintable(fmt(num(preview, "first_page_wall_ms"))), qPrintable(fmt(num(preview, "last_page_cpu_ms"))),
                qPrintable(fmt(num(preview, "last_page_wall_ms"))),
                qPrintable(fmt(num(preview, "headless_layout_cpu_ms"))),
                qPrintable(fmt(num(preview, "headless_layout_wall_ms"))), qPrintable(fmt(previewRatio, 2)),
                qPrintable(verdict(previewOk)));

    QJsonObject result;
    result.insert(QStringLiteral("date"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    result.insert(QStringLiteral("machine"), QJsonObject{{QStringLiteral("cores"), double(cores)},
                                                         {QStringLiteral("memory_gib"), std::round(memGiB)}});
    result.insert(QStringLiteral("reps"), reps);
    result.insert(QStringLiteral("filter"),
                  QJsonObject{{QStringLiteral("codigo_empresa"), 1}, {QStringLiteral("data"), QStringLiteral("2026-03-04")},
                              {QStringLiteral("id_destino_abate"), 2}, {QStringLiteral("sequencial_pedido"), 0}});
    result.insert(QStringLiteral("scales"), scales);
    result.insert(QStringLiteral("targets"),
                  QJsonObject{{QStringLiteral("data_within_1_1_of_limit"), dataOk},
                              {QStringLiteral("drawing_within_1_5_of_limit"), drawOk},
                              {QStringLiteral("time_per_page_growth"), growth},
                              {QStringLiteral("linear_within_1_5"), linearOk},
                              {QStringLiteral("rss_within_limit"), rssOk},
                              {QStringLiteral("preview_within_1_2_of_headless"), previewOk}});
    result.insert(QStringLiteral("preview"), preview);
    // The front end per statement on the largest database (each scale's own
    // counts are in its single_run).
    result.insert(QStringLiteral("front_end"), scales.last().toObject().value(QLatin1String("single_run")).toObject()
                                                   .value(QLatin1String("front_end")));
    writeJson(out, result);
    std::fprintf(stderr, "kavro-bench: results in %s\n", qPrintable(out));
    return 0;
}

// The machine's load averages (1, 5, 15 minutes), as uptime shows them.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The export drawn in parts against the export drawn on one thread, each
// run in its own process, alternating; the run with the shortest wall time of
// each counts (its own CPU time beside it). Then the preview's first page.
int runExport(const Args& args)
{
    const QString db = args.required(QStringLiteral("db"));
    const int reps = args.integer(QStringLiteral("reps"), 3);
    const QString work = args.required(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString loadBefore = loadAverage();
    QJsonObject best[2];
    for (int rep = 0; rep < reps; ++rep)
        for (int variant = 0; variant < 2; ++variant) {
            const QString parts = variant == 0 ? QStringLiteral("0") : QStringLiteral("1");
            const QString base = work + QStringLiteral("/export-parts-") + parts;
            std::fprintf(stderr, "kavro-bench: export of %s, %s, run %d ...\n", qPrintable(db),
                         variant == 0 ? "drawn in parts" : "drawn on one thread", rep + 1);
            runChild({QStringLiteral("export-once"), QStringLiteral("--db"), db, QStringLiteral("--pdf"),
                      base + QStringLiteral(".pdf"), QStringLiteral("--parts"), parts, QStringLiteral("--result"),
                      base + QStringLiteral(".json")});
            const QJsonObject run = readJson(base + QStringLiteral(".json"));
            if (best[variant].isEmpty() || num(run, "wall_ms") < num(best[variant], "wall_ms"))
                best[variant] = run;
        }
    const QString previewResult = work + QStringLiteral("/export-preview.json");
    std::fprintf(stderr, "kavro-bench: preview of %s ...\n", qPrintable(db));
    runChild({QStringLiteral("preview"), QStringLiteral("--db"), db, QStringLiteral("--reps"), QString::number(reps),
              QStringLiteral("--result"), previewResult});
    const QJsonObject preview = readJson(previewResult);
    const QString loadAfter = loadAverage();

    auto ratio = [](const QJsonObject& o) { return num(o, "wall_ms") / num(o, "cpu_ms"); };
    const double exportRatio = ratio(best[0]);
    const bool ratioOk = exportRatio <= 0.8;
    const bool firstPageOk = num(preview, "first_page_wall_ms") <= 100;
    std::printf("Export of %s to PDF, %.0f pages; best of %d runs each; load average %s before, %s after\n\n",
                qPrintable(QFileInfo(db).fileName()), num(best[0], "pages"), reps, qPrintable(loadBefore),
                qPrintable(loadAfter));
    std::printf("export wall/CPU: %s s / %s s = %s (≤ 0.8) %s\n", qPrintable(fmt(num(best[0], "wall_ms") / 1000)),
                qPrintable(fmt(num(best[0], "cpu_ms") / 1000)), qPrintable(fmt(exportRatio, 2)),
                qPrintable(verdict(ratioOk)));
    // What the wall time comes to when no other work waits for the cores: the
    // calling thread's CPU time, and the drawing threads' spread evenly over
    // the cores beside it.
    const double cores = std::max(1.0, double(std::thread::hardware_concurrency()));
    const double calling = num(best[0], "calling_thread_cpu_ms");
    const double critical = calling + (num(best[0], "cpu_ms") - calling) / cores;
    std::printf("  critical path (calling thread + drawing threads / %.0f cores): %s s = %s of the CPU time, what "
                "wall/CPU comes to on an idle machine\n",
                cores, qPrintable(fmt(critical / 1000)), qPrintable(fmt(critical / num(best[0], "cpu_ms"), 2)));
    std::printf("preview first page: %s ms wall (%s ms CPU) (≤ 100 ms) %s\n\n",
                qPrintable(fmt(num(preview, "first_page_wall_ms"))), qPrintable(fmt(num(preview, "first_page_cpu_ms"))),
                qPrintable(verdict(firstPageOk)));
    std::printf("| pages drawn | wall | CPU | wall/CPU | of it the PDF: wall | CPU | peak RSS | PDF |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int variant = 0; variant < 2; ++variant) {
        const QJsonObject& o = best[variant];
        std::printf("| %s | %s s | %s s | %s | %s s | %s s | %s MiB | %s MiB |\n",
                    variant == 0 ? "in parts, both cores" : "on one thread", qPrintable(fmt(num(o, "wall_ms") / 1000)),
                    qPrintable(fmt(num(o, "cpu_ms") / 1000)), qPrintable(fmt(ratio(o), 2)),
                    qPrintable(fmt(num(o, "pdf_wall_ms") / 1000)), qPrintable(fmt(num(o, "pdf_cpu_ms") / 1000)),
                    qPrintable(fmt(num(o, "peak_rss_kib") / 1024, 0)),
                    qPrintable(fmt(num(o, "pdf_bytes") / (1024 * 1024), 1)));
    }
    writeJson(args.required(QStringLiteral("result")),
              {{QStringLiteral("date"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
               {QStringLiteral("load_average_before"), loadBefore},
               {QStringLiteral("load_average_after"), loadAfter},
               {QStringLiteral("reps"), reps},
               {QStringLiteral("in_parts"), best[0]},
               {QStringLiteral("critical_path_ms"), critical},
               {QStringLiteral("one_thread"), best[1]},
               {QStringLiteral("preview"), preview},
               {QStringLiteral("targets"), QJsonObject{{QStringLiteral("export_wall_within_0_8_of_cpu"), ratioOk},
                                                       {QStringLiteral("first_page_within_100_ms"), firstPageOk}}}});
    return 0;
}

// The report and both limits in turn, `reps` times after one warm-up run of
// each; the best run of each counts.
QJsonObject measure(const QString& db, const Filter& filter, int reps, const QString& pdfPath)
{
    const QString limitPdf = pdfPath + QStringLiteral(".limit.pdf");
    ReportRunner runner(db, filter);
    const Phases cold = runner.runOnce(pdfPath);
    const Scene scene = runner.scene();
    DataLimit data(db, filter);
    DrawingLimit drawing(scene);
    data.runOnce();
    drawing.runOnce(limitPdf);

    Phases best = Phases::worst(), dataBest = Phases::worst();
    Span drawingBest = Span::worst(), existsBest = Span::worst();
    for (int rep = 0; rep < reps; ++rep) {
        best.keepBest(runner.runOnce(pdfPath));
        dataBest.keepBest(data.runOnce());
        drawingBest.keepBest(drawing.runOnce(limitPdf));
        if (rep < 3)
            existsBest.keepBest(data.runKeySet2WithExists());
    }
    QJsonObject dataJson = dataBest.json(true);
    for (const char* unused : {"layout_ms", "pdf_ms"})
        dataJson.remove(QLatin1String(unused));
    dataJson.insert(QStringLiteral("total_wall_ms"), dataBest.total.wallMs);
    dataJson.insert(QStringLiteral("key_set_2_with_exists_ms"), existsBest.cpuMs);
    const QJsonObject dataFacts = data.facts();
    for (auto it = dataFacts.begin(); it != dataFacts.end(); ++it)
        dataJson.insert(it.key(), it.value());

    QJsonObject out = runner.facts();
    out.insert(QStringLiteral("reps"), reps);
    out.insert(QStringLiteral("best"), best.json(true));
    out.insert(QStringLiteral("best_wall"), best.json(false));
    out.insert(QStringLiteral("cold"), cold.json(true));
    out.insert(QStringLiteral("texts"), scene.texts);
    out.insert(QStringLiteral("lines"), scene.lines);
    out.insert(QStringLiteral("rects"), scene.rects);
    out.insert(QStringLiteral("fonts"), int(scene.fonts.size()));
    out.insert(QStringLiteral("unmatched_fonts"), scene.unmatchedFonts);
    out.insert(QStringLiteral("data_limit"), dataJson);
    out.insert(QStringLiteral("drawing_limit"),
               QJsonObject{{QStringLiteral("drawing_ms"), drawingBest.cpuMs},
                           {QStringLiteral("drawing_wall_ms"), drawingBest.wallMs},
                           {QStringLiteral("pdf_bytes"), double(QFileInfo(limitPdf).size())}});
    return out;
}

int dispatch(const QStringList& argv)
{
    const QString command = argv.value(1);
    const Args args(argv, 2);
    if (command == QLatin1String("run"))
        return runAll(args);
    if (command == QLatin1String("company-db")) {
        if (args.positional.size() != 2)
            throw std::runtime_error("expected SOURCE and TARGET");
        const int products = args.options.contains(QStringLiteral("market-products"))
                                 ? args.integer(QStringLiteral("market-products"), 1)
                                 : -1;
        writeCompanyDatabase(args.positional[0], args.positional[1], args.integer(QStringLiteral("company"), 1),
                             products);
        return 0;
    }
    if (command == QLatin1String("server-load")) {
        if (args.positional.size() != 2)
            throw std::runtime_error("expected FILE and URL");
        loadServer(args.positional[0], args.positional[1], args.required(QStringLiteral("user")));
        return 0;
    }
    if (command == QLatin1String("server")) {
        QStringList files, urls;
        for (qsizetype i = 0; i + 1 < args.positional.size(); i += 2) {
            files << args.positional[i];
            urls << args.positional[i + 1];
        }
        if (files.isEmpty() || args.positional.size() % 2)
            throw std::runtime_error("expected FILE URL pairs");
        return runServer(files, urls, args.required(QStringLiteral("user")), args.required(QStringLiteral("admin")),
                         args.integer(QStringLiteral("reps"), 3), args.required(QStringLiteral("out")));
    }
    const Filter filter;
    if (command == QLatin1String("memory")) {
        ReportRunner runner(args.required(QStringLiteral("db")), filter);
        const Phases once = runner.runOnce(args.required(QStringLiteral("pdf")));
        QJsonObject o = runner.facts();
        o.insert(QStringLiteral("phases"), once.json(true));
        o.insert(QStringLiteral("phases_wall"), once.json(false));
        // After the run: how often one report run compiled and ran each statement.
        o.insert(QStringLiteral("front_end"), runner.frontEnd(20));
        writeJson(args.required(QStringLiteral("result")), o);
        return 0;
    }
    if (command == QLatin1String("preview")) {
        ReportRunner runner(args.required(QStringLiteral("db")), filter);
        runner.previewOnce(); // warm-up
        PreviewTimes best = PreviewTimes::worst();
        for (int rep = 0, reps = args.integer(QStringLiteral("reps"), 3); rep < reps; ++rep)
            best.keepBest(runner.previewOnce());
        writeJson(args.required(QStringLiteral("result")), best.json());
        return 0;
    }
    if (command == QLatin1String("measure")) {
        writeJson(args.required(QStringLiteral("result")),
                  measure(args.required(QStringLiteral("db")), filter, args.integer(QStringLiteral("reps"), 7),
                          args.required(QStringLiteral("pdf"))));
        return 0;
    }
    if (command == QLatin1String("export"))
        return runExport(args);
    if (command == QLatin1String("export-once")) {
        writeJson(args.required(QStringLiteral("result")),
                  exportOnce(args.required(QStringLiteral("db")), filter, args.required(QStringLiteral("pdf")),
                             args.options.value(QStringLiteral("parts")).toInt()));
        return 0;
    }
    if (command == QLatin1String("outline-search")) {
        writeJson(args.required(QStringLiteral("result")),
                  measureOutlineSearch(args.required(QStringLiteral("db")), filter,
                                       args.integer(QStringLiteral("reps"), 5), args.required(QStringLiteral("work"))));
        return 0;
    }
    if (command == QLatin1String("sheet")) {
        writeJson(args.required(QStringLiteral("result")),
                  measureSheet(args.required(QStringLiteral("db")), filter, args.integer(QStringLiteral("reps"), 5),
                               args.required(QStringLiteral("work"))));
        return 0;
    }
    throw std::runtime_error(
        "usage: kavro-bench run|company-db|memory|measure|preview|export|export-once|outline-search|sheet|server-load|server "
        "... "
        "(see bench/run.sh)");
}

} // namespace
} // namespace kavro::bench

int main(int argc, char** argv)
{
    // Headless: fonts, PDF and the preview window need a GUI application,
    // never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the preview window is a widget
    try {
        return kavro::bench::dispatch(QCoreApplication::arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavro-bench: %s\n", e.what());
        return 1;
    }
}

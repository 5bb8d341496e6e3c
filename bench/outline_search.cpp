// What the outline, the PDF bookmarks and text search cost on the demo report:
//
//   kavro-bench outline-search --db DB [--reps N] --work DIR --result FILE
//
// Layout and PDF are timed with the design's outline nodes off and on (the
// records queries, which run inside the layout pass, taken out as in "run"),
// the bookmark step on its own (the written pages copied with the outline
// appended), and search over every page: a fresh search (each distinct text
// folded once, then every page scanned) and a further one. CPU milliseconds,
// best of N. It also checks the results: the PDF's bookmarks (qpdf --json)
// against the outline, and searched traceability codes against the pages
// pdftotext reads them on.

#include "bench/bench.h"

#include "platform/data/connection.h"
#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "platform/report/pdf_outline.h"
#include "platform/report/text_search.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace kavro::bench {

namespace {

QByteArray runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return p.readAllStandardOutput();
}

} // namespace

QJsonObject measureOutlineSearch(const QString& dbPath, const Filter& filter, int reps, const QString& workDir)
{
    QDir().mkpath(workDir);
    const auto connection = openSession(dbPath, filter.user);
    pre_embarque::PreEmbarqueData data(connection.get());
    data.run({double(filter.company), filter.date, double(filter.destination), double(filter.order)});
    pre_embarque::PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros);
    Span records;
    report.ppRelatorio().setHandler(QStringLiteral("ppGroupHeaderBand1BeforePrint"), [&] {
        const Stamp t0 = now();
        report.ppGroupHeaderBand1BeforePrint();
        records += between(t0, now());
    });
    auto& group = report.ppRelatorio().design().groups.at(0);

    const QString plainPdf = QDir(workDir).filePath(QStringLiteral("outline-off.pdf"));
    const QString markedPdf = QDir(workDir).filePath(QStringLiteral("outline-on.pdf"));
    Span layoutOff = Span::worst(), pdfOff = Span::worst(), layoutOn = Span::worst(), pdfOn = Span::worst();
    Span bookmarks = Span::worst(), firstSearch = Span::worst(), nextSearch = Span::worst();
    std::shared_ptr<report::Document> doc;
    QString code;
    std::vector<int> codePages;
    for (int rep = 0; rep < reps; ++rep) {
        for (const bool nodes : {false, true}) {
            group.outline.create = nodes;
            records = {};
            report.oldTipo.clear();
            const Stamp t0 = now();
            doc = report.run();
            const Stamp t1 = now();
            report::writePdf(*doc, nodes ? markedPdf : plainPdf);
            const Stamp t2 = now();
            (nodes ? layoutOn : layoutOff).keepBest(between(t0, t1) - records);
            (nodes ? pdfOn : pdfOff).keepBest(between(t1, t2));
        }
        {
            QFile out(QDir(workDir).filePath(QStringLiteral("bookmarks.pdf")));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error("cannot write the bookmark copy");
            const Stamp t0 = now();
            report::copyPdfWithBookmarks(plainPdf, doc->outline(), out);
            bookmarks.keepBest(between(t0, now()));
        }
        if (code.isEmpty()) {
            // A production batch's traceability code from the middle page.
            static const QRegularExpression batch(QStringLiteral("^\\d{4}-\\d{6}-\\d{2}$"));
            for (const QString& t : doc->pageTexts(doc->pageCount() / 2))
                if (batch.match(t).hasMatch())
                    code = t;
        }
        report::TextSearch search(doc);
        const Stamp s0 = now();
        codePages = search.pagesContaining(code);
        const Stamp s1 = now();
        search.pagesContaining(QStringLiteral("síntese de desossa"));
        const Stamp s2 = now();
        firstSearch.keepBest(between(s0, s1));
        nextSearch.keepBest(between(s1, s2));
    }

    // Checks of what was measured.
    QJsonArray outline;
    for (const auto& e : doc->outline())
        outline.append(QJsonArray{e.title, e.page + 1});
    QJsonArray bookmarked;
    for (const QJsonValue& v : QJsonDocument::fromJson(runProgram(QStringLiteral("qpdf"),
                                                                  {QStringLiteral("--json"),
                                                                   QStringLiteral("--json-key=outlines"), markedPdf}))
                                   .object()
                                   .value(QStringLiteral("outlines"))
                                   .toArray())
        bookmarked.append(QJsonArray{v.toObject().value(QStringLiteral("title")).toString(),
                                     v.toObject().value(QStringLiteral("destpageposfrom1")).toInt()});
    const QStringList pdfPages = QString::fromUtf8(runProgram(QStringLiteral("pdftotext"), {markedPdf, QStringLiteral("-")}))
                                     .split(QLatin1Char('\f'));
    std::vector<int> pdftotextPages;
    for (int i = 0; i < doc->pageCount() && i < pdfPages.size(); ++i)
        if (pdfPages[i].contains(code))
            pdftotextPages.push_back(i);
    const auto& nodes = doc->outline();
    const std::size_t probe = std::min<std::size_t>(1999, nodes.size() - 1);
    const bool probeShown = doc->pageTexts(nodes[probe].page).join(QLatin1Char(' ')).contains(
        nodes[probe].title.section(QStringLiteral(" - "), 1));

    const double base = layoutOff.cpuMs + pdfOff.cpuMs;
    const double added = std::max(0.0, layoutOn.cpuMs - layoutOff.cpuMs) + bookmarks.cpuMs;
    return {{QStringLiteral("pages"), doc->pageCount()},
            {QStringLiteral("outline_nodes"), int(nodes.size())},
            {QStringLiteral("layout_ms"), layoutOff.cpuMs},
            {QStringLiteral("pdf_ms"), pdfOff.cpuMs},
            {QStringLiteral("layout_with_outline_ms"), layoutOn.cpuMs},
            {QStringLiteral("pdf_with_bookmarks_ms"), pdfOn.cpuMs},
            {QStringLiteral("bookmark_step_ms"), bookmarks.cpuMs},
            {QStringLiteral("added_ms"), added},
            {QStringLiteral("added_share"), added / base},
            {QStringLiteral("whole_run_share"), (layoutOn.cpuMs + pdfOn.cpuMs) / base - 1},
            {QStringLiteral("first_search_ms"), firstSearch.cpuMs},
            {QStringLiteral("next_search_ms"), nextSearch.cpuMs},
            {QStringLiteral("searched_code"), code},
            {QStringLiteral("code_pages"), int(codePages.size())},
            {QStringLiteral("search_equals_pdftotext"), codePages == pdftotextPages},
            {QStringLiteral("bookmarks_equal_outline"), bookmarked == outline},
            {QStringLiteral("probe_node"), int(probe + 1)},
            {QStringLiteral("probe_page"), nodes[probe].page + 1},
            {QStringLiteral("probe_page_shows_product"), probeShown},
            {QStringLiteral("pdf_bytes_added"), double(QFileInfo(markedPdf).size() - QFileInfo(plainPdf).size())}};
}

} // namespace kavro::bench

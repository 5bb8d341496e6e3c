#pragma once

// Small designs and in-memory pipelines shared by the report engine tests.

#include "platform/report/design.h"
#include "platform/report/document.h"
#include "platform/report/memory_pipeline.h"
#include "platform/report/report.h"
#include "worker_gate.h"

#include <QStringList>
#include <memory>

namespace fixtures {

using namespace kavro::report;

// A 100 x 100 mm page with 10 mm margins: 10 mm page header and footer leave
// a 60 mm body (y 20..80). Group header 10, detail 10 with a sub-report of
// 5 mm rows (dynamic), group footer 5.
inline QByteArray groupedDesign(bool dynamicDetail = true)
{
    return QStringLiteral(R"({
  "name": "rep", "units": "mm",
  "page": { "width": 100, "height": 100, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
  "pipeline": "Main",
  "pageHeader": { "name": "Header", "height": 10, "beforePrint": "HeaderBefore",
    "elements": [ { "name": "HeaderLabel", "kind": "label", "text": "CABEÇALHO", "left": 0, "top": 0, "width": 80, "height": 5 } ] },
  "groups": [ { "name": "Group", "breakField": "grp", "newPage": true,
    "header": { "name": "GroupHeader", "height": 10, "beforePrint": "GroupHeaderBefore",
      "elements": [ { "name": "GroupText", "kind": "dataText", "field": "GRP", "left": 0, "top": 0, "width": 40, "height": 5 },
                    { "name": "GroupTotal", "kind": "dataText", "field": "total", "displayFormat": "#,##0.000",
                      "left": 40, "top": 0, "width": 40, "height": 5 },
                    { "name": "GroupFirstRow", "kind": "dataText", "field": "n", "left": 0, "top": 5, "width": 10, "height": 5 } ] },
    "footer": { "name": "GroupFooter", "height": 5,
      "elements": [ { "name": "FooterRule", "kind": "line", "position": "top", "weight": 0.75,
                      "left": 0, "top": 0, "width": 80, "height": 1 } ] } } ],
  "detail": { "name": "Detail", "height": 6, "dynamicHeight": %1, "beforePrint": "DetailBefore", "afterPrint": "DetailAfter",
    "elements": [ { "name": "Sub", "kind": "subReport", "left": 0, "top": 0, "width": 80, "height": 5,
      "report": { "pipeline": "Child",
        "detail": { "name": "ChildDetail", "height": 5, "beforePrint": "ChildBefore", "afterPrint": "ChildAfter",
          "elements": [
            { "name": "ChildText", "kind": "dataText", "field": "Descr", "left": 1, "top": 0, "width": 40, "height": 5,
              "font": { "name": "Arial", "size": 8 } },
            { "name": "ChildRule", "kind": "line", "position": "bottom", "parentWidth": true,
              "left": 40, "top": 0, "width": 10, "height": 0.3 } ] } } } ] },
  "pageFooter": { "name": "Footer", "height": 10, "beforePrint": "FooterBefore",
    "elements": [ { "name": "PageNo", "kind": "systemVariable", "variable": "pageNoDesc",
                    "left": 40, "top": 1, "width": 40, "height": 4, "alignment": "right" },
                  { "name": "Printed", "kind": "systemVariable", "variable": "printDateTime",
                    "displayFormat": "dd/mm/yyyy hh:mm", "left": 0, "top": 1, "width": 40, "height": 4 } ] }
})")
        .arg(dynamicDetail ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

inline std::vector<std::vector<QVariant>> mainRows(const QList<QPair<QString, int>>& groups)
{
    std::vector<std::vector<QVariant>> rows;
    for (const auto& [grp, count] : groups)
        for (int i = 0; i < count; ++i)
            rows.push_back({grp, QVariant(12345.678), i});
    return rows;
}

inline std::vector<std::vector<QVariant>> childRows(int count)
{
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("linha %1").arg(i + 1)});
    return rows;
}

// A report over the grouped design with counting handlers bound.
struct Bench {
    MemoryPipeline main;
    MemoryPipeline child;
    std::unique_ptr<Report> report;
    QHash<QString, int> calls;
    QStringList reprints; // GroupHeaderBefore calls made while reprinting

    explicit Bench(const QList<QPair<QString, int>>& groups, int childCount, bool dynamicDetail = true)
        : main({"GRP", "TOTAL", "N"}, mainRows(groups)), child({"DESCR"}, childRows(childCount)),
          report(std::make_unique<Report>(parseDesign(groupedDesign(dynamicDetail))))
    {
        report->setPipeline("Main", &main);
        report->setPipeline("Child", &child);
        report->setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 41)); });
        for (const char* name : {"HeaderBefore", "GroupHeaderBefore", "DetailBefore", "DetailAfter",
                                 "ChildBefore", "ChildAfter", "FooterBefore"}) {
            const QString n = QString::fromLatin1(name);
            report->setHandler(n, [this, n] { ++calls[n]; });
        }
        // Re-opening the child data at each group header, as a report that
        // loads a product's records there does; on a reprint too.
        report->setHandler("GroupHeaderBefore", [this] {
            ++calls["GroupHeaderBefore"];
            if (report->reprintingGroupHeader())
                reprints.append(main.field("GRP").toString());
            child.first();
        });
    }

    // Texts drawn with the child's font, i.e. the sub-report rows, per page.
    QStringList childTexts(const Document& doc, int page) const
    {
        QStringList out;
        for (const QString& t : doc.pageTexts(page))
            if (t.startsWith(QLatin1String("linha")))
                out.append(t);
        return out;
    }
};

// Holds the report's worker at the header of one group (not on its reprints).
inline void gateAtGroup(Bench& b, const QString& group, Gate& gate)
{
    b.report->setHandler("GroupHeaderBefore", [&b, group, &gate] {
        ++b.calls["GroupHeaderBefore"];
        if (!b.report->reprintingGroupHeader() && b.main.field("GRP").toString() == group)
            gate.pass();
        b.child.first();
    });
}

} // namespace fixtures

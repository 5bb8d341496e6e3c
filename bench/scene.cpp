/*
 * Turns a laid-out report document into a Scene: its page size and orientation, a font table
 * without duplicates, and for each page a flat copy of every primitive, with counts of texts,
 * lines and rects. The document keeps its font ids to itself, so captureScene first walks the
 * design's bands, recursing into child reports, to gather every FontSpec. It then asks the
 * document for each spec's id and maps document ids to scene font indices. Text primitives look up
 * their style id in that map.
 */
#include "bench/bench.h"

#include "platform/report/design.h"
#include "platform/report/document.h"

#include <QHash>


namespace kavro::bench {
namespace {

// Declared ahead because the band overload recurses into child reports through it.
void collectFonts(const report::ReportDesign& design, std::vector<report::FontSpec>& out);

void collectFonts(const report::Band& band, std::vector<report::FontSpec>& out)
{
    for (const auto& e : band.elements) {
        out.push_back(e->font);
        if (e->childReport)
            collectFonts(*e->childReport, out);
    }
}

void collectFonts(const report::ReportDesign& design, std::vector<report::FontSpec>& out)
{
    // Optional bands are skipped when absent, while the detail band is always visited.
    for (const auto* band : {design.title ? &*design.title : nullptr, design.pageHeader ? &*design.pageHeader : nullptr,
                             &design.detail, design.pageFooter ? &*design.pageFooter : nullptr,
                             design.summary ? &*design.summary : nullptr})
        if (band)
            collectFonts(*band, out);
    for (const auto& g : design.groups) {
        collectFonts(g.header, out);
        collectFonts(g.footer, out);
    }
}

} // namespace

Scene captureScene(report::Document& document, const report::ReportDesign& design)
{
    Scene scene;
    scene.pageSizeMm = document.pageSizeMm();
    scene.landscape = document.landscape();

    // The document keeps its font table private; asking it for the id of each
    // design font finds the ids its texts carry.
    std::vector<report::FontSpec> specs;
    collectFonts(design, specs);
    QHash<int, int> sceneFontOf;
    for (const auto& font : specs) {
        const int id = document.fontId(font);
        // Specs that map to the same document id share one scene font. For specs A, B and A2,
        // where A2 gets A's id, the table gets two entries and the map becomes {idA: 0, idB: 1}.
        if (sceneFontOf.contains(id))
            continue;
        sceneFontOf.insert(id, int(scene.fonts.size()));
        scene.fonts.push_back({font.family, font.sizePt, font.bold, font.italic, font.underline, font.color.rgba()});
    }
    // An empty table still gets a default font, so index 0 is valid for texts whose style is not
    // in the map.
    if (scene.fonts.empty())
        scene.fonts.push_back({});

    scene.pages.resize(std::size_t(document.pageCount()));
    for (int i = 0; i < document.pageCount(); ++i) {
        auto& page = scene.pages[std::size_t(i)];
        const auto& prims = document.primitives(i);
        page.reserve(prims.size());
        for (const report::Primitive& p : prims) {
            ScenePrimitive s;
            s.kind = p.kind;
            s.flags = p.flags;
            s.x = p.x;
            s.y = p.y;
            s.w = p.w;
            s.h = p.h;
            switch (p.kind) {
            case report::Primitive::Text: {
                ++scene.texts;
                const auto it = sceneFontOf.constFind(p.style);
                if (it == sceneFontOf.constEnd())
                    ++scene.unmatchedFonts;
                s.font = it == sceneFontOf.constEnd() ? 0 : *it;
                s.text = document.text(p, i);
                break;
            }
            case report::Primitive::Line:
                ++scene.lines;
                break;
            case report::Primitive::Rect:
                ++scene.rects;
                s.rgba = p.text;
                break;
            }
            page.push_back(std::move(s));
        }
    }
    return scene;
}

} // namespace kavro::bench

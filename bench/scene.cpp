#include "bench/bench.h"

#include "platform/report/design.h"
#include "platform/report/document.h"

#include <QDataStream>
#include <QFile>
#include <QHash>

#include <stdexcept>

namespace kavro::bench {
namespace {

constexpr quint32 kSceneMagic = 0x4b534331; // "KSC1"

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
    for (const auto& spec : specs) {
        const int id = document.fontId(spec);
        if (sceneFontOf.contains(id))
            continue;
        sceneFontOf.insert(id, int(scene.fonts.size()));
        scene.fonts.push_back({spec.family, spec.sizePt, spec.bold, spec.italic, spec.underline, spec.color.rgba()});
    }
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

void saveScene(const Scene& scene, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QDataStream out(&f);
    out << kSceneMagic << scene.pageSizeMm << scene.landscape << qint32(scene.texts) << qint32(scene.lines)
        << qint32(scene.rects) << qint32(scene.unmatchedFonts) << quint32(scene.fonts.size());
    for (const auto& font : scene.fonts)
        out << font.family << font.sizePt << font.bold << font.italic << font.underline << font.rgba;
    out << quint32(scene.pages.size());
    for (const auto& page : scene.pages) {
        out << quint32(page.size());
        for (const auto& p : page)
            out << p.kind << p.flags << p.font << p.x << p.y << p.w << p.h << p.rgba << p.text;
    }
    if (out.status() != QDataStream::Ok)
        throw std::runtime_error("cannot write " + path.toStdString());
}

Scene loadScene(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QDataStream in(&f);
    Scene scene;
    quint32 magic = 0, fonts = 0, pages = 0;
    qint32 texts = 0, lines = 0, rects = 0, unmatched = 0;
    in >> magic >> scene.pageSizeMm >> scene.landscape >> texts >> lines >> rects >> unmatched >> fonts;
    if (magic != kSceneMagic)
        throw std::runtime_error(path.toStdString() + " is not a scene file");
    scene.texts = texts;
    scene.lines = lines;
    scene.rects = rects;
    scene.unmatchedFonts = unmatched;
    scene.fonts.resize(fonts);
    for (auto& font : scene.fonts)
        in >> font.family >> font.sizePt >> font.bold >> font.italic >> font.underline >> font.rgba;
    in >> pages;
    scene.pages.resize(pages);
    for (auto& page : scene.pages) {
        quint32 n = 0;
        in >> n;
        page.resize(n);
        for (auto& p : page)
            in >> p.kind >> p.flags >> p.font >> p.x >> p.y >> p.w >> p.h >> p.rgba >> p.text;
    }
    if (in.status() != QDataStream::Ok)
        throw std::runtime_error(path.toStdString() + " is truncated");
    return scene;
}

} // namespace kavro::bench

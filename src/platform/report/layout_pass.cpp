/*
 * Lays a report design out into a Document, band by band. The pass is the report's current pass
 * (pass_) for its lifetime. run walks the main pipeline row by row, closes and reopens groups when
 * break fields change, and prints each band through printFixedBand or, for a band holding a
 * visible sub-report, printDynamicBand, which lays the child's rows out in place. startPage and
 * endPage frame each page with its header, repeated group headers and footer, and a finished page
 * goes to control_.pageFinished when one is set. recordElement turns elements into Primitives at
 * the running y_, in millimetres.
 */
#include "platform/report/layout_pass.h"

#include "platform/report/document.h"
#include "platform/report/formats.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/units.h"

#include <cmath>

namespace kavro::report {

namespace {

// Tolerance on sums of millimetre heights, so a band that fits exactly is not pushed to the next
// page by rounding.
constexpr double kEpsilon = 1e-6;

QString normaliseBreaks(QString s)
{
    // CRLF is folded first so it becomes one break, not two.
    if (s.contains(u'\r')) {
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(u'\r', u'\n');
    }
    return s;
}

std::uint16_t textFlags(const Element& e)
{
    std::uint16_t f = 0;
    if (e.alignment == HAlign::Center)
        f |= Primitive::AlignCenter;
    else if (e.alignment == HAlign::Right)
        f |= Primitive::AlignRight;
    if (e.verticalCenter)
        f |= Primitive::VCenter;
    if (e.wordWrap)
        f |= Primitive::WordWrap;
    // Character wrap implies word wrap; autoSize then drops both and turns clipping off, so an
    // auto-sized text never wraps.
    if (e.charWrap)
        f |= Primitive::CharWrap | Primitive::WordWrap;
    if (e.autoSize)
        f = (f & ~(Primitive::CharWrap | Primitive::WordWrap)) | Primitive::NoClip;
    return f;
}

// Only the first visible sub-report of a band counts; a band without one prints as a fixed band.
const Element* subReportOf(const Band& band)
{
    for (const auto& e : band.elements)
        if (e->kind == ElementKind::SubReport && e->visible)
            return e.get();
    return nullptr;
}

} // namespace

LayoutPass::LayoutPass(Report& report, Document& document, const RunControl& control)
    : report_(report), doc_(document), control_(control), page_(report.design().page)
{
    report_.pass_ = this;
}

LayoutPass::~LayoutPass()
{
    report_.pass_ = nullptr;
}

void LayoutPass::run()
{
    ReportDesign& d = report_.design();
    Pipeline* main = report_.pipeline(d.pipeline);
    if (!main)
        throw ReportError(QStringLiteral("O pipeline '%1' do relatório não foi ligado").arg(d.pipeline));
    // Each group's outline level is the number of outlined groups above it: with A outlined, B not
    // and C outlined, C sits at level 1.
    int outlinedGroups = 0;
    for (Group& g : d.groups) {
        Pipeline* gp = g.pipeline.isEmpty() ? main : report_.pipeline(g.pipeline);
        if (!gp)
            throw ReportError(QStringLiteral("O pipeline '%1' do grupo '%2' não foi ligado").arg(g.pipeline, g.name));
        if (gp->active() && !gp->hasField(g.breakField))
            throw ReportError(QStringLiteral("O campo de quebra '%1' do grupo '%2' não existe no pipeline")
                                  .arg(g.breakField, g.name));
        groups_.push_back({&g, gp, {}, 0, false, outlinedGroups});
        outlinedGroups += g.outline.create ? 1 : 0;
    }
    // limit_ is where body bands must stop, e.g. 297 - 10 - 15 = 272 mm with a 10 mm bottom margin
    // and a 15 mm page footer.
    limit_ = page_.heightMm - page_.marginBottomMm - (d.pageFooter ? d.pageFooter->heightMm : 0.0);

    startPage();
    if (d.title)
        printBand(*d.title);
    const int n = static_cast<int>(groups_.size());
    if (main->active() && main->first()) {
        bool firstRow = true;
        int prevRow = main->recNo();
        do {
            int level = 0;
            // level is the outermost group whose break value changed, n when none did. Every group
            // from level inward closes and reopens, so a change in an outer group restarts the
            // inner ones even when their values are unchanged.
            if (!firstRow) {
                level = n;
                for (int i = 0; i < n; ++i) {
                    if (groups_[i].pipeline->field(groups_[i].group->breakField) != groups_[i].value) {
                        level = i;
                        break;
                    }
                }
                if (level < n)
                    printGroupFooters(level, *main, prevRow);
            }
            for (int i = level; i < n; ++i) {
                OpenGroup& g = groups_[i];
                // The break happens only after body content on this page, so a group starting at a
                // page's top leaves no blank page.
                if (g.group->newPage && bodyPrinted_)
                    pageBreak();
                g.value = g.pipeline->field(g.group->breakField);
                g.firstRow = g.pipeline->recNo();
                const OutlineNode& node = g.group->outline;
                QString title;
                if (node.create)
                    title = outlineText(node, *g.pipeline, formatValue(g.value, QString(), report_.locale()));
                printBand(g.group->header);
                // The node points at the page the header landed on (after
                // the group's own page break or a break for lack of room).
                if (node.create)
                    doc_.addOutlineEntry({title, doc_.pageCount() - 1, g.outlineLevel});
                g.open = true;
            }
            printBand(d.detail);
            prevRow = main->recNo();
            firstRow = false;
        } while (main->next());
        // Group footers, the summary and the last page footer read the last
        // row, not a cursor standing past the end.
        main->moveTo(prevRow);
        printGroupFooters(0, *main, prevRow);
    } else if (d.noData) {
        printBand(*d.noData);
    }
    if (d.summary)
        printBand(*d.summary);
    endPage();
}

void LayoutPass::printGroupFooters(int fromLevel, Pipeline& main, int lastRow)
{
    // Footers see the last row of their group, as the report's readers expect.
    const int current = main.recNo();
    // From the row loop the cursor already stands on the next group's first row, so footers print
    // with it moved back to lastRow, innermost group first. At the end of the data the cursor is
    // on lastRow already, so no page break happens here.
    const bool move = current != lastRow;
    if (move)
        main.moveTo(lastRow);
    bool newPage = false;
    for (int i = static_cast<int>(groups_.size()) - 1; i >= fromLevel; --i) {
        if (groups_[i].open)
            printBand(groups_[i].group->footer);
        groups_[i].open = false;
        newPage = newPage || groups_[i].group->newPage;
    }
    // A group that starts a new page ends this one here, so the page footer
    // reads the last row printed on it; the next page's header reads the new row.
    const bool breakPage = move && newPage && bodyPrinted_;
    if (breakPage)
        endPage();
    if (move)
        main.moveTo(current);
    if (breakPage)
        startPage();
}

void LayoutPass::startPage()
{
    doc_.newPage();
    ++report_.pageNo_;
    pageOpen_ = true;
    bodyPrinted_ = false;
    y_ = page_.marginTopMm;
    ReportDesign& d = report_.design();
    if (d.pageHeader)
        printFixedBand(*d.pageHeader);
    // A group running on from the previous page shows its header again.
    for (OpenGroup& g : groups_) {
        if (!g.open || !g.group->reprintHeader)
            continue;
        // The header repeats the group's opening: it reads the group's first
        // row, and the cursor returns to the row being printed afterwards.
        const int current = g.pipeline->recNo();
        const bool move = current != g.firstRow;
        if (move)
            g.pipeline->moveTo(g.firstRow);
        // reprinting_ is reset even when the header throws, so it never stays set for later bands.
        report_.reprinting_ = true;
        try {
            printFixedBand(g.group->header);
        } catch (...) {
            report_.reprinting_ = false;
            throw;
        }
        report_.reprinting_ = false;
        if (move)
            g.pipeline->moveTo(current);
    }
    // bodyTop_ is the first y below the page header and repeated headers; fits lets a band start
    // there whatever its height.
    bodyTop_ = y_;
    bodyPrinted_ = false;
}

void LayoutPass::endPage()
{
    if (!pageOpen_)
        return;
    ReportDesign& d = report_.design();
    if (d.pageFooter) {
        // The footer sits against the bottom margin whatever the body's height, matching limit_.
        y_ = page_.heightMm - page_.marginBottomMm - d.pageFooter->heightMm;
        printFixedBand(*d.pageFooter);
    }
    pageOpen_ = false;
    const PagePtr page = doc_.finishPage();
    if (control_.pageFinished)
        control_.pageFinished(page);
}

void LayoutPass::checkCancelled() const
{
    // Relaxed order is enough: the flag only asks for a stop. It is read once per band, so a stop
    // waits for the band in progress.
    if (control_.cancel && control_.cancel->load(std::memory_order_relaxed))
        throw ReportCancelled();
}

void LayoutPass::pageBreak()
{
    endPage();
    startPage();
}

bool LayoutPass::fits(double height) const
{
    // A band taller than an empty page prints there anyway (clipped by the
    // paper) instead of breaking pages forever.
    return y_ + height <= limit_ + kEpsilon || y_ <= bodyTop_ + kEpsilon;
}

void LayoutPass::printBand(Band& band)
{
    if (subReportOf(band))
        printDynamicBand(band);
    else
        printFixedBand(band);
}

void LayoutPass::printFixedBand(Band& band)
{
    checkCancelled();
    // Page header and footer never break the page or count as body content.
    const bool body = band.kind != BandKind::PageHeader && band.kind != BandKind::PageFooter;
    if (body && pageOpen_ && !fits(band.heightMm))
        pageBreak();
    // beforePrint runs after the fit test, so a handler changing height or visibility does not
    // move the band; both are read after the handler.
    report_.fire(band.beforePrint);
    if (band.visible) {
        record(band, y_, band.heightMm);
        y_ += band.heightMm;
        if (body)
            bodyPrinted_ = true;
    }
    report_.fire(band.afterPrint);
}

void LayoutPass::printDynamicBand(Band& band)
{
    checkCancelled();
    // A fixed-height band keeps its height below the sub-report's rows; a
    // dynamic one keeps only the space under the sub-report's box.
    const Element* sub = subReportOf(band);
    // Example: a 40 mm band with a sub-report at top 5 and height 20 keeps 40 - 25 = 15 mm below
    // when dynamic, 40 - 5 = 35 mm when fixed; the fit test asks for 5 plus that.
    const double below = band.dynamicHeight ? std::max(0.0, band.heightMm - (sub->topMm + sub->heightMm))
                                            : band.heightMm - sub->topMm;
    if (!fits(sub->topMm + below))
        pageBreak();
    report_.fire(band.beforePrint);
    if (band.visible) {
        const double top = y_;
        // Elements other than the sub-report print once, at the band's start.
        record(band, top, band.heightMm);
        bodyPrinted_ = true;
        // Re-resolve: a handler may have hidden the sub-report.
        if (const Element* s = subReportOf(band)) {
            y_ = top + s->topMm;
            printChild(*s, y_);
        } else {
            // With the sub-report hidden, adding below ends y_ at the band's full height.
            y_ = top + band.heightMm - below;
        }
        y_ += below;
    }
    report_.fire(band.afterPrint);
}

int LayoutPass::openOutlineLevels() const
{
    int n = 0;
    for (const OpenGroup& g : groups_)
        n += g.open && g.group->outline.create ? 1 : 0;
    return n;
}

// Example: "Cliente {CODIGO}" with CODIGO 12 gives "Cliente 12"; an unknown field throws, a "{"
// with no "}" after it is kept as written, and simplified collapses runs of spaces and breaks.
QString LayoutPass::outlineText(const OutlineNode& node, const Pipeline& data, const QString& fallback) const
{
    if (node.text.isEmpty())
        return fallback;
    // {FIELD} takes the field's plain text; any other brace is kept as written.
    QString out;
    const QString& t = node.text;
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype open = t.indexOf(u'{', i);
        const qsizetype close = open < 0 ? -1 : t.indexOf(u'}', open + 1);
        if (close < 0) {
            out += QStringView(t).mid(i);
            break;
        }
        out += QStringView(t).mid(i, open - i);
        const QString name = t.mid(open + 1, close - open - 1);
        if (!data.hasField(name))
            throw ReportError(QStringLiteral("O campo '%1' do índice '%2' não existe no pipeline").arg(name, node.text));
        out += formatValue(data.field(name), QString(), report_.locale());
        i = close + 1;
    }
    return out.simplified();
}

void LayoutPass::printChild(const Element& sub, double startY)
{
    ReportDesign& child = *sub.childReport;
    y_ = startY;
    // The list's node points at the page of its first row, which a lack of
    // room may move to the next page.
    bool nodePending = sub.outline.create;
    QString nodeTitle;
    if (nodePending) {
        Pipeline* parent = report_.pipeline(report_.design().pipeline);
        nodeTitle = outlineText(sub.outline, *parent, sub.name);
    }
    auto addNode = [&] {
        // The level counts the open outlined groups, nesting the node under the innermost one.
        if (nodePending)
            doc_.addOutlineEntry({nodeTitle, doc_.pageCount() - 1, openOutlineLevels()});
        nodePending = false;
    };
    if (child.title)
        printFixedBand(*child.title);
    Pipeline* p = report_.pipeline(child.pipeline);
    if (!p)
        throw ReportError(QStringLiteral("O pipeline '%1' do sub-relatório não foi ligado").arg(child.pipeline));
    if (p->active() && p->first()) {
        do {
            // Child rows break pages one detail band at a time; the title and summary rely on
            // printFixedBand's own fit test.
            if (!fits(child.detail.heightMm)) {
                // The page break may run handlers that re-open the child's data
                // (a reprinted group header): continue from this very row.
                const int row = p->recNo();
                pageBreak();
                if (!p->active())
                    break; // a handler closed the list's data: nothing more to print
                p->moveTo(row);
                if (p->eof())
                    break;
            }
            addNode();
            printFixedBand(child.detail);
        } while (p->next());
    }
    // Called again after the loop so an empty list still gets its node, on the current page.
    addNode();
    if (child.summary)
        printFixedBand(*child.summary);
}

void LayoutPass::record(const Band& band, double top, double height)
{
    for (const auto& e : band.elements)
        if (e->visible && e->kind != ElementKind::SubReport)
            recordElement(*e, top, height);
}

std::uint16_t LayoutPass::fittedFont(const Element& e, std::uint16_t fontId, const QString& text, double widthMm)
{
    // Example: 10 pt text needing 60 mm in a 50 mm box gives floor(10 * 50 / 60 * 10 - 1) / 10 =
    // 8.2 pt, never below 1 pt; zero-width text keeps its font.
    const double need = doc_.textWidthMm(fontId, text);
    if (need <= widthMm || need <= 0)
        return fontId;
    // A tenth of a point below the exact ratio, so the text stays inside its
    // box whatever the device rounds.
    FontSpec fitted = e.font;
    fitted.sizePt = std::max(1.0, std::floor(e.font.sizePt * widthMm / need * 10.0 - 1.0) / 10.0);
    return doc_.fontId(fitted);
}

void LayoutPass::recordElement(const Element& e, double top, double bandHeight)
{
    const double left = page_.marginLeftMm;
    const double bandWidth = page_.printableWidthMm();
    double x = left + e.leftMm;
    double y = top + e.topMm;
    double w = e.widthMm;
    double h = e.heightMm;

    Primitive p;
    switch (e.kind) {
    case ElementKind::DataText:
    case ElementKind::Label:
    case ElementKind::SystemVariable: {
        if (!e.transparent) {
            Primitive bg;
            bg.kind = Primitive::Rect;
            bg.flags = Primitive::Fill;
            bg.text = e.backgroundColor.rgba();
            bg.x = static_cast<float>(x);
            bg.y = static_cast<float>(y);
            bg.w = static_cast<float>(w);
            bg.h = static_cast<float>(h);
            doc_.add(bg);
        }
        p.kind = Primitive::Text;
        p.flags = textFlags(e);
        // Each element's font id is looked up once per pass and reused on every later band.
        auto font = fontIds_.constFind(&e);
        if (font == fontIds_.constEnd())
            font = fontIds_.insert(&e, doc_.fontId(e.font));
        p.style = *font;
        if (e.kind == ElementKind::SystemVariable) {
            switch (e.variable) {
            case SystemVariableKind::PrintDateTime: p.flags |= Primitive::VarPrintDateTime; break;
            case SystemVariableKind::PageNumber: p.flags |= Primitive::VarPageNumber; break;
            case SystemVariableKind::PageCount: p.flags |= Primitive::VarPageCount; break;
            case SystemVariableKind::PageNoDesc: p.flags |= Primitive::VarPageNoDesc; break;
            }
            // Only the kind (as a flag) and the display format are recorded; no value is computed
            // here.
            p.text = doc_.stringId(e.displayFormat);
        } else {
            const QString text = e.kind == ElementKind::Label ? e.caption : report_.elementText(e);
            if (text.isEmpty())
                return;
            const QString shown = normaliseBreaks(text);
            p.text = doc_.stringId(shown);
            if (e.shrinkToFit)
                p.style = fittedFont(e, *font, shown, w);
        }
        break;
    }
    case ElementKind::Line: {
        if (e.parentWidth) {
            x = left;
            w = bandWidth;
        }
        if (e.parentHeight) {
            y = top;
            h = bandHeight;
        }
        const double weight = pointsToMm(e.weightPt);
        p.kind = Primitive::Line;
        p.style = doc_.penId(e.penColor.rgba(), static_cast<float>(weight));
        // The stroke lies inside the element's box, against the chosen edge.
        switch (e.edge) {
        case LineEdge::Top: y += weight / 2; h = 0; break;
        case LineEdge::Bottom: y += h - weight / 2; h = 0; break;
        case LineEdge::Left: x += weight / 2; w = 0; break;
        case LineEdge::Right: x += w - weight / 2; w = 0; break;
        }
        break;
    }
    case ElementKind::Shape: {
        p.kind = Primitive::Rect;
        const double pen = pointsToMm(e.penWidthPt);
        if (e.filled) {
            p.flags |= Primitive::Fill;
            p.text = e.fillColor.rgba();
        }
        if (pen > 0) {
            p.flags |= Primitive::Stroke;
            p.style = doc_.penId(e.penColor.rgba(), static_cast<float>(pen));
            // Insetting by half the pen makes the stroke's outer edge match the element's box; a
            // pen wider than the box shrinks it to zero.
            x += pen / 2;
            y += pen / 2;
            w = std::max(0.0, w - pen);
            h = std::max(0.0, h - pen);
        }
        break;
    }
    case ElementKind::SubReport:
        return;
    }
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    p.w = static_cast<float>(w);
    p.h = static_cast<float>(h);
    doc_.add(p);
}

} // namespace kavro::report

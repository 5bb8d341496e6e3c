/*
 * Binds a ReportDesign to pipelines and band handlers, and runs one layout pass. The constructor's
 * adopt walks every band of the design and its child reports, indexing bands and elements by
 * upper-cased name, making this report each element's owner and giving data texts without a
 * pipeline their design's one. layOut first requires every named handler to be bound and resolves
 * each data text's pipeline, then builds a Document and drives a LayoutPass over it. run publishes
 * the result as document() and emits documentReady. elementText and fieldValue turn an element
 * into the text it prints.
 */
#include "platform/report/report.h"

#include "platform/report/formats.h"
#include "platform/report/layout_pass.h"
#include "platform/report/pipeline.h"
#include "platform/report/report_error.h"
#include "platform/report/units.h"

namespace kavro::report {

namespace {

// Restores the run flags whatever way the layout pass ends.
struct RunScope {
    std::atomic<bool>& running;
    bool& reprinting;
    RunScope(std::atomic<bool>& r, bool& rp) : running(r), reprinting(rp)
    {
        // exchange sets the flag and returns the old value in one step, so a second pass started
        // while one runs throws here. A throwing constructor runs no destructor, so the running
        // pass keeps its flag.
        if (running.exchange(true))
            throw ReportError(QStringLiteral("O relatório já está sendo gerado"));
    }
    ~RunScope()
    {
        // Cleared here as well, so an error thrown while a group header was being reprinted does
        // not leave reprintingGroupHeader() true after the run.
        reprinting = false;
        running = false;
    }
};

} // namespace

Report::Report(std::shared_ptr<ReportDesign> design, QObject* parent)
    : QObject(parent), design_(std::move(design)), locale_(defaultReportLocale()),
      clock_([] { return QDateTime::currentDateTime(); })
{
    if (!design_)
        throw ReportError(QStringLiteral("Relatório sem desenho"));
    adopt(*design_);
}

Report::~Report() = default;

void Report::adopt(ReportDesign& d)
{
    auto adoptBand = [&](Band& b) {
        // Unnamed bands are not indexed. QHash::insert replaces, so for duplicate names the band
        // or element adopted last wins; a child report's element adopted mid-walk can be replaced
        // by a same-named element adopted later.
        if (!b.name.isEmpty())
            bands_.insert(b.name.toUpper(), &b);
        for (auto& e : b.elements) {
            e->owner_ = this;
            // Recursion passes the child design, so a child report's data texts default to the
            // child's pipeline rather than the parent's.
            if (e->kind == ElementKind::DataText && e->pipeline.isEmpty())
                e->pipeline = d.pipeline;
            if (!e->name.isEmpty())
                elements_.insert(e->name.toUpper(), e.get());
            if (e->kind == ElementKind::SubReport && e->childReport)
                adopt(*e->childReport);
        }
    };
    if (d.title) adoptBand(*d.title);
    if (d.pageHeader) adoptBand(*d.pageHeader);
    for (Group& g : d.groups) {
        adoptBand(g.header);
        adoptBand(g.footer);
    }
    adoptBand(d.detail);
    if (d.pageFooter) adoptBand(*d.pageFooter);
    if (d.summary) adoptBand(*d.summary);
    if (d.noData) adoptBand(*d.noData);
}

void Report::setPipeline(const QString& name, Pipeline* pipeline)
{
    // Stored upper-case so lookups ignore case; binding a name again replaces the old pipeline.
    pipelines_.insert(name.toUpper(), pipeline);
}

Pipeline* Report::pipeline(const QString& name) const
{
    return pipelines_.value(name.toUpper(), nullptr);
}

void Report::setHandler(const QString& name, Handler handler)
{
    // Handler names are kept and matched exactly as written, unlike pipelines, elements and bands.
    handlers_.insert(name, std::move(handler));
}

void Report::setHandlers(const QHash<QString, Handler>& handlers)
{
    for (auto it = handlers.cbegin(); it != handlers.cend(); ++it)
        handlers_.insert(it.key(), it.value());
}

Element& Report::element(const QString& name)
{
    Element* e = findElement(name);
    if (!e)
        throw ReportError(QStringLiteral("O elemento '%1' não existe no relatório").arg(name));
    return *e;
}

Element* Report::findElement(const QString& name)
{
    return elements_.value(name.toUpper(), nullptr);
}

Band* Report::findBand(const QString& name)
{
    return bands_.value(name.toUpper(), nullptr);
}

void Report::fire(const QString& handler)
{
    if (handler.isEmpty())
        return;
    const auto it = handlers_.constFind(handler);
    // An empty std::function bound under the name passes layOut's check but is skipped here.
    if (it != handlers_.constEnd() && *it)
        (*it)();
}

double Report::freeSpace() const
{
    // The pass measures in millimetres; handlers get inches.
    return pass_ ? mmToInches(pass_->freeSpaceMm()) : 0.0;
}

QVariant Report::fieldValue(const Element& e) const
{
    Pipeline* p = e.pipe_;
    // pipe_ was resolved when layOut started; a data text read outside a run, or whose pipeline
    // was bound later, is looked up by name now.
    if (!p) {
        p = pipeline(e.pipeline);
        if (!p)
            throw ReportError(QStringLiteral("O pipeline '%1' do elemento '%2' não foi ligado").arg(e.pipeline, e.name));
    }
    // A closed or exhausted pipeline yields an empty QVariant instead of an error.
    if (!p->active() || p->eof())
        return {};
    // The field is checked once per element per run (layOut clears the flag), so later rows skip
    // hasField.
    if (!e.fieldChecked_ && !p->hasField(e.field))
        throw ReportError(QStringLiteral("O campo '%1' do elemento '%2' não existe no pipeline '%3'")
                              .arg(e.field, e.name, e.pipeline));
    e.fieldChecked_ = true;
    return p->field(e.field);
}

QString Report::elementText(const Element& e) const
{
    switch (e.kind) {
    case ElementKind::Label:
        return e.caption;
    case ElementKind::DataText:
        return formatValue(fieldValue(e), e.displayFormat, locale_);
    case ElementKind::SystemVariable:
        switch (e.variable) {
        case SystemVariableKind::PageNumber:
            return QString::number(pageNo_);
        case SystemVariableKind::PrintDateTime:
            // The running pass's print time comes first, then the last published document's, and
            // only then the clock.
            return formatDateTime(pass_ ? pass_->document().printDateTime()
                                        : document_ ? document_->printDateTime() : clock_(),
                                  e.displayFormat);
        default:
            return {};
        }
    default:
        return {};
    }
}

std::shared_ptr<Document> Report::newDocument(const QDateTime& printTime) const
{
    auto doc = std::make_shared<Document>();
    const PageSetup& ps = design_->page;
    doc->setPage(QSizeF(ps.widthMm, ps.heightMm), ps.landscape, ps.documentName);
    doc->setLocale(locale_);
    doc->setArchivalPdf(archivalPdf_);
    doc->setPrintDateTime(printTime);
    return doc;
}

std::shared_ptr<Document> Report::run(const RunControl& control)
{
    auto doc = layOut(control);
    publish(doc);
    return doc;
}

void Report::publish(std::shared_ptr<Document> document)
{
    document_ = std::move(document);
    emit documentReady();
}

std::shared_ptr<Document> Report::layOut(const RunControl& control)
{
    RunScope scope(running_, reprinting_);
    // Every handler the design names must be bound: a misspelt name would
    // otherwise print silently wrong pages.
    QStringList missing;
    // Held in a std::function so the lambda can call itself for child reports.
    std::function<void(ReportDesign&)> check = [&](ReportDesign& d) {
        auto checkBand = [&](Band& b) {
            // Each unbound name is listed once, however many bands use it.
            for (const QString* h : {&b.beforePrint, &b.afterPrint})
                if (!h->isEmpty() && !handlers_.contains(*h) && !missing.contains(*h))
                    missing.append(*h);
            for (auto& e : b.elements) {
                // Binds the pipeline set at this moment and clears the field check, so each run
                // looks both up afresh.
                e->pipe_ = e->kind == ElementKind::DataText ? pipeline(e->pipeline) : nullptr;
                e->fieldChecked_ = false;
                if (e->kind == ElementKind::SubReport && e->childReport)
                    check(*e->childReport);
            }
        };
        if (d.title) checkBand(*d.title);
        if (d.pageHeader) checkBand(*d.pageHeader);
        for (Group& g : d.groups) {
            checkBand(g.header);
            checkBand(g.footer);
        }
        checkBand(d.detail);
        if (d.pageFooter) checkBand(*d.pageFooter);
        if (d.summary) checkBand(*d.summary);
        if (d.noData) checkBand(*d.noData);
    };
    check(*design_);
    if (!missing.isEmpty())
        throw ReportError(QStringLiteral("Eventos do relatório sem tratador: %1").arg(missing.join(QStringLiteral(", "))));

    // Read once, so every page of the run shows the same print time.
    auto doc = newDocument(control.printTime ? *control.printTime : clock_());
    // While the pages are still coming, the page count is not known.
    doc->setFinished(!control.pageFinished);
    pageNo_ = 0;
    LayoutPass pass(*this, *doc, control);
    pass.run();
    // An exception from pass.run() skips this and drops doc; document_ is replaced only by publish
    // after layOut returns.
    doc->setFinished(true);
    doc->shrinkToFit();
    return doc;
}

} // namespace kavro::report

/*
 * Shows one laid-out page at a time on a scroll area, scaled from millimetres to pixels by the
 * viewport's logical DPI and the zoom. A document comes in directly (setDocument, setReport) or
 * from a LayoutJob started by generate(). During a generation the first page swaps the job's
 * growing document in, later pages only refresh the status and pagesAdded at most every 40 ms, and
 * the end either keeps that document or brings back the one shown before. All state lives in
 * Private. updateGeometry_ has to run whenever page size, zoom, dead space or viewport size
 * changes, so the scroll ranges match what paintEvent draws; search marks are cached per page and
 * document and found again lazily in paintEvent.
 */
#include "platform/report_ui/report_viewer.h"

#include "platform/report/document.h"
#include "platform/report/layout_job.h"
#include "platform/report/report.h"
#include "platform/report/text_search.h"
#include "platform/report_ui/printer_device.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace kavro::report {

namespace {
// Pixels moved by one arrow step, on both scroll bars.
constexpr int kLineIncrement = 20;
// How often the status and pagesAdded follow the arriving pages: often enough
// to look alive, seldom enough to cost the window next to nothing.
constexpr int kProgressIntervalMs = 40;

// pageNo is the page being prepared, one past those already added: after 3 pages the status reads
// "Gerando página 4 ...".
QString generatingStatus(int pageNo)
{
    return QStringLiteral("Gerando página %1 ...").arg(pageNo);
}
} // namespace

struct ReportViewer::Private {
    QPointer<Report> report;
    std::shared_ptr<PrintDialogProvider> printDialogs;
    std::shared_ptr<Document> document;
    // Kept inside 0..pageCount()-1 by gotoPage; documentArrived resets it to 0.
    int page = 0; // 0-based
    ZoomSetting zoomSetting = ZoomSetting::PageWidth;
    int percentage = 100;
    // Margin in pixels on every side of the page; it is part of the content size, so it scrolls
    // with the page.
    int deadSpace = 30;
    QColor pageColor = Qt::white;
    QColor background = QColor(0x80, 0x80, 0x80);
    QString status;
    // The generation: its job (made for the report shown), the document shown
    // before it (back on a stop or an error), the last progress shown.
    std::unique_ptr<LayoutJob> job;
    std::shared_ptr<Document> previous;
    QElapsedTimer sinceProgress;
    // Search marks of the shown page, in millimetres; found again when the
    // text, the page or the document changes.
    QString highlight;
    const Document* marksDocument = nullptr;
    // -1 matches no page, so paintEvent searches again on its next run.
    int marksPage = -1;
    std::vector<QRectF> marks;
};

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent), d(std::make_unique<Private>())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setSingleStep(kLineIncrement);
    verticalScrollBar()->setSingleStep(kLineIncrement);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(Report* report)
{
    // The same report again changes nothing, so the page being read is not reset to the first; a
    // new report without a document leaves the old document on screen.
    if (d->report == report)
        return;
    d->report = report;
    if (report && report->document())
        documentArrived(report->document());
}

Report* ReportViewer::report() const
{
    return d->report;
}

void ReportViewer::setDocument(std::shared_ptr<Document> document)
{
    documentArrived(std::move(document));
}

std::shared_ptr<Document> ReportViewer::document() const
{
    return d->document;
}

// Geometry is updated before the scroll bars go to 0, so the positions are clipped to the new
// page's ranges. While a generation runs the status keeps naming the page being generated instead
// of the page count.
void ReportViewer::documentArrived(std::shared_ptr<Document> document)
{
    d->document = std::move(document);
    d->page = 0;
    updateGeometry_();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged();
    if (!generating())
        showPageCountStatus();
}

void ReportViewer::showPageCountStatus()
{
    // On page 2 of 5 this reads "Página 2 de 5".
    setStatus(pageCount() > 0 ? QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount())
                              : QStringLiteral("Relatório sem páginas"));
}

bool ReportViewer::generating() const
{
    return d->job && d->job->running();
}

bool ReportViewer::stopping() const
{
    return d->job && d->job->cancelling();
}

void ReportViewer::stopGeneration()
{
    if (generating())
        d->job->cancel();
}

// A job is made only when there is none or it was built for another report; reusing it keeps its
// four connections from being made twice. If start() refuses, nothing changes. The shown document
// is saved only after a successful start, for a stop or an error to bring back.
bool ReportViewer::generate()
{
    Report* report = d->report;
    if (!report || generating())
        return false;
    if (!d->job || &d->job->report() != report) {
        d->job = std::make_unique<LayoutJob>(*report);
        connect(d->job.get(), &LayoutJob::pageAdded, this, &ReportViewer::pageArrived);
        connect(d->job.get(), &LayoutJob::finished, this, [this] { generationEnded(true, nullptr); });
        connect(d->job.get(), &LayoutJob::stopped, this, [this] { generationEnded(false, nullptr); });
        connect(d->job.get(), &LayoutJob::failed, this,
                [this](const std::exception_ptr& error) { generationEnded(false, error); });
    }
    if (!d->job->start())
        return false;
    d->previous = d->document;
    d->sinceProgress.start();
    setStatus(generatingStatus(1));
    emit generationStarted();
    return true;
}

// The first page puts the job's document on screen and always reports. Later calls are dropped
// until 40 ms have passed since the last report: pages 2 to 10 arriving within 30 ms of page 1
// emit nothing, and the next one after 40 ms emits with its count.
void ReportViewer::pageArrived(int pageCount)
{
    if (pageCount == 1) {
        documentArrived(d->job->document());
    } else if (d->sinceProgress.elapsed() < kProgressIntervalMs) {
        return;
    }
    d->sinceProgress.restart();
    emit pagesAdded(pageCount);
    setStatus(generatingStatus(pageCount + 1));
}

void ReportViewer::generationEnded(bool complete, const std::exception_ptr& error)
{
    // The saved document is taken out, so none is left over for the next generation.
    std::shared_ptr<Document> previous = std::move(d->previous);
    d->previous.reset();
    if (!complete) {
        // A stop or an error shows the document from before the generation again; if there was
        // none, the view empties.
        documentArrived(std::move(previous));
        if (!error)
            setStatus(QStringLiteral("Geração do relatório interrompida"));
        // generationFinished(false) always comes before generationFailed, on an error.
        emit generationFinished(false);
        if (error)
            emit generationFailed(error);
        return;
    }
    const std::shared_ptr<Document> doc = d->job->document();
    // Pointers are compared: the document is already shown when a first page arrived. Otherwise,
    // as with a report of no pages, it is shown now from page 1.
    if (doc == d->document) {
        // The pages were shown while they came: stay on the page being read,
        // now with the page count.
        updateGeometry_();
        viewport()->update();
        showPageCountStatus();
    } else {
        documentArrived(doc);
    }
    // Sent once more with the full count, since the throttling in pageArrived may have skipped the
    // last pages.
    emit pagesAdded(pageCount());
    emit generationFinished(true);
}

void ReportViewer::setStatus(const QString& text)
{
    // statusChanged is emitted only when the text really changes.
    if (d->status == text)
        return;
    d->status = text;
    emit statusChanged();
}

QString ReportViewer::status() const
{
    return d->status;
}

void ReportViewer::setHighlightText(const QString& text)
{
    if (d->highlight == text)
        return;
    d->highlight = text;
    d->marksPage = -1;
    viewport()->update();
}

QString ReportViewer::highlightText() const
{
    return d->highlight;
}

int ReportViewer::pageCount() const
{
    return d->document ? d->document->pageCount() : 0;
}

int ReportViewer::absolutePageNo() const
{
    return pageCount() > 0 ? d->page + 1 : 0;
}

void ReportViewer::gotoPage(int pageNo)
{
    const int count = pageCount();
    if (count == 0)
        return;
    // Out-of-range numbers go to the nearest page: with 5 pages, gotoPage(0) shows page 1 and
    // gotoPage(9) shows page 5. priorPage on page 1 therefore does nothing, and no signal is sent.
    const int target = std::clamp(pageNo, 1, count) - 1;
    if (target == d->page)
        return;
    d->page = target;
    viewport()->update();
    emit pageChanged();
    if (!generating())
        showPageCountStatus();
}

void ReportViewer::firstPage() { gotoPage(1); }
void ReportViewer::priorPage() { gotoPage(absolutePageNo() - 1); }
void ReportViewer::nextPage() { gotoPage(absolutePageNo() + 1); }
void ReportViewer::lastPage() { gotoPage(pageCount()); }

ZoomSetting ReportViewer::zoomSetting() const
{
    return d->zoomSetting;
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    d->zoomSetting = setting;
    updateGeometry_();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent)
{
    // Kept within 1 to 1000 percent; then Percentage is selected, which redoes geometry and
    // repaints.
    d->percentage = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

int ReportViewer::zoomPercentage() const
{
    // With no document an A4 landscape page (297 x 210 mm) is assumed.
    const QSizeF mm = d->document ? d->document->pageSizeMm() : QSizeF(297, 210);
    const double pxPerMm = viewport()->logicalDpiX() / 25.4;
    const double availW = std::max(1, viewport()->width() - 2 * d->deadSpace);
    const double availH = std::max(1, viewport()->height() - 2 * d->deadSpace);
    // Fit percentages leave the dead space free on both sides. At 96 dpi, a viewport 854 px wide
    // and dead space 30: 794 px available, a 210 mm page is 793.7 px, so fitW is about 100.04 and
    // PageWidth gives 100. Truncation and the minimum of 1 keep the result a positive integer.
    const double fitW = availW / (mm.width() * pxPerMm) * 100.0;
    const double fitH = availH / (mm.height() * pxPerMm) * 100.0;
    switch (d->zoomSetting) {
    case ZoomSetting::PageWidth: return std::max(1, static_cast<int>(fitW));
    case ZoomSetting::WholePage: return std::max(1, static_cast<int>(std::min(fitW, fitH)));
    case ZoomSetting::Percentage: break;
    }
    return d->percentage;
}

void ReportViewer::setDeadSpace(int pixels)
{
    d->deadSpace = std::max(0, pixels);
    updateGeometry_();
    viewport()->update();
}

int ReportViewer::deadSpace() const { return d->deadSpace; }

void ReportViewer::setPageColor(const QColor& c)
{
    d->pageColor = c;
    viewport()->update();
}

void ReportViewer::setBackgroundColor(const QColor& c)
{
    d->background = c;
    viewport()->update();
}

void ReportViewer::updateGeometry_()
{
    // No document gives a page of 0 x 0 mm, so the content is just the dead space.
    const QSizeF mm = d->document ? d->document->pageSizeMm() : QSizeF(0, 0);
    const double scale = viewport()->logicalDpiX() / 25.4 * zoomPercentage() / 100.0;
    const int contentW = static_cast<int>(mm.width() * scale) + 2 * d->deadSpace;
    const int contentH = static_cast<int>(mm.height() * scale) + 2 * d->deadSpace;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A range is the content minus the viewport, never negative; one page step is one viewport.
    h->setRange(0, std::max(0, contentW - viewport()->width()));
    h->setPageStep(viewport()->width());
    v->setRange(0, std::max(0, contentH - viewport()->height()));
    v->setPageStep(viewport()->height());
}

int ReportViewer::verticalPosition() const { return verticalScrollBar()->value(); }
void ReportViewer::setVerticalPosition(int pos) { verticalScrollBar()->setValue(pos); }
int ReportViewer::verticalIncrement() const { return verticalScrollBar()->singleStep(); }
// The furthest position plus the viewport equals the content height whenever the content is taller
// than the viewport.
int ReportViewer::verticalRange() const { return verticalScrollBar()->maximum() + viewport()->height(); }
int ReportViewer::clientHeight() const { return viewport()->height(); }
int ReportViewer::horizontalPosition() const { return horizontalScrollBar()->value(); }
void ReportViewer::setHorizontalPosition(int pos) { horizontalScrollBar()->setValue(pos); }
int ReportViewer::horizontalIncrement() const { return horizontalScrollBar()->singleStep(); }
int ReportViewer::horizontalRange() const { return horizontalScrollBar()->maximum() + viewport()->width(); }
int ReportViewer::clientWidth() const { return viewport()->width(); }

void ReportViewer::setPrintDialogProvider(std::shared_ptr<PrintDialogProvider> dialogs)
{
    d->printDialogs = std::move(dialogs);
}

std::shared_ptr<PrintDialogProvider> ReportViewer::printDialogProvider() const
{
    // A new standard provider is made on each call when none was set.
    return d->printDialogs ? d->printDialogs : std::make_shared<StandardPrintDialogProvider>();
}

bool ReportViewer::print()
{
    // Only a finished document with pages prints, and never during a generation.
    if (!d->document || d->document->pageCount() == 0 || !d->document->finished() || generating())
        return false;
    const auto dialogs = printDialogProvider();
    // The copy carries the time it is printed, not the time of the preview.
    const QDateTime printTime = d->report ? d->report->clockTime() : QDateTime::currentDateTime();
    return printDocument(*d->document, *dialogs, this, printTime) == PrintResult::Printed;
}

void ReportViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), d->background);
    if (!d->document || pageCount() == 0)
        return;
    const QSizeF mm = d->document->pageSizeMm();
    const double zoom = zoomPercentage() / 100.0;
    const double scale = viewport()->logicalDpiX() / 25.4 * zoom;
    const double pageW = mm.width() * scale;
    const double pageH = mm.height() * scale;
    // The page is centred horizontally when it fits with its dead space; otherwise it starts at
    // the dead space minus the scroll position. Vertically it always starts from the top.
    double x = d->deadSpace - horizontalScrollBar()->value();
    if (pageW + 2 * d->deadSpace < viewport()->width())
        x = (viewport()->width() - pageW) / 2.0;
    const double y = d->deadSpace - verticalScrollBar()->value();
    const QRectF pageRect(x, y, pageW, pageH);
    painter.fillRect(pageRect.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(pageRect, d->pageColor);
    painter.save();
    painter.setClipRect(pageRect);
    // The painter is scaled by the zoom alone; the millimetre-to-pixel factor is not applied here.
    // The marks below apply pxPerMm themselves before this zoom, which matches pageW and pageH.
    painter.translate(x, y);
    painter.scale(zoom, zoom);
    d->document->paintPage(d->page, painter);
    if (!d->highlight.isEmpty()) {
        // Marks are searched again only when the page, the document or the highlight text (through
        // marksPage = -1) has changed.
        if (d->marksPage != d->page || d->marksDocument != d->document.get()) {
            d->marks.clear();
            const TextSearch search(d->document);
            for (const TextHit& h : search.hitsOnPage(d->highlight, d->page))
                for (const QRectF& box : d->document->textRangeBoxesMm(d->page, h.primitive, h.from, h.length))
                    d->marks.push_back(box);
            d->marksPage = d->page;
            d->marksDocument = d->document.get();
        }
        // A marker pen: the page's white turns yellow, the ink stays dark.
        const double pxPerMm = viewport()->logicalDpiX() / 25.4;
        // Multiply turns the white page yellow and leaves dark ink dark; each box is widened by
        // half a pixel left and right.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        for (const QRectF& box : d->marks)
            painter.fillRect(QRectF(box.x() * pxPerMm, box.y() * pxPerMm, box.width() * pxPerMm,
                                    box.height() * pxPerMm)
                                 .adjusted(-0.5, 0, 0.5, 0),
                             QColor(0xff, 0xe0, 0x30));
    }
    painter.restore();
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometry_();
}

void ReportViewer::hideEvent(QHideEvent* event)
{
    // A window closed while its report is generated stops the generation.
    stopGeneration();
    QAbstractScrollArea::hideEvent(event);
}

void ReportViewer::scrollContentsBy(int, int)
{
    // Nothing is scrolled pixel by pixel: paintEvent places the page from the scroll values, so a
    // full repaint follows every scroll.
    viewport()->update();
}

} // namespace kavro::report

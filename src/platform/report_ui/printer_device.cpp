/*
 * Prints a laid-out report, either into a PDF file chosen in the print dialog or as one PDF job
 * handed to a CUPS queue. printReport starts the layout and opens the print dialog while pages are
 * still being made. It waits for the layout if needed and then calls printPages; printDocument
 * does the same for a finished document. printPages turns the dialog's choices into 0-based pages
 * with selectPages and draws them with writePrintPdf. It then either commits the file, or checks
 * the queue first, watches the service while drawing and submits a spool file. The dialog
 * providers first check the service and offer saving to PDF when it does not answer.
 */
#include "platform/report_ui/printer_device.h"

#include "platform/report/document.h"
#include "platform/report/file_name.h"
#include "platform/report/layout_job.h"
#include "platform/report/pdf_device.h"
#include "platform/report/report.h"
#include "platform/report_ui/print_service.h"
#include "platform/report/report_error.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/print_dialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>

namespace kavro::report {

namespace {

// The cancel box: one sheet is drawn per turn of its own modal loop, so it
// paints and "Cancelar" answers between sheets; QProgressDialog is not used
// because its modal setValue pumps events from inside the caller.
class ProgressBox : public PrintProgress {
public:
    ProgressBox(int pageCount, QWidget* parent) : box_(parent)
    {
        box_.setWindowTitle(QStringLiteral("Imprimindo - %1").arg(kavro::ui::moduleTitle()));
        box_.setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(&box_);
        label_ = new QLabel(QStringLiteral("Imprimindo..."), &box_);
        bar_ = new QProgressBar(&box_);
        bar_->setRange(0, pageCount);
        auto* buttons = new QDialogButtonBox(&box_);
        QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
        // The button only sets the flag; the next timer turn sees it and closes the box.
        QObject::connect(cancel, &QPushButton::clicked, &box_, [this] { cancelled_ = true; });
        layout->addWidget(label_);
        layout->addWidget(bar_);
        layout->addWidget(buttons);
        box_.setMinimumWidth(320);
    }
    void setPage(int pageNo, int pageCount) override
    {
        label_->setText(QStringLiteral("Imprimindo página %1 de %2").arg(pageNo).arg(pageCount));
        // The bar counts sheets already finished, so sheet 1 of 4 shows 0.
        bar_->setValue(pageNo - 1);
    }
    bool cancelled() const override { return cancelled_; }
    void run(const std::function<bool()>& step) override
    {
        // A zero-interval timer fires once per pass of the box's event loop. Each step draws one
        // sheet, and the box repaints and takes clicks in between. Once cancelled, or when step
        // returns false, the timer stops and accept ends exec.
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, &box_, [&] {
            if (cancelled_ || !step()) {
                turn.stop();
                box_.accept();
            }
        });
        // Esc or the close box cancel like the button.
        QObject::connect(&box_, &QDialog::rejected, &box_, [this] { cancelled_ = true; });
        turn.start();
        box_.exec();
        // Stopped again after exec, because Esc or the close box end exec without going through
        // the timer's own stop.
        turn.stop();
    }

private:
    QDialog box_;
    QLabel* label_;
    QProgressBar* bar_;
    bool cancelled_ = false;
};

// "Preparando o relatório": shown when the print dialog was confirmed before
// the last page was laid out, until the layout ends; "Cancelar" stops it.
void waitForLayout(LayoutJob& layout, const bool& ended, QWidget* parent)
{
    QDialog box(parent);
    box.setWindowTitle(QStringLiteral("Impressão - %1").arg(kavro::ui::moduleTitle()));
    box.setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(&box);
    auto* label = new QLabel(QStringLiteral("Preparando o relatório..."), &box);
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    column->addWidget(label);
    column->addWidget(buttons);
    box.setMinimumWidth(320);
    // The label names the page being made, one past those done: with 3 pages laid out it shows
    // page 4.
    const auto shown = layout.document() ? layout.document()->pageCount() : 0;
    label->setText(QStringLiteral("Preparando o relatório: página %1 ...").arg(shown + 1));
    QObject::connect(&layout, &LayoutJob::pageAdded, &box, [label](int pages) {
        label->setText(QStringLiteral("Preparando o relatório: página %1 ...").arg(pages + 1));
    });
    // The box closes when the layout has ended, whichever way; a stop asked
    // for here comes back as the layout's end.
    QObject::connect(cancel, &QPushButton::clicked, &box, [&layout, cancel] {
        // The button is disabled after one click. The box stays open until the layout reports its
        // end through stopped, finished or failed.
        cancel->setEnabled(false);
        layout.cancel();
    });
    // Esc or the close box also ask the layout to stop.
    QObject::connect(&box, &QDialog::rejected, &layout, [&layout] { layout.cancel(); });
    QObject::connect(&layout, &LayoutJob::stopped, &box, &QDialog::accept);
    QObject::connect(&layout, &LayoutJob::finished, &box, &QDialog::accept);
    QObject::connect(&layout, &LayoutJob::failed, &box, &QDialog::accept);
    // `ended` is checked only now. A layout that ended before the box was built sends no further
    // signals, so exec would wait for signals that never come.
    if (!ended)
        box.exec();
}

// A box of the print flow, with the service's own words in its details.
int tell(QWidget* parent, kavro::ui::MessageRequest::Kind kind, const QString& text, const QString& details,
         const QStringList& buttons = {})
{
    kavro::ui::MessageRequest request;
    request.kind = kind;
    request.text = text;
    request.details = details;
    request.buttons = buttons;
    request.title = QStringLiteral("Impressão - %1").arg(kavro::ui::moduleTitle());
    // Callers treat the result as the index of the chosen button, with 0 for the first of
    // `buttons`.
    return kavro::ui::messageBoxes().ask(parent, request);
}

// Watches the print service while sheets are drawn: a service that went away
// is found before the last sheet, not when the job is handed over. Asking it
// a few times a second costs nothing next to drawing; it is always asked
// before the last sheet, however fast the others went.
class ServiceWatch {
public:
    explicit ServiceWatch(int sheets) : sheets_(sheets) {}

    bool stillThere()
    {
        ++sheet_;
        // The first call always checks, since lastCheck_ starts invalid. A later call skips only
        // when less than 100 ms have passed and this is not the last sheet. With 3 sheets drawn
        // quickly, calls 1 and 3 ask the service and call 2 does not.
        if (sheet_ < sheets_ && lastCheck_.isValid() && lastCheck_.elapsed() < 100)
            return true;
        lastCheck_.start();
        const PrintServiceState state = printServiceState();
        // The failing check's details are kept for the message shown once drawing has stopped.
        if (!state.reachable)
            lost_ = state.details;
        return state.reachable;
    }
    QString lost() const { return lost_; }

private:
    int sheets_;
    int sheet_ = 0;
    QElapsedTimer lastCheck_;
    QString lost_;
};

// The options of the job the print service gets: paper, copies, sides and
// colour, as the print dialog left them on the printer. Page choice and order
// are already in the spool file.
JobOptions jobOptions(const QPrinter& printer, const QPageLayout& paper)
{
    JobOptions options;
    // The paper is named by its page-size key. Copies and collation are sent only for more than
    // one copy; otherwise the queue's defaults stay.
    options.emplaceBack("media", paper.pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        options.emplaceBack("copies", QByteArray::number(printer.copyCount()));
        options.emplaceBack("collate", printer.collateCopies() ? "true" : "false");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.emplaceBack("sides", "one-sided"); break;
    case QPrinter::DuplexLongSide: options.emplaceBack("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplaceBack("sides", "two-sided-short-edge"); break;
    // Auto duplex picks the edge by orientation: long edge for portrait, short edge for landscape.
    case QPrinter::DuplexAuto:
        options.emplaceBack("sides", paper.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                              : "two-sided-short-edge");
        break;
    }
    // Only grayscale is sent; a colour choice leaves the queue's colour mode as it is.
    if (printer.colorMode() == QPrinter::GrayScale)
        options.emplaceBack("print-color-mode", "monochrome");
    return options;
}

// The sheet the pages go on: the paper and orientation the dialog ended with.
QPageLayout sheetOf(const QPrinter& printer)
{
    const QPageLayout chosen = printer.pageLayout();
    // Zero margins in millimetres make fullRect the whole paper, which is the area fitPageOnPaper
    // centres on.
    return QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

bool StandardPrintDialogProvider::execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    // The PDF fallback is offered before the dialog, so a clerk who takes it opens the dialog
    // already set to print into the suggested file.
    if (!offerPrintService(printer, suggestedPdfPath(printer.docName()), parent))
        return false;
    return kavro::ui::QtPrintDialog().execute(parent, printer, pageCount);
}

bool StandardPrintDialogProvider::execPrintDialogDuringLayout(QPrinter& printer,
                                                              kavro::ui::ReportPreparation& preparation, QWidget* parent)
{
    if (!offerPrintService(printer, suggestedPdfPath(printer.docName()), parent))
        return false;
    return kavro::ui::QtPrintDialog().executeDuringLayout(parent, printer, preparation);
}

bool FunctionPrintDialogProvider::execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    if (!offerPrintService(printer, suggestedPdfPath(printer.docName()), parent))
        return false;
    return dialog_().execute(parent, printer, pageCount);
}

bool FunctionPrintDialogProvider::execPrintDialogDuringLayout(QPrinter& printer,
                                                              kavro::ui::ReportPreparation& preparation, QWidget* parent)
{
    if (!offerPrintService(printer, suggestedPdfPath(printer.docName()), parent))
        return false;
    return dialog_().executeDuringLayout(parent, printer, preparation);
}

bool PrintDialogProvider::execPrintDialogDuringLayout(QPrinter& printer, kavro::ui::ReportPreparation& preparation,
                                                      QWidget* parent)
{
    // Default for providers without a layout-aware dialog: nothing opens once the preparation has
    // been abandoned.
    return !preparation.abandoned() && execPrintDialog(printer, preparation.pageCount(), parent);
}

std::unique_ptr<PrintProgress> StandardPrintDialogProvider::createProgress(int pageCount, QWidget* parent)
{
    return std::make_unique<ProgressBox>(pageCount, parent);
}

PageSelection pageSelection(const QPrinter& printer)
{
    PageSelection s;
    // Page ranges are taken only when the dialog's range mode is a page range. Parity is not set
    // here and keeps its default.
    if (printer.printRange() == QPrinter::PageRange)
        s.ranges = printer.pageRanges();
    s.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    return s;
}

std::vector<int> selectPages(const PageSelection& selection, int pageCount)
{
    std::vector<int> pages;
    if (!selection.ranges.isEmpty()) {
        // Ranges are 1-based and are checked against the report before any page is taken, so a
        // range past the end prints nothing rather than part of the pages.
        if (selection.ranges.firstPage() < 1 || selection.ranges.lastPage() > pageCount) {
            throw ReportError(QStringLiteral("As páginas escolhidas (%1) não estão todas no relatório, "
                                             "que tem %2 página(s). Nada foi impresso.")
                                  .arg(selection.ranges.toString())
                                  .arg(pageCount));
        }
        for (const QPageRanges::Range& r : selection.ranges.toRangeList())
            for (int page = r.from; page <= r.to; ++page)
                pages.push_back(page - 1);
    } else {
        for (int i = 0; i < pageCount; ++i)
            pages.push_back(i);
    }
    if (selection.parity != PageSelection::AllPages) {
        // Parity applies to 1-based page numbers. Ranges 2-5 with OddPages give indices 1..4, of
        // which indices 2 and 4 (pages 3 and 5) stay.
        const int keep = selection.parity == PageSelection::OddPages ? 1 : 0;
        std::erase_if(pages, [keep](int index) { return (index + 1) % 2 != keep; });
    }
    // An empty result is an error, so a caller always gets at least one page.
    if (pages.empty())
        throw ReportError(QStringLiteral("Nenhuma página do relatório atende à escolha de páginas. Nada foi impresso."));
    if (selection.reverse)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

QRectF fitPageOnPaper(QSizeF pageMm, QSizeF paperMm)
{
    constexpr double kSameSizeMm = 0.5;
    double scale = 1.0;
    // Only a page larger than the paper by more than 0.5 mm in some side is shrunk, and a page is
    // never enlarged. A 210 x 297 mm page on 215.9 x 279.4 mm paper is 17.6 mm too tall, so scale
    // = min(1.028, 0.9407) = 0.9407. The size becomes about 197.6 x 279.4 mm, placed at x ≈ 9.2, y
    // 0.
    if (pageMm.width() - paperMm.width() > kSameSizeMm || pageMm.height() - paperMm.height() > kSameSizeMm)
        scale = std::min(paperMm.width() / pageMm.width(), paperMm.height() / pageMm.height());
    const QSizeF size = pageMm * scale;
    return QRectF(QPointF((paperMm.width() - size.width()) / 2, (paperMm.height() - size.height()) / 2), size);
}

bool writePrintPdf(const Document& document, const std::vector<int>& pages, const QPageLayout& paper,
                   int copies, bool collate, const QDateTime& printTime, QIODevice& out, PrintProgress* progress,
                   bool archival, const std::function<bool()>& beforeSheet)
{
    // At 1200 dpi one millimetre is 1200 / 25.4, about 47.24 device units; that factor turns the
    // target's millimetre offset into a translate.
    constexpr int kResolution = 1200;
    QPdfWriter writer(&out);
    setUpPdfWriter(writer, document, archival);
    writer.setResolution(kResolution);
    writer.setPageLayout(paper);

    // Sheets in paper order: the chosen pages once per copy, or each page
    // `copies` times in a row when the copies are not collated.
    std::vector<int> sheets;
    // Copies below 1 count as 1. Pages {0, 1} with 2 copies give sheets 0, 1, 0, 1 when collated
    // and 0, 0, 1, 1 when not.
    copies = std::max(1, copies);
    sheets.reserve(pages.size() * static_cast<std::size_t>(copies));
    if (collate) {
        for (int c = 0; c < copies; ++c)
            sheets.insert(sheets.end(), pages.begin(), pages.end());
    } else {
        for (int page : pages)
            sheets.insert(sheets.end(), static_cast<std::size_t>(copies), page);
    }

    const QRectF target = fitPageOnPaper(document.pageSizeMm(), paper.fullRect(QPageLayout::Millimeter).size());
    const double unitsPerMm = kResolution / 25.4;
    // fitPageOnPaper keeps the aspect ratio, so this single width ratio scales both axes.
    const double scale = target.width() / document.pageSizeMm().width();

    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Não foi possível preparar a impressão"));
    const int total = static_cast<int>(sheets.size());
    int n = 0;
    bool stopped = false;
    const auto drawSheet = [&] {
        if (n == total)
            return false;
        // Asked before the sheet is announced, so a stop is never shown as
        // a sheet that was drawn.
        if (beforeSheet && !beforeSheet()) {
            stopped = true;
            return false;
        }
        if (progress) {
            progress->setPage(n + 1, total);
            // A cancel is seen after the sheet is announced but before it is drawn, so the last
            // announced sheet is not drawn.
            if (progress->cancelled())
                return false;
        }
        // The writer starts with one page, so a new page is added only before the second and later
        // sheets.
        if (n > 0)
            writer.newPage();
        // save and restore keep each sheet's translate and scale from adding to those of the sheet
        // before.
        painter.save();
        painter.translate(target.x() * unitsPerMm, target.y() * unitsPerMm);
        if (scale != 1.0)
            painter.scale(scale, scale);
        document.paintPage(sheets[static_cast<std::size_t>(n)], painter, printTime);
        painter.restore();
        ++n;
        return true;
    };
    if (progress)
        progress->run(drawSheet);
    else
        while (drawSheet()) {
        }
    painter.end();
    // True only when every sheet was drawn and beforeSheet never refused. A cancel from the
    // progress box leaves n short of total.
    return n == total && !stopped;
}

void setUpPrinter(QPrinter& printer, double widthMm, double heightMm, const QString& documentName)
{
    printer.setDocName(documentName);
    printer.setFullPage(true);
    const QSizeF size(widthMm, heightMm);
    // The page size is kept in portrait form, and the orientation carries the rest: 297 x 210 mm
    // becomes a 210 x 297 size in landscape. setFullPage makes the page rect the whole paper.
    const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(), QPageSize::Millimeter);
    printer.setPageLayout(QPageLayout(pageSize,
                                      size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool offerPrintService(QPrinter& printer, const QString& suggestedFile, QWidget* parent)
{
    const PrintServiceState state = printServiceState();
    if (state.reachable)
        return true;
    using kavro::ui::MessageRequest;
    const int choice = tell(parent, MessageRequest::Warning, serviceUnreachableMessage(), state.details,
                            {QStringLiteral("Salvar em arquivo PDF..."), QStringLiteral("Cancelar")});
    // Any answer but the first button ends the print. The first button switches the printer to PDF
    // output into the suggested file.
    if (choice != 0)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(suggestedFile);
    return true;
}

PrintResult printDocument(const Document& document, PrintDialogProvider& dialogs, QWidget* parent,
                          const QDateTime& printTime)
{
    // An empty document opens no dialog.
    if (document.pageCount() == 0)
        return PrintResult::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, document.pageSizeMm().width(), document.pageSizeMm().height(), document.documentName());
    if (!dialogs.execPrintDialog(printer, document.pageCount(), parent))
        return PrintResult::Cancelled;
    return printPages(document, printer, dialogs, parent, printTime);
}

PrintResult printPages(const Document& document, QPrinter& printer, PrintDialogProvider& dialogs, QWidget* parent,
                       const QDateTime& printTime)
{
    const std::vector<int> pages = selectPages(pageSelection(printer), document.pageCount());
    const QPageLayout sheet = sheetOf(printer);
    const QString file = printer.outputFileName();

    // A non-empty output file name means the dialog's choice was a file, such as the PDF fallback.
    if (!file.isEmpty()) {
        // A file stands in for the printer: it holds every copy, and a
        // cancelled or failed print leaves it as it was.
        QSaveFile target(file);
        if (!target.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em '%1': %2").arg(file, target.errorString()));
        // Every copy is drawn into the file, so the progress counts pages times copies.
        auto progress = dialogs.createProgress(static_cast<int>(pages.size()) * std::max(1, printer.copyCount()), parent);
        if (!writePrintPdf(document, pages, sheet, printer.copyCount(), printer.collateCopies(), printTime, target,
                           progress.get(), document.archivalPdf())) {
            // cancelWriting drops the partial output, so the target keeps its former contents.
            target.cancelWriting();
            return PrintResult::Aborted;
        }
        if (!target.commit())
            throw ReportError(QStringLiteral("Não foi possível gravar a impressão em '%1': %2").arg(file, target.errorString()));
        return PrintResult::Printed;
    }

    const QString queue = printer.printerName();
    if (queue.isEmpty())
        throw ReportError(QStringLiteral("Não foi possível imprimir: nenhuma impressora disponível"));
    using kavro::ui::MessageRequest;
    // A queue that will not print now is named before anything is drawn.
    const QueueState state = queueState(queue);
    // A paused queue asks whether to send the job anyway. Rejecting, Missing and Unreachable are
    // told to the clerk and end as Failed before any sheet is drawn.
    if (state.condition == QueueState::Paused) {
        if (tell(parent, MessageRequest::Warning, queueMessage(queue, state.condition), state.details,
                 {QStringLiteral("Enviar para a fila"), QStringLiteral("Cancelar")})
            != 0)
            return PrintResult::Cancelled;
    } else if (state.condition != QueueState::Ready) {
        tell(parent, MessageRequest::Warning, queueMessage(queue, state.condition), state.details);
        return PrintResult::Failed;
    }

    // The print service makes the copies; the spool file holds one set.
    QTemporaryFile spool(QDir::temp().filePath(QStringLiteral("kavro-r213-XXXXXX.pdf")));
    // QTemporaryFile fills the XXXXXX with a unique part. The file is removed when `spool` goes
    // out of scope, after the job has been handed over.
    if (!spool.open())
        throw ReportError(QStringLiteral("Não foi possível preparar a impressão em '%1': %2")
                              .arg(queue, spool.errorString()));
    auto progress = dialogs.createProgress(static_cast<int>(pages.size()), parent);
    // The watch runs before every sheet, and a lost service stops the drawing at once.
    ServiceWatch service(static_cast<int>(pages.size()));
    const bool drawn = writePrintPdf(document, pages, sheet, 1, true, printTime, spool, progress.get(), false,
                                     [&service] { return service.stillThere(); });
    // The progress box is closed before any message box is shown.
    progress.reset();
    // Checked before `drawn`: a lost service also leaves the drawing unfinished and must be told,
    // whereas a cancel by the clerk ends silently as Aborted.
    if (!service.lost().isEmpty()) {
        tell(parent, MessageRequest::Error, serviceLostMessage(), service.lost());
        return PrintResult::Failed;
    }
    if (!drawn)
        return PrintResult::Aborted;
    // Flushed so the whole PDF is on disk before libcups reads it by name while the file is still
    // open.
    if (!spool.flush())
        throw ReportError(QStringLiteral("Não foi possível preparar a impressão em '%1': %2")
                              .arg(queue, spool.errorString()));
    try {
        submitPdfJob(queue, spool.fileName(), document.documentName(), jobOptions(printer, sheet));
    } catch (const PrintServiceError& e) {
        tell(parent, MessageRequest::Error, e.message(), e.details());
        return PrintResult::Failed;
    }
    // The dialog's choices are remembered only once the service has taken the job.
    kavro::ui::rememberPrintChoices(printer);
    // The page count is that of one set; the number of copies is added to the message when it is
    // more than one.
    QString sent = jobSentMessage(queue, static_cast<int>(pages.size()));
    if (printer.copyCount() > 1)
        sent += QStringLiteral(" (%1 cópias)").arg(printer.copyCount());
    tell(parent, MessageRequest::Information, sent, {});
    return PrintResult::Printed;
}

bool printReport(Report& report, PrintDialogProvider& dialogs, QWidget* dialogParent)
{
    LayoutJob layout(report);
    bool ended = false;
    std::shared_ptr<Document> doc;
    std::exception_ptr error;
    // What the open print dialog is told of the layout.
    kavro::ui::ReportPreparation preparation;
    QObject::connect(&layout, &LayoutJob::pageAdded, &preparation, &kavro::ui::ReportPreparation::setPagesPrepared);
    // The layout's signals record how it ended and inform the open dialog. A finished document
    // with pages gives the final count; an empty one, a stop or a failure abandon the preparation.
    QObject::connect(&layout, &LayoutJob::finished, &layout, [&](const std::shared_ptr<Document>& laidOut) {
        ended = true;
        doc = laidOut;
        if (laidOut->pageCount() > 0)
            preparation.setPageCount(laidOut->pageCount());
        else
            preparation.abandon();
    });
    QObject::connect(&layout, &LayoutJob::stopped, &layout, [&] {
        ended = true;
        preparation.abandon();
    });
    QObject::connect(&layout, &LayoutJob::failed, &layout, [&](const std::exception_ptr& e) {
        ended = true;
        error = e;
        preparation.abandon();
    });
    layout.start();
    // A return before the layout's end (the dialog cancelled, an error)
    // stops it; the job then waits for the band the worker is on.
    const auto stop = qScopeGuard([&] { layout.cancel(); });

    QPrinter printer(QPrinter::HighResolution);
    const PageSetup& ps = report.design().page;
    setUpPrinter(printer, ps.widthMm, ps.heightMm, ps.documentName);
    // A layout that fails while the dialog is open closes it: the error is
    // told now, not after a printer has been chosen for nothing.
    const bool confirmed = dialogs.execPrintDialogDuringLayout(printer, preparation, dialogParent);
    // The error is rethrown before the dialog's answer is looked at, so a failed layout is
    // reported even when the dialog closed without a choice.
    if (error)
        std::rethrow_exception(error);
    if (!confirmed)
        return false;
    // Waits only when the dialog was confirmed before the layout ended. If the wait ends without a
    // document, the check below returns false.
    if (!ended)
        waitForLayout(layout, ended, dialogParent);
    if (error)
        std::rethrow_exception(error);
    if (!doc || doc->pageCount() == 0)
        return false; // stopped in the box
    // The report's clock time is the print time passed for every sheet.
    return printPages(*doc, printer, dialogs, dialogParent, report.clockTime()) == PrintResult::Printed;
}

} // namespace kavro::report

#pragma once

#include <QDateTime>
#include <QPageRanges>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPageLayout;
class QPrinter;
class QString;
class QWidget;

namespace kavro::ui {
class PrintDialog;
class ReportPreparation;
} // namespace kavro::ui

namespace kavro::report {

class Document;
class Report;

// The box shown while pages go to the printer; cancelled() stops printing.
class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    virtual void setPage(int pageNo, int pageCount) = 0;
    virtual bool cancelled() const = 0;
    // Calls step() until it returns false or the box is cancelled; each step
    // draws one sheet. The standard box lets its own modal loop run between
    // steps, so it paints and its "Cancelar" answers; this default just loops.
    virtual void run(const std::function<bool()>& step)
    {
        while (!cancelled() && step()) {
        }
    }
};

// The print dialog and the cancel box, behind an interface tests replace.
class PrintDialogProvider {
public:
    virtual ~PrintDialogProvider() = default;
    // Lets the user choose printer, paper, copies, order and pages of a
    // report of pageCount pages (0: not known); false on cancel.
    virtual bool execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) = 0;
    // The same while the report is still being laid out: `preparation`
    // follows the layout, for the dialog to show how far it has got and to
    // check the range against the page count once known. This default
    // opens the plain dialog on the count known so far (0: none yet).
    virtual bool execPrintDialogDuringLayout(QPrinter& printer, kavro::ui::ReportPreparation& preparation,
                                             QWidget* parent);
    virtual std::unique_ptr<PrintProgress> createProgress(int pageCount, QWidget* parent) = 0;
};

// The module's print dialog (ui::QtPrintDialog), preceded by the print
// service's check (offerPrintService), and the cancel box.
class StandardPrintDialogProvider : public PrintDialogProvider {
public:
    bool execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) override;
    bool execPrintDialogDuringLayout(QPrinter& printer, kavro::ui::ReportPreparation& preparation,
                                     QWidget* parent) override;
    std::unique_ptr<PrintProgress> createProgress(int pageCount, QWidget* parent) override;
};

// An application's own replaceable print dialog, looked up by `dialog` each
// time it is needed, with the print service's check before it and the
// standard cancel box.
class FunctionPrintDialogProvider : public PrintDialogProvider {
public:
    using Dialog = std::function<kavro::ui::PrintDialog&()>;
    explicit FunctionPrintDialogProvider(Dialog dialog) : dialog_(std::move(dialog)) {}
    bool execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) override;
    bool execPrintDialogDuringLayout(QPrinter& printer, kavro::ui::ReportPreparation& preparation,
                                     QWidget* parent) override;
    std::unique_ptr<PrintProgress> createProgress(int pageCount, QWidget* parent) override
    {
        return StandardPrintDialogProvider().createProgress(pageCount, parent);
    }

private:
    Dialog dialog_;
};

enum class PrintResult {
    Printed,
    Cancelled,
    Aborted, // cancelled while printing
    Failed   // the print service could not take it; the clerk has been told
};

// Before the print dialog opens: when the print service does not answer, the
// clerk is told so and offered to save the report as a PDF file instead (the
// printer then points at suggestedFile, for the dialog to show). False when
// the clerk gives up. With the service answering nothing changes.
bool offerPrintService(QPrinter& printer, const QString& suggestedFile, QWidget* parent);

// Which pages a print dialog's answer asks for, in the order they go to paper.
struct PageSelection {
    enum Parity { AllPages, OddPages, EvenPages };
    QPageRanges ranges; // empty: every page
    Parity parity = AllPages; // of the report's page numbers
    bool reverse = false;
};

// The selection a printer carries after the print dialog: its page range or
// page list, the print service's page set (odd / even) and the page order.
PageSelection pageSelection(const QPrinter& printer);

// The 0-based indexes of the pages to print of a report of pageCount pages.
// Throws ReportError, in words for the clerk, when a chosen page lies outside
// the report or the choice leaves no page.
std::vector<int> selectPages(const PageSelection& selection, int pageCount);

// Where a page of pageMm lands on a sheet of paperMm: scaled uniformly to fit
// whole (never enlarged) and centred. A sheet of the page's own size (within
// half a millimetre) takes it 1:1.
QRectF fitPageOnPaper(QSizeF pageMm, QSizeF paperMm);

// Paints the chosen pages, copies times (collated: the whole set per copy;
// otherwise each page copies times), onto sheets of `paper` into a PDF
// written to `out`, with the print date and time `printTime`; PDF/A-1b when
// `archival`. Returns false when the cancel box was used or `beforeSheet`
// (asked before each sheet) said no; what was written is then to be
// discarded.
bool writePrintPdf(const Document& document, const std::vector<int>& pages, const QPageLayout& paper,
                   int copies, bool collate, const QDateTime& printTime, QIODevice& out,
                   PrintProgress* progress, bool archival = false, const std::function<bool()>& beforeSheet = {});

// Prints a laid-out document after the print dialog; no band handler runs.
// The print date and time on the pages is printTime.
// Throws ReportError when the printer cannot be started. A queue that is
// paused or refuses jobs is named before anything is drawn; the print
// service is watched while the pages are drawn; a job handed over is
// confirmed ("Enviado para <fila>: N páginas").
PrintResult printDocument(const Document& document, PrintDialogProvider& dialogs, QWidget* parent,
                          const QDateTime& printTime);

// The report on the printer. The print dialog opens at once while the report
// is laid out on a worker thread behind it (see LayoutJob), and shows how far
// the layout has got; once the page count is known there, a range past the
// report's end is refused before the dialog closes. If the clerk confirms
// before the last page, a box says which page is being prepared ("Cancelar"
// stops the layout and prints nothing), and the pages chosen are checked
// against the count when it arrives. Then they are printed under the cancel
// box; the print date and time on them is that of the printing.
// Returns false when the dialog, the layout or the printing was cancelled. An
// error of the layout (a query's, a band handler's) leaves with that error at
// once, closing the dialog if it is open.
bool printReport(Report& report, PrintDialogProvider& dialogs, QWidget* dialogParent);

// The two halves, for a report that lays out before asking for the printer:
// the report's paper and orientation preset on a printer, then the pages the
// dialog chose sent to it under the cancel box. Printed to a file, an
// archival document (Document::archivalPdf) is written as PDF/A-1b.
//
// Nothing reaches the printer until every page is drawn: the pages go to a
// PDF spool file first, which is handed to the print service as one job (or
// saved as the chosen file) only when printing completes. A cancel discards
// the spool file, so the service never sees a partial job.
// The document name is the print job's name and the title of its PDF.
void setUpPrinter(QPrinter& printer, double widthMm, double heightMm, const QString& documentName);
PrintResult printPages(const Document& document, QPrinter& printer, PrintDialogProvider& dialogs,
                       QWidget* parent, const QDateTime& printTime);

} // namespace kavro::report

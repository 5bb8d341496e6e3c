/*
 * Sends a laid-out Document to a QPrinter. printDocument takes the paper from the document,
 * preselects all pages, runs the provider's dialog and then hands over to printPages. printPages
 * clamps the chosen range to the document, paints each page through one QPainter and checks the
 * provider's progress box before each page. The standard box is a modal QProgressDialog that pumps
 * events on every page update, so its Cancel button can be pressed while the loop runs.
 */
#include "platform/report/printer_device.h"

#include "platform/report/document.h"
#include "platform/report/report_error.h"

#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace kavro::report {

namespace {

class ProgressBox : public PrintProgress {
public:
    ProgressBox(int pageCount, QWidget* parent)
        : box_(QStringLiteral("Imprimindo..."), QStringLiteral("Cancelar"), 0, pageCount, parent)
    {
        box_.setWindowTitle(QStringLiteral("Impressão"));
        box_.setWindowModality(Qt::WindowModal);
        box_.setMinimumDuration(0);
    }
    void setPage(int pageNo, int pageCount) override
    {
        box_.setLabelText(QStringLiteral("Imprimindo página %1 de %2").arg(pageNo).arg(pageCount));
        // The bar counts pages already sent: while page 1 of 5 goes out it stands at 0.
        box_.setValue(pageNo - 1);
        // The print loop never returns to the event loop, so without this the dialog would neither
        // repaint nor register a Cancel click.
        QCoreApplication::processEvents();
    }
    bool cancelled() const override { return box_.wasCanceled(); }

private:
    QProgressDialog box_;
};

} // namespace

bool StandardPrintDialogProvider::execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // A page count of 0 (not known yet) lets the dialog accept pages up to 9999.
    dialog.setMinMax(1, pageCount > 0 ? pageCount : 9999);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<PrintProgress> StandardPrintDialogProvider::createProgress(int pageCount, QWidget* parent)
{
    return std::make_unique<ProgressBox>(pageCount, parent);
}

void setUpPrinter(QPrinter& printer, double widthMm, double heightMm, const QString& documentName)
{
    printer.setDocName(documentName);
    printer.setFullPage(true);
    const QSizeF size(widthMm, heightMm);
    // The page size is always given upright and the orientation carries the landscape: a 297 x 210
    // mm page becomes a 210 x 297 size set to Landscape.
    const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(), QPageSize::Millimeter);
    printer.setPageLayout(QPageLayout(pageSize,
                                      size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

PrintResult printDocument(const Document& document, PrintDialogProvider& dialogs, QWidget* parent)
{
    if (document.pageCount() == 0)
        return PrintResult::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, document.pageSizeMm().width(), document.pageSizeMm().height(), document.documentName());
    printer.setFromTo(1, document.pageCount());
    if (!dialogs.execPrintDialog(printer, document.pageCount(), parent))
        return PrintResult::Cancelled;
    return printPages(document, printer, dialogs, parent);
}

PrintResult printPages(const Document& document, QPrinter& printer, PrintDialogProvider& dialogs, QWidget* parent)
{
    int from = 1;
    int to = document.pageCount();
    // The dialog's range counts only when PageRange was chosen; a toPage of 0 means up to the last
    // page. On a 5-page document, 3 to 0 prints pages 3 to 5 and 3 to 8 is clamped to 5, while a
    // fromPage of 7 makes from > to and returns Cancelled before the printer is opened.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    if (from > to)
        return PrintResult::Cancelled;

    QPainter painter;
    if (!painter.begin(&printer)) {
        // A native printer with no name means no printer is installed, which gets its own message.
        if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty())
            throw ReportError(QStringLiteral("Não foi possível imprimir: nenhuma impressora disponível"));
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em '%1'")
                              .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
    }
    auto progress = dialogs.createProgress(to - from + 1, parent);
    for (int page = from; page <= to; ++page) {
        if (progress) {
            progress->setPage(page - from + 1, to - from + 1);
            // Cancel is checked before each page is painted, and abort() drops the job rather than
            // finishing it.
            if (progress->cancelled()) {
                printer.abort();
                painter.end();
                return PrintResult::Aborted;
            }
        }
        // begin() already opened the first page, so a new page is started only between pages.
        if (page > from)
            printer.newPage();
        document.paintPage(page - 1, painter);
    }
    painter.end();
    return PrintResult::Printed;
}

} // namespace kavro::report

#include "platform/report_ui/printer_device.h"

#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "platform/report/report.h"
#include "platform/report_ui/print_service.h"
#include "platform/report/report_error.h"
#include "platform/ui/print_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>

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
        box_.setValue(pageNo - 1);
        QCoreApplication::processEvents();
    }
    bool cancelled() const override { return box_.wasCanceled(); }

private:
    QProgressDialog box_;
};

// The options of the job the print service gets: paper, copies, sides, and
// what the dialog's job options set. Page choice and order are already in the
// spool file, so the service's own page-ranges / page-set stay out.
JobOptions jobOptions(const QPrinter& printer, const QPageLayout& paper)
{
    JobOptions options;
    options.emplaceBack("media", paper.pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        options.emplaceBack("copies", QByteArray::number(printer.copyCount()));
        options.emplaceBack("collate", printer.collateCopies() ? "true" : "false");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.emplaceBack("sides", "one-sided"); break;
    case QPrinter::DuplexLongSide: options.emplaceBack("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplaceBack("sides", "two-sided-short-edge"); break;
    case QPrinter::DuplexAuto:
        options.emplaceBack("sides", paper.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                              : "two-sided-short-edge");
        break;
    }
    const QStringList fromDialog = kavro::ui::printJobOptions(printer);
    for (qsizetype i = 0; i + 1 < fromDialog.size(); i += 2) {
        const QString& name = fromDialog[i];
        if (name == QLatin1String("page-ranges") || name == QLatin1String("page-set"))
            continue;
        options.emplaceBack(name.toUtf8(), fromDialog[i + 1].toUtf8());
    }
    return options;
}

// The sheet the pages go on: the paper and orientation the dialog ended with.
QPageLayout sheetOf(const QPrinter& printer)
{
    const QPageLayout chosen = printer.pageLayout();
    return QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

bool StandardPrintDialogProvider::execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    return kavro::ui::QtPrintDialog().execute(parent, printer, pageCount);
}

std::unique_ptr<PrintProgress> StandardPrintDialogProvider::createProgress(int pageCount, QWidget* parent)
{
    return std::make_unique<ProgressBox>(pageCount, parent);
}

PageSelection pageSelection(const QPrinter& printer)
{
    PageSelection s;
    if (printer.printRange() == QPrinter::PageRange)
        s.ranges = printer.pageRanges();
    const QString pageSet = kavro::ui::printJobOption(printer, QStringLiteral("page-set"));
    if (pageSet == QLatin1String("odd"))
        s.parity = PageSelection::OddPages;
    else if (pageSet == QLatin1String("even"))
        s.parity = PageSelection::EvenPages;
    s.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    return s;
}

std::vector<int> selectPages(const PageSelection& selection, int pageCount)
{
    std::vector<int> pages;
    if (!selection.ranges.isEmpty()) {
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
        const int keep = selection.parity == PageSelection::OddPages ? 1 : 0;
        std::erase_if(pages, [keep](int index) { return (index + 1) % 2 != keep; });
    }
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
    if (pageMm.width() - paperMm.width() > kSameSizeMm || pageMm.height() - paperMm.height() > kSameSizeMm)
        scale = std::min(paperMm.width() / pageMm.width(), paperMm.height() / pageMm.height());
    const QSizeF size = pageMm * scale;
    return QRectF(QPointF((paperMm.width() - size.width()) / 2, (paperMm.height() - size.height()) / 2), size);
}

bool writePrintPdf(const Document& document, const std::vector<int>& pages, const QPageLayout& paper,
                   int copies, bool collate, const QDateTime& printTime, QIODevice& out, PrintProgress* progress,
                   bool archival)
{
    constexpr int kResolution = 1200;
    QPdfWriter writer(&out);
    setUpPdfWriter(writer, document, archival);
    writer.setResolution(kResolution);
    writer.setPageLayout(paper);

    // Sheets in paper order: the chosen pages once per copy, or each page
    // `copies` times in a row when the copies are not collated.
    std::vector<int> sheets;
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
    const double scale = target.width() / document.pageSizeMm().width();

    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Não foi possível preparar a impressão"));
    const int total = static_cast<int>(sheets.size());
    for (int n = 0; n < total; ++n) {
        if (progress) {
            progress->setPage(n + 1, total);
            if (progress->cancelled()) {
                painter.end();
                return false;
            }
        }
        if (n > 0)
            writer.newPage();
        painter.save();
        painter.translate(target.x() * unitsPerMm, target.y() * unitsPerMm);
        if (scale != 1.0)
            painter.scale(scale, scale);
        document.paintPage(sheets[static_cast<std::size_t>(n)], painter, printTime);
        painter.restore();
    }
    painter.end();
    return true;
}

void setUpPrinter(QPrinter& printer, double widthMm, double heightMm, const QString& documentName)
{
    printer.setDocName(documentName);
    printer.setFullPage(true);
    const QSizeF size(widthMm, heightMm);
    const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(), QPageSize::Millimeter);
    printer.setPageLayout(QPageLayout(pageSize,
                                      size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

PrintResult printDocument(const Document& document, PrintDialogProvider& dialogs, QWidget* parent,
                          const QDateTime& printTime)
{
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

    if (!file.isEmpty()) {
        // A file stands in for the printer: it holds every copy, and a
        // cancelled or failed print leaves it as it was.
        QSaveFile target(file);
        if (!target.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em '%1': %2").arg(file, target.errorString()));
        auto progress = dialogs.createProgress(static_cast<int>(pages.size()) * std::max(1, printer.copyCount()), parent);
        if (!writePrintPdf(document, pages, sheet, printer.copyCount(), printer.collateCopies(), printTime, target,
                           progress.get(), document.archivalPdf())) {
            target.cancelWriting();
            return PrintResult::Aborted;
        }
        if (!target.commit())
            throw ReportError(QStringLiteral("Não foi possível gravar a impressão em '%1': %2").arg(file, target.errorString()));
        return PrintResult::Printed;
    }

    if (printer.printerName().isEmpty())
        throw ReportError(QStringLiteral("Não foi possível imprimir: nenhuma impressora disponível"));
    // The print service makes the copies; the spool file holds one set.
    QTemporaryFile spool(QDir::temp().filePath(QStringLiteral("kavro-r213-XXXXXX.pdf")));
    if (!spool.open())
        throw ReportError(QStringLiteral("Não foi possível preparar a impressão em '%1': %2")
                              .arg(printer.printerName(), spool.errorString()));
    auto progress = dialogs.createProgress(static_cast<int>(pages.size()), parent);
    if (!writePrintPdf(document, pages, sheet, 1, true, printTime, spool, progress.get()))
        return PrintResult::Aborted;
    progress.reset();
    if (!spool.flush())
        throw ReportError(QStringLiteral("Não foi possível preparar a impressão em '%1': %2")
                              .arg(printer.printerName(), spool.errorString()));
    submitPdfJob(printer.printerName(), spool.fileName(), document.documentName(), jobOptions(printer, sheet));
    return PrintResult::Printed;
}

bool printReport(Report& report, PrintDialogProvider& dialogs, QWidget* dialogParent)
{
    const auto doc = report.run();
    if (doc->pageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    const PageSetup& ps = report.design().page;
    setUpPrinter(printer, ps.widthMm, ps.heightMm, ps.documentName);
    if (!dialogs.execPrintDialog(printer, doc->pageCount(), dialogParent))
        return false;
    return printPages(*doc, printer, dialogs, dialogParent, report.clockTime()) == PrintResult::Printed;
}

} // namespace kavro::report

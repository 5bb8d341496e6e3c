#include "platform/report/pdf_device.h"

#include "platform/report/document.h"
#include "platform/report/pdf_outline.h"
#include "platform/report/report_error.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace kavro::report {

namespace {
constexpr int kPdfResolution = 1200;
}

void setUpPdfWriter(QPdfWriter& writer, const Document& document, bool archival)
{
    writer.setTitle(document.documentName());
    writer.setCreator(QStringLiteral("KAVRO R213"));
    // Qt's PDF/A-1b: fonts embedded, XMP metadata naming the conformance, an
    // sRGB output intent, no transparency.
    if (archival)
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
}

namespace {

// Draws every page into `device` as PDF; false when `progress` stopped it.
bool paintPdf(const Document& document, QIODevice& device, const QString& path, const PdfProgress& progress)
{
    QPdfWriter writer(&device);
    setUpPdfWriter(writer, document, document.archivalPdf());
    writer.setResolution(kPdfResolution);
    const QSizeF size = document.pageSizeMm();
    const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(), QPageSize::Millimeter);
    writer.setPageLayout(QPageLayout(pageSize,
                                     size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Não foi possível iniciar o PDF '%1'").arg(path));
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        document.paintPage(i, painter);
        if (progress && !progress(i + 1, count)) {
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

} // namespace

bool writePdf(const Document& document, const QString& path, const PdfProgress& progress)
{
    if (document.pageCount() == 0)
        throw ReportError(QStringLiteral("O relatório não tem páginas para gravar em '%1'").arg(path));
    const QFileInfo target(path);
    if (target.exists() && target.isDir())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': é uma pasta").arg(path));

    // Written under a temporary name beside the target and renamed at the end:
    // a failure never leaves a partial PDF under the target's name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, file.errorString()));

    if (document.outline().empty()) {
        if (!paintPdf(document, file, path, progress)) {
            file.cancelWriting();
            return false;
        }
    } else {
        // Qt's PDF writer has no bookmarks: the pages go to a scratch file
        // beside the target first; its bytes are copied into the target and
        // the outline, written by qpdf, follows them.
        QTemporaryFile pages(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        if (!pages.open())
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, pages.errorString()));
        if (!paintPdf(document, pages, path, progress)) {
            file.cancelWriting();
            return false;
        }
        if (!pages.flush())
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, pages.errorString()));
        copyPdfWithBookmarks(pages.fileName(), document.outline(), file);
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, file.errorString()));
    return true;
}

} // namespace kavro::report

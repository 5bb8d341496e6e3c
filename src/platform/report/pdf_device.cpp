#include "platform/report/pdf_device.h"

#include "platform/report/document.h"
#include "platform/report/report_error.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace kavro::report {

namespace {
constexpr int kPdfResolution = 1200;
}

void writePdf(const Document& document, const QString& path)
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

    QPdfWriter writer(&file);
    writer.setResolution(kPdfResolution);
    writer.setTitle(document.documentName());
    writer.setCreator(QStringLiteral("KAVRO R213"));
    const QSizeF size = document.pageSizeMm();
    const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(), QPageSize::Millimeter);
    writer.setPageLayout(QPageLayout(pageSize,
                                     size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        throw ReportError(QStringLiteral("Não foi possível iniciar o PDF '%1'").arg(path));
    }
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        document.paintPage(i, painter);
    }
    painter.end();
    if (!file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, file.errorString()));
}

} // namespace kavro::report

/*
 * Implements the standard save dialogs for PDF and spreadsheet names through one helper. The
 * helper sets up Qt's own file dialog with Portuguese labels, a type filter plus "all files", a
 * default suffix, and the suggested folder and file. withPdfSuffix and withXlsxSuffix append an
 * extension only when the chosen name lacks it, and leave an empty (cancelled) answer empty.
 */
#include "forms/save_pdf_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kavro::forms {

namespace {

QString askSaveFile(QWidget* parent, const QString& suggested, const QString& title, const QString& filter,
                    const QString& suffix)
{
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    // The label texts set below only apply to Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({filter, QStringLiteral("Todos os arquivos (*)")});
    dialog.setDefaultSuffix(suffix);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    const QFileInfo start(suggested);
    // absolutePath resolves a relative suggestion against the working folder. The dialog then
    // opens there with the suggested name typed in.
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
    // Cancelling, or accepting with nothing selected, yields an empty text. Callers read that as
    // "cancelled".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString withSuffix(const QString& path, const QString& suffix)
{
    // The comparison ignores case: "Rel.PDF" is kept, "rel" becomes "rel.pdf", and "rel.txt"
    // becomes "rel.txt.pdf". An empty path is returned as is so a cancel still reads as one.
    if (path.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + u'.' + suffix;
}

} // namespace

QString StandardSavePdfDialog::askFileName(QWidget* parent, const QString& suggested)
{
    return askSaveFile(parent, suggested, QStringLiteral("Salvar o relatório em PDF"),
                       QStringLiteral("Arquivos PDF (*.pdf)"), QStringLiteral("pdf"));
}

QString StandardSavePdfDialog::askSheetFileName(QWidget* parent, const QString& suggested)
{
    return askSaveFile(parent, suggested, QStringLiteral("Salvar o relatório em planilha"),
                       QStringLiteral("Planilhas do Excel (*.xlsx)"), QStringLiteral("xlsx"));
}

QString withPdfSuffix(const QString& path)
{
    return withSuffix(path, QStringLiteral("pdf"));
}

QString withXlsxSuffix(const QString& path)
{
    return withSuffix(path, QStringLiteral("xlsx"));
}

} // namespace kavro::forms

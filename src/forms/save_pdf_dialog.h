#pragma once

#include <QString>

class QWidget;

namespace kavro::forms {

// Asks where to save a report as PDF (or as a spreadsheet). The preview window asks through this
// interface, so tests answer without a dialog.
class SavePdfDialogProvider {
public:
    virtual ~SavePdfDialogProvider() = default;
    // The file chosen, or an empty text when the user cancelled. `suggested`
    // is the file name (and folder) the dialog starts with.
    virtual QString askFileName(QWidget* parent, const QString& suggested) = 0;
    // The same for the report as a spreadsheet; unless overridden, asked as
    // the PDF's file name is.
    virtual QString askSheetFileName(QWidget* parent, const QString& suggested)
    {
        return askFileName(parent, suggested);
    }
};

// Qt's own file dialog, in Portuguese whatever the desktop's language (the
// desktop's native dialog is not used: its texts are not ours to set); it asks
// before replacing an existing file.
class StandardSavePdfDialog : public SavePdfDialogProvider {
public:
    QString askFileName(QWidget* parent, const QString& suggested) override;
    QString askSheetFileName(QWidget* parent, const QString& suggested) override;
};

// The file name the preview writes: `.pdf` added to a name chosen without it.
QString withPdfSuffix(const QString& path);
// The spreadsheet's: `.xlsx` added to a name chosen without it.
QString withXlsxSuffix(const QString& path);

} // namespace kavro::forms

#pragma once

#include <functional>
#include <memory>

class QPrinter;
class QString;
class QWidget;

namespace kavro::report {

class Document;

// The box shown while pages go to the printer; cancelled() stops printing.
class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    virtual void setPage(int pageNo, int pageCount) = 0;
    virtual bool cancelled() const = 0;
};

// The print dialog and the cancel box, behind an interface tests replace.
class PrintDialogProvider {
public:
    virtual ~PrintDialogProvider() = default;
    // Lets the user choose printer, copies and page range; false on cancel.
    // The printer's page range (fromPage/toPage, 0 = all) is honoured.
    virtual bool execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) = 0;
    virtual std::unique_ptr<PrintProgress> createProgress(int pageCount, QWidget* parent) = 0;
};

// QPrintDialog and a QProgressDialog with a cancel button.
class StandardPrintDialogProvider : public PrintDialogProvider {
public:
    bool execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) override;
    std::unique_ptr<PrintProgress> createProgress(int pageCount, QWidget* parent) override;
};

// A print dialog given as a function (for instance an application's own
// replaceable dialog), with the standard cancel box.
class FunctionPrintDialogProvider : public PrintDialogProvider {
public:
    using Dialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
    explicit FunctionPrintDialogProvider(Dialog dialog) : dialog_(std::move(dialog)) {}
    bool execPrintDialog(QPrinter& printer, int, QWidget* parent) override { return dialog_(printer, parent); }
    std::unique_ptr<PrintProgress> createProgress(int pageCount, QWidget* parent) override
    {
        return StandardPrintDialogProvider().createProgress(pageCount, parent);
    }

private:
    Dialog dialog_;
};

enum class PrintResult { Printed, Cancelled, Aborted /* cancelled while printing */ };

// Prints a laid-out document after the print dialog; no band handler runs.
// Throws ReportError when the printer cannot be started.
PrintResult printDocument(const Document& document, PrintDialogProvider& dialogs,
                          QWidget* parent = nullptr);

// The two halves, for a report that asks for the printer before laying out
// (so a cancelled dialog runs no band handler): paper and orientation set on
// a printer, then the chosen page range sent to it under the cancel box.
// pageCount 0 means not known yet.
void setUpPrinter(QPrinter& printer, double widthMm, double heightMm, const QString& documentName);
PrintResult printPages(const Document& document, QPrinter& printer, PrintDialogProvider& dialogs,
                       QWidget* parent = nullptr);

} // namespace kavro::report

#pragma once

#include <QPageRanges>
#include <QPrintDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

namespace kavro::ui {

// The printer-selection dialog behind a replaceable interface, so a test can
// answer it without a modal loop.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Shows the dialog for printer, for a report of pageCount pages (0: not
    // known); true when the user confirmed. The choice is left on printer.
    virtual bool execute(QWidget* parent, QPrinter& printer, int pageCount) = 0;
    bool execute(QWidget* parent, QPrinter& printer) { return execute(parent, printer, 0); }
};

// QPrintDialog with the page range limited to the report's pages. Its free
// "Pages" field takes lists of pages and ranges ("1", "2-3", "2-3,5"), which
// Qt 6.4's own check refuses whatever is typed: the dialog reads the list
// itself and leaves it on the printer as its page ranges.
class QtPrintDialog final : public PrintDialog {
public:
    using PrintDialog::execute;
    bool execute(QWidget* parent, QPrinter& printer, int pageCount) override;
};

// The print dialog itself, for a report of pageCount pages (0: not known):
// page range limited to the report, a working "Pages" field (see above), and
// the page set (odd / even pages) left on the printer as the report's own
// page numbers whichever way the pages were chosen.
class ReportPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    ReportPrintDialog(QPrinter* printer, int pageCount, QWidget* parent = nullptr);
    void accept() override;

private:
    int pageCount_;
};

// The print service's job options that the print dialog leaves on a printer
// (page set, job hold, banners, n-up, ...), as name / value pairs.
QStringList printJobOptions(const QPrinter& printer);
QString printJobOption(const QPrinter& printer, const QString& name);
// Sets (or, with an empty value, removes) one of those options.
void setPrintJobOption(QPrinter& printer, const QString& name, const QString& value);

// The pages of a "Pages" field: numbers and ranges separated by commas
// ("1", "2-3", "2-3, 5"); nullopt when the text is not such a list.
std::optional<QPageRanges> parsePageList(const QString& text);

// Test stand-in: answers with `accept` and counts the calls.
class ScriptedPrintDialog final : public PrintDialog {
public:
    using PrintDialog::execute;
    explicit ScriptedPrintDialog(bool acceptAnswer = true) : accept(acceptAnswer) {}
    bool execute(QWidget*, QPrinter&, int pageCount) override
    {
        ++calls;
        lastPageCount = pageCount;
        return accept;
    }
    bool accept;
    int calls = 0;
    int lastPageCount = -1;
};

} // namespace kavro::ui

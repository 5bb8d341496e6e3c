#pragma once

#include <QObject>
#include <QPointer>
#include <QPrintDialog>
#include <QString>

class QLabel;
class QPrinter;
class QWidget;

namespace kavro::ui {

// How far the report behind an open print dialog has been laid out: the
// pages prepared so far, then its page count once the layout has ended, or
// the layout given up (an error, a stop), when there is nothing to print.
// Whoever runs the layout feeds it; an open dialog follows it.
class ReportPreparation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int pagesPrepared() const { return pagesPrepared_; }
    // 0 until the layout has ended.
    int pageCount() const { return pageCount_; }
    bool abandoned() const { return abandoned_; }

    void setPagesPrepared(int pages);
    void setPageCount(int pageCount);
    void abandon();

signals:
    void changed();

private:
    int pagesPrepared_ = 0;
    int pageCount_ = 0;
    bool abandoned_ = false;
};

// The printer-selection dialog behind a replaceable interface, so a test can
// answer it without a modal loop.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Shows the dialog for printer, for a report of pageCount pages (0: not
    // known yet); true when the user confirmed. The choice is left on printer.
    virtual bool execute(QWidget* parent, QPrinter& printer, int pageCount) = 0;
    bool execute(QWidget* parent, QPrinter& printer) { return execute(parent, printer, 0); }
    // As execute(), for a report still being laid out behind the dialog: it
    // shows how far `preparation` has got, checks the range against the page
    // count once that is known, and closes (false) when the layout is given
    // up. This default hears none of it: a dialog for the count known so far.
    virtual bool executeDuringLayout(QWidget* parent, QPrinter& printer, ReportPreparation& preparation)
    {
        return !preparation.abandoned() && execute(parent, printer, preparation.pageCount());
    }
};

// Qt's print dialog for a report: the module's title, the "from / to" boxes
// free to take any page number (a number past the report's end is refused
// with a message on confirming, never cut to fit while typed), opened on the
// printer, paper and orientation the user last printed with.
class QtPrintDialog final : public PrintDialog {
public:
    using PrintDialog::execute;
    bool execute(QWidget* parent, QPrinter& printer, int pageCount) override;
    bool executeDuringLayout(QWidget* parent, QPrinter& printer, ReportPreparation& preparation) override;
};

// The dialog itself. The page count may arrive while it is open (the report
// still being laid out behind it): setPageCount() then lets the confirmation
// check the range at once; until then the range is checked by whoever prints,
// once the count is known.
class ReportPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    ReportPrintDialog(QPrinter* printer, int pageCount, QWidget* parent = nullptr);
    void setPageCount(int pageCount);
    int pageCount() const { return pageCount_; }
    // Follows the report's layout while open: a line above the buttons says
    // which page is being prepared, then how many pages the report has (the
    // range is checked against that count); the layout given up closes the
    // dialog as cancelled. The line's object name is "preparacao".
    void follow(ReportPreparation& preparation);
    void done(int result) override;

private:
    void showPreparation(const ReportPreparation& preparation);

    int pageCount_;
    QPointer<QWidget> lastNumberBox_;
    QLabel* preparationLine_ = nullptr;
};

// The line an open print dialog shows for a report being laid out.
QString preparationText(const ReportPreparation& preparation);

// The message for a chosen range that runs past a report of pageCount pages
// (lastChosen its last page); empty when the range fits.
QString pageRangeProblem(int lastChosen, int pageCount);

// The user's last printer, paper and orientation, kept per user under the
// module's names (organisation "kavro", application "r213").
// restorePrintChoices() puts them on printer (a printer that is gone is left
// out); rememberPrintChoices() keeps those of a job the print service took.
void restorePrintChoices(QPrinter& printer);
void rememberPrintChoices(const QPrinter& printer);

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

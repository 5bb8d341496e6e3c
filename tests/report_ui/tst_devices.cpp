/*
 * Drives the report's printing paths from the GUI side, sending the pages to a PDF file instead of
 * paper and reading that file back. FakePrintDialogs takes the place of the print dialog and its
 * progress box: it records what it was asked, and its `choose` callback changes printer settings.
 * QtPrintDialogs puts Qt's own dialog in front of a report that is still being laid out. Clerk and
 * DialogWatch act on modal windows from inside the flow's own event loop, while a Gate holds the
 * worker thread at a chosen group so the dialog can be checked mid-layout. The pure helpers
 * selectPages and fitPageOnPaper are checked through data-driven rows.
 */
#include "fixtures.h"
#include "worker_gate.h"

#include "platform/report/report_error.h"
#include "platform/report_ui/printer_device.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/print_dialog.h"
#include "support/pdf_tools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kavro::report;
using fixtures::Bench;
using fixtures::gateAtGroup;
using fixtures::Gate;

namespace {

// Print dialog stand-in: accepts by sending the pages to a PDF file, or cancels;
// its cancel box can stop after a number of pages.
class FakePrintDialogs : public PrintDialogProvider {
public:
    bool accept = true;
    QString outputFile;
    // -1 never cancels. Any other value makes cancelled() true once a page number above it has
    // been reported.
    int cancelAfterPages = -1;
    int dialogs = 0;
    // The page count execPrintDialog was given; it stays -1 until a dialog opens.
    int dialogPageCount = -1;
    // The last page number passed to setPage; it stays 0 when no page went out.
    int pagesReported = 0;
    // What the clerk chooses in the dialog besides the file.
    std::function<void(QPrinter&)> choose;

    // Points the printer at outputFile as a PDF before `choose` runs. `choose` can then set
    // ranges, copies or order on a printer whose file is already chosen. The return value is the
    // clerk's accept or cancel.
    bool execPrintDialog(QPrinter& printer, int pageCount, QWidget*) override
    {
        ++dialogs;
        dialogPageCount = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
        if (choose)
            choose(printer);
        return accept;
    }
    std::unique_ptr<PrintProgress> createProgress(int, QWidget*) override
    {
        struct Progress : PrintProgress {
            FakePrintDialogs* owner;
            explicit Progress(FakePrintDialogs* o) : owner(o) {}
            void setPage(int pageNo, int) override { owner->pagesReported = pageNo; }
            bool cancelled() const override
            {
                // With cancelAfterPages 1, reporting page 1 gives 1 > 1, which is false; reporting
                // page 2 gives true. The print therefore stops after page 2 is reported, and the
                // cancel test expects pagesReported 2.
                return owner->cancelAfterPages >= 0 && owner->pagesReported > owner->cancelAfterPages;
            }
        };
        return std::make_unique<Progress>(this);
    }
};

// Qt's print dialog as the module opens it on a report still being laid out,
// its printer pointed at outputFile ("Print to file").
class QtPrintDialogs : public FakePrintDialogs {
public:
    // Counts the dialog like the fake does, but Qt's dialog, run with the preparation, decides
    // accept or cancel. `accept` and `choose` play no part on this path.
    bool execPrintDialogDuringLayout(QPrinter& printer, kavro::ui::ReportPreparation& preparation,
                                     QWidget* parent) override
    {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
        return kavro::ui::QtPrintDialog().executeDuringLayout(parent, printer, preparation);
    }
};

// The clerk in front of a modal flow, acting from the flow's own event loop:
// each step waits for its condition (looked at every few milliseconds), then
// acts. A step still waiting after 20 s closes the window in front, so a
// broken flow fails instead of hanging; waiting() then names that step.
class Clerk : public QObject {
public:
    struct Step {
        QString waitsFor;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // The timer checks the current step every 5 ms. The deadline starts at 20 s.
    explicit Clerk(QList<Step> steps) : steps_(std::move(steps)), deadline_(20000)
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Once every step has acted, the timer stops and waiting() returns an empty string.
            if (next_ == steps_.size())
                return timer_.stop();
            if (steps_[next_].ready()) {
                steps_[next_].act();
                ++next_;
                // Each step gets a fresh 20 s, counted from the moment the step before it acted.
                deadline_.setRemainingTime(20000);
            } else if (deadline_.hasExpired()) {
                timer_.stop();
                // Closing the window in front lets the flow's exec return, so the test goes on and
                // can report the stalled step.
                if (QWidget* front = QApplication::activeModalWidget())
                    front->close();
            }
        });
        timer_.start(5);
    }
    QString waiting() const { return next_ < steps_.size() ? steps_[next_].waitsFor : QString(); }

private:
    QList<Step> steps_;
    qsizetype next_ = 0;
    QDeadlineTimer deadline_;
    QTimer timer_;
};

// The module's print dialog in front, once it shows and takes the keys.
kavro::ui::ReportPrintDialog* printDialogShown()
{
    auto* dialog = qobject_cast<kavro::ui::ReportPrintDialog*>(QApplication::activeModalWidget());
    // Only a ReportPrintDialog that is the active modal widget, is visible and is the active
    // window counts. Until it takes focus this returns null, so a step never types into it early.
    return dialog && dialog->isVisible() && QApplication::activeWindow() == dialog ? dialog : nullptr;
}

QString preparationLine(const QWidget* dialog)
{
    const auto* line = dialog ? dialog->findChild<QLabel*>("preparacao") : nullptr;
    // Empty when there is no dialog, no "preparacao" label, or the label is hidden.
    return line && line->isVisible() ? line->text() : QString();
}

// A "from / to" box as a clerk types into it.
void typeInto(QSpinBox* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    // Ctrl+A selects the box's text, so the typed digits replace it instead of being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The page numbers ("Página N de M") of a PDF's pages, in paper order.
testsupport::Read<QList<int>> printedPageNumbers(const QString& path)
{
    const testsupport::Read<QString> text = testsupport::pdfText(path);
    // The result carries the text read's failure, so a failed read shows through the page numbers
    // too.
    testsupport::Read<QList<int>> numbers{{}, text.failure};
    static const QRegularExpression pageNo("Página (\\d+) de \\d+");
    for (const QString& page : testsupport::pdfPages(text.value)) {
        const auto m = pageNo.match(page);
        // Pages without a footer match are skipped, so the list can be shorter than the PDF's page
        // count.
        if (m.hasMatch())
            numbers.value << m.captured(1).toInt();
    }
    return numbers;
}

// The viewer's generation (on its worker thread), waited for.
bool generated(ReportViewer& viewer)
{
    QSignalSpy done(&viewer, &ReportViewer::generationFinished);
    // False when generate() does not start, when no generationFinished arrives within 60 s, or
    // when the first signal's first argument is false.
    return viewer.generate() && done.wait(60000) && done.first().first().toBool();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Calls `shown` (from the event loop, right after) with each dialog the
// application shows while it lives: the boxes a flow opens and runs itself.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(std::function<void(QDialog*)> shown) : shown_(std::move(shown))
    {
        // An application-wide filter, so it sees dialogs that the flow creates and runs itself.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                QTimer::singleShot(0, dialog, [this, dialog] { shown_(dialog); });
        // Returning false lets every event through unchanged.
        return false;
    }

private:
    std::function<void(QDialog*)> shown_;
};

} // namespace

class DevicesTest : public QObject {
    Q_OBJECT
private slots:
    void cancelledPrintDialogPrintsNothing();
    void confirmedBeforeTheLastPageWaitsInABoxThatCanStop();
    void printDialogFollowsTheLayout();
    void layoutErrorClosesTheOpenPrintDialog();
    void printingSendsTheLaidOutPagesWithoutRerunningHandlers();
    void cancelBoxStopsPrintingAndLeavesNoFile();
    void printedCopyCarriesThePrintTimeNotThePreviews();
    void pagesChosenInTheDialog_data();
    void pagesChosenInTheDialog();
    void pagesOutsideTheReportAreRefused_data();
    void pagesOutsideTheReportAreRefused();
    void pageFitsThePaperWhole_data();
    void pageFitsThePaperWhole();
    void fileHoldsCopiesInTheChosenOrder_data();
    void fileHoldsCopiesInTheChosenOrder();
};

void DevicesTest::cancelledPrintDialogPrintsNothing()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}}, 1);
    auto dialogs = std::make_shared<FakePrintDialogs>();
    dialogs->accept = false;
    dialogs->outputFile = dir.filePath("printed.pdf");
    // A cancelled dialog makes printReport return false.
    QVERIFY(!printReport(*b.report, *dialogs, nullptr));
    QCOMPARE(dialogs->dialogs, 1);
    QCOMPARE(dialogs->dialogPageCount, 0); // it opens at once, while the report is still laid out
    QCOMPARE(dialogs->pagesReported, 0);
    QVERIFY(!QFile::exists(dialogs->outputFile));

    // Accepted: every page printed.
    dialogs->accept = true;
    QVERIFY(printReport(*b.report, *dialogs, nullptr));
    QCOMPARE(dialogs->pagesReported, 2);
    QVERIFY(QFile::exists(dialogs->outputFile));

    // Pages chosen before the count was known are checked against it: a
    // message, and nothing printed.
    QFile::remove(dialogs->outputFile);
    dialogs->choose = [](QPrinter& p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setPageRanges(QPageRanges::fromString("2-3"));
    };
    try {
        printReport(*b.report, *dialogs, nullptr);
        QFAIL("pages past the report's end must be refused");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains("que tem 2 página(s)"), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(dialogs->outputFile));
}

void DevicesTest::confirmedBeforeTheLastPageWaitsInABoxThatCanStop()
{
    // The worker is held at the third group's header while the dialog is
    // confirmed: a box names the page being prepared, and "Cancelar" there
    // stops the layout and prints nothing.
    QTemporaryDir dir;
    // Three groups, three pages, as the counts checked later show.
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    FakePrintDialogs dialogs;
    dialogs.outputFile = dir.filePath("printed.pdf");
    auto gate = std::make_unique<Gate>();
    gateAtGroup(b, "C", *gate);
    // Opens the gate on any exit, so a failed check never leaves the worker held.
    const auto release = qScopeGuard([&] { gate->open(); });
    QStringList titles, labels;
    bool cancelDisabled = false;
    bool stopRunning = true;
    // Runs for each dialog shown during printReport. It records the title and the label texts,
    // clicks "Cancelar" while stopRunning is set, and then opens the gate so the worker can move
    // on either way.
    DialogWatch watch([&](QDialog* box) {
        titles << box->windowTitle();
        for (const QLabel* label : box->findChildren<QLabel*>())
            labels << label->text();
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
            if (button->text() == "Cancelar" && stopRunning) {
                QTest::mouseClick(button, Qt::LeftButton);
                // Read right after the click: the button must already be disabled, so only one
                // stop can be asked for.
                cancelDisabled = !button->isEnabled();
            }
        gate->open();
    });
    QVERIFY(!printReport(*b.report, dialogs, nullptr));
    QCOMPARE(titles.size(), 1);
    QVERIFY2(titles[0].startsWith(QStringLiteral("Impressão - ")), qPrintable(titles[0]));
    QCOMPARE(labels.size(), 1);
    QVERIFY2(QRegularExpression("^Preparando o relatório: página [1-3] \\.\\.\\.$").match(labels[0]).hasMatch(),
             qPrintable(labels[0]));
    QVERIFY(cancelDisabled); // one stop asked for; the box goes when the worker has let go
    QVERIFY(!b.report->running());
    QVERIFY(!b.report->document());
    QCOMPARE(dialogs.pagesReported, 0);
    QVERIFY(!QFile::exists(dialogs.outputFile));

    // Left alone, the box closes itself at the last page and every page prints.
    titles.clear();
    stopRunning = false;
    // A fresh Gate, because the first one stays open and would no longer hold the worker.
    gate = std::make_unique<Gate>();
    gateAtGroup(b, "C", *gate);
    QVERIFY(printReport(*b.report, dialogs, nullptr));
    QCOMPARE(titles.size(), 1);
    QCOMPARE(dialogs.pagesReported, 3);
    QVERIFY(QFile::exists(dialogs.outputFile));
    QCOMPARE(b.report->document()->pageCount(), 3);
}

void DevicesTest::printDialogFollowsTheLayout()
{
    // Qt's dialog opens while the worker is held at the third group: its
    // line names the page being prepared, then the report's length; with the
    // length known a range past the end is refused before the dialog closes,
    // and the corrected range is what prints.
    QTemporaryDir dir;
    // Points native user settings at the temporary directory, so anything the dialog reads or
    // stores stays inside the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
    // Records each message box instead of showing it; read below through boxes.shown.
    kavro::ui::RecordingMessageBoxes boxes;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    QtPrintDialogs dialogs;
    dialogs.outputFile = dir.filePath("printed.pdf");
    Gate gate;
    gateAtGroup(b, "C", gate);
    const auto release = qScopeGuard([&] { gate.open(); });

    QPointer<kavro::ui::ReportPrintDialog> shown;
    QSpinBox* to = nullptr;
    QString whileHeld, refused;
    bool openAfterRefusal = false, focusInTo = false;
    const auto ok = [&] { return shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok); };
    Clerk clerk({
        // The first group's page has arrived by the time the worker is at the third.
        {"the dialog naming a page past the first, the layout held",
         [&] {
             static const QRegularExpression pastTheFirst("^Preparando o relatório: página [23] \\.\\.\\.$");
             // Assigns `shown` as a side effect. gate.arrived(0) checks, without waiting, that the
             // worker is already held.
             return (shown = printDialogShown()) && gate.arrived(0)
                    && pastTheFirst.match(preparationLine(shown)).hasMatch();
         },
         [&] {
             whileHeld = preparationLine(shown);
             // Lets the worker finish the layout, so the dialog's line can change to the report's
             // length.
             gate.open();
         }},
        {"the report's length in the dialog", [&] { return preparationLine(shown) == "O relatório tem 3 páginas"; },
         [&] {
             to = shown->findChild<QSpinBox*>("to");
             QTest::mouseClick(shown->findChild<QRadioButton*>("printRange"), Qt::LeftButton);
             typeInto(shown->findChild<QSpinBox*>("from"), "2");
             typeInto(to, "5");
             // The first OK asks for pages 2 to 5 of a 3-page report. The step then records the
             // refusal text, whether the dialog stayed open, and whether focus went back to "to".
             QTest::mouseClick(ok(), Qt::LeftButton);
             refused = boxes.shown.isEmpty() ? QString() : boxes.shown.last().text;
             openAfterRefusal = shown && shown->isVisible();
             focusInTo = QApplication::focusWidget() == to;
             typeInto(to, "3");
             // With "to" corrected to 3, the second OK is accepted.
             QTest::mouseClick(ok(), Qt::LeftButton);
         }},
    });
    QVERIFY(printReport(*b.report, dialogs, nullptr));
    // An empty name means every Clerk step acted before printReport returned.
    QCOMPARE(clerk.waiting(), QString());
    QVERIFY(!whileHeld.isEmpty());
    QCOMPARE(refused, QStringLiteral("O relatório tem 3 páginas: a página 5 não existe. Escolha páginas de 1 a 3."));
    QVERIFY(openAfterRefusal);
    QVERIFY(focusInTo);
    // Only the refusal was shown; no other box came from the flow.
    QCOMPARE(boxes.shown.size(), 1);
    const testsupport::Read<QList<int>> numbers = printedPageNumbers(dialogs.outputFile);
    QVERIFY2(numbers.ok(), qPrintable(numbers.failure));
    QCOMPARE(numbers.value, (QList<int>{2, 3}));
}

void DevicesTest::layoutErrorClosesTheOpenPrintDialog()
{
    // The layout fails while the clerk is still in the dialog: the dialog
    // closes and the error leaves at once, told once by whoever asked to
    // print; no printer is asked for and nothing is printed.
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
    kavro::ui::RecordingMessageBoxes boxes;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    QtPrintDialogs dialogs;
    dialogs.outputFile = dir.filePath("printed.pdf");
    Gate gate;
    // Replaces the GroupHeaderBefore handler. At group C, when the header is not being reprinted,
    // it waits at the gate and then throws. For every other group it calls b.child.first().
    b.report->setHandler("GroupHeaderBefore", [&b, &gate] {
        if (!b.report->reprintingGroupHeader() && b.main.field("GRP").toString() == "C") {
            gate.pass();
            throw ReportError("O grupo C não pôde ser lido");
        }
        b.child.first();
    });
    const auto release = qScopeGuard([&] { gate.open(); });
    QPointer<kavro::ui::ReportPrintDialog> shown;
    // One step: once the dialog is in front and the worker is held, opening the gate makes the
    // throw happen while the dialog is still open.
    Clerk clerk({{"the dialog, the layout held", [&] { return (shown = printDialogShown()) && gate.arrived(0); },
                  [&] { gate.open(); }}});
    try {
        printReport(*b.report, dialogs, nullptr);
        QFAIL("the layout's error must leave the print");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), QStringLiteral("O grupo C não pôde ser lido"));
    }
    QCOMPARE(clerk.waiting(), QString());
    // The QPointer is null, so the dialog was deleted, not just hidden.
    QVERIFY(!shown);
    QCOMPARE(dialogs.dialogs, 1);
    // No box from the print path; only the caller's catch sees the error.
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(dialogs.pagesReported, 0);
    QVERIFY(!QFile::exists(dialogs.outputFile));
}

void DevicesTest::printingSendsTheLaidOutPagesWithoutRerunningHandlers()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    auto dialogs = std::make_shared<FakePrintDialogs>();
    dialogs->outputFile = dir.filePath("printed.pdf");
    ReportViewer viewer;
    viewer.setPrintDialogProvider(dialogs);
    viewer.setReport(b.report.get());
    QVERIFY(generated(viewer));
    // b.calls does not change during print(), so printing reuses the preview's pages instead of
    // running the handlers again.
    const auto callsAfterPreview = b.calls;
    QVERIFY(viewer.print());
    QCOMPARE(b.calls, callsAfterPreview);
    // The viewer's document is already laid out, so the dialog opens knowing all 3 pages.
    QCOMPARE(dialogs->dialogPageCount, 3);
    QCOMPARE(dialogs->pagesReported, 3);
    QVERIFY(QFile::exists(dialogs->outputFile));
    const testsupport::Read<int> pages = testsupport::pdfPageCount(dialogs->outputFile);
    QVERIFY2(pages.ok(), qPrintable(pages.failure));
    QCOMPARE(pages.value, 3);
    const testsupport::Read<QString> text = testsupport::pdfText(dialogs->outputFile);
    QVERIFY2(text.ok(), qPrintable(text.failure));
    QVERIFY(text.value.contains("Página 3 de 3"));
}

void DevicesTest::cancelBoxStopsPrintingAndLeavesNoFile()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    auto doc = b.report->run();
    FakePrintDialogs dialogs;
    dialogs.outputFile = dir.filePath("printed.pdf");
    dialogs.cancelAfterPages = 1;
    // With cancelAfterPages 1, the stop is seen after page 2 is reported; see cancelled() for the
    // trace.
    QCOMPARE(printDocument(*doc, dialogs, nullptr, QDateTime::currentDateTime()), PrintResult::Aborted);
    QCOMPARE(dialogs.pagesReported, 2);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // not even a part of the file

    // A file printed before stays as it was; the next print works.
    dialogs.cancelAfterPages = -1;
    QCOMPARE(printDocument(*doc, dialogs, nullptr, QDateTime::currentDateTime()), PrintResult::Printed);
    const QByteArray before = fileBytes(dialogs.outputFile);
    QVERIFY(before.startsWith("%PDF-"));
    // With cancelAfterPages 2, the stop comes after page 3 is reported. The earlier printed.pdf
    // must keep its bytes.
    dialogs.cancelAfterPages = 2;
    QCOMPARE(printDocument(*doc, dialogs, nullptr, QDateTime::currentDateTime()), PrintResult::Aborted);
    QCOMPARE(fileBytes(dialogs.outputFile), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"printed.pdf"});

    // A printer that cannot start is a clear error, not a silent success.
    FakePrintDialogs broken;
    // The parent folders do not exist, so the printer cannot open its file.
    broken.outputFile = dir.filePath("nao/existe/printed.pdf");
    try {
        printDocument(*doc, broken, nullptr, QDateTime::currentDateTime());
        QFAIL("printing to an unwritable printer file must fail");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains("printed.pdf"), qPrintable(e.message()));
    }
}

void DevicesTest::printedCopyCarriesThePrintTimeNotThePreviews()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}}, 1);
    QDateTime now(QDate(2026, 3, 4), QTime(6, 15));
    // The clock lambda captures `now` by reference, so each later change to it is the report's
    // time.
    b.report->setClock([&now] { return now; });
    auto dialogs = std::make_shared<FakePrintDialogs>();
    dialogs->outputFile = dir.filePath("printed.pdf");
    ReportViewer viewer;
    viewer.setPrintDialogProvider(dialogs);
    viewer.setReport(b.report.get());
    QVERIFY(generated(viewer));

    now = now.addSecs(120); // printed two minutes after the preview opened
    QVERIFY(viewer.print());
    const testsupport::Read<QString> read = testsupport::pdfText(dialogs->outputFile);
    QVERIFY2(read.ok(), qPrintable(read.failure));
    const QString& printed = read.value;
    // 06:15 plus the 120 s gives 06:17, found twice, once per page of the two-page report.
    QCOMPARE(printed.count("04/03/2026 06:17"), 2);
    QVERIFY(!printed.contains("06:15"));
    QVERIFY(viewer.document()->pageTexts(0).contains("04/03/2026 06:15")); // the preview keeps its own

    // Printing straight from the report: the time the pages go out, after the dialog.
    dialogs->choose = [&now](QPrinter&) { now = now.addSecs(60); };
    QVERIFY(printReport(*b.report, *dialogs, nullptr));
    const testsupport::Read<QString> again = testsupport::pdfText(dialogs->outputFile);
    QVERIFY2(again.ok(), qPrintable(again.failure));
    QCOMPARE(again.value.count("04/03/2026 06:18"), 2);
}

void DevicesTest::pagesChosenInTheDialog_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("parity");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QList<int>>("pages"); // 1-based, in paper order
    // An empty range string gives empty ranges, which select the whole report.
    QTest::newRow("every page") << "" << int(PageSelection::AllPages) << false << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("from 2 to 4") << "2-4" << int(PageSelection::AllPages) << false << QList<int>{2, 3, 4};
    QTest::newRow("list") << "1,3-4" << int(PageSelection::AllPages) << false << QList<int>{1, 3, 4};
    QTest::newRow("reverse") << "" << int(PageSelection::AllPages) << true << QList<int>{5, 4, 3, 2, 1};
    QTest::newRow("range reversed") << "2-4" << int(PageSelection::AllPages) << true << QList<int>{4, 3, 2};
    // Odd pages of five: 1, 3 and 5.
    QTest::newRow("odd pages") << "" << int(PageSelection::OddPages) << false << QList<int>{1, 3, 5};
    // The report's page numbers decide, not the place in the range.
    QTest::newRow("even pages of 2 to 5") << "2-5" << int(PageSelection::EvenPages) << false << QList<int>{2, 4};
    QTest::newRow("odd pages reversed") << "" << int(PageSelection::OddPages) << true << QList<int>{5, 3, 1};
    QTest::newRow("last page") << "5" << int(PageSelection::AllPages) << false << QList<int>{5};
}

void DevicesTest::pagesChosenInTheDialog()
{
    QFETCH(QString, ranges);
    QFETCH(int, parity);
    QFETCH(bool, reverse);
    QFETCH(QList<int>, pages);
    PageSelection s;
    s.ranges = QPageRanges::fromString(ranges);
    // Checks that the empty row, and only that row, parsed to empty ranges.
    QCOMPARE(s.ranges.isEmpty(), ranges.isEmpty());
    s.parity = PageSelection::Parity(parity);
    s.reverse = reverse;
    QList<int> got;
    // selectPages returns 0-based indexes into a 5-page report; they are made 1-based here to
    // compare with the rows.
    for (int index : selectPages(s, 5))
        got << index + 1;
    QCOMPARE(got, pages);
}

void DevicesTest::pagesOutsideTheReportAreRefused_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("message");
    // The report in these rows has 13 pages, so 20-30 lies wholly outside it.
    QTest::newRow("beyond the last page") << "20-30" << int(PageSelection::AllPages)
                                          << "As páginas escolhidas (20-30) não estão todas no relatório, que tem 13 "
                                             "página(s). Nada foi impresso.";
    QTest::newRow("running past the last page") << "10-14" << int(PageSelection::AllPages) << "(10-14)";
    QTest::newRow("a list with one page too many") << "2,15" << int(PageSelection::AllPages) << "(2,15)";
    // Page 13 is odd, so even parity leaves nothing to print, which is refused too.
    QTest::newRow("even pages of page 13 alone") << "13" << int(PageSelection::EvenPages)
                                                 << "Nenhuma página do relatório atende à escolha de páginas";
}

void DevicesTest::pagesOutsideTheReportAreRefused()
{
    QFETCH(QString, ranges);
    QFETCH(int, parity);
    QFETCH(QString, message);
    PageSelection s;
    s.ranges = QPageRanges::fromString(ranges);
    s.parity = PageSelection::Parity(parity);
    try {
        selectPages(s, 13);
        QFAIL("the selection must be refused");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }

    // Through printing: a message, no file.
    QTemporaryDir dir;
    // A one-group report, so the range 2-3 chosen in the dialog lies past its end.
    Bench b({{"A", 1}}, 1);
    auto doc = b.report->run();
    FakePrintDialogs dialogs;
    dialogs.outputFile = dir.filePath("printed.pdf");
    dialogs.choose = [](QPrinter& p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setPageRanges(QPageRanges::fromString("2-3"));
    };
    QVERIFY_THROWS_EXCEPTION(ReportError, printDocument(*doc, dialogs, nullptr, QDateTime::currentDateTime()));
    QVERIFY(!QFile::exists(dialogs.outputFile));
}

void DevicesTest::pageFitsThePaperWhole_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QRectF>("expected");
    // Paper sizes are in millimetres; the report page is A4 landscape, 297 × 210.
    const QSizeF a4l(297, 210);
    QTest::newRow("A4 landscape: 1:1") << a4l << QRectF(0, 0, 297, 210);
    // The paper is 0.1 mm smaller each way: the page is kept at 1:1 and centred, overhanging by
    // 0.05 on each side.
    QTest::newRow("A4 as the printer measures it: 1:1") << QSizeF(296.9, 209.9) << QRectF(-0.05, -0.05, 297, 210);
    QTest::newRow("A4 portrait: narrowed, centred")
        << QSizeF(210, 297) << QRectF(0, (297 - 210 * 210.0 / 297) / 2, 210, 210 * 210.0 / 297);
    // min(0.9407, 1.0281) = 0.9407: the width limits the scale, so the height is about 197.5 and
    // the top about 9.2.
    const double letter = std::min(279.4 / 297, 215.9 / 210);
    QTest::newRow("Letter landscape") << QSizeF(279.4, 215.9)
                                      << QRectF(0, (215.9 - 210 * letter) / 2, 279.4, 210 * letter);
    // Bigger paper keeps the page at 1:1, centred: x = (420 − 297) / 2 = 61.5 and y = (297 − 210)
    // / 2 = 43.5.
    QTest::newRow("A3 landscape: not enlarged") << QSizeF(420, 297) << QRectF(61.5, 43.5, 297, 210);
}

void DevicesTest::pageFitsThePaperWhole()
{
    QFETCH(QSizeF, paper);
    QFETCH(QRectF, expected);
    const QRectF got = fitPageOnPaper(QSizeF(297, 210), paper);
    const auto close = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    QVERIFY2(close(got.x(), expected.x()) && close(got.y(), expected.y()) && close(got.width(), expected.width())
                 && close(got.height(), expected.height()),
             qPrintable(QString("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    // Whole on the paper, the page's proportions kept.
    QVERIFY(got.left() >= -0.5 && got.top() >= -0.5 && got.right() <= paper.width() + 0.5
            && got.bottom() <= paper.height() + 0.5);
    QVERIFY(close(got.width() / got.height(), 297.0 / 210.0));
}

void DevicesTest::fileHoldsCopiesInTheChosenOrder_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QList<int>>("sheets");
    // Collated copies repeat the whole run, 1 2 3 1 2 3. Uncollated copies repeat each page in
    // turn.
    QTest::newRow("2 copies collated") << "" << 2 << true << false << QList<int>{1, 2, 3, 1, 2, 3};
    QTest::newRow("2 copies uncollated") << "" << 2 << false << false << QList<int>{1, 1, 2, 2, 3, 3};
    // Pages 2-3 in reverse order, two collated copies: 3 2, then 3 2 again.
    QTest::newRow("2 to 3 reversed, 2 copies") << "2-3" << 2 << true << true << QList<int>{3, 2, 3, 2};
}

void DevicesTest::fileHoldsCopiesInTheChosenOrder()
{
    QFETCH(QString, ranges);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, reverse);
    QFETCH(QList<int>, sheets);
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    auto doc = b.report->run();
    FakePrintDialogs dialogs;
    dialogs.outputFile = dir.filePath("printed.pdf");
    // The range is set only for rows that give one; copies, collation and order are set on every
    // row.
    dialogs.choose = [&](QPrinter& p) {
        if (!ranges.isEmpty()) {
            p.setPrintRange(QPrinter::PageRange);
            p.setPageRanges(QPageRanges::fromString(ranges));
        }
        p.setCopyCount(copies);
        p.setCollateCopies(collate);
        p.setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    };
    QCOMPARE(printDocument(*doc, dialogs, nullptr, QDateTime::currentDateTime()), PrintResult::Printed);
    const testsupport::Read<QList<int>> numbers = printedPageNumbers(dialogs.outputFile);
    QVERIFY2(numbers.ok(), qPrintable(numbers.failure));
    QCOMPARE(numbers.value, sheets);
}

QTEST_MAIN(DevicesTest)
#include "tst_devices.moc"

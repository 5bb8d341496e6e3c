/*
 * Tests the report's output devices: writing PDF files, printing through a print dialog, and
 * stopping a print part-way. Each test builds a Bench from the shared fixtures, which lays out the
 * grouped design over in-memory pipelines and counts band handler calls. FakePrintDialogs stands
 * in for the real dialog and progress box: it sends the QPrinter to a PDF file and records how
 * many pages were reported. Where poppler-utils is installed, the written PDFs are checked for
 * page count, text and embedded fonts.
 */
#include "fixtures.h"

#include "platform/report/pdf_device.h"
#include "platform/report/printer_device.h"
#include "platform/report/report_error.h"
#include "platform/report/report_viewer.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kavro::report;
using fixtures::Bench;

namespace {

// Print dialog stand-in: accepts by sending the pages to a PDF file, or cancels;
// its cancel box can stop after a number of pages.
class FakePrintDialogs : public PrintDialogProvider {
public:
    bool accept = true;
    QString outputFile;
    // -1 means the progress box never reports a cancel.
    int cancelAfterPages = -1;
    int dialogs = 0;
    // Last page number passed to setPage; stays 0 if printing never starts.
    int pagesReported = 0;

    // Points the printer at outputFile even when the dialog is declined, so the tests can check
    // that a declined dialog leaves no file.
    bool execPrintDialog(QPrinter& printer, int, QWidget*) override
    {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
        return accept;
    }
    std::unique_ptr<PrintProgress> createProgress(int, QWidget*) override
    {
        struct Progress : PrintProgress {
            FakePrintDialogs* owner;
            explicit Progress(FakePrintDialogs* o) : owner(o) {}
            void setPage(int pageNo, int) override { owner->pagesReported = pageNo; }
            // With cancelAfterPages 1, page 1 gives 1 > 1, which is false, and page 2 gives 2 > 1,
            // which is true. This is why cancelBoxStopsPrinting expects pagesReported to be 2.
            bool cancelled() const override
            {
                return owner->cancelAfterPages >= 0 && owner->pagesReported > owner->cancelAfterPages;
            }
        };
        // Progress keeps a raw pointer back to this object, so it must not outlive it.
        return std::make_unique<Progress>(this);
    }
};

// The "-" argument makes pdftotext write to stdout. A timeout or a failed run returns an empty
// string, so the text checks that follow fail instead of hanging.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Only pdftotext is looked up; pdfinfo and pdffonts are assumed to come with it.
bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

} // namespace

class DevicesTest : public QObject {
    Q_OBJECT
private slots:
    void pdfHoldsEveryPageWithEmbeddedFonts();
    void unwritablePdfTargetFailsClearlyAndLeavesNoFile();
    void cancelledPrintDialogPrintsNothing();
    void printingSendsTheLaidOutPagesWithoutRerunningHandlers();
    void cancelBoxStopsPrinting();
};

void DevicesTest::pdfHoldsEveryPageWithEmbeddedFonts()
{
    QTemporaryDir dir;
    // Each group starts a new page, so two groups give two pages.
    Bench b({{"Açúcar", 1}, {"B", 1}}, 2);
    auto doc = b.report->run();
    const QString path = dir.filePath("relatório.pdf");
    writePdf(*doc, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    // Only the final file may remain; writePdf must leave no temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"relatório.pdf"}); // no temporary left
    if (!havePoppler())
        QSKIP("poppler-utils not installed");
    QCOMPARE(pdfPages(path), 2);
    const QString text = pdfText(path);
    QVERIFY2(text.contains("CABEÇALHO"), qPrintable(text));
    QVERIFY(text.contains("Açúcar"));
    QVERIFY(text.contains("Página 2 de 2"));
    // The value 12345.678 is formatted with #,##0.000 and comes out with a dot for thousands and a
    // comma for decimals.
    QVERIFY(text.contains("12.345,678"));
    QProcess fonts;
    fonts.start("pdffonts", {path});
    fonts.waitForFinished(30000);
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    QVERIFY2(list.contains("LiberationSans"), qPrintable(list));
    // mid(2) skips pdffonts' heading row and dashed rule. Every remaining font row must read yes
    // in its embedded column.
    for (const QString& line : list.split('\n').mid(2))
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(" yes "), qPrintable(line)); // embedded
}

void DevicesTest::unwritablePdfTargetFailsClearlyAndLeavesNoFile()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}}, 1);
    auto doc = b.report->run();
    // One target lies under directories that do not exist; the other is a directory.
    const QStringList targets = {dir.filePath("nao/existe/r.pdf"), dir.path()};
    for (const QString& target : targets) {
        try {
            writePdf(*doc, target);
            QFAIL("writing must fail");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(target), qPrintable(e.message()));
        }
    }
    // Failing writes must not create the missing directories or leave partial files behind.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An existing PDF is kept whole when a new one cannot be written.
    const QString existing = dir.filePath("old.pdf");
    writePdf(*doc, existing);
    const QByteArray before = [&] { QFile f(existing); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    Document empty;
    // An empty Document cannot be written, and the earlier PDF at that path must survive byte for
    // byte.
    QVERIFY_THROWS_EXCEPTION(ReportError, writePdf(empty, existing));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void DevicesTest::cancelledPrintDialogPrintsNothing()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}}, 1);
    auto dialogs = std::make_shared<FakePrintDialogs>();
    dialogs->accept = false;
    dialogs->outputFile = dir.filePath("printed.pdf");
    b.report->setPrintDialogProvider(dialogs);
    b.report->setDeviceType(DeviceType::Printer);
    // A declined dialog returns false before any layout, so no handler runs and no document is
    // kept.
    QVERIFY(!b.report->print());
    QCOMPARE(dialogs->dialogs, 1);
    QCOMPARE(dialogs->pagesReported, 0);
    QVERIFY(!QFile::exists(dialogs->outputFile));
    QVERIFY(b.calls.isEmpty()); // no band handler ran for a cancelled print
    QVERIFY(!b.report->document());

    // Accepted: laid out once and every page printed.
    dialogs->accept = true;
    QVERIFY(b.report->print());
    // One group gives one page, laid out once after the dialog is accepted.
    QCOMPARE(b.calls.value("HeaderBefore"), 1);
    QCOMPARE(dialogs->pagesReported, 1);
    QVERIFY(QFile::exists(dialogs->outputFile));
}

void DevicesTest::printingSendsTheLaidOutPagesWithoutRerunningHandlers()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    auto dialogs = std::make_shared<FakePrintDialogs>();
    dialogs->outputFile = dir.filePath("printed.pdf");
    b.report->setPrintDialogProvider(dialogs);
    ReportViewer viewer;
    viewer.setReport(b.report.get());
    // Lays out the three pages for the viewer. viewer.print must then reuse those pages, so the
    // handler counts stay unchanged.
    b.report->printToDevices();
    const auto callsAfterPreview = b.calls;
    QVERIFY(viewer.print());
    QCOMPARE(b.calls, callsAfterPreview);
    QCOMPARE(dialogs->pagesReported, 3);
    QVERIFY(QFile::exists(dialogs->outputFile));
    if (havePoppler()) {
        QCOMPARE(pdfPages(dialogs->outputFile), 3);
        QVERIFY(pdfText(dialogs->outputFile).contains("Página 3 de 3"));
    }
}

void DevicesTest::cancelBoxStopsPrinting()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    auto doc = b.report->run();
    FakePrintDialogs dialogs;
    dialogs.outputFile = dir.filePath("printed.pdf");
    dialogs.cancelAfterPages = 1;
    // With the limit at 1, the box cancels once page 2 is reported.
    QCOMPARE(printDocument(*doc, dialogs), PrintResult::Aborted);
    QCOMPARE(dialogs.pagesReported, 2);

    // A printer that cannot start is a clear error, not a silent success.
    FakePrintDialogs broken;
    // The dialog accepts, but the printer's output file lies under a directory that does not
    // exist.
    broken.outputFile = dir.filePath("nao/existe/printed.pdf");
    try {
        printDocument(*doc, broken);
        QFAIL("printing to an unwritable printer file must fail");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains("printed.pdf"), qPrintable(e.message()));
    }
}

QTEST_MAIN(DevicesTest)
#include "tst_devices.moc"

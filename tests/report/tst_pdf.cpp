/*
 * Checks the PDF writer against reports laid out by a Bench. Each test runs the Bench's report to
 * a Document, passes it to writePdf, and reads the file back through the pdf_tools helpers to get
 * the page count, the text and the font list. The first test checks a good write: a PDF signature,
 * one page per group, accented text, page footers, formatted numbers and only embedded fonts. The
 * second test checks targets that cannot be written. It expects a ReportError that names the
 * target, no file left behind, and an older PDF left unchanged when a later write to it fails.
 */
#include "fixtures.h"

#include "platform/report/pdf_device.h"
#include "platform/report/report_error.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavro::report;
using fixtures::Bench;

// The PDF writer: what export and "Salva PDF" write.
class PdfTest : public QObject {
    Q_OBJECT
private slots:
    void pdfHoldsEveryPageWithEmbeddedFonts();
    void unwritablePdfTargetFailsClearlyAndLeavesNoFile();
};

void PdfTest::pdfHoldsEveryPageWithEmbeddedFonts()
{
    QTemporaryDir dir;
    Bench b({{"Açúcar", 1}, {"B", 1}}, 2);
    auto doc = b.report->run();
    // The accented file name checks that the writer saves under the exact path it is given.
    const QString path = dir.filePath("relatório.pdf");
    writePdf(*doc, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"relatório.pdf"}); // no temporary left
    const testsupport::Read<int> pages = testsupport::pdfPageCount(path);
    QVERIFY2(pages.ok(), qPrintable(pages.failure));
    // Two pages, which the footer checked below confirms as "Página 2 de 2".
    QCOMPARE(pages.value, 2);
    const testsupport::Read<QString> read = testsupport::pdfText(path);
    QVERIFY2(read.ok(), qPrintable(read.failure));
    const QString& text = read.value;
    QVERIFY2(text.contains("CABEÇALHO"), qPrintable(text));
    QVERIFY(text.contains("Açúcar"));
    QVERIFY(text.contains("Página 2 de 2"));
    QVERIFY(text.contains("12.345,678"));
    const testsupport::Read<QString> fonts = testsupport::pdfFonts(path);
    QVERIFY2(fonts.ok(), qPrintable(fonts.failure));
    const QString& list = fonts.value;
    QVERIFY2(list.contains("LiberationSans"), qPrintable(list));
    // mid(2) skips the font list's two heading lines. Each remaining non-blank row is one font and
    // must show " yes " in its embedded column.
    for (const QString& line : list.split('\n').mid(2))
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(" yes "), qPrintable(line)); // embedded
}


void PdfTest::unwritablePdfTargetFailsClearlyAndLeavesNoFile()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}}, 1);
    auto doc = b.report->run();
    // The first target sits under folders that do not exist. The second is the temporary directory
    // itself, which cannot be opened as a file.
    const QStringList targets = {dir.filePath("nao/existe/r.pdf"), dir.path()};
    for (const QString& target : targets) {
        try {
            writePdf(*doc, target);
            QFAIL("writing must fail");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(target), qPrintable(e.message()));
        }
    }
    // Neither failed write may leave anything behind, not even the missing folders.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An existing PDF is kept whole when a new one cannot be written.
    const QString existing = dir.filePath("old.pdf");
    writePdf(*doc, existing);
    const QByteArray before = [&] { QFile f(existing); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A Document that was never run makes writePdf throw. The old file is then compared byte for
    // byte with its earlier contents.
    Document empty;
    QVERIFY_THROWS_EXCEPTION(ReportError, writePdf(empty, existing));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}


QTEST_MAIN(PdfTest)
#include "tst_pdf.moc"

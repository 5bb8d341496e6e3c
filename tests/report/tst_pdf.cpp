#include "fixtures.h"

#include "platform/report/pdf_device.h"
#include "platform/report/report_error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kavro::report;
using fixtures::Bench;

namespace {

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

bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

} // namespace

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
    const QString path = dir.filePath("relatório.pdf");
    writePdf(*doc, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"relatório.pdf"}); // no temporary left
    if (!havePoppler())
        QSKIP("poppler-utils not installed");
    QCOMPARE(pdfPages(path), 2);
    const QString text = pdfText(path);
    QVERIFY2(text.contains("CABEÇALHO"), qPrintable(text));
    QVERIFY(text.contains("Açúcar"));
    QVERIFY(text.contains("Página 2 de 2"));
    QVERIFY(text.contains("12.345,678"));
    QProcess fonts;
    fonts.start("pdffonts", {path});
    fonts.waitForFinished(30000);
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    QVERIFY2(list.contains("LiberationSans"), qPrintable(list));
    for (const QString& line : list.split('\n').mid(2))
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(" yes "), qPrintable(line)); // embedded
}


void PdfTest::unwritablePdfTargetFailsClearlyAndLeavesNoFile()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}}, 1);
    auto doc = b.report->run();
    const QStringList targets = {dir.filePath("nao/existe/r.pdf"), dir.path()};
    for (const QString& target : targets) {
        try {
            writePdf(*doc, target);
            QFAIL("writing must fail");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(target), qPrintable(e.message()));
        }
    }
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An existing PDF is kept whole when a new one cannot be written.
    const QString existing = dir.filePath("old.pdf");
    writePdf(*doc, existing);
    const QByteArray before = [&] { QFile f(existing); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    Document empty;
    QVERIFY_THROWS_EXCEPTION(ReportError, writePdf(empty, existing));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}


QTEST_MAIN(PdfTest)
#include "tst_pdf.moc"

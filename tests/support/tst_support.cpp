// The shared helpers fail where a test must fail: a program that is missing,
// fails, crashes, hangs or writes nothing, and a PDF that was not written, is
// not a PDF or holds no text.

#include "support/pdf_tools.h"
#include "support/pdf_words.h"
#include "support/run_program.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

// Each test builds its inputs in m_dir, a temporary folder that lives as long as the test object.
class TestSupport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes a one-page PDF with Qt's own writer. Empty text leaves the page blank: a real PDF
    // with no text to read. Ending the painter finishes the file before its path is returned.
    QString pdf(const QString& name, const QString& text)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        if (!text.isEmpty())
            painter.drawText(QPointF(500, 500), text);
        painter.end();
        return path;
    }

    // Writes raw bytes under a PDF name. A failed or short write stops the whole test run through
    // qFatal, not just one test.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void programFailuresSayWhat_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("needsOutput");
        QTest::addColumn<QString>("failure");
        // Each row's failure is matched as a substring of the line the helper returns, so only the
        // part that identifies the case is fixed.
        QTest::newRow("not installed") << "kavro-no-such-program" << QStringList{} << 10000 << false << "kavro-no-such-program is not installed";
        QTest::newRow("no such path") << "/nonexistent/pdftotext" << QStringList{} << 10000 << false << "/nonexistent/pdftotext does not exist";
        QTest::newRow("exits non-zero") << "sh" << QStringList{"-c", "echo broken >&2; exit 3"} << 10000 << false << "exited with 3: broken";
        // The shell sends itself SIGSEGV, so it ends abnormally instead of with an exit code.
        QTest::newRow("crashes") << "sh" << QStringList{"-c", "kill -SEGV $$"} << 10000 << false << "sh crashed";
        // tail -f on /dev/null never ends, so the 300 ms limit is what stops it.
        QTest::newRow("hangs") << "tail" << QStringList{"-f", "/dev/null"} << 300 << false << "tail did not finish";
        // true exits with 0 and prints nothing. runProgram counts that as success and only
        // programOutput as failure, which is why needsOutput is set.
        QTest::newRow("writes nothing") << "true" << QStringList{} << 10000 << true << "true wrote nothing";
    }

    void programFailuresSayWhat()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, timeoutMs);
        QFETCH(bool, needsOutput);
        QFETCH(QString, failure);
        const QString got = needsOutput ? programOutput(program, args, RunOptions().withTimeout(timeoutMs)).failure
                                        : runProgram(program, args, RunOptions().withTimeout(timeoutMs)).failure;
        QVERIFY2(got.contains(failure), qPrintable(got));
    }

    void programRunCarriesItsOutput()
    {
        // cat echoes the input back. "entrada" has no newline, so standard output is exactly those
        // bytes, while standard error gets echo's newline.
        const ProgramRun r = runProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat; echo err >&2")},
                                        RunOptions().withInput("entrada"));
        QVERIFY2(r.ok(), qPrintable(r.failure));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("entrada"));
        QCOMPARE(r.err, QByteArray("err\n"));
        // Needs pdftotext installed on this machine; the made-up name checks the not-installed
        // wording.
        QCOMPARE(missingProgram(QStringLiteral("pdftotext")), QString());
        QVERIFY(missingProgram(QStringLiteral("qpdf-ausente")).contains(QStringLiteral("not installed")));
    }

    // Each reader on a file that is not a readable PDF with text: two such
    // readings are failures, never two empty texts that compare equal.
    void pdfReadersFailOnWhatIsNoReport_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failure");
        QTest::newRow("never written") << m_dir.filePath(QStringLiteral("ausente.pdf")) << "was not written";
        QTest::newRow("empty file") << file(QStringLiteral("vazio.pdf"), {}) << "is empty";
        // Starts like a PDF but is not one, so the tools run and exit non-zero.
        QTest::newRow("garbage") << file(QStringLiteral("lixo.pdf"), "%PDF-1.4\nnot really a pdf\n") << "exited with";
        QTest::newRow("blank page") << pdf(QStringLiteral("branco.pdf"), {}) << "no text";
    }

    void pdfReadersFailOnWhatIsNoReport()
    {
        QFETCH(QString, path);
        QFETCH(QString, failure);
        for (PdfTextMode mode : {PdfTextMode::Layout, PdfTextMode::Reading}) {
            const Read<QString> text = pdfText(path, mode);
            QVERIFY(!text.ok());
            QVERIFY2(text.failure.contains(failure), qPrintable(text.failure));
        }
        PdfWords words;
        QVERIFY(!readPdf(path, &words).isEmpty());
        // Only the blank page is a real PDF, so the page count and the qpdf check succeed for it
        // alone. Its outlines may or may not be read, hence the one-sided check.
        const bool isPdf = QTest::currentDataTag() == QLatin1String("blank page");
        QCOMPARE(pdfPageCount(path).ok(), isPdf);
        QCOMPARE(qpdfCheck(path).isEmpty(), isPdf);
        QVERIFY(!qpdfJson(path, QStringLiteral("outlines")).ok() || isPdf);
    }

    void pdfReadersReadAWrittenPdf()
    {
        const QString path = pdf(QStringLiteral("texto.pdf"), QStringLiteral("Açúcar 04/03/2026 06:15"));
        const Read<QString> text = pdfText(path);
        QVERIFY2(text.ok(), qPrintable(text.failure));
        QCOMPARE(pdfPages(text.value).size(), 1);
        // The date and time drawn on the page must come back masked, with the rest of the line
        // unchanged.
        QCOMPARE(maskPrintTime(text.value).trimmed(), QStringLiteral("Açúcar <emissão>"));
        PdfWords words;
        const QString error = readPdf(path, &words);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(words.pageText(0), QStringLiteral("Açúcar 04/03/2026 06:15"));
        const Read<int> pages = pdfPageCount(path);
        QVERIFY2(pages.ok(), qPrintable(pages.failure));
        QCOMPARE(pages.value, 1);
        const Read<QJsonObject> outlines = qpdfJson(path, QStringLiteral("outlines"));
        QVERIFY2(outlines.ok(), qPrintable(outlines.failure));
        // Any "yes" anywhere in the pdffonts table passes.
        QVERIFY(pdfFonts(path).value.contains(QStringLiteral("yes")));
    }
};

QTEST_MAIN(TestSupport)
#include "tst_support.moc"

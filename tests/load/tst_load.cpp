// Eight processes export reports of different filters from one database file at the
// same time: all succeed, none sees a lock, and each PDF reads as the same export
// run alone.
#include "support/pdf_tools.h"
#include "support/run_program.h"
#include "tools/demo_db/demo_db.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

namespace {

// The company, date and destination passed as text to the tool's export command.
struct Filter {
    const char* company;
    const char* date;
    const char* destination;
};

// Different companies, dates and destinations of the demo data, each with pages.
constexpr std::array<Filter, 8> kFilters = {{
    {"1", "04/03/2026", "0"},
    {"3", "04/03/2026", "0"},
    {"7", "04/03/2026", "0"},
    {"1", "05/03/2026", "2"},
    {"3", "06/03/2026", "0"},
    {"1", "10/03/2026", "0"},
    {"12", "04/03/2026", "0"},
    {"1", "04/03/2026", "1"},
}};

// Builds "export --db <db> --company <c> --date <d> --destination <n> --pdf <path>".
QStringList exportArgs(const QString& db, const Filter& f, const QString& pdf)
{
    return {QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--company"),
            QString::fromLatin1(f.company), QStringLiteral("--date"), QString::fromLatin1(f.date),
            QStringLiteral("--destination"), QString::fromLatin1(f.destination), QStringLiteral("--pdf"), pdf};
}

} // namespace

class TestLoad : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

private slots:
    // Builds the shared database file once, and all sixteen exports read from it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("demo.db"));
        kavro::tools::DemoDbOptions options;
        options.path = m_db;
        try {
            kavro::tools::buildDemoDatabase(options);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Each filter is first exported alone and in sequence, and its extracted text becomes the
    // reference. The eight concurrent runs must then each reproduce their own reference.
    void eightConcurrentExportsMatchTheirSoloRuns()
    {
        std::vector<QString> solo;
        for (std::size_t i = 0; i < kFilters.size(); ++i) {
            const QString pdf = m_dir.filePath(QStringLiteral("solo-%1.pdf").arg(i));
            const testsupport::ProgramRun run =
                testsupport::runProgram(QStringLiteral(KAVRO_R213_TOOL), exportArgs(m_db, kFilters[i], pdf));
            QVERIFY2(run.ok(), qPrintable(run.failure));
            const testsupport::Read<QString> text = testsupport::reportText(pdf);
            QVERIFY2(text.ok(), qPrintable(text.failure));
            solo.push_back(text.value);
            // A reference without the report title would make the later comparison meaningless.
            QVERIFY2(solo.back().contains(QStringLiteral("RELATÓRIO DE PRÉ-EMBARQUE")), qPrintable(solo.back()));
        }

        std::vector<std::unique_ptr<QProcess>> runs;
        // Every process is started before any is waited on, so the eight exports overlap on the
        // same file.
        for (std::size_t i = 0; i < kFilters.size(); ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QStringLiteral(KAVRO_R213_TOOL),
                               exportArgs(m_db, kFilters[i], m_dir.filePath(QStringLiteral("load-%1.pdf").arg(i))));
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            QProcess& p = *runs[i];
            // Each wait allows 600 s; processes that finished while an earlier one was awaited
            // return at once.
            QVERIFY(p.waitForFinished(600000));
            const QByteArray err = p.readAllStandardError();
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, err.constData());
            // Stderr must be empty, so a lock or busy message fails the test even when the exit
            // code is 0.
            QVERIFY2(err.isEmpty(), err.constData());
            const testsupport::Read<QString> text = testsupport::reportText(m_dir.filePath(QStringLiteral("load-%1.pdf").arg(i)));
            QVERIFY2(text.ok(), qPrintable(text.failure));
            // Compares extracted text, not PDF bytes, against the solo run with the same filter.
            QCOMPARE(text.value, solo[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestLoad)
#include "tst_load.moc"

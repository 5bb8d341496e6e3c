// What the module does when the files it depends on go wrong: a clear error, no
// partial output, and a working next run once the file is repaired.
#include "session/save_log.h"
#include "support/pdf_tools.h"
#include "support/run_program.h"
#include "tools/demo_db/demo_db.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using testsupport::ProgramRun;
using testsupport::runProgram;

// Builds the argument list every run in this file uses: the export subcommand on database db for
// company 1, the fixed date and destination 0, written to pdf. Only the two paths vary, so the
// report text of any two successful runs can be compared.
QStringList exportArgs(const QString& db, const QString& pdf)
{
    return {QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--company"), QStringLiteral("1"),
            QStringLiteral("--date"), QStringLiteral("10/03/2026"), QStringLiteral("--destination"),
            QStringLiteral("0"), QStringLiteral("--pdf"), pdf};
}

// A tool failure: exit code 1 and one line on stderr naming the command.
void verifyClearError(const ProgramRun& r)
{
    // r.failure is printed as the diagnostic when the exit code is not 1, for instance when the
    // tool did not run to completion.
    QVERIFY2(r.exitCode == 1, qPrintable(r.failure));
    QVERIFY2(r.err.startsWith("kavro-r213 export: "), r.err.constData());
    // Exactly one newline, and it is the last byte, so a message spread over several lines fails,
    // and so does one that is cut off before its newline.
    QVERIFY2(r.err.count('\n') == 1 && r.err.endsWith('\n'), r.err.constData());
    // The prefix alone is 19 bytes, so requiring more than 30 rejects a bare prefix with no
    // explanation after it.
    QVERIFY2(r.err.size() > 30, r.err.constData());
    // A failed export must print nothing on standard output.
    QVERIFY(r.out.isEmpty());
}

} // namespace

// initTestCase builds one demo database and records the text that a correct export of it produces.
// Each test then breaks a copy of that database, or the place the output goes, and checks the
// tool's behaviour against that baseline.
class TestFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Only read after initTestCase: the tests that damage a database work on work.db, and the
    // full-disk test passes this file to the tool unchanged.
    QString m_pristine;
    // Text taken from expected.pdf; every repaired run must reproduce it exactly.
    QString m_expectedText;

    // Every file lives in the temporary directory, which is removed together with the test object.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Runs the built tool binary, whose path is compiled in as KAVRO_R213_TOOL.
    ProgramRun tool(const QString& db, const QString& pdf) const
    {
        return runProgram(QStringLiteral(KAVRO_R213_TOOL), exportArgs(db, pdf));
    }

private slots:
    void initTestCase()
    {
        // With no usable temporary directory every later path would be meaningless, so the run
        // stops here.
        QVERIFY(m_dir.isValid());
        m_pristine = path(QStringLiteral("pristine.db"));
        kavro::tools::DemoDbOptions options;
        options.path = m_pristine;
        // buildDemoDatabase signals failure by throwing; the catch turns that into a test failure
        // with its message instead of ending the whole test program.
        try {
            kavro::tools::buildDemoDatabase(options);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // The reference export must succeed by itself, or the fault tests would have no baseline
        // to compare against.
        const ProgramRun r = tool(m_pristine, path(QStringLiteral("expected.pdf")));
        QVERIFY2(r.ok(), qPrintable(r.failure));
        const testsupport::Read<QString> expected = testsupport::reportText(path(QStringLiteral("expected.pdf")));
        QVERIFY2(expected.ok(), qPrintable(expected.failure));
        m_expectedText = expected.value;
        // Checks that the baseline holds real report content rather than an empty page.
        QVERIFY(m_expectedText.contains(QLatin1String("SANTA RITA")));
    }

    // One row for each way of breaking the database file; the fault string selects the matching
    // branch in the test body.
    void brokenDatabaseFileFailsClearlyAndRepairedOneWorks_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("locked by another process") << "locked";
    }

    void brokenDatabaseFileFailsClearlyAndRepairedOneWorks()
    {
        QFETCH(QString, fault);
        const QString db = path(QStringLiteral("work.db"));
        // QFile::copy does not overwrite an existing file, so any work.db left by the previous row
        // is removed first.
        QFile::remove(db);
        QVERIFY(QFile::copy(m_pristine, db));
        // Owner read and write are set explicitly, so the tool and the locking connection below
        // can both write to the copy, whatever mode the source file has.
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner));
        const QString first = path(QStringLiteral("first.pdf"));
        QFile::remove(first);
        // A good run on the intact copy comes first, so a failure after the damage can only come
        // from the damage.
        const ProgramRun before = tool(db, first);
        QVERIFY2(before.ok(), qPrintable(before.failure));
        QVERIFY(QFile::exists(first));

        // Only the locked branch opens this handle; it stays null in every other branch, and that
        // decides below whether there is a lock to release.
        sqlite3* holder = nullptr;
        // The size is read before the damage. Truncation keeps a third of the file (a 90000-byte
        // file keeps 30000 bytes), and the garbage branch writes the same number of random bytes.
        const qint64 size = QFileInfo(db).size();
        if (fault == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(db));
        } else if (fault == QLatin1String("truncated")) {
            QFile f(db);
            QVERIFY(f.resize(size / 3));
        } else if (fault == QLatin1String("garbage")) {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray junk(int(size), Qt::Uninitialized);
            // A fixed seed gives the same bytes on every run, so a failure in this row can be
            // reproduced.
            QRandomGenerator rng(213);
            for (char& c : junk)
                c = char(rng.bounded(256));
            f.write(junk);
        } else {
            // Another process (here: this one) holds the database's write lock.
            QCOMPARE(sqlite3_open(db.toUtf8().constData(), &holder), SQLITE_OK);
            // The exclusive transaction, with an update that leaves every value unchanged, keeps
            // the lock on the file until the rollback below. The tool runs as a separate process,
            // so it finds the database locked.
            QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE; UPDATE empresa SET razao_social = razao_social;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }

        const QString target = path(QStringLiteral("faulty.pdf"));
        const ProgramRun broken = tool(db, target);
        // The lock is released as soon as the tool has finished and before any check runs, because
        // a failing check returns early and would otherwise leave the connection open.
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        verifyClearError(broken);
        // A failed run must not leave a partial or empty PDF at the target path.
        QVERIFY2(!QFile::exists(target), "a failed export left a PDF");
        // When the database was deleted, the tool must not create a new, empty one in its place.
        if (fault == QLatin1String("deleted"))
            QVERIFY2(!QFile::exists(db), "a missing database file was created empty");

        // Repaired: the next run gives the same report as before.
        QFile::remove(db);
        // Repair: a fresh copy of the pristine file, with the same owner permissions as before.
        QVERIFY(QFile::copy(m_pristine, db));
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner));
        const ProgramRun repaired = tool(db, target);
        QVERIFY2(repaired.ok(), qPrintable(repaired.failure));
        const testsupport::Read<QString> again = testsupport::reportText(target);
        QVERIFY2(again.ok(), qPrintable(again.failure));
        // Matching the baseline text shows that the failed run left nothing behind that changes
        // the next report.
        QCOMPARE(again.value, m_expectedText);
        // Removed so that, in the next data row, the check that a failed export left no PDF starts
        // without a file at that path.
        QFile::remove(target);
    }

    void pdfTargetOnAFullDiskFailsClearlyAndLeavesNoFile()
    {
        // The file size limit stands in for a full disk; SIGXFSZ is ignored so that
        // writes fail with EFBIG as they do on a full file system.
        const QString out = path(QStringLiteral("full"));
        // The output has a directory of its own, so the emptiness check below sees only what the
        // tool wrote there.
        QVERIFY(QDir().mkpath(out));
        const QString target = out + QStringLiteral("/report.pdf");
        QStringList args = exportArgs(m_pristine, target);
        // Each argument is wrapped in single quotes, so bash keeps it as one word even when it
        // contains spaces.
        for (QString& a : args)
            a = QLatin1Char('\'') + a + QLatin1Char('\'');
        // The ignored SIGXFSZ and the size limit are inherited across exec. Because exec replaces
        // bash with the tool, the exit code and stderr checked below come from the tool itself.
        const QString line = QStringLiteral("trap '' XFSZ; ulimit -f 16; exec '%1' %2")
                                 .arg(QStringLiteral(KAVRO_R213_TOOL), args.join(QLatin1Char(' ')));
        const ProgramRun r = runProgram(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), line});
        verifyClearError(r);
        // Hidden and system entries are listed too, so a leftover temporary file with a leading
        // dot also counts. The failure message names whatever was left.
        QVERIFY2(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty(),
                 qPrintable(QDir(out).entryList(QDir::Files | QDir::Hidden).join(' ')));
    }

    void saveLogOnAFullDiskRaisesAnIoErrorAndKeepsEarlierLines()
    {
        using kavro::session::EInOutError;
        using kavro::session::SaveLog;
        const QString base = path(QStringLiteral("logs"));
        // A fixed time keeps every call writing to the same file, because the file name is derived
        // from the date.
        const QDateTime now(QDate(2026, 12, 14), QTime(10, 30, 5));
        SaveLog(QStringLiteral("INICIO"), QString(), base, now);
        SaveLog(QStringLiteral("primeira linha"), QString(), base, now);
        SaveLog(QStringLiteral("segunda linha"), QString(), base, now);
        // The path is rebuilt with the module's own helpers, so it names the file that SaveLog
        // wrote.
        const QString file = kavro::session::logFolder(base) + QLatin1Char('/')
                             + kavro::session::logFileName(QString(), now.date());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Each entry ends with CRLF.
        QVERIFY(before.endsWith("segunda linha\r\n"));

        // Room for a few more bytes only: the next entry cannot be written whole.
        struct sigaction ignore = {}, previous = {};
        ignore.sa_handler = SIG_IGN;
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing this
        // test process. The previous handler is kept so it can be restored.
        sigaction(SIGXFSZ, &ignore, &previous);
        rlimit old = {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tight = old;
        // The limit is the current length plus 8 bytes. For a 90-byte log that is 98, so the
        // 2000-character entry cannot fit, while the existing contents stay inside the limit.
        tight.rlim_cur = rlim_t(before.size() + 8);
        setrlimit(RLIMIT_FSIZE, &tight);
        bool raised = false;
        try {
            SaveLog(QString(2000, QLatin1Char('x')), QString(), base, now);
        } catch (const EInOutError&) {
            raised = true;
        }
        // Both settings are restored before any check, because a failing QVERIFY returns early and
        // would leave the whole test process limited.
        setrlimit(RLIMIT_FSIZE, &old);
        sigaction(SIGXFSZ, &previous, nullptr);
        QVERIFY2(raised, "a log entry that could not be written raised no I/O error");

        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only the beginning is checked: the earlier lines must survive byte for byte, and
        // anything SaveLog managed to append before the failure is not constrained.
        QVERIFY(f.readAll().startsWith(before));
        f.close();
        // Room again: logging goes on.
        SaveLog(QStringLiteral("terceira linha"), QString(), base, now);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("terceira linha\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"

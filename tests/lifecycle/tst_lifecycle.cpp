// Load, connect, open the report, LibExit, unload: a hundred times in one process
// through the plain C host.
#include "support/run_program.h"
#include "tools/demo_db/demo_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Role password given to the demo database built here and to the host's environment.
const QString kRolePassword = QStringLiteral("Cycl3-R0le-pw");
constexpr int kCycles = 100;

} // namespace

// Runs all 100 cycles in one host process against the shipped library. The test passes only if the
// host succeeds with an empty stderr, which also catches leaks reported under ASan.
class TestLifecycle : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void hundredFullCyclesInOneProcess()
    {
        QVERIFY(m_dir.isValid());
        const QString db = m_dir.filePath(QStringLiteral("demo.db"));
        kavro::tools::DemoDbOptions options;
        options.path = db;
        options.rolePassword = kRolePassword;
        try {
            kavro::tools::buildDemoDatabase(options);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QFile block(m_dir.filePath(QStringLiteral("block.txt")));
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.write(("SERVER NAME=sqlite:" + db + "\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=conta\r\n"
                     "DEFAULT COMPANY=1\r\n").toUtf8());
        block.close();

        // The host loads the library itself before the first command.
        QStringList commands;
        // Cycle 0 skips "load" because the host has already loaded the library.
        for (int i = 0; i < kCycles; ++i) {
            if (i > 0)
                commands << QStringLiteral("load");
            // The company alternates, 3 in even cycles and 1 in odd ones, so each cycle changes it
            // from the one before.
            commands << QStringLiteral("sync-file") << block.fileName() << QStringLiteral("empresa")
                     << QString::number(i % 2 ? 1 : 3);
#ifdef KAVRO_R213_WITH_DIALOG
            // The report dialog opened non-modally; LibExit closes it.
            commands << QStringLiteral("report") << QStringLiteral("0");
#endif
            // LibExit runs before every unload, so each cycle ends with a closed module.
            commands << QStringLiteral("exit") << QStringLiteral("unload");
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("KAVRO_ROLE_PASSWORD"), kRolePassword);
        env.insert(QStringLiteral("KAVRO_SETTINGS"), m_dir.filePath(QStringLiteral("none.ini")));
        // Owner-only runtime folder, the permission Qt expects of a runtime directory.
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        // Under ASan leaks are checked at the host's exit; the suppressions name
        // third-party frames only.
        if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
            env.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=%1").arg(QStringLiteral(KAVRO_LSAN_SUPPRESSIONS)));
        // A single timeout of 580 s covers all 100 cycles.
        const testsupport::ProgramRun r = testsupport::runProgram(
            QStringLiteral(KAVRO_C_HOST), QStringList{QStringLiteral(KAVRO_R213_SHIPPED)} + commands,
            testsupport::RunOptions().withEnv(env).withTimeout(580000));
        // Any export error, Qt warning or leak report fails the test; the first 20000 characters
        // are shown.
        QVERIFY2(r.err.isEmpty(), r.err.left(20000).constData());
        QVERIFY2(r.ok(), qPrintable(r.failure.left(2000)));
    }
};

QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"

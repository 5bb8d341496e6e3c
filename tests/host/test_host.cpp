// The library driven through its four C exports by the plain C host, on the demo
// database; the test build of the library adds probes for the session's state.
#include "support/run_program.h"
#include "tools/demo_db/demo_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kRolePassword = QStringLiteral("Rol3-S3cr3t!x");

// Captured result of one host process: stdout and stderr decoded as UTF-8, and the exit code that
// runProgram reported.
struct Run {
    QString out;
    QString err;
    int exitCode = -1;
};

} // namespace

// Each test starts one C host process with the library path as its first argument and a list of
// commands after it. The test then checks the lines that the probe commands print to stdout, and
// checks stderr. All tests share the temporary folder and the demo database built once in
// initTestCase.
class TestHost : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

    // Runs KAVRO_C_HOST with a 60 s timeout. The library defaults to the probe build; only
    // shippedLibraryExportsOnlyTheFourEntryPoints passes the shipped one, whose probe commands
    // cannot resolve.
    Run host(const QStringList& commands, const QString& rolePassword = kRolePassword,
             const QString& library = QStringLiteral(KAVRO_R213_PROBE))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display and no platform chosen: the module must fall back to offscreen.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The role password reaches the library only through this variable. Tests pass a wrong,
        // quote-bearing or null password here to reach the connect's error paths.
        env.insert(QStringLiteral("KAVRO_ROLE_PASSWORD"), rolePassword);
        // Points at a file in the temporary folder that no test creates.
        env.insert(QStringLiteral("KAVRO_SETTINGS"), m_dir.filePath(QStringLiteral("none.ini")));
        // Uses the owner-only folder made in initTestCase, the permission Qt expects of a runtime
        // directory.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        const testsupport::ProgramRun r = testsupport::runProgram(QStringLiteral(KAVRO_C_HOST), QStringList{library} + commands,
                                                                  testsupport::RunOptions().withEnv(env).withTimeout(60000));
        return {QString::fromUtf8(r.out), QString::fromUtf8(r.err), r.exitCode};
    }

    // Builds the text block that DBSyncXE reads. For example, block("12") gives "SERVER
    // NAME=sqlite:<db>\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=conta\r\nDEFAULT COMPANY=12\r\n", while
    // a null company leaves out the last line.
    QString block(const QString& company, const QString& eol = QStringLiteral("\r\n")) const
    {
        QString b = "SERVER NAME=sqlite:" + m_db + eol + "USER NAME=KAVRO_DEMO" + eol + "PASSWORD=conta" + eol;
        // Only a null string omits the key. An empty string still adds "DEFAULT COMPANY=" with no
        // value, which the "empty" data row relies on.
        if (!company.isNull())
            b += "DEFAULT COMPANY=" + company + eol;
        return b;
    }

private slots:
    void initTestCase()
    {
        // A folder with "=" in its name: the connect string's value must stay whole.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a=b")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("runtime")));
        QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The database path has "=" inside its value, so "sqlite:<tmp>/a=b/r213.db" checks that
        // the value is split only at its first "=".
        m_db = m_dir.filePath(QStringLiteral("a=b/r213.db"));
        kavro::tools::DemoDbOptions options;
        options.path = m_db;
        options.rolePassword = kRolePassword;
        // A throw from the builder fails initTestCase, and with it every test in this class.
        try {
            kavro::tools::buildDemoDatabase(options);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Only a numeric value sets the company. A missing key, an empty value and "abc" all leave it
    // at 0.
    void sessionCompanyFollowsDefaultCompany_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QString() << "empresa=0";
        QTest::newRow("empty") << "" << "empresa=0";
        QTest::newRow("12") << "12" << "empresa=12";
        QTest::newRow("abc") << "abc" << "empresa=0";
    }

    void sessionCompanyFollowsDefaultCompany()
    {
        QFETCH(QString, company);
        QFETCH(QString, expected);
        // Probe lines come out in command order: connected, nls, empresa, then the parameter list.
        const Run r = host({"sync", block(company), "probe-connected", "probe-nls", "probe-empresa",
                            "probe-params"});
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.contains("connected=1\nnls=DD/MM/RR\n" + expected + "\n"), qPrintable(r.out));
        // The parameter list shows DEFAULT COMPANY exactly when the value is non-empty; both the
        // null and the empty rows leave it out.
        QCOMPARE(r.out.contains("DEFAULT COMPANY="), !company.isEmpty());
    }

    void lineEndsAndKeyCaseGiveTheCanonicalParameters()
    {
        const Run canonical = host({"sync", block("12"), "probe-params"});
        // The keys are renamed (SERVER NAME to Database, USER NAME to User_Name, PASSWORD to
        // Password) after a leading DriverID=Ora. DEFAULT COMPANY keeps its name, and the host
        // frames the list between "params:" and ".".
        QVERIFY2(canonical.out.contains("params:\nDriverID=Ora\nDatabase=sqlite:" + m_db
                                        + "\nUser_Name=KAVRO_DEMO\nPassword=conta\nDEFAULT COMPANY=12\n.\n"),
                 qPrintable(canonical.out));
        QString lower = block("12", "\n");
        lower.replace("SERVER NAME", "server name").replace("USER NAME", "User Name")
            .replace("DEFAULT COMPANY", "default company");
        // LF-only, CR-only and mixed-case keys must each give byte-for-byte the canonical output,
        // so neither line ends nor key case reach the parameters.
        for (const QString& variant : {block("12", "\n"), block("12", "\r"), lower}) {
            const Run r = host({"sync", variant, "probe-params", "probe-empresa"});
            QCOMPARE(r.err, QString());
            QCOMPARE(r.out, canonical.out + "empresa=12\n");
        }
    }

    void valuesStayVerbatimAndTheFirstNameWins()
    {
        // The password value " a=b " must keep its spaces and its inner "=". The second SERVER
        // NAME and PASSWORD are dropped, and the unknown OTHER key never appears.
        const QString b = "PASSWORD= a=b \nSERVER NAME=sqlite:" + m_db + "\nUSER NAME=KAVRO_DEMO\n"
                          "SERVER NAME=sqlite:/elsewhere.db\nPASSWORD=second\nOTHER=ignored\n";
        const Run r = host({"sync", b, "probe-connected", "probe-params"});
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.contains("connected=1\nparams:\nDriverID=Ora\nDatabase=sqlite:" + m_db
                                + "\nUser_Name=KAVRO_DEMO\nPassword= a=b \n.\n"),
                 qPrintable(r.out));
    }

    void setEmpresaSwitchesTheSessionCompany()
    {
        // The "empresa" command prints nothing itself, so stdout holds only the two probe results;
        // 0 switches the company back.
        const Run r = host({"sync", block("12"), "empresa", "7", "probe-empresa", "empresa", "0",
                            "probe-empresa"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString("empresa=7\nempresa=0\n"));
    }

    void wrongRolePasswordFailsTheConnectBeforeAnyOtherSetUp()
    {
        const QString wrong = QStringLiteral("Wr0ng-P4ss");
        // After the failed SET ROLE, NLS still shows DD-MON-RR rather than DD/MM/RR, so no set-up
        // step ran after the connect.
        const Run r = host({"sync", block("12"), "probe-connected", "probe-nls"}, wrong);
        QVERIFY2(r.err.startsWith("kavro_r213: DBSyncXE: "), qPrintable(r.err));
        // The statement is echoed with the password masked; the next lines check that neither the
        // wrong nor the real password appears on either stream.
        QVERIFY2(r.err.contains("SET ROLE KAVRO_USER IDENTIFIED BY \"***\""), qPrintable(r.err));
        QCOMPARE(r.out, QString("connected=0\nnls=DD-MON-RR\n"));
        QVERIFY(!r.err.contains(wrong) && !r.out.contains(wrong));
        QVERIFY(!r.err.contains(kRolePassword) && !r.out.contains(kRolePassword));
    }

    void rolePasswordThatWouldLeaveItsQuotesIsRefused()
    {
        // A role password holding a double quote must be refused before any connect, and its text
        // must not be echoed.
        const QString evil = QStringLiteral("x\" ; DROP TABLE ROLE_SENHA --");
        const Run r = host({"sync", block("12"), "probe-connected"}, evil);
        QVERIFY2(r.err.contains("role password contains a double quote"), qPrintable(r.err));
        QVERIFY(!r.err.contains(evil));
        QCOMPARE(r.out, QString("connected=0\n"));
    }

    void missingRolePasswordSaysWhereToSetIt()
    {
        // A null password must produce an error that names the variable to set.
        const Run r = host({"sync", block("12"), "probe-connected"}, QString());
        QVERIFY2(r.err.contains("KAVRO_ROLE_PASSWORD"), qPrintable(r.err));
        QCOMPARE(r.out, QString("connected=0\n"));
    }

    void errorsStayInsideTheExports()
    {
        // sync-null hands DBSyncXE a null block, and SetEmpresa then runs without a connection.
        // Each failure becomes exactly one stderr line under the export's name, the process still
        // exits 0 and the module stays alive.
        const Run r = host({"sync-null", "empresa", "3", "probe-alive"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("kavro_r213: DBSyncXE: ") && lines[0].contains("Database"), qPrintable(r.err));
        QVERIFY(lines[1].startsWith("kavro_r213: SetEmpresa: "));
        QCOMPARE(r.out, QString("alive=1\n"));
    }

    void libExitTwiceIsHarmlessAndFieldMapsLiveUntilUnload()
    {
        // The field maps hold 87 entries before sync and after LibExit, so LibExit does not free
        // them. The second exit writes nothing, and only SetEmpresa after exit reports an error.
        const Run r = host({"probe-fieldmap", "sync", block("12"), "exit", "probe-alive", "probe-fieldmap",
                            "exit", "empresa", "4"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("fieldmap=87\nalive=0\nfieldmap=87\n"));
        QVERIFY2(r.err.startsWith("kavro_r213: SetEmpresa: ") && r.err.count('\n') == 1, qPrintable(r.err));
    }

    void reloadStartsAFreshModule()
    {
        // After unload and load the module is alive but unconnected, so nothing from the earlier
        // session survives; a new sync with company 5 then sets 5.
        const Run r = host({"sync", block("12"), "exit", "unload", "load", "probe-alive", "probe-connected",
                            "sync", block("5"), "probe-empresa"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString("alive=1\nconnected=0\nempresa=5\n"));
    }

    void hundredLoadUseUnloadCyclesRunClean()
    {
        QFile f(m_dir.filePath(QStringLiteral("block.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(block("12").toLatin1());
        f.close();
        // The host itself runs the 100 cycles from the block file and prints only the final count.
        const Run r = host({"cycles", "100", f.fileName()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString("cycles=100\n"));
        QCOMPARE(r.exitCode, 0);
    }

    void shippedLibraryExportsOnlyTheFourEntryPoints()
    {
        const Run r = host({"sync", block("12"), "probe-empresa", "exit"}, kRolePassword,
                           QStringLiteral(KAVRO_R213_SHIPPED));
        QCOMPARE(r.err, QString());
        // The shipped build has no probe symbols, so the probe command prints "probe: not
        // available" instead of a value.
        QCOMPARE(r.out, QString("probe: not available\n"));
        const testsupport::ProgramOutput nm =
            testsupport::programOutput("nm", {"-D", "--defined-only", QStringLiteral(KAVRO_R213_SHIPPED)});
        QVERIFY2(nm.ok(), qPrintable(nm.failure));
        QStringList functions;
        for (const QString& line : QString::fromUtf8(nm.out).split('\n')) {
            const QStringList f = line.split(' ', Qt::SkipEmptyParts);
            // nm lines of the form "address T name" are defined global code symbols. Lowercase t
            // (local) and data symbols are skipped, so the sorted list must equal exactly the four
            // exports.
            if (f.size() == 3 && f[1] == "T")
                functions << f[2];
        }
        functions.sort();
        QCOMPARE(functions, (QStringList{"DBSyncXE", "Ex_F_RControlePreEmbarqueV2", "LibExit", "SetEmpresa"}));
    }
};

QTEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"

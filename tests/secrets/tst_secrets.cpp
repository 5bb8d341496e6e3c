// With every secret set, a failed connect, a failing statement, a log line and a
// report leave none of them in any output, file or error text: the test collects
// everything the module said or wrote and searches it.
#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "session/global_library.h"
#include "session/save_log.h"
#include "support/pdf_tools.h"
#include "support/run_program.h"
#include "tools/demo_db/demo_db.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Four distinct markers: the role password, a role password that must be refused, the account
// password and the PDV password. Each is searched for in every output and file at the end.
const QString kRole = QStringLiteral("R0le-Secr3t-4711");
const QString kWrongRole = QStringLiteral("Wr0ng-R0le-0815");
const QString kAccount = QStringLiteral("Acc0unt-Secr3t-2207");
const QString kPdv = QStringLiteral("Pdv-Secr3t-9931");
const QStringList kSecrets = {kRole, kWrongRole, kAccount, kPdv};

// Everything Qt's message handler saw while a test ran.
QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    g_messages << msg;
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The demo database the host, the tool and the in-process session all open.
    QString m_db;
    // The host's path after it is copied into the temporary directory.
    QString m_host;
    QStringList m_said; // outputs and error texts gathered along the way

    // The C host copied beside the data, so any log it writes lands in this folder.
    void host(const QStringList& commands, const QString& rolePassword)
    {
        // The child gets the role and PDV passwords through its environment, and settings pointing
        // at a file that does not exist, so no saved settings are read.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KAVRO_ROLE_PASSWORD"), rolePassword);
        env.insert(QStringLiteral("KAVRO_PDV_PASSWORD"), kPdv);
        env.insert(QStringLiteral("KAVRO_SETTINGS"), m_dir.filePath(QStringLiteral("none.ini")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        // Its exit code is not asked: a refused role is a reported error, not a failing host.
        const testsupport::ProgramRun r =
            testsupport::runProgram(m_host, QStringList{QStringLiteral(KAVRO_R213_SHIPPED)} + commands, testsupport::RunOptions().withEnv(env));
        // A non-negative exit code only shows that the process ran and ended. A refused connection
        // still passes here.
        QVERIFY2(r.exitCode >= 0, qPrintable(r.failure));
        // Both standard output and standard error are kept for the final search.
        m_said << QString::fromUtf8(r.out) << QString::fromUtf8(r.err);
    }

    QString block(const QString& database) const
    {
        // A connection block in CRLF lines carrying the account password. The server name may be
        // any text, including an unknown server.
        return "SERVER NAME=" + database + "\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=" + kAccount
               + "\r\nDEFAULT COMPANY=1\r\n";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The runtime directory is made owner-only, as Qt expects of XDG_RUNTIME_DIR.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("runtime")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_db = m_dir.filePath(QStringLiteral("demo.db"));
        kavro::tools::DemoDbOptions options;
        options.path = m_db;
        // The demo database is built with the real role password; a build failure ends the test
        // case with the exception text.
        options.rolePassword = kRole;
        try {
            kavro::tools::buildDemoDatabase(options);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        m_host = m_dir.filePath(QStringLiteral("kavro-c-host"));
        QVERIFY(QFile::copy(QStringLiteral(KAVRO_C_HOST), m_host));
        // Set for this process as well, so the in-process session in
        // failingStatementsAndTheirLogLine reads the same values.
        qputenv("KAVRO_PDV_PASSWORD", kPdv.toUtf8());
        qputenv("KAVRO_SETTINGS", m_dir.filePath(QStringLiteral("none.ini")).toUtf8());
        qInstallMessageHandler(collectMessage);
    }

    void failedConnectsThroughTheHost()
    {
        // Three failing connects: a missing file, a wrong role password and a server name that is
        // not a SQLite path.
        host({QStringLiteral("sync"), block(QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("missing.db")))},
             kRole);
        host({QStringLiteral("sync"), block(QStringLiteral("sqlite:") + m_db)}, kWrongRole);
        host({QStringLiteral("sync"), block(QStringLiteral("PRODSRV"))}, kRole);
        // At least one connect error has to reach the output, so the search covers real error
        // text.
        QVERIFY2(m_said.join('\n').contains(QLatin1String("kavro_r213: DBSyncXE: ")), qPrintable(m_said.join('\n')));
    }

    void reportThroughTheHostAndTheTool()
    {
        // Synchronises, prints report 0 and exits, all in one host run.
        host({QStringLiteral("sync"), block(QStringLiteral("sqlite:") + m_db), QStringLiteral("report"),
              QStringLiteral("0"), QStringLiteral("exit")},
             kRole);

        const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KAVRO_ROLE_PASSWORD"), kRole);
        env.insert(QStringLiteral("KAVRO_PDV_PASSWORD"), kPdv);
        const testsupport::ProgramRun tool = testsupport::runProgram(
            QStringLiteral(KAVRO_R213_TOOL),
            {QStringLiteral("export"), QStringLiteral("--db"), m_db, QStringLiteral("--company"), QStringLiteral("1"),
             QStringLiteral("--date"), QStringLiteral("10/03/2026"), QStringLiteral("--destination"), QStringLiteral("0"),
             QStringLiteral("--pdf"), pdf},
            testsupport::RunOptions().withEnv(env));
        QVERIFY2(tool.ok(), qPrintable(tool.failure));
        m_said << QString::fromUtf8(tool.out) << QString::fromUtf8(tool.err);

        // The PDF's extracted text joins the search, so a secret printed in the report is found,
        // not only one stored in the file's bytes.
        const testsupport::Read<QString> text = testsupport::pdfText(pdf, testsupport::PdfTextMode::Reading);
        QVERIFY2(text.ok(), qPrintable(text.failure));
        m_said << text.value;
    }

    void failingStatementsAndTheirLogLine()
    {
        using kavro::data::DataError;
        kavro::session::TGlobal_Library m;
        m.DBXConnection->params().setValue(QStringLiteral("Database"), QStringLiteral("sqlite:") + m_db);
        m.DBXConnection->params().setValue(QStringLiteral("User_Name"), QStringLiteral("KAVRO_DEMO"));
        m.DBXConnection->params().setValue(QStringLiteral("Password"), kAccount);
        m.DBXConnection->params().setValue(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));

        QStringList errors;
        // The session set-up's role statement refused.
        qputenv("KAVRO_ROLE_PASSWORD", kWrongRole.toUtf8());
        try {
            m.DBXConnection->open();
            QFAIL("a wrong role password connected");
        } catch (const DataError& e) {
            // The exception text, its message and its statement are all kept, since any of them
            // could be logged.
            errors << QString::fromUtf8(e.what()) << e.message() << e.statement();
        }
        // Connected: a role statement and an ordinary statement that fail.
        qputenv("KAVRO_ROLE_PASSWORD", kRole.toUtf8());
        m.DBXConnection->open();
        QVERIFY(m.DBXConnection->connected());
        // Three of these four statements carry the wrong password in their text, so their errors
        // could repeat it.
        const QStringList failing = {
            kavro::session::roleStatement(kWrongRole),
            QStringLiteral("SET ROLE KAVRO_USER IDENTIFIED BY %1").arg(kWrongRole),
            QStringLiteral("BEGIN SET ROLE KAVRO_USER IDENTIFIED BY \"%1\"; SELECT * FROM nada; END;").arg(kWrongRole),
            QStringLiteral("SELECT * FROM tabela_que_nao_existe"),
        };
        for (const QString& sql : failing) {
            try {
                m.DBXConnection->execSQL(sql);
                // The password is masked in the failure text, so the failure message does not
                // carry it itself.
                QFAIL(qPrintable("no error from " + QString(sql).replace(kWrongRole, "<pw>")));
            } catch (const DataError& e) {
                errors << QString::fromUtf8(e.what()) << e.message() << e.statement();
            }
        }
        // Removed so nothing after this test reads a role password from the environment.
        qunsetenv("KAVRO_ROLE_PASSWORD");

        // The errors as the host would log them.
        const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
        for (const QString& e : errors)
            kavro::session::SaveLog(e, QStringLiteral("Erros_"), m_dir.path(), now);
        m_said << errors;
    }

    void noSecretAnywhere()
    {
        m_said << g_messages;
        QStringList places;
        // A hit is reported with the secret cut to its first four characters, so the failure text
        // does not show it.
        for (const QString& text : std::as_const(m_said))
            for (const QString& s : kSecrets)
                if (text.contains(s))
                    places << QStringLiteral("output or error text: ") + QString(text).replace(s, "<" + s.left(4) + ">");
        int files = 0;
        // Walks every file under the directory, hidden and system files included, in all
        // subdirectories.
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            // Files that cannot be opened are skipped and not counted.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++files;
            const QByteArray bytes = f.readAll();
            for (const QString& s : kSecrets)
                if (bytes.contains(s.toUtf8()) || bytes.contains(s.toLatin1()))
                    places << QStringLiteral("file ") + path;
        }
        QVERIFY(files >= 4); // database, host copy, PDF, log
        QVERIFY2(places.isEmpty(), qPrintable(places.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"

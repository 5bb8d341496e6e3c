// A server that goes away: stopped between two exports and in the middle of
// one. One clear error, no PDF left behind, and the next run after a restart
// succeeds. The test stops and starts a cluster of its own.

#include "pg_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <libpq-fe.h>

namespace {

const QString kTool = QStringLiteral(KAVRO_BINARY_DIR "/src/tools/kavro-r213");

} // namespace

class TestServerFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_envFile;
    servertest::Cluster m_cluster;
    servertest::DemoPair m_demo;

    QStringList exportArgs(const QString& pdf) const
    {
        return {QStringLiteral("export"), QStringLiteral("--db"), m_demo.url, QStringLiteral("--company"), QStringLiteral("1"),
                QStringLiteral("--date"), QStringLiteral("04/03/2026"), QStringLiteral("--destination"), QStringLiteral("0"),
                QStringLiteral("--user"), m_demo.user, QStringLiteral("--pdf"), pdf};
    }

    struct Run {
        int code = -1;
        QByteArray err;
    };
    Run exportTo(const QString& pdf)
    {
        QProcess p;
        p.setProcessEnvironment(m_demo.env);
        p.start(kTool, exportArgs(pdf));
        if (!p.waitForFinished(300000))
            qFatal("kavro-r213 did not finish");
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
    }

    static void checkOneClearError(const Run& r)
    {
        QVERIFY(r.code != 0);
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QVERIFY2(lines.size() <= 2, r.err.constData());
        QVERIFY2(r.err.startsWith("kavro-r213 export: "), r.err.constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_envFile = m_dir.filePath(QStringLiteral("cluster.env"));
        try {
            m_cluster = servertest::startOwnCluster(m_envFile);
            m_demo = servertest::makeDemoPair(m_cluster, m_dir);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void cleanupTestCase() { servertest::stopOwnCluster(m_envFile); }

    void serverStoppedBetweenTwoExports()
    {
        const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
        const Run ok = exportTo(first);
        QVERIFY2(ok.code == 0, ok.err.constData());
        QVERIFY(QFile::exists(first));

        QVERIFY(servertest::pgCtl(m_cluster, QStringLiteral("stop")));
        const QString during = m_dir.filePath(QStringLiteral("during.pdf"));
        const Run down = exportTo(during);
        checkOneClearError(down);
        QVERIFY2(down.err.contains("Cannot connect to 'postgresql://"), down.err.constData());
        QVERIFY(!QFile::exists(during));

        QVERIFY(servertest::pgCtl(m_cluster, QStringLiteral("start")));
        const QString after = m_dir.filePath(QStringLiteral("after.pdf"));
        const Run again = exportTo(after);
        QVERIFY2(again.code == 0, again.err.constData());
        QVERIFY(QFile::exists(after));
    }

    // The export is held on a lock in the records query, after its key sets and
    // main query have run; the server stops under it.
    void serverStoppedInTheMiddleOfAnExport()
    {
        const QByteArray conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                        .arg(m_cluster.dir).arg(m_cluster.port)
                                        .arg(QUrl(m_demo.url).path().mid(1), m_cluster.admin)
                                        .toUtf8();
        PGconn* admin = PQconnectdb(conninfo.constData());
        QVERIFY2(PQstatus(admin) == CONNECTION_OK, PQerrorMessage(admin));
        PQclear(PQexec(admin, "BEGIN"));
        PGresult* lock = PQexec(admin, "LOCK TABLE kavro_pcp.item_tabela_pcp IN ACCESS EXCLUSIVE MODE");
        QCOMPARE(PQresultStatus(lock), PGRES_COMMAND_OK);
        PQclear(lock);

        const QString pdf = m_dir.filePath(QStringLiteral("middle.pdf"));
        QProcess p;
        p.setProcessEnvironment(m_demo.env);
        p.start(kTool, exportArgs(pdf));
        bool waiting = false;
        for (int i = 0; i < 600 && !waiting; ++i) {
            QThread::msleep(100);
            // Inside the lock's transaction the activity view keeps its first
            // snapshot unless told to take a new one.
            PQclear(PQexec(admin, "SELECT pg_stat_clear_snapshot()"));
            PGresult* r = PQexec(admin, "SELECT 1 FROM pg_stat_activity WHERE application_name = 'kavro-r213' "
                                        "AND wait_event_type = 'Lock'");
            waiting = PQntuples(r) > 0;
            PQclear(r);
        }
        PQfinish(admin);
        QVERIFY2(waiting, "the export never reached its records query");

        QVERIFY(servertest::pgCtl(m_cluster, QStringLiteral("stop")));
        QVERIFY(p.waitForFinished(120000));
        const Run down{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
        checkOneClearError(down);
        QVERIFY2(down.err.contains("connection"), down.err.constData());
        QVERIFY(!QFile::exists(pdf));

        QVERIFY(servertest::pgCtl(m_cluster, QStringLiteral("start")));
        const Run again = exportTo(pdf);
        QVERIFY2(again.code == 0, again.err.constData());
        QVERIFY(QFile::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_server_faults.moc"

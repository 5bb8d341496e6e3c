// The server URL as libpq reads it: every setting reaches the connection or is
// refused with one clear error, and TLS checks the server's certificate
// against the cluster's own certificate authority. The test has a cluster of
// its own, whose TLS it switches off for one case.

#include "pg_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <libpq-fe.h>

using kavro::data::Connection;
using kavro::data::DataError;
using servertest::sql;

class TestServerConnection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_envFile;
    servertest::Cluster m_cluster;

    QString tcpUrl(const QString& host, const QString& settings) const
    {
        return QStringLiteral("postgresql://%1:%2/postgres?%3").arg(host).arg(m_cluster.port).arg(settings);
    }
    QString verifyFull(const QString& host) const
    {
        return tcpUrl(host, QStringLiteral("hostaddr=127.0.0.1&sslmode=verify-full&sslrootcert=") + m_cluster.tlsCa);
    }
    // Opens a connection as the cluster's superuser; the error text when it fails.
    QString openError(const QString& url)
    {
        Connection c;
        c.params().setValue(QStringLiteral("Database"), url);
        c.params().setValue(QStringLiteral("User_Name"), m_cluster.admin);
        c.params().setValue(QStringLiteral("Password"), m_cluster.adminPassword);
        try {
            c.open();
        } catch (const DataError& e) {
            return e.message();
        }
        return {};
    }
    // What the server itself shows of the sessions of an application name.
    QList<QByteArray> sessionsOf(const QString& application, const QString& column)
    {
        PGconn* admin = servertest::connectAs(m_cluster, QStringLiteral("postgres"), m_cluster.admin, m_cluster.adminPassword);
        const auto r = sql(admin, QStringLiteral("select %1 from pg_stat_activity a join pg_stat_ssl s using (pid) "
                                                 "where a.application_name = $1").arg(column),
                           {application.toUtf8()});
        PQfinish(admin);
        QList<QByteArray> out;
        for (const auto& row : r.rows)
            out << row.value(0);
        return out;
    }
    void setTls(bool on)
    {
        PGconn* admin = servertest::connectAs(m_cluster, QStringLiteral("postgres"), m_cluster.admin, m_cluster.adminPassword);
        QVERIFY(sql(admin, QStringLiteral("ALTER SYSTEM SET ssl = %1").arg(on ? u"on" : u"off")).ok);
        QVERIFY(sql(admin, QStringLiteral("select pg_reload_conf()")).ok);
        PQfinish(admin);
        // The postmaster reloads on its own time; new sessions show when it has.
        const QByteArray want = on ? "on" : "off";
        QDeadlineTimer deadline(30000);
        for (;;) {
            PGconn* probe = servertest::connectAs(m_cluster, QStringLiteral("postgres"), m_cluster.admin, m_cluster.adminPassword);
            const QByteArray now = sql(probe, QStringLiteral("show ssl")).rows.value(0).value(0);
            PQfinish(probe);
            if (now == want)
                return;
            QVERIFY2(!deadline.hasExpired(), "the server did not reload its TLS setting");
            QThread::msleep(50);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_envFile = m_dir.filePath(QStringLiteral("cluster.env"));
        try {
            m_cluster = servertest::startOwnCluster(m_envFile);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY2(QFile::exists(m_cluster.tlsCa), "the cluster has no certificate authority");
    }

    void cleanupTestCase() { servertest::stopOwnCluster(m_envFile); }

    // verify-full with the cluster's authority: a TLS session, with the URL's
    // other settings (the application name) on it too.
    void verifyFullWithTheClustersAuthorityConnectsOverTls()
    {
        Connection c;
        c.params().setValue(QStringLiteral("Database"), verifyFull(QStringLiteral("localhost"))
                                                            + QStringLiteral("&application_name=kavro-tls-check"));
        c.params().setValue(QStringLiteral("User_Name"), m_cluster.admin);
        c.params().setValue(QStringLiteral("Password"), m_cluster.adminPassword);
        c.open();
        QCOMPARE(sessionsOf(QStringLiteral("kavro-tls-check"), QStringLiteral("s.ssl")), QList<QByteArray>{"t"});
        c.close();

        // sslmode=require is kept, not dropped: encrypted without a certificate check.
        QCOMPARE(openError(tcpUrl(QStringLiteral("127.0.0.1"), QStringLiteral("sslmode=require&application_name=kavro-req"))),
                 QString());
    }

    void aRefusedUrlOrServerGivesOneClearError_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a certificate for another host name")
            << verifyFull(QStringLiteral("127.0.0.1")) << "does not match host name \"127.0.0.1\"";
        QTest::newRow("an authority file that is not there")
            << tcpUrl(QStringLiteral("localhost"), QStringLiteral("hostaddr=127.0.0.1&sslmode=verify-full&sslrootcert=/nonexistent/ca.crt"))
            << "root certificate file \"/nonexistent/ca.crt\" does not exist";
        QTest::newRow("a setting libpq does not know") << tcpUrl(QStringLiteral("localhost"), QStringLiteral("sslmod=require"))
                                                     << "invalid URI query parameter: \"sslmod\"";
        QTest::newRow("a value libpq does not take") << tcpUrl(QStringLiteral("localhost"), QStringLiteral("sslmode=sometimes"))
                                                   << "invalid sslmode value: \"sometimes\"";
        QTest::newRow("a password in the URL") << QStringLiteral("postgresql://kavro:segredo@localhost/postgres")
                                             << "carries a password";
        QTest::newRow("a TLS key password in the URL")
            << tcpUrl(QStringLiteral("localhost"), QStringLiteral("sslpassword=segredo")) << "carries a password";
    }

    void aRefusedUrlOrServerGivesOneClearError()
    {
        QFETCH(QString, url);
        QFETCH(QString, reason);
        const QString error = openError(url);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(!error.contains(u'\n'), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("segredo")));
        QVERIFY(!error.contains(m_cluster.adminPassword));
        QVERIFY2(error.startsWith(QStringLiteral("Cannot connect to 'postgresql://"))
                     || error.startsWith(QStringLiteral("Malformed server URL 'postgresql://"))
                     || error.startsWith(QStringLiteral("The server URL carries a password")),
                 qPrintable(error));
    }

    // A server without TLS is never used in the clear when the URL asks for TLS.
    void tlsAskedOfAServerWithoutTlsGivesOneClearError()
    {
        setTls(false);
        const QString error = openError(verifyFull(QStringLiteral("localhost")));
        setTls(true);
        QVERIFY2(error.startsWith(QStringLiteral("Cannot connect to 'postgresql://localhost:")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("server does not support SSL, but SSL was required")), qPrintable(error));
        QCOMPARE(openError(verifyFull(QStringLiteral("localhost"))), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_server_connection.moc"

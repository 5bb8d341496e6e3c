// Oracle's documented results on both engines: every case of cases.txt runs
// through `kavro-r213 query`'s code on the file and on the server, each in a
// session set up as the report's (DD/MM/RR, decimal comma, group dot), and
// must give Oracle's result on both — or, where the table expects an error,
// an error naming it on both. differs.txt lists the cases an engine does not
// get right yet, each with why: they count as expected failures, and one that
// starts to give Oracle's result fails the run until its line is removed.
// The run ends with how many cases each engine gets right and on how many the
// engines disagree.

#include "case_table.h"
#include "oracle_fixture.h"

#include "tools/cli/query_json.h"

#include <QProcess>
#include <QTest>

#include <exception>

using oracletest::Case;

namespace {

const QString kTool = QStringLiteral(KAVRO_BINARY_DIR "/src/tools/kavro-r213");

struct Outcome {
    QString json;
    QString error;   // empty when it ran
};

Outcome runCase(kavro::data::Connection& c, const Case& k)
{
    try {
        std::vector<kavro::cli::QueryParamValue> params;
        for (const QString& p : k.params)
            params.push_back(kavro::cli::parseQueryParam(p));
        return {kavro::cli::queryJson(c, k.sql, params), {}};
    } catch (const std::exception& e) {
        QString why = QString::fromUtf8(e.what()).simplified();
        return {{}, why.isEmpty() ? QStringLiteral("(an error without a message)") : why};
    }
}

} // namespace

class TestOracleTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    oracletest::Sessions m_engines;
    int m_cases = 0, m_fileRight = 0, m_serverRight = 0, m_disagree = 0;

private slots:
    void initTestCase()
    {
        try {
            m_engines = oracletest::openSessions(m_dir);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void oraclesResultOnBothEngines_data()
    {
        QTest::addColumn<int>("index");
        static std::vector<Case> cases;
        try {
            cases = oracletest::readCases(QStringLiteral(KAVRO_SOURCE_DIR "/tests/oracle_table/cases.txt"));
            m_differs = oracletest::readDiffers(QStringLiteral(KAVRO_SOURCE_DIR "/tests/oracle_table/differs.txt"), cases);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        m_table = &cases;
        for (size_t i = 0; i < cases.size(); ++i)
            QTest::addRow("line %d: %s", cases[i].line, qPrintable(cases[i].source.simplified().left(90)))
                << int(i);
    }

    void oraclesResultOnBothEngines()
    {
        QFETCH(int, index);
        const Case& k = (*m_table)[size_t(index)];
        const Outcome file = runCase(*m_engines.file, k);
        const Outcome server = runCase(*m_engines.server, k);
        QString fileWhy, serverWhy;
        const bool fileOk = oracletest::matches(k, file.json, file.error, fileWhy);
        const bool serverOk = oracletest::matches(k, server.json, server.error, serverWhy);
        const bool agree = file.error.isEmpty() == server.error.isEmpty() && file.json == server.json;
        ++m_cases;
        m_fileRight += fileOk;
        m_serverRight += serverOk;
        m_disagree += !agree;
        const oracletest::Differs::Entry* known = m_differs.find(k);
        const QString what = QStringLiteral("[%1] %2").arg(k.section, k.sql.simplified());
        const QByteArray fileReason = known ? ("file: " + known->file).toUtf8() : QByteArray();
        const QByteArray serverReason = known ? ("server: " + known->server).toUtf8() : QByteArray();
        if (known && !known->file.isEmpty())
            QEXPECT_FAIL("", fileReason.constData(), Continue);
        QVERIFY2(fileOk, qPrintable(what + QStringLiteral("\n   file:   ") + fileWhy));
        if (known && !known->server.isEmpty())
            QEXPECT_FAIL("", serverReason.constData(), Continue);
        QVERIFY2(serverOk, qPrintable(what + QStringLiteral("\n   server: ") + serverWhy));
    }

    // The command itself on the server: the same line as in-process, and a
    // wrong role password is one line naming the failure, never the password.
    void queryCommandOnTheServer()
    {
        const QString sql = QStringLiteral("select id, t, c, d from kavro.teste_valor where id = :id");
        QProcess p;
        p.setProcessEnvironment(m_engines.fixture.demo.env);
        p.start(kTool, {QStringLiteral("query"), QStringLiteral("--db"), m_engines.fixture.demo.url, QStringLiteral("--user"),
                        m_engines.fixture.demo.user, QStringLiteral("--param"), QStringLiteral("id=number:3"), sql});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QString expected = kavro::cli::queryJson(*m_engines.server, sql, {kavro::cli::parseQueryParam(QStringLiteral("id=number:3"))});
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), expected + u'\n');

        const QString wrong = QStringLiteral("nao-e-esta-%1").arg(servertest::randomSecret());
        QProcessEnvironment env = m_engines.fixture.demo.env;
        env.insert(QStringLiteral("KAVRO_ROLE_PASSWORD"), wrong);
        p.setProcessEnvironment(env);
        p.start(kTool, {QStringLiteral("query"), QStringLiteral("--db"), m_engines.fixture.demo.url, QStringLiteral("--user"),
                        m_engines.fixture.demo.user, QStringLiteral("select 1 from dual")});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QCOMPARE(err.trimmed().count('\n'), 0);
        QVERIFY2(err.startsWith("kavro-r213 query: "), err.constData());
        QVERIFY2(!err.contains(wrong.toUtf8()) && !err.contains(m_engines.fixture.demo.rolePassword.toUtf8()), err.constData());
    }

    void cleanupTestCase()
    {
        if (m_cases)
            qInfo("Oracle's result: file %d of %d cases, server %d of %d; the engines disagree on %d", m_fileRight,
                  m_cases, m_serverRight, m_cases, m_disagree);
    }

private:
    const std::vector<Case>* m_table = nullptr;
    oracletest::Differs m_differs;
};

QTEST_GUILESS_MAIN(TestOracleTable)
#include "tst_oracle_table.moc"

// Ties left by the report's ORDER BY break the same way on both engines: on
// the demo database, two products of one order of the demo day get the same
// description (file and server alike), and the report for every destination
// (0) prints the same `data` JSON, row order included, and the same PDF text
// from the file and from the server.

#include "pg_fixture.h"

#include "tools/demo_db/demo_db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <libpq-fe.h>
#include <sqlite3.h>

using kavro::tools::DemoFilter;

namespace {

const QString kTool = QStringLiteral(KAVRO_BINARY_DIR "/src/tools/kavro-r213");

struct Run {
    int code = -1;
    QByteArray out, err;
};

// Runs kavro-r213 with the given environment and waits up to five minutes; a timeout or a crash
// yields code -1, so the caller's check on code 0 fails with the captured stderr.
Run tool(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kTool, args);
    if (!p.waitForFinished(300000))
        return {-1, {}, "kavro-r213 did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// pdftotext with -layout keeps the columns, and "-" sends the text to stdout; failure returns a
// message instead of empty text, so later comparisons fail visibly.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed (is poppler-utils installed?)");
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Masks any printed date and time, with or without seconds, so two PDFs made at different
    // moments compare equal.
    text.replace(QRegularExpression(QStringLiteral(R"(\d\d/\d\d/\d\d\d\d \d\d:\d\d(:\d\d)?)")), QStringLiteral("<time>"));
    return text;
}

// Destination 0 asks for every destination; the date is passed in ISO form.
QStringList filterArgs(const QString& db, const QString& user)
{
    return {QStringLiteral("--db"), db, QStringLiteral("--company"), QString::number(DemoFilter::company),
            QStringLiteral("--date"), DemoFilter::date().toString(Qt::ISODate), QStringLiteral("--destination"),
            QStringLiteral("0"), QStringLiteral("--user"), user};
}

} // namespace

class TestTiedOrder : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    servertest::Cluster m_cluster;
    servertest::DemoPair m_demo;

private slots:
    void initTestCase()
    {
        const QString env = qEnvironmentVariable("KAVRO_PG_ENV");
        QVERIFY2(!env.isEmpty(), "KAVRO_PG_ENV is not set: run through ctest, which starts the PostgreSQL cluster");
        try {
            m_cluster = servertest::Cluster::fromEnvFile(env);
            m_demo = servertest::makeDemoPair(m_cluster, m_dir);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void productsOfOneDescriptionInOneOrderPrintAlikeOnBothEngines()
    {
        // Two products of one order of the demo day, read from the report itself.
        const Run before = tool(QStringList{QStringLiteral("data")} + filterArgs(m_demo.file, m_demo.user), m_demo.env);
        QVERIFY2(before.code == 0, before.err.constData());
        // The report rows sit under the "relatorio" key of the data JSON.
        const QJsonArray rows = QJsonDocument::fromJson(before.out).object().value(QStringLiteral("relatorio")).toArray();
        qint64 a = 0, b = 0;
        QString description;
        // Both loops stop once b is set, so the first pair in report order is taken; a product
        // numbered 0 would not count as found.
        for (qsizetype i = 0; i < rows.size() && !b; ++i)
            for (qsizetype j = i + 1; j < rows.size() && !b; ++j) {
                const QJsonObject x = rows[i].toObject(), y = rows[j].toObject();
                if (x.value(QStringLiteral("SEQUENCIAL_PEDIDO")) == y.value(QStringLiteral("SEQUENCIAL_PEDIDO"))
                    && x.value(QStringLiteral("SEQUENCIAL_PRODUTO")) != y.value(QStringLiteral("SEQUENCIAL_PRODUTO"))) {
                    // The pair is two different products in the same order, and the second one, b,
                    // will be given the first one's description.
                    a = x.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toInteger();
                    b = y.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toInteger();
                    description = x.value(QStringLiteral("DESCRICAO_PRODUTO")).toString();
                }
            }
        QVERIFY2(b, "the demo day has no order of two products");

        // The second takes the first's description, in the file and on the server.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(m_demo.file.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "UPDATE produto SET descricao = ? WHERE sequencial_produto = ?", -1, &st, nullptr),
                 SQLITE_OK);
        const QByteArray text = description.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; the same UTF-8 text is reused for the
        // server update.
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, b);
        // SQLITE_DONE means the UPDATE finished; the statement is finalized before the file is
        // closed, so the tool below reads the new description.
        QCOMPARE(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);

        const QString database = m_demo.url.section(u'/', 3).section(u'?', 0, 0);
        PGconn* c = PQconnectdb(m_cluster.url(database, m_cluster.admin).toUtf8().constData());
        QVERIFY2(PQstatus(c) == CONNECTION_OK, PQerrorMessage(c));
        const QByteArray id = QByteArray::number(b);
        const char* values[] = {text.constData(), id.constData()};
        PGresult* r = PQexecParams(c, "UPDATE kavro_ven.produto SET descricao = $1 WHERE sequencial_produto = $2", 2,
                                   nullptr, values, nullptr, nullptr, 0);
        // The update counts only if it touched exactly one row, as PQcmdTuples reports the count
        // as text.
        const bool updated = PQresultStatus(r) == PGRES_COMMAND_OK && QByteArray(PQcmdTuples(r)) == "1";
        PQclear(r);
        PQfinish(c);
        QVERIFY(updated);

        // Both engines are read with identical arguments apart from --db, so any difference comes
        // from the engine alone.
        const Run file = tool(QStringList{QStringLiteral("data")} + filterArgs(m_demo.file, m_demo.user), m_demo.env);
        const Run server = tool(QStringList{QStringLiteral("data")} + filterArgs(m_demo.url, m_demo.user), m_demo.env);
        QVERIFY2(file.code == 0, file.err.constData());
        QVERIFY2(server.code == 0, server.err.constData());
        // The tie is there: both products in one order under one description.
        int tied = 0;
        for (const QJsonValue& v : QJsonDocument::fromJson(file.out).object().value(QStringLiteral("relatorio")).toArray()) {
            const QJsonObject row = v.toObject();
            const qint64 p = row.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toInteger();
            tied += (p == a || p == b) && row.value(QStringLiteral("DESCRICAO_PRODUTO")).toString() == description;
        }
        QVERIFY(tied >= 2);
        // Compares the raw outputs whole, so row order, which ties could otherwise change, must
        // match too.
        QCOMPARE(QString::fromUtf8(server.out), QString::fromUtf8(file.out));

        const QString pdfFile = m_dir.filePath(QStringLiteral("file.pdf"));
        const QString pdfServer = m_dir.filePath(QStringLiteral("server.pdf"));
        const Run ef = tool(QStringList{QStringLiteral("export")} + filterArgs(m_demo.file, m_demo.user)
                                + QStringList{QStringLiteral("--pdf"), pdfFile},
                            m_demo.env);
        const Run es = tool(QStringList{QStringLiteral("export")} + filterArgs(m_demo.url, m_demo.user)
                                + QStringList{QStringLiteral("--pdf"), pdfServer},
                            m_demo.env);
        QVERIFY2(ef.code == 0, ef.err.constData());
        QVERIFY2(es.code == 0, es.err.constData());
        const QString fileText = pdfText(pdfFile);
        // Checks that the shared description reached the printed text, so the PDF comparison below
        // covers the tied rows.
        QVERIFY(fileText.contains(description));
        QCOMPARE(pdfText(pdfServer), fileText);
    }
};

QTEST_GUILESS_MAIN(TestTiedOrder)
#include "tst_tied_order.moc"

// What the report prints where the embedded engine could part from Oracle's
// meaning: dates by type (noon, midnight, years outside 1900-2099), NULL order,
// decimal ties, zone-free date parameters and the field type of a computed date.
// Each case runs through the report-data unit and through `kavro-r213 data`.

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "support/run_program.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using kavro::data::Connection;
using kavro::pre_embarque::Filtro;
using kavro::pre_embarque::PreEmbarqueData;

namespace {

struct Carton {
    const char* printed;   // SQLite date-time text; nullptr for no production date
    double weight;
    bool shipped;
};
using Cartons = QList<Carton>;

// Company 1, destination 2 (CHINA), user TESTER; product 10 (ACEM) from production
// table 100, whose item slaughtered on 02/03/2026 gives the review date 01/03/2026.
const char* const kBase = R"SQL(
INSERT INTO empresa VALUES (1, 'FRIGORÍFICO TESTE LTDA', 'BARRETOS', 'SP', 1234);
INSERT INTO destino_abate VALUES (2, 'CHINA', 'CN', 'D');
INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES ('TESTER', 1);
INSERT INTO ordem_venda VALUES (1, 2);
INSERT INTO produto VALUES (10, 1001, 'ACEM', 'CAIXA');
INSERT INTO item_pedido VALUES (5011, 501, 1);
INSERT INTO linha_producao VALUES (1, 1, 'C');
INSERT INTO tabela_pcp VALUES (100, julianday('2026-03-02'), 1);
INSERT INTO item_tabela_pcp VALUES (1000, 100, julianday('2026-03-02'), 'R-1');
)SQL";

QString exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK)
        return {};
    const QString message = QString::fromUtf8(err ? err : "?");
    sqlite3_free(err);
    return message;
}

QString buildDb(const QString& path, QDate invoiced, const Cartons& cartons)
{
    QFile schema(QStringLiteral(KAVRO_SOURCE_DIR "/schema/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return QStringLiteral("no schema");
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    QString error = exec(db, QString::fromUtf8(schema.readAll()));
    if (error.isEmpty())
        error = exec(db, QString::fromUtf8(kBase));
    if (error.isEmpty())
        error = exec(db, QStringLiteral("INSERT INTO pedido VALUES (501, 1, julianday('%1'))")
                             .arg(invoiced.toString(Qt::ISODate)));
    int id = 1;
    for (const Carton& c : cartons) {
        if (!error.isEmpty())
            break;
        const QString printed = c.printed ? QStringLiteral("julianday('%1')").arg(QLatin1String(c.printed))
                                          : QStringLiteral("NULL");
        if (c.shipped)
            error = exec(db, QStringLiteral("INSERT INTO item_pedido_lote VALUES (%1, 5011, 10, %2)").arg(id).arg(c.weight, 0, 'g', 17));
        if (error.isEmpty())
            error = exec(db, QStringLiteral("INSERT INTO lote_entrada VALUES (%1, %2, 100, 1000, 10, %3, %4)")
                                 .arg(id)
                                 .arg(c.shipped ? QString::number(id) : QStringLiteral("NULL"), printed)
                                 .arg(c.weight, 0, 'g', 17));
        ++id;
    }
    sqlite3_close(db);
    return error;
}

QString rowText(const QString& tipo, const QString& revisao, const QString& producao, const QString& volumes,
                const QString& peso)
{
    return QStringList{tipo, revisao, producao.isNull() ? QStringLiteral("<null>") : producao, volumes, peso}.join(u'|');
}

} // namespace

Q_DECLARE_METATYPE(Carton)

class TestOracleMeaning : public QObject {
    Q_OBJECT
private slots:
    void recordsPrintAsOracle_data();
    void recordsPrintAsOracle();

private:
    QTemporaryDir m_dir;
};

void TestOracleMeaning::recordsPrintAsOracle_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("invoiced");
    QTest::addColumn<Cartons>("cartons");
    QTest::addColumn<QStringList>("rows");   // type|review date|production date|cartons|net weight
    const QDate day(2026, 3, 4);

    // A carton printed at 12:00:00 has a whole Julian day (stored as an integer):
    // still a date, and in the same batch as its neighbours.
    QTest::newRow("noon print time")
        << QByteArray() << day
        << Cartons{{"2026-03-03 12:00:00", 10, true}, {"2026-03-03 12:00:00", 10, true}, {"2026-03-03 12:00:00", 10, false}}
        << QStringList{"5|01/03/2026|03/03/26|3|30,000", "6|01/03/2026|03/03/26|2|20,000",
                       "7|01/03/2026|03/03/26|1|10,000"};
    QTest::newRow("midnight print time")
        << QByteArray() << day << Cartons{{"2026-03-03", 10.5, true}}
        << QStringList{"5|01/03/2026|03/03/26|1|10,500", "6|01/03/2026|03/03/26|1|10,500",
                       "7|01/03/2026|03/03/26|0|-"};
    // Dates outside 1900-2099 are dates too (a default of 30/12/1899, a typo's 2100).
    QTest::newRow("print times in 1899 and 2100")
        << QByteArray() << day << Cartons{{"1899-12-30", 1, true}, {"2100-03-03 12:00:00", 2, true}}
        << QStringList{"5|01/03/2026|03/03/00|1|2,000", "5|01/03/2026|30/12/99|1|1,000",
                       "6|01/03/2026|03/03/00|1|2,000", "6|01/03/2026|30/12/99|1|1,000",
                       "7|01/03/2026|03/03/00|0|-", "7|01/03/2026|30/12/99|0|-"};
    // Ascending order puts NULLs last, as Oracle does.
    QTest::newRow("no production date sorts last")
        << QByteArray() << day << Cartons{{nullptr, 7, true}, {"2026-03-03", 8, true}}
        << QStringList{"5|01/03/2026|03/03/26|1|8,000", "5|01/03/2026|<null>|1|7,000",
                       "6|01/03/2026|03/03/26|1|8,000", "6|01/03/2026|<null>|1|7,000", "7|01/03/2026|03/03/26|0|-"};
    // Two batches of one day: 10,1 + 10,2 and 10,05 + 10,25 are one row of the
    // union in decimal (2 / 20,300), two in binary (4 / 40,600).
    QTest::newRow("weights tie in decimal")
        << QByteArray() << day
        << Cartons{{"2026-03-03 08:00:00", 10.1, false}, {"2026-03-03 08:00:00", 10.2, false},
                   {"2026-03-03 14:00:00", 10.05, false}, {"2026-03-03 14:00:00", 10.25, false},
                   {"2026-03-04 10:00:00", 5, true}}
        << QStringList{"5|01/03/2026|03/03/26|2|20,300", "5|01/03/2026|04/03/26|1|5,000",
                       "6|01/03/2026|04/03/26|1|5,000", "7|01/03/2026|04/03/26|0|-"};
    // Invoicing dates whose local midnight does not exist (daylight saving
    // starting at 00:00): the date parameter is the calendar day all the same.
    QTest::newRow("skipped midnight in Santiago")
        << QByteArray("America/Santiago") << QDate(2025, 9, 7) << Cartons{{"2025-09-05", 12, true}}
        << QStringList{"5|01/03/2026|05/09/25|1|12,000", "6|01/03/2026|05/09/25|1|12,000", "7|01/03/2026|05/09/25|0|-"};
    QTest::newRow("skipped midnight in Sao Paulo")
        << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4) << Cartons{{"2018-11-03", 12, true}}
        << QStringList{"5|01/03/2026|03/11/18|1|12,000", "6|01/03/2026|03/11/18|1|12,000", "7|01/03/2026|03/11/18|0|-"};
}

void TestOracleMeaning::recordsPrintAsOracle()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, invoiced);
    QFETCH(Cartons, cartons);
    QFETCH(QStringList, rows);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + QStringLiteral(".db"));
    const QString error = buildDb(path, invoiced, cartons);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // A zone is the process's from its start: a case with one runs in a copy of
    // this test started under it.
    if (!zone.isEmpty() && qgetenv("TZ") != zone) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
        const testsupport::ProgramRun self = testsupport::runProgram(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("recordsPrintAsOracle:") + QString::fromLatin1(QTest::currentDataTag())},
            testsupport::RunOptions().withEnv(env).withTimeout(120000));
        QVERIFY2(self.ok(), qPrintable(self.failure + u'\n' + QString::fromUtf8(self.out)));
        return;
    }

    // The unit.
    {
        if (!zone.isEmpty())
            QVERIFY2(!QDateTime(invoiced, QTime(0, 0)).isValid() || QDateTime(invoiced, QTime(0, 0)).time() != QTime(0, 0),
                     "the zone is meant to skip this day's midnight");
        Connection c;
        c.params().setValue(QStringLiteral("Database"), path);
        c.params().setValue(QStringLiteral("User_Name"), QStringLiteral("TESTER"));
        c.open();
        c.execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
        PreEmbarqueData data(&c);
        data.run(Filtro{1, invoiced, 2, 0});
        QCOMPARE(data.Q_Relatorio.recordCount(), 1);
        data.openRegistros(10);
        const auto revisao = data.Q_Registros.fieldByName(QStringLiteral("REVISAO_REGISTRO"));
        QVERIFY(kavro::data::isDateType(revisao.dataType()));
        QStringList got;
        for (; !data.Q_Registros.eof(); data.Q_Registros.next()) {
            const auto f = [&](const char* name) { return data.Q_Registros.fieldByName(QLatin1String(name)); };
            got << rowText(f("TIPO_RELATORIO").asString(), revisao.asDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                           f("DATA_PRODUCAO").isNull() ? QString() : f("DATA_PRODUCAO").asString(),
                           f("VOLUMES").asString(), f("PESO_LIQUIDO").asString());
        }
        QCOMPARE(got, rows);
    }

    // The same through the command-line tool, in a process of that zone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!zone.isEmpty())
        env.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
    const testsupport::ProgramRun tool = testsupport::runProgram(
        QStringLiteral(KAVRO_R213_TOOL),
        {QStringLiteral("data"), QStringLiteral("--db"), path, QStringLiteral("--company"), QStringLiteral("1"),
         QStringLiteral("--date"), invoiced.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--destination"),
         QStringLiteral("2"), QStringLiteral("--user"), QStringLiteral("TESTER")},
        testsupport::RunOptions().withEnv(env).withTimeout(60000));
    QVERIFY2(tool.ok(), qPrintable(tool.failure));
    const QJsonObject out = QJsonDocument::fromJson(tool.out).object();
    const QJsonArray registros = out.value(QStringLiteral("registros")).toArray();
    QCOMPARE(registros.size(), 1);
    QStringList got;
    for (const QJsonValue& v : registros.at(0).toObject().value(QStringLiteral("rows")).toArray()) {
        const QJsonObject r = v.toObject();
        // A date column reads as a date-time text, never as a day number.
        const QJsonValue revisao = r.value(QStringLiteral("REVISAO_REGISTRO"));
        QVERIFY2(revisao.isString(), "REVISAO_REGISTRO is not a date");
        const QJsonValue producao = r.value(QStringLiteral("DATA_PRODUCAO"));
        got << rowText(QString::number(r.value(QStringLiteral("TIPO_RELATORIO")).toInt()),
                       QDateTime::fromString(revisao.toString(), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")),
                       producao.isNull() ? QString() : producao.toString(),
                       r.value(QStringLiteral("VOLUMES")).toString(), r.value(QStringLiteral("PESO_LIQUIDO")).toString());
    }
    QCOMPARE(got, rows);
}

QTEST_MAIN(TestOracleMeaning)
#include "tst_oracle_meaning.moc"

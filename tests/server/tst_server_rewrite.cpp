// The server's statements on their own: the role password never becomes
// statement text, and schema.sql converts whole into the server's schemas.

#include "platform/data/engines/postgres/pg_catalog.h"
#include "platform/data/engines/postgres/pg_printer.h"
#include "tools/demo_db/demo_db_postgres.h"

#include <QFile>
#include <QTest>

namespace {

kavro::data::pg::PgTranslation translatePostgres(const QString& oracle)
{
    const kavro::data::pg::PgCatalog catalog(nullptr);   // SET ROLE names no table
    const auto script = kavro::data::oracle::compile(oracle, catalog, {});
    return kavro::data::pg::printPostgres(*script, {}, catalog, {});
}

} // namespace

class TestServerRewrite : public QObject {
    Q_OBJECT

private slots:
    void theRolePasswordTravelsAsAValueNeverAsText_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("password");
        QTest::newRow("quoted") << "SET ROLE KAVRO_USER IDENTIFIED BY \"p'; drop table x; --\""
                                << "p'; drop table x; --";
        QTest::newRow("bare") << "set role kavro_user identified by Segredo1;" << "Segredo1";
    }

    void theRolePasswordTravelsAsAValueNeverAsText()
    {
        QFETCH(QString, statement);
        QFETCH(QString, password);
        const auto t = translatePostgres(statement);
        QVERIFY(t.secret);
        QVERIFY(t.statements.empty());
        QVERIFY(t.role);
        QCOMPARE(t.role->role, QStringLiteral("KAVRO_USER"));
        QVERIFY(t.role->hasPassword);
        QCOMPARE(t.role->password, password);
    }

    // The verifier the demo database stores reads back as what it was made of.
    void roleVerifierNotation()
    {
        using namespace kavro::data::pg;
        const QByteArray v = makeRoleVerifier("segredo", 4096);
        QVERIFY2(v.startsWith("SCRAM-SHA-256$4096:"), v.constData());
        RoleVerifier parsed;
        QVERIFY(parseRoleVerifier(v, parsed));
        QCOMPARE(parsed.iterations, 4096);
        QCOMPARE(parsed.salt.size(), 16);
        QVERIFY(parsed.storedKey != parsed.serverKey);
        QVERIFY(makeRoleVerifier("segredo", 4096) != v);   // a new salt each time
        for (const QByteArray& bad : {QByteArray("SCRAM-SHA-256$100:AAAA$AAAA:AAAA"), QByteArray("x"),
                                      v.left(v.size() - 4), QByteArray("SCRAM-SHA-1$4096:") + v.mid(19)})
            QVERIFY2(!parseRoleVerifier(bad, parsed), bad.constData());
    }

    // The loader puts the login's and the database's names into DDL: anything
    // but a plain identifier is refused before it connects to any server.
    void theLoaderRefusesNamesThatAreNotPlainIdentifiers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        const QString url = QStringLiteral("postgresql://nohost.invalid/kavro");
        QTest::newRow("a dollar quote in the user") << url << "kavro$$; drop role x; $$";
        QTest::newRow("a double quote in the user") << url << "kavro\" superuser \"";
        QTest::newRow("a space in the user") << url << "kavro demo";
        QTest::newRow("an empty user") << url << "";
        QTest::newRow("a user starting with a digit") << url << "1kavro";
        QTest::newRow("a database name with a dash") << QStringLiteral("postgresql://nohost.invalid/kavro-demo") << "kavro_demo";
    }

    void theLoaderRefusesNamesThatAreNotPlainIdentifiers()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        try {
            kavro::tools::loadDemoFileIntoServer(QStringLiteral("/nonexistent.db"), url, user);
            QFAIL("a name that is not an identifier was taken");
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("is not a plain identifier")), e.what());
        }
    }

    // One source of truth: every table of schema.sql has its schema on the
    // server and comes out with the server's types.
    void schemaConvertsWhole()
    {
        QFile f(QStringLiteral(KAVRO_SOURCE_DIR "/schema/schema.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray ddl = f.readAll();
        const QStringList tables = kavro::tools::postgresSchemaTables(ddl);
        QVERIFY(tables.size() > 15);
        for (const QString& t : tables)
            QVERIFY2(!kavro::tools::postgresSchemaOf(t).isEmpty(), qPrintable(t));
        const QString server = kavro::tools::postgresSchemaDdl(ddl);
        QVERIFY(server.contains(QStringLiteral("CREATE TABLE kavro_pcp.lote_entrada")));
        QVERIFY(server.contains(QStringLiteral("REFERENCES kavro_ven.item_pedido_lote")));
        QVERIFY(server.contains(QStringLiteral("ON kavro_ven.pedido (codigo_empresa, data_faturamento)")));
        QVERIFY(server.contains(QStringLiteral("peso                numeric(12,3)")));
        QVERIFY(!server.contains(QStringLiteral("NUMBER"), Qt::CaseInsensitive));
        QVERIFY(!server.contains(QStringLiteral("VARCHAR2"), Qt::CaseInsensitive));
        QVERIFY(!QRegularExpression(QStringLiteral("\\bDATE\\b"), QRegularExpression::CaseInsensitiveOption)
                     .match(server).hasMatch());
    }
};

QTEST_APPLESS_MAIN(TestServerRewrite)
#include "tst_server_rewrite.moc"

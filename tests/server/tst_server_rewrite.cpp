// The server rewrite on its own: what PostgreSQL receives for the constructs
// the designs use, and that schema.sql converts whole into the server's schemas.

#include "platform/data/engines/postgres/pg_rewrite.h"
#include "tools/demo_db/demo_db_postgres.h"

#include <QFile>
#include <QTest>

using kavro::data::pg::translatePostgres;

class TestServerRewrite : public QObject {
    Q_OBJECT

private slots:
    void statements_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("server");
        QTest::newRow("decode with a literal search, numeric results")
            << "select decode(:p, 0, t.a, :p) from t"
            << "select CASE WHEN ($1) = 0 THEN t.a ELSE $1 END from t";
        QTest::newRow("decode whose first result is text makes every result text")
            << "select decode(sum(x), 0, '-', sum(x)) h from t"
            << "select CASE WHEN (sum(x)) = 0 THEN kavro.ora_text('-') ELSE kavro.ora_text(sum(x)) END h from t";
        QTest::newRow("decode matches NULL with NULL")
            << "select decode(a, null, 1, b, 2) from t"
            << "select CASE WHEN (a) IS NULL THEN 1 WHEN (a) IS NOT DISTINCT FROM (b) THEN 2 END from t";
        QTest::newRow("nvl") << "select nvl(sum(l.peso),0) p from l" << "select COALESCE(sum(l.peso), 0) p from l";
        QTest::newRow("to_char") << "select to_char(x, 'FM990D0') from t"
                                 << "select kavro.ora_to_char(x, 'FM990D0') from t";
        QTest::newRow("|| chain: NULL as empty, empty as NULL, literals as they are")
            << "select a.x || ' (' || a.y || ')' d from a"
            << "select NULLIF(concat(kavro.ora_text(a.x), ' (', kavro.ora_text(a.y), ')'), '') d from a";
        QTest::newRow("|| takes arithmetic operands whole")
            << "select a - 1 || b * 2 from t"
            << "select NULLIF(concat(kavro.ora_text(a - 1), kavro.ora_text(b * 2)), '') from t";
        QTest::newRow("|| inside a call stays inside it")
            << "select f('a' || b) c from t" << "select f(NULLIF(concat('a', kavro.ora_text(b)), '')) c from t";
        QTest::newRow("user and SYSDATE as bare items keep Oracle's names")
            << "select user, sysdate from dual"
            << "select upper(session_user::text) AS \"USER\", localtimestamp(0) AS \"SYSDATE\" from dual";
        QTest::newRow("user with an alias") << "select user usuario from dual"
                                            << "select upper(session_user::text) usuario from dual";
        QTest::newRow("package member without parentheses")
            << "select KAVRO.PKG_KAVRO.Get_Empresa EMPRESA from dual"
            << "select kavro.pkg_kavro_get_empresa() EMPRESA from dual";
        QTest::newRow("package function with arguments")
            << "select kavro_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(e.c, e.s, r.d) x from e"
            << "select kavro_pcp.pkg_parametros_formata_cod_rastreabilidade(e.c, e.s, r.d) x from e";
        QTest::newRow("the key table is the session's own")
            << "select 1 from kavro.clausula_in c where c.chave = 1"
            << "select 1 from pg_temp.clausula_in c where c.chave = 1";
        QTest::newRow("schema prefixes stay") << "select e.a from kavro_fis.empresa e"
                                              << "select e.a from kavro_fis.empresa e";
        QTest::newRow("strings and quoted names are not rewritten")
            << "select 'decode(a) || user', \"Data\" from t" << "select 'decode(a) || user', \"Data\" from t";
        QTest::newRow("minus") << "select a from t minus select a from u" << "select a from t EXCEPT select a from u";
        QTest::newRow("a trailing semicolon") << "select 1 from dual;" << "select 1 from dual";
    }

    void statements()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, server);
        const auto t = translatePostgres(oracle);
        QCOMPARE(t.statements.size(), size_t(1));
        QVERIFY(!t.block);
        QCOMPARE(t.statements[0].sql, server);
    }

    void blocksRunTheirStatementsInOrderWithTheirParameters()
    {
        const auto t = translatePostgres(QStringLiteral(
            "BEGIN\n\nDELETE KAVRO.CLAUSULA_IN WHERE CHAVE = 1;\n"
            "INSERT INTO KAVRO.CLAUSULA_IN ( CHAVE , NUMERO) select 1, x from t where t.a = :codigo and t.b = decode(:b, 0, t.b, :b);\n"
            "KAVRO.SET_NLS_PARAMETERS;\nKAVRO.PKG_KAVRO.SET_EMPRESA(:empresa);\nNULL;\nEND;"));
        QVERIFY(t.block);
        QCOMPARE(t.statements.size(), size_t(4));
        QCOMPARE(t.statements[0].sql, QStringLiteral("DELETE FROM pg_temp.clausula_in WHERE CHAVE = 1"));
        QCOMPARE(t.statements[1].sql,
                 QStringLiteral("INSERT INTO pg_temp.clausula_in (CHAVE, NUMERO) select 1, x from t where t.a = $1 "
                                "and t.b = CASE WHEN ($2) = 0 THEN t.b ELSE $2 END"));
        QCOMPARE(t.statements[1].params.size(), size_t(2));
        QCOMPARE(t.statements[1].params[0].name, QStringLiteral("CODIGO"));
        QCOMPARE(t.statements[1].params[1].name, QStringLiteral("B"));
        QCOMPARE(t.statements[2].sql, QStringLiteral("SELECT KAVRO.SET_NLS_PARAMETERS()"));
        QCOMPARE(t.statements[3].sql, QStringLiteral("SELECT kavro.pkg_kavro_set_empresa($1)"));
        QCOMPARE(t.statements[3].params[0].name, QStringLiteral("EMPRESA"));
    }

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

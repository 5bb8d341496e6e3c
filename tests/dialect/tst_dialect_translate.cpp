// The Oracle-to-SQLite rewrite, case by case: what each rule produces and
// what it must leave alone.

#include "platform/data/dialect/oracle_dialect.h"

#include <QtTest>

using namespace kavro::data::dialect;

class TestDialectTranslate : public QObject {
    Q_OBJECT
private slots:
    void singleStatement_data();
    void singleStatement();
    void blockSplitsIntoStatements_data();
    void blockSplitsIntoStatements();
    void setRoleQuotesThePassword_data();
    void setRoleQuotesThePassword();
    void typedRewrite_data();
    void typedRewrite();
    void resultColumnKinds();
};

void TestDialectTranslate::singleStatement_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");

    // Schema prefixes and qualifiers.
    QTest::newRow("schema prefix dropped")
        << "select * from kavro_fis.empresa e, kavro_pec.destino_abate d"
        << "select * from empresa e, destino_abate d";
    QTest::newRow("schema prefix in any case")
        << "select 1 from KAVRO.CLAUSULA_IN c, Kavro_Ven.pedido p"
        << "select 1 from CLAUSULA_IN c, pedido p";
    QTest::newRow("alias qualifier is no schema")
        << "select e.codigo_empresa, e.user_name, e.user from kavro_fis.empresa e"
        << "select e.codigo_empresa, e.user_name, e.user from empresa e";
    QTest::newRow("column list after a schema table")
        << "insert into kavro.clausula_in (chave, numero) values (1, 2)"
        << "insert into clausula_in (chave, numero) values (1, 2)";
    QTest::newRow("outer-join mark is no call")
        << "select 1 from a, b where a.x = b.y(+)" << "select 1 from a, b where a.x = b.y(+)";
    QTest::newRow("trailing semicolon dropped") << "select 1 from dual ; \n" << "select 1 from dual";
    QTest::newRow("unknown schema kept") << "select * from outro.tabela" << "select * from outro.tabela";

    // Package members and schema functions.
    QTest::newRow("package member without parentheses")
        << "select KAVRO.PKG_KAVRO.Get_Empresa EMPRESA from dual"
        << "select PKG_KAVRO_GET_EMPRESA() EMPRESA from dual";
    QTest::newRow("package member with arguments")
        << "select kavro_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(emp.codigo_empresa, emp.sif , r.data_abate) c from t"
        << "select PKG_PARAMETROS_FORMATA_COD_RASTREABILIDADE(emp.codigo_empresa, emp.sif , r.data_abate) c from t";
    QTest::newRow("schema function")
        << "where KAVRO.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1"
        << "where PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1";
    QTest::newRow("bare package member named as Oracle names it")
        << "select kavro.pkg_kavro.get_empresa from dual"
        << "select PKG_KAVRO_GET_EMPRESA() AS \"KAVRO.PKG_KAVRO.GET_EMPRESA\" from dual";

    // Pseudo-columns.
    QTest::newRow("user with alias") << "select user usuario from dual" << "select USER() usuario from dual";
    QTest::newRow("sysdate with quoted alias")
        << "SELECT SYSDATE \"Data\" FROM DUAL" << "SELECT SYSDATE() \"Data\" FROM DUAL";
    QTest::newRow("bare sysdate keeps its column name")
        << "select sysdate, a from t" << "select SYSDATE() AS \"SYSDATE\", a from t";
    QTest::newRow("pseudo-columns after aliases and case")
        << "select a as x, case when b = 1 then 2 end y, user, sysdate from t"
        << "select a as x, case when b = 1 then 2 end y, USER() AS \"USER\", SYSDATE() AS \"SYSDATE\" from t";
    QTest::newRow("sysdate outside a select list")
        << "select a from t where d < sysdate - 1 order by sysdate, a"
        << "select a from t where d < SYSDATE() - 1 order by SYSDATE() NULLS LAST, a NULLS LAST";
    QTest::newRow("sysdate in values list")
        << "insert into t (a, b) values (1, sysdate)" << "insert into t (a, b) values (1, SYSDATE())";

    // DELETE without FROM.
    QTest::newRow("delete gains from")
        << "DELETE KAVRO.CLAUSULA_IN WHERE CHAVE = 1" << "DELETE FROM CLAUSULA_IN WHERE CHAVE = 1";
    QTest::newRow("delete from unchanged")
        << "delete from kavro.clausula_in where chave = 2" << "delete from clausula_in where chave = 2";

    // Concatenation and + - as Oracle's functions, one precedence, left to right.
    QTest::newRow("concat of names")
        << "select a || b from t" << "select ORA_CONCAT(a , b) from t";
    QTest::newRow("concat literal and call")
        << "'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social"
        << "ORA_CONCAT(ORA_CONCAT(ORA_CONCAT('(',to_char(codigo_empresa,'09')),') '),razao_social) razao_social";
    QTest::newRow("concat dotted names")
        << "emp.cidade||'-'||emp.uf localizacao" << "ORA_CONCAT(ORA_CONCAT(emp.cidade,'-'),emp.uf) localizacao";
    QTest::newRow("concat parenthesis and case")
        << "select (a + 1) || case when b = 1 then 'x' end from t"
        << "select ORA_CONCAT((ORA_ADD(a , 1)) , case when b = 1 then 'x' end) from t";
    QTest::newRow("concat keeps Oracle precedence on the left")
        << "select x = a - b || c from t" << "select x = ORA_CONCAT(ORA_SUB(a , b) , c) from t";
    QTest::newRow("concat keeps Oracle precedence on the right")
        << "select a || b * 2 - c from t" << "select ORA_SUB(ORA_CONCAT(a , b * 2) , c) from t";
    QTest::newRow("concat unary minus")
        << "select -a || :p from t" << "select ORA_CONCAT(-a , :p) from t";
    QTest::newRow("concat with analytic call")
        << "select sum(x) over (partition by y) || 'k' from t"
        << "select ORA_CONCAT(sum(x) over (partition by y) , 'k') from t";
    QTest::newRow("concat of package member")
        << "select 'E' || KAVRO.PKG_KAVRO.Get_Empresa from dual"
        << "select ORA_CONCAT('E' , PKG_KAVRO_GET_EMPRESA()) from dual";

    // The key-table test becomes a semi-join SQLite can drive a join from.
    QTest::newRow("key-table exists becomes in")
        << "where o.x = p.x\n  and exists (select 1 from kavro.clausula_in c where c.chave = 1 and c.numero = o.id_tabela_pcp)"
        << "where o.x = p.x\n  and o.id_tabela_pcp IN ( SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = 1)";
    QTest::newRow("key-table exists on a bare column")
        << "where EXISTS (SELECT 1 FROM KAVRO.CLAUSULA_IN K WHERE K.CHAVE = 2 AND K.NUMERO = id_lote) and a = 1"
        << "where id_lote IN ( SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = 2) and a = 1";
    QTest::newRow("not exists on the key table unchanged")
        << "where not exists (select 1 from clausula_in c where c.chave = 1 and c.numero = t.id)"
        << "where not exists (select 1 from clausula_in c where c.chave = 1 and c.numero = t.id)";
    QTest::newRow("exists with another condition unchanged")
        << "where exists (select 1 from clausula_in c where c.chave = 1 and c.numero = t.id and t.a = 2)"
        << "where exists (select 1 from clausula_in c where c.chave = 1 and c.numero = t.id and t.a = 2)";

    // What the rewrite never touches.
    QTest::newRow("strings untouched")
        << "select 'kavro.clausula_in || user ''sysdate''' from t"
        << "select 'kavro.clausula_in || user ''sysdate''' from t";
    QTest::newRow("comments untouched")
        << "select /* kavro.x || user */ a -- sysdate || kavro.t\nfrom t"
        << "select /* kavro.x || user */ a -- sysdate || kavro.t\nfrom t";
    QTest::newRow("quoted names untouched")
        << "select \"user\", \"KAVRO\".\"X\" from \"kavro\".t"
        << "select \"user\", \"KAVRO\".\"X\" from \"kavro\".t";
    QTest::newRow("parameters kept")
        << "where a = :Sequencial_Produto and b = :sequencial_produto"
        << "where a = :Sequencial_Produto and b = :sequencial_produto";
    QTest::newRow("unknown construct unchanged")
        << "select a from t connect by prior a = b" << "select a from t connect by prior a = b";
    QTest::newRow("unterminated string unchanged") << "select 'abc from t" << "select 'abc from t";
    QTest::newRow("transaction begin is no block") << "BEGIN TRANSACTION" << "BEGIN TRANSACTION";
}

void TestDialectTranslate::singleStatement()
{
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    const auto t = translate(oracle);
    QCOMPARE(t.block, false);
    QCOMPARE(t.secret, false);
    QCOMPARE(t.statements, QStringList{sqlite});
}

void TestDialectTranslate::blockSplitsIntoStatements_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("sqlite");

    QTest::newRow("procedure without arguments")
        << "BEGIN KAVRO.SET_NLS_PARAMETERS; END;" << QStringList{"SELECT SET_NLS_PARAMETERS()"};
    QTest::newRow("package procedure with parameter")
        << "BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;"
        << QStringList{"SELECT PKG_KAVRO_SET_EMPRESA(:empresa)"};
    QTest::newRow("procedure call with nested schema function")
        << "begin\n  pkg.proc(kavro.f(1), 'a;b');\nend;"
        << QStringList{"SELECT PKG_PROC(F(1), 'a;b')"};
    QTest::newRow("delete and insert in order")
        << "BEGIN\n\nDELETE KAVRO.CLAUSULA_IN WHERE CHAVE = 1;\n\nINSERT INTO KAVRO.CLAUSULA_IN ( CHAVE , NUMERO)\n"
           "select distinct 1 chave, t.id numero from kavro_pcp.tabela_pcp t;\n\nEND;"
        << QStringList{"DELETE FROM CLAUSULA_IN WHERE CHAVE = 1",
                       "INSERT INTO CLAUSULA_IN ( CHAVE , NUMERO)\nselect distinct 1 chave, t.id numero from tabela_pcp t"};
    QTest::newRow("null statement and semicolons in strings")
        << "begin null; update t set a = 'x;y' -- c;\n where b = 1; end;\n/"
        << QStringList{"update t set a = 'x;y' -- c;\n where b = 1"};
    QTest::newRow("empty block") << "BEGIN END;" << QStringList{};
}

void TestDialectTranslate::blockSplitsIntoStatements()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, sqlite);
    const auto t = translate(oracle);
    QCOMPARE(t.block, true);
    QCOMPARE(t.statements, sqlite);
}

void TestDialectTranslate::setRoleQuotesThePassword_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");

    QTest::newRow("bare password")
        << "SET ROLE KAVRO_USER IDENTIFIED BY segredo1" << "SELECT SET_ROLE('KAVRO_USER', 'segredo1')";
    QTest::newRow("role upper-cased, quoted password kept as written")
        << "set role kavro_user identified by \"Se gr'edo\";" << "SELECT SET_ROLE('KAVRO_USER', 'Se gr''edo')";
    QTest::newRow("injection attempt stays one literal")
        << "SET ROLE R IDENTIFIED BY \"x'); DROP TABLE empresa; --\""
        << "SELECT SET_ROLE('R', 'x''); DROP TABLE empresa; --')";
    QTest::newRow("comment marks inside a bare password")
        << "SET ROLE R IDENTIFIED BY a--b/*c;" << "SELECT SET_ROLE('R', 'a--b/*c')";
    QTest::newRow("no password") << "SET ROLE KAVRO_USER" << "SELECT SET_ROLE('KAVRO_USER')";
    QTest::newRow("malformed passes through") << "SET ROLE R IDENTIFIED BY a b" << "SET ROLE R IDENTIFIED BY a b";
}

void TestDialectTranslate::setRoleQuotesThePassword()
{
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    const auto t = translate(oracle);
    QCOMPARE(t.secret, true);
    QCOMPARE(t.statements, QStringList{sqlite});
}

// With the catalog: dates by their column's type (also through an inline view),
// exact + and - of numbers, Oracle's NULL order, '' as NULL.
void TestDialectTranslate::typedRewrite_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("to_char of a date column") << "select to_char(t.d) from t" << "select ORA_TO_CHAR_DATE(t.d) from t";
    QTest::newRow("to_char of a number column") << "select to_char(n, '99') from t" << "select to_char(n, '99') from t";
    QTest::newRow("date through an inline view")
        << "select to_char(v.x) from (select d - 1 x from t) v"
        << "select ORA_TO_CHAR_DATE(v.x) from (select d - 1 x from t) v";
    QTest::newRow("unqualified date column") << "select to_char(d, 'DD') from t" << "select ORA_TO_CHAR_DATE(d, 'DD') from t";
    QTest::newRow("date arithmetic stays native") << "select d - 1 from t" << "select d - 1 from t";
    QTest::newRow("numbers subtract exactly") << "select n - 1 + n from t" << "select ORA_ADD(ORA_SUB(n , 1) , n) from t";
    QTest::newRow("date operand of ||") << "select s || d from t" << "select ORA_CONCAT_ND(s , d) from t";
    QTest::newRow("date parameter") << "select to_char(:p) from dual" << "select ORA_TO_CHAR_DATE(:p) from dual";
    QTest::newRow("other parameter") << "select to_char(:q) from dual" << "select to_char(:q) from dual";
    QTest::newRow("nulls last and first")
        << "select n from t order by n, s desc, d nulls first"
        << "select n from t order by n NULLS LAST, s desc NULLS FIRST, d nulls first";
    QTest::newRow("window order") << "select row_number() over (order by f(n)) from t"
                                  << "select row_number() over (order by f(n) NULLS LAST) from t";
    QTest::newRow("empty string is null") << "select n from t where s = ''" << "select n from t where s = NULL";
}

void TestDialectTranslate::typedRewrite()
{
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    Catalog catalog;
    catalog.addColumn(QStringLiteral("t"), QStringLiteral("d"), ValueKind::Date);
    catalog.addColumn(QStringLiteral("t"), QStringLiteral("n"), ValueKind::Number);
    catalog.addColumn(QStringLiteral("t"), QStringLiteral("s"), ValueKind::Text);
    const Translation t = translate(oracle, &catalog, {QStringLiteral("P")});
    QCOMPARE(t.statements, QStringList{sqlite});
}

void TestDialectTranslate::resultColumnKinds()
{
    Catalog catalog;
    catalog.addColumn(QStringLiteral("t"), QStringLiteral("d"), ValueKind::Date);
    catalog.addColumn(QStringLiteral("t"), QStringLiteral("n"), ValueKind::Number);
    const Translation t = translate(
        QStringLiteral("select v.*, v.r - v.r days, sysdate from (select d - 1 r, n, to_char(d) s from kavro.t) v"),
        &catalog);
    QCOMPARE(t.columns, (std::vector<ValueKind>{ValueKind::Date, ValueKind::Number, ValueKind::Text,
                                                ValueKind::Number, ValueKind::Date}));
}

QTEST_APPLESS_MAIN(TestDialectTranslate)
#include "tst_dialect_translate.moc"

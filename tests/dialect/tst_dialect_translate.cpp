// The SQLite text the embedded engine prints from the front end's tree, rule by
// rule: what each Oracle construct becomes on the file and what stays as SQLite
// would write it itself (plain column comparisons, which its indexes serve).

#include "platform/data/engines/sqlite/sqlite_catalog.h"
#include "platform/data/engines/sqlite/sqlite_functions.h"
#include "platform/data/engines/sqlite/sqlite_printer.h"
#include "platform/data/oracle/front_end.h"

#include <sqlite3.h>

#include <QtTest>

using namespace kavro::data;

namespace {

// An in-memory file with the functions installed and tables t (dates, numbers,
// text), empresa and destino_abate.
class File {
public:
    // Each File is a fresh private in-memory database. The tables use Oracle type names, and the
    // catalog is built only once they exist.
    File()
    {
        sqlite3_open(":memory:", &m_db);
        sqlite::install(m_db, &m_session);
        sqlite3_exec(m_db,
                     "CREATE TABLE t (d DATE, n NUMBER(10,2), s VARCHAR2(20), c CHAR(2));"
                     "CREATE TABLE empresa (codigo_empresa NUMBER(10), razao_social VARCHAR2(80), cidade VARCHAR2(60),"
                     "                      uf CHAR(2), sif NUMBER(6));"
                     "CREATE TABLE destino_abate (id_destino_abate NUMBER(10), descricao VARCHAR2(60));",
                     nullptr, nullptr, nullptr);
        m_catalog = std::make_unique<sqlite::SqliteCatalog>(m_db);
    }
    ~File()
    {
        // The catalog was built over m_db, so it goes first; closing the handle before it would
        // leave the catalog holding a closed connection.
        m_catalog.reset();
        sqlite3_close(m_db);
    }
    // A copy would close the same sqlite3 handle a second time.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Compiles the Oracle text against the catalog and prints it. Declaring DIA as a date and N as
    // a number is what makes :dia and :n print plainly in the rows below.
    sqlite::PrintedScript print(const QString& oracle)
    {
        const oracle::ParameterTypes types{{QStringLiteral("DIA"), oracle::Type::date()},
                                           {QStringLiteral("N"), oracle::Type::number()}};
        return sqlite::print(*oracle::compile(oracle, *m_catalog, types));
    }

private:
    sqlite3* m_db = nullptr;
    // The address of this member is passed to sqlite::install. The destructor closes the
    // connection before members are destroyed, so the session outlives it.
    Session m_session;
    std::unique_ptr<sqlite::SqliteCatalog> m_catalog;
};

} // namespace

class TestDialectTranslate : public QObject {
    Q_OBJECT
private slots:
    void singleStatement_data();
    void singleStatement();
    void blockSplitsIntoStatements_data();
    void blockSplitsIntoStatements();
    void setRoleBindsThePassword_data();
    void setRoleBindsThePassword();
};

void TestDialectTranslate::singleStatement_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");

    // Schema prefixes and names.
    QTest::newRow("schema prefix dropped, aliases kept")
        << "select e.codigo_empresa from kavro_fis.empresa e, kavro_pec.destino_abate d"
        << "SELECT \"E\".\"CODIGO_EMPRESA\" AS \"CODIGO_EMPRESA\" FROM \"empresa\" AS \"E\", \"destino_abate\" AS \"D\"";
    // Columns are upper-cased and quoted, and the table keeps its catalog name. Each value is
    // stored through ORA_STORE_* with the declared NUMBER(10,2) or VARCHAR2(20) sizes of t.
    QTest::newRow("column list after a schema table")
        << "insert into kavro.t (n, s) values (1, 'a')" << "INSERT INTO \"t\" (\"N\", \"S\") VALUES (ORA_STORE_NUMBER(1, 10, 2), ORA_STORE_VARCHAR2('a', 20))";
    // Selecting from DUAL prints no FROM, and an unaliased literal is named by its text, here "1".
    QTest::newRow("trailing semicolon dropped, DUAL is no table")
        << "select 1 from dual ; \n" << "SELECT 1 AS \"1\"";
    // The (+) side becomes the LEFT JOIN table, and the marked condition moves into its ON.
    QTest::newRow("outer-join mark becomes a LEFT JOIN")
        << "select t.n from t, empresa e where t.n = e.codigo_empresa(+)"
        << "SELECT \"T\".\"N\" AS \"N\" FROM \"t\" LEFT JOIN \"empresa\" AS \"E\" ON (\"T\".\"N\" = \"E\".\"CODIGO_EMPRESA\")";

    // Package members and schema functions become the registered functions.
    QTest::newRow("package member without parentheses")
        << "select KAVRO.PKG_KAVRO.Get_Empresa EMPRESA from dual" << "SELECT PKG_KAVRO_GET_EMPRESA() AS \"EMPRESA\"";
    // The schema is dropped, and package and member are joined by an underscore into one
    // registered function name.
    QTest::newRow("package member with arguments")
        << "select kavro_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(e.codigo_empresa, e.sif, t.d) c from t, empresa e"
        << "SELECT PKG_PARAMETROS_FORMATA_COD_RASTREABILIDADE(\"E\".\"CODIGO_EMPRESA\", \"E\".\"SIF\", \"T\".\"D\") AS \"C\" "
           "FROM \"t\", \"empresa\" AS \"E\"";
    QTest::newRow("schema function")
        << "select 1 from kavro_fis.empresa where KAVRO.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1"
        << "SELECT 1 AS \"1\" FROM \"empresa\" WHERE (PERMISSAO_EMPRESA(\"EMPRESA\".\"CODIGO_EMPRESA\") = 1)";
    // Without an alias the column is named by the reference as written, upper-cased, dots
    // included.
    QTest::newRow("bare package member named as Oracle names it")
        << "select kavro.pkg_kavro.get_empresa from dual"
        << "SELECT PKG_KAVRO_GET_EMPRESA() AS \"KAVRO.PKG_KAVRO.GET_EMPRESA\"";

    // Pseudo-columns keep the column names Oracle gives them.
    QTest::newRow("user and sysdate") << "select user usuario, sysdate, user from dual"
                                      << "SELECT ORA_USER() AS \"USUARIO\", ORA_SYSDATE() AS \"SYSDATE\", ORA_USER() AS \"USER\"";
    // Dates minus a number go through ORA_SUB_DAYS. Selected columns missing from the ORDER BY are
    // appended by position (1 here), and every key gets Oracle's NULL placement.
    QTest::newRow("sysdate in a condition and an order")
        << "select n from t where d < sysdate - 1 order by sysdate"
        << "SELECT \"T\".\"N\" AS \"N\" FROM \"t\" WHERE (\"T\".\"D\" < ORA_SUB_DAYS(ORA_SYSDATE(), 1)) "
           "ORDER BY ORA_SYSDATE() NULLS LAST, 1 NULLS LAST";

    // DELETE without FROM.
    QTest::newRow("delete gains from") << "DELETE KAVRO.T WHERE N = 1" << "DELETE FROM \"t\" WHERE (\"T\".\"N\" = 1)";

    // Concatenation, arithmetic and dates as Oracle's.
    QTest::newRow("concat: NULL as empty, empty result NULL")
        << "select '('||to_char(codigo_empresa,'09')||') '||razao_social r from kavro_fis.empresa"
        << "SELECT NULLIF('(' || COALESCE(ORA_TO_CHAR_NUM(\"EMPRESA\".\"CODIGO_EMPRESA\", '09'), '') || ') ' || "
           "COALESCE(\"EMPRESA\".\"RAZAO_SOCIAL\", ''), '') AS \"R\" FROM \"empresa\"";
    // Each operand is wrapped in COALESCE(…, '') so a NULL acts as empty text, and NULLIF(…, '')
    // turns an empty result into NULL. A number operand first goes through ORA_NUM_TEXT.
    QTest::newRow("concat of a number converts it")
        << "select 'SIF ' || sif s from empresa"
        << "SELECT NULLIF('SIF ' || COALESCE(ORA_NUM_TEXT(\"EMPRESA\".\"SIF\"), ''), '') AS \"S\" FROM \"empresa\"";
    // Number arithmetic goes through ORA_ functions. The inner n - 1, whose result feeds another
    // operation, prints as the _X form, while the outer ORA_ADD does not. A date minus a number
    // and a date minus a date each get their own function.
    QTest::newRow("numbers exact, dates by day")
        << "select n - 1 + n a, n / 3 b, d - 1 c, d - d e, to_char(d) f from t"
        << "SELECT ORA_ADD(ORA_SUB_X(\"T\".\"N\", 1), \"T\".\"N\") AS \"A\", ORA_DIV(\"T\".\"N\", 3) AS \"B\", "
           "ORA_SUB_DAYS(\"T\".\"D\", 1) AS \"C\", ORA_DAYS_BETWEEN(\"T\".\"D\", \"T\".\"D\") AS \"E\", "
           "ORA_TO_CHAR_DATE(\"T\".\"D\") AS \"F\" FROM \"t\"";
    // A plain column summed gives ORA_SUM. A sum of quotients gives ORA_SUM_X over ORA_DIV_X, and
    // the average handed to to_char gives ORA_AVG_X.
    QTest::newRow("a total handed on exactly only where it can outgrow a REAL")
        << "select to_char(sum(n)) a, sum(n - 1) * 2 b, sum(n / 3) * 3 c, to_char(avg(n)) d from t"
        << "SELECT ORA_TO_CHAR_NUM(ORA_SUM(\"T\".\"N\")) AS \"A\", ORA_MUL(ORA_SUM(ORA_SUB_X(\"T\".\"N\", 1)), 2) AS \"B\", "
           "ORA_MUL(ORA_SUM_X(ORA_DIV_X(\"T\".\"N\", 3)), 3) AS \"C\", ORA_TO_CHAR_NUM(ORA_AVG_X(\"T\".\"N\")) AS \"D\" FROM \"t\"";
    // GROUP BY and ORDER BY on the quotient compare ORA_NUM_KEY of its exact form, while the bare
    // column N stays as SQLite sorts it. The selected M, missing from the ORDER BY, is appended as
    // a third key.
    QTest::newRow("quotients sorted, grouped and compared by MAX exactly; a column as SQLite sorts it")
        << "select n / 3 q, max(n / 3) m from t group by n / 3, n order by 1, n"
        << "SELECT ORA_DIV(\"T\".\"N\", 3) AS \"Q\", ORA_MAX(ORA_DIV_X(\"T\".\"N\", 3)) AS \"M\" FROM \"t\" "
           "GROUP BY ORA_NUM_KEY(ORA_DIV_X(\"T\".\"N\", 3)), \"T\".\"N\" ORDER BY ORA_NUM_KEY(ORA_DIV_X(\"T\".\"N\", 3)) NULLS LAST, "
           "\"T\".\"N\" NULLS LAST, ORA_NUM_KEY(ORA_MAX_X(ORA_DIV_X(\"T\".\"N\", 3))) NULLS LAST";
    // Each UNION branch gains a KEY$0 column from ORA_NUM_KEY, so duplicates and order follow the
    // keys. The outer select over KEYED$1 returns only Q and S, and ORDER BY 1 DESC becomes KEY$0
    // DESC.
    QTest::newRow("a UNION of quotients removes duplicates and sorts by their keys, returns its own columns")
        << "select n / 3 q, s from t union select n, s from t order by 1 desc"
        << "SELECT \"Q\" AS \"Q\", \"S\" AS \"S\" FROM (SELECT ORA_DIV(\"T\".\"N\", 3) AS \"Q\", \"T\".\"S\" AS \"S\", "
           "ORA_NUM_KEY(ORA_DIV_X(\"T\".\"N\", 3)) AS \"KEY$0\" FROM \"t\" UNION SELECT \"T\".\"N\" AS \"N\", \"T\".\"S\" AS \"S\", "
           "ORA_NUM_KEY(\"T\".\"N\") AS \"KEY$0\" FROM \"t\") AS \"KEYED$1\" ORDER BY \"KEY$0\" DESC NULLS FIRST, 2 NULLS LAST";
    // Because the parameter is typed as a date, it is compared with the column directly, without
    // conversion.
    QTest::newRow("a date parameter compares plainly")
        << "select n from t where d = :dia and n = :n" << "SELECT \"T\".\"N\" AS \"N\" FROM \"t\" WHERE (\"T\".\"D\" = :DIA) AND (\"T\".\"N\" = :N)";
    // IS makes a NULL :N match only NULL, never 0, so a NULL :N falls through to ELSE.
    QTest::newRow("decode as a null-safe CASE")
        << "select n from t where n = decode(:n, 0, n, :n)"
        << "SELECT \"T\".\"N\" AS \"N\" FROM \"t\" WHERE (\"T\".\"N\" = CASE WHEN :N IS 0 THEN \"T\".\"N\" ELSE :N END)";
    // Ascending keys put NULLs last and descending keys put them first. Both selected columns are
    // already ordered, so nothing is appended.
    QTest::newRow("Oracle's NULL order, ties broken")
        << "select n, s from t order by n, s desc"
        << "SELECT \"T\".\"N\" AS \"N\", \"T\".\"S\" AS \"S\" FROM \"t\" ORDER BY 1 NULLS LAST, 2 DESC NULLS FIRST";
    // A window's ORDER BY also gets NULLS LAST, but no selected columns are appended to it.
    QTest::newRow("window order") << "select row_number() over (order by n) r from t"
                                  << "SELECT row_number() OVER (ORDER BY \"T\".\"N\" NULLS LAST) AS \"R\" FROM \"t\"";
    // '' is NULL, so the comparison prints as = NULL, which matches no row.
    QTest::newRow("empty string is null") << "select n from t where s = ''"
                                          << "SELECT \"T\".\"N\" AS \"N\" FROM \"t\" WHERE (\"T\".\"S\" = NULL)";
    // The literal is blank-padded to the CHAR(2) length of c, so 'A' becomes 'A '.
    QTest::newRow("CHAR column against a literal padded to its length")
        << "select n from t where c = 'A'" << "SELECT \"T\".\"N\" AS \"N\" FROM \"t\" WHERE (\"T\".\"C\" = 'A ')";
    // SQLite applies a LIMIT only to a whole compound select, so the ROWNUM branch is wrapped in
    // SELECT * FROM (…) to limit just that branch.
    QTest::newRow("MINUS and a ROWNUM limit")
        << "select n from t minus select n from t where rownum <= 3"
        << "SELECT \"T\".\"N\" AS \"N\" FROM \"t\" EXCEPT SELECT * FROM (SELECT \"T\".\"N\" AS \"N\" FROM \"t\" LIMIT "
           "ORA_ROW_LIMIT(3))";

    // The key-table test becomes a semi-join SQLite can drive a join from.
    QTest::newRow("key-table exists becomes in")
        << "select 1 from t where t.n > 0\n  and exists (select 1 from kavro.clausula_in c where c.chave = 1 and c.numero = t.n)"
        << "SELECT 1 AS \"1\" FROM \"t\" WHERE (\"T\".\"N\" > 0) AND \"T\".\"N\" IN (SELECT \"C\".\"NUMERO\" FROM "
           "\"CLAUSULA_IN\" AS \"C\" WHERE (\"C\".\"CHAVE\" = 1))";
    // The rewrite to IN is made only for EXISTS with CHAVE equal to a constant and NUMERO
    // correlated. NOT EXISTS prints as written.
    QTest::newRow("not exists on the key table unchanged")
        << "select 1 from t where not exists (select 1 from clausula_in c where c.chave = 1 and c.numero = t.n)"
        << "SELECT 1 AS \"1\" FROM \"t\" WHERE (NOT (EXISTS (SELECT 1 AS \"1\" FROM \"CLAUSULA_IN\" AS \"C\" WHERE "
           "(\"C\".\"CHAVE\" = 1) AND (\"C\".\"NUMERO\" = \"T\".\"N\"))))";
    // With CHAVE correlated too, the EXISTS is kept as it is.
    QTest::newRow("exists with another correlation unchanged")
        << "select 1 from t where exists (select 1 from clausula_in c where c.chave = t.n and c.numero = t.n)"
        << "SELECT 1 AS \"1\" FROM \"t\" WHERE (EXISTS (SELECT 1 AS \"1\" FROM \"CLAUSULA_IN\" AS \"C\" WHERE "
           "(\"C\".\"CHAVE\" = \"T\".\"N\") AND (\"C\".\"NUMERO\" = \"T\".\"N\")))";

    // What is never the printer's to change: strings, comments, quoted names.
    QTest::newRow("strings kept, comments and hints dropped")
        << "select /*+ hint */ 'kavro.clausula_in || user ''sysdate''' x -- sysdate\nfrom dual"
        << "SELECT 'kavro.clausula_in || user ''sysdate''' AS \"X\"";
    // The quoted "N" matches the upper-cased n of the inline view, which gets the generated alias
    // V$1.
    QTest::newRow("quoted names exact") << "select \"N\" from (select n from t) where \"N\" = 1"
                                        << "SELECT \"V$1\".\"N\" AS \"N\" FROM (SELECT \"T\".\"N\" AS \"N\" FROM \"t\") AS "
                                           "\"V$1\" WHERE (\"V$1\".\"N\" = 1)";
}

// Every row gets a new File, so tables and session start empty. A single statement prints as one
// SQLite statement, not marked as a block or as secret.
void TestDialectTranslate::singleStatement()
{
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    File file;
    const sqlite::PrintedScript p = file.print(oracle);
    QCOMPARE(p.block, false);
    QCOMPARE(p.secret, false);
    QCOMPARE(p.statements, QStringList{sqlite});
}

void TestDialectTranslate::blockSplitsIntoStatements_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("sqlite");

    // A procedure call becomes a SELECT of the registered function, and bind names are upper-cased
    // (:empresa becomes :EMPRESA).
    QTest::newRow("procedure without arguments")
        << "BEGIN KAVRO.SET_NLS_PARAMETERS; END;" << QStringList{"SELECT SET_NLS_PARAMETERS()"};
    QTest::newRow("package procedure with parameter")
        << "BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;" << QStringList{"SELECT PKG_KAVRO_SET_EMPRESA(:EMPRESA)"};
    // The block's statements come out in source order, so the DELETE runs before the INSERT.
    QTest::newRow("delete and insert in order")
        << "BEGIN\n\nDELETE KAVRO.CLAUSULA_IN WHERE CHAVE = 1;\n\nINSERT INTO KAVRO.CLAUSULA_IN ( CHAVE , NUMERO)\n"
           "select distinct 1 chave, t.n numero from kavro.t t;\n\nEND;"
        << QStringList{"DELETE FROM \"CLAUSULA_IN\" WHERE (\"CLAUSULA_IN\".\"CHAVE\" = 1)",
                       "INSERT INTO \"CLAUSULA_IN\" (\"CHAVE\", \"NUMERO\") SELECT DISTINCT 1 AS \"CHAVE\", "
                       "\"T\".\"N\" AS \"NUMERO\" FROM \"t\""};
    // The null statement prints nothing. Semicolons inside the string or the line comment do not
    // split statements, and the closing "/" is ignored.
    QTest::newRow("null statement and semicolons in strings")
        << "begin null; update t set s = 'x;y' -- c;\n where n = 1; end;\n/"
        << QStringList{"UPDATE \"t\" SET \"S\" = ORA_STORE_VARCHAR2('x;y', 20) WHERE (\"T\".\"N\" = 1)"};
    // A block with no statements is still marked as a block, with an empty list.
    QTest::newRow("empty block") << "BEGIN END;" << QStringList{};
}

void TestDialectTranslate::blockSplitsIntoStatements()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, sqlite);
    File file;
    const sqlite::PrintedScript p = file.print(oracle);
    QCOMPARE(p.block, true);
    QCOMPARE(p.statements, sqlite);
}

// The password never enters the SQL text: it is bound (no text of it can
// change the statement).
void TestDialectTranslate::setRoleBindsThePassword_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("password");

    // The password is not in the statement text; it travels in p.password and is referred to as
    // @kavro_role_password.
    QTest::newRow("bare password") << "SET ROLE KAVRO_USER IDENTIFIED BY segredo1"
                                   << "SELECT SET_ROLE('KAVRO_USER', @kavro_role_password)" << "segredo1";
    QTest::newRow("role upper-cased, quoted password kept as written")
        << "set role kavro_user identified by \"Se gr'edo\";" << "SELECT SET_ROLE('KAVRO_USER', @kavro_role_password)"
        << "Se gr'edo";
    // Quotes, semicolons and comment marks inside the password end up only in p.password, and the
    // statement text is the same as in the other rows.
    QTest::newRow("injection attempt stays one value")
        << "SET ROLE R IDENTIFIED BY \"x'); DROP TABLE empresa; --\"" << "SELECT SET_ROLE('R', @kavro_role_password)"
        << "x'); DROP TABLE empresa; --";
    // Comment marks in an unquoted password belong to it, and only the final ';' is left out.
    QTest::newRow("comment marks inside a bare password")
        << "SET ROLE R IDENTIFIED BY a--b/*c;" << "SELECT SET_ROLE('R', @kavro_role_password)" << "a--b/*c";
    // Without IDENTIFIED BY, SET_ROLE gets one argument, and the password is empty while the
    // script is still marked secret.
    QTest::newRow("no password") << "SET ROLE KAVRO_USER" << "SELECT SET_ROLE('KAVRO_USER')" << "";
}

void TestDialectTranslate::setRoleBindsThePassword()
{
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    QFETCH(QString, password);
    File file;
    const sqlite::PrintedScript p = file.print(oracle);
    // secret marks a script whose p.password must be bound before its statements run.
    QCOMPARE(p.secret, true);
    QCOMPARE(p.statements, QStringList{sqlite});
    QCOMPARE(p.password, password);
}

QTEST_APPLESS_MAIN(TestDialectTranslate)
#include "tst_dialect_translate.moc"

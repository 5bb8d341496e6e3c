// The Oracle front end on its own: what it decides for a statement (names,
// types, conversions, operators, joins, NULL order and ties), read back as the
// compact text of the typed tree, and the clear error it raises for what it
// does not know. No database: a small catalog of two tables.

#include "platform/data/oracle/dump.h"
#include "platform/data/oracle/front_end.h"

#include <QtTest>

#include <map>

using namespace kavro::data::oracle;

namespace {

// T (A NUMBER(10), S VARCHAR2(20), D DATE, C CHAR(2)) and U (A NUMBER(10), X VARCHAR2(5)).
class TwoTables : public Catalog {
public:
    // Registers the two tables of the header comment, each keyed by its upper-case name and with
    // upper-case column names, so lower-case SQL such as "from t" finds them only after the front
    // end folds names.
    TwoTables()
    {
        add("T", {{"A", Type::number(10)}, {"S", Type::varchar2(20)}, {"D", Type::date()}, {"C", Type::character(2)}});
        add("U", {{"A", Type::number(10)}, {"X", Type::varchar2(5)}});
    }
    // Any schema that is empty or starts with KAVRO is accepted, so "kavro.t" and "t" reach the
    // same table, and a prefix match lets KAVRO_PCP through as well. Any other schema gives
    // nullptr, and so does an unknown name under an accepted schema, such as KAVRO.NADA, which the
    // error table expects as ORA-00942.
    const CatalogTable* table(const QString& schema, const QString& name) const override
    {
        if (!schema.isEmpty() && !schema.startsWith(u"KAVRO"))
            return nullptr;
        // The map lookup is exact and case-sensitive, so a name must arrive in the upper-case form
        // the map holds.
        const auto it = m_tables.find(name);
        // Returns a pointer into the map, which stays valid only while this catalog object lives.
        return it == m_tables.end() ? nullptr : &it->second;
    }

private:
    // Fills CatalogTable positionally with an empty QString, the lower-cased name and the columns.
    // The meaning of each slot belongs to CatalogTable; the tests here only look up by the map
    // key.
    void add(const char* name, std::vector<CatalogColumn> columns)
    {
        m_tables[QString::fromLatin1(name)] = {QString(), QString::fromLatin1(name).toLower(), std::move(columns)};
    }
    // Ordered by QString comparison. Re-adding a name would overwrite the earlier entry.
    std::map<QString, CatalogTable> m_tables;
};

// Binds known to the front end, with upper-case names and unsized types. The rows show that ":txt"
// in the SQL resolves to TXT, and that each bind keeps its type, for example "=t :TXT" and "=n
// :N".
ParameterTypes parameters()
{
    return {{QStringLiteral("N"), Type::number()},
            {QStringLiteral("TXT"), Type::varchar2()},
            {QStringLiteral("DIA"), Type::date()}};
}

// Builds a fresh catalog per call and dumps the compiled tree before the catalog goes out of
// scope, so pointers handed out by table() never outlive it. compile() may throw Error, which this
// function passes up unchanged.
QString compiled(const QString& sql)
{
    const TwoTables catalog;
    return dump(*compile(sql, catalog, parameters()));
}

// Turns a failed compile into its message text. Only Error is caught, so any other exception still
// fails the test. A successful compile returns the fixed text "<no error>", which no expected ORA-
// prefix matches, so a missing error shows up in the failure output.
QString errorOf(const QString& sql)
{
    try {
        compiled(sql);
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// The data-driven slots pair SQL with either the expected dump text or the expected error prefix.
// The other slots check lookup wrappers, role passwords and bind order directly.
class TestOracleFrontEnd : public QObject {
    Q_OBJECT
private slots:
    void decides_data();
    void decides();
    void refusesWithOracleErrors_data();
    void refusesWithOracleErrors();
    void lookupStatementsAroundACallersSelect();
    void rolePasswordStaysOutOfTreeTextAndErrors();
    void parametersInOrderOfUse();
};

// Rows compare the whole dump text. Select items read NAME:TYPE=expression. Comparisons carry
// their operand kind (=n, =t, =d, =pad), and num(), text() and date() mark implicit conversions.
// Keys appended to ORDER BY carry "tie".
void TestOracleFrontEnd::decides_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("tree");

    // Implicit conversions where Oracle makes them, with the operand's type.
    QTest::newRow("parameters typed by their values")
        << "select a from t where s = :txt and a = :n and d = :dia"
        << "SELECT A:NUMBER(10)=T.A FROM T WHERE (((T.S =t :TXT) AND (T.A =n :N)) AND (T.D =d :DIA))";
    // The text side is always the one converted. a = '10' wraps the literal as num('10'), while s
    // = 10 wraps the column as num(T.S) and leaves the number untouched.
    QTest::newRow("text against number and date converts the text")
        << "select a from t where a = '10' and s = 10 and d = '01/02/26'"
        << "SELECT A:NUMBER(10)=T.A FROM T WHERE (((T.A =n num('10')) AND (num(T.S) =n 10)) AND (T.D =d date('01/02/26')))";
    // C is CHAR(2). 'AB ' trims to 'AB' and compares as text, 'ABC' is longer than 2 and compares
    // with =pad, and 'B' is padded to 'B '. Two literals compare with =pad, but the bind :TXT
    // compares as plain text with no padding.
    QTest::newRow("CHAR compares blank-padded; a literal is padded to the column")
        << "select c from t where c = 'AB ' and c = 'ABC' and c < 'B' and 'a' = 'a ' and c = :txt"
        << "SELECT C:CHAR(2)=T.C FROM T WHERE (((((T.C =t 'AB') AND (T.C =pad 'ABC')) AND (T.C <t 'B ')) "
           "AND ('a' =pad 'a ')) AND (T.C =t :TXT))";
    // d + 1 and 1 + d both dump as (T.D +days 1), so the date operand is put first. d - d yields a
    // NUMBER through days-between, and d - '1' converts the text to a number before subtracting
    // days.
    QTest::newRow("date arithmetic by operand type")
        << "select 1/3, -a, d + 1, 1 + d, d - 1, d - d, d - '1' from t"
        << "SELECT 1/3:NUMBER=(1 / 3), -A:NUMBER=-T.A, D+1:DATE=(T.D +days 1), 1+D:DATE=(T.D +days 1), "
           "D-1:DATE=(T.D -days 1), D-D:NUMBER=(T.D days-between T.D), D-'1':DATE=(T.D -days num('1')) FROM T";
    // The empty literal '' becomes NULL both inside || and as a function argument. Numbers and
    // dates joined with || are wrapped in text().
    QTest::newRow("'' is NULL; || converts numbers and dates")
        << "select 'a' || '' || 'b', replace(s, 'b', ''), a || d from t"
        << "SELECT 'a'||''||'b':VARCHAR2=(('a' || NULL) || 'b'), REPLACE(S,'b',''):VARCHAR2=REPLACE(T.S, 'b', NULL), "
           "A||D:VARCHAR2(115)=(text(T.A) || text(T.D)) FROM T";

    // Functions: one id per meaning, arguments converted, result types.
    QTest::newRow("choice functions by Oracle's type rules")
        << "select decode(a, null, 'none', 1, 'one', a), decode(s, 'x', 1, '2'), nvl(a, '1,5'), nvl2(s, a, 0), "
           "coalesce(s, c), greatest(a, '5'), least(d, sysdate) from t"
        << "SELECT DECODE(A,NULL,'none',1,'one',A):VARCHAR2=DECODE(T.A, NULL, 'none', 1, 'one', text(T.A)), "
           "DECODE(S,'x',1,'2'):NUMBER=DECODE(T.S, 'x', 1, num('2')), NVL(A,'1,5'):NUMBER=NVL(T.A, num('1,5')), "
           "NVL2(S,A,0):NUMBER=NVL2(T.S, T.A, 0), COALESCE(S,C):VARCHAR2(20)=COALESCE(T.S, T.C), "
           "GREATEST(A,'5'):NUMBER=GREATEST(T.A, num('5')), LEAST(D,SYSDATE):DATE=LEAST(T.D, SYSDATE()) FROM T";
    // Contrast with NVL(A,'1,5') in the previous row, which is plain NUMBER: here every branch is
    // NUMBER(10), so the result keeps the precision.
    QTest::newRow("a choice keeps NUMBER(p,s) only when every value has it")
        << "select nvl(a, a), greatest(a, a, a), decode(s, 'x', a, a) from t"
        << "SELECT NVL(A,A):NUMBER(10)=NVL(T.A, T.A), GREATEST(A,A,A):NUMBER(10)=GREATEST(T.A, T.A, T.A), "
           "DECODE(S,'x',A,A):NUMBER(10)=DECODE(T.S, 'x', T.A, T.A) FROM T";
    // The date variants (TRUNC_DATE, ROUND_DATE, TO_CHAR_DATE) are chosen from the first
    // argument's type. TO_CHAR of a VARCHAR2 column disappears and leaves T.S with its
    // VARCHAR2(20) type.
    QTest::newRow("TRUNC, ROUND and TO_CHAR of a date are date functions")
        << "select trunc(d), round(d, 'MM'), trunc(a, 2), to_char(d, 'DD/MM/YYYY'), to_char(a), to_char(s) from t"
        << "SELECT TRUNC(D):DATE=TRUNC_DATE(T.D), ROUND(D,'MM'):DATE=ROUND_DATE(T.D, 'MM'), "
           "TRUNC(A,2):NUMBER=TRUNC(T.A, 2), TO_CHAR(D,'DD/MM/YYYY'):VARCHAR2=TO_CHAR_DATE(T.D, 'DD/MM/YYYY'), "
           "TO_CHAR(A):VARCHAR2=TO_CHAR(T.A), TO_CHAR(S):VARCHAR2(20)=T.S FROM T";
    // SUBSTR, TRIM and UPPER keep their source column's type. TRIM's dump lists the column before
    // the trim character. LPAD converts its number argument with text().
    QTest::newRow("text functions convert numbers; CONCAT is ||")
        << "select substr(s, 0, 2), instr(s, 'a', 1, 2), length(c), trim(leading 'x' from s), lpad(a, 5, '0'), "
           "concat(s, a), upper(c), extract(year from d) from t"
        << "SELECT SUBSTR(S,0,2):VARCHAR2(20)=SUBSTR(T.S, 0, 2), INSTR(S,'a',1,2):NUMBER=INSTR(T.S, 'a', 1, 2), "
           "LENGTH(C):NUMBER=LENGTH(T.C), TRIM(LEADING'x'FROMS):VARCHAR2(20)=TRIM(LEADING T.S, 'x'), "
           "LPAD(A,5,'0'):VARCHAR2=LPAD(text(T.A), 5, '0'), CONCAT(S,A):VARCHAR2(60)=(T.S || text(T.A)), "
           "UPPER(C):CHAR(2)=UPPER(T.C), EXTRACT(YEARFROMD):NUMBER=EXTRACT(T.D) FROM T";
    // A routine written without parentheses is still dumped as a call with an empty argument list,
    // and its schema and package prefixes are dropped. The aliases P and R replace the source text
    // as item names.
    QTest::newRow("suite routines with and without parentheses")
        << "select kavro.pkg_kavro.get_empresa, kavro.permissao_empresa(a) p, "
           "kavro_pcp.pkg_parametros.formata_cod_rastreabilidade(a, a, d) r from t"
        << "SELECT KAVRO.PKG_KAVRO.GET_EMPRESA:NUMBER=GET_EMPRESA(), P:NUMBER=PERMISSAO_EMPRESA(T.A), "
           "R:VARCHAR2(80)=FORMATA_COD_RASTREABILIDADE(T.A, T.A, T.D) FROM T";
    // SYSDATE and USER dump as calls with empty parentheses. ROWID resolves against the single
    // table in FROM and has its own ROWID type.
    QTest::newRow("DATE literal, SYSDATE, USER, ROWID")
        << "select DATE '2026-03-03' d, user, rowid from t where sysdate > DATE '2026-01-01'"
        << "SELECT D:DATE=DATE '2026-03-03', USER:VARCHAR2(128)=USER(), ROWID:ROWID=T.ROWID FROM T "
           "WHERE (SYSDATE() >d DATE '2026-01-01')";

    // Query shapes.
    QTest::newRow("stars expand, inline view without alias gets a name")
        << "select * from (select a, s from t) where s is not null"
        << "SELECT A:NUMBER(10)=V$1.A, S:VARCHAR2(20)=V$1.S FROM (SELECT A:NUMBER(10)=T.A, S:VARCHAR2(20)=T.S FROM T) V$1 "
           "WHERE V$1.S IS NOT NULL";
    // The comma list "u v, t, u" is rebuilt. T comes first, U is left-joined on t.a = u.a(+), then
    // V is joined after U because its condition refers to U. The single-table condition v.a(+) > 0
    // moves into V's ON, and t.s is null stays in WHERE.
    QTest::newRow("outer join (+) becomes LEFT JOIN after the tables it joins to")
        << "select t.a, v.x from u v, t, u where t.a = u.a(+) and u.x = v.x(+) and v.a(+) > 0 and t.s is null"
        << "SELECT A:NUMBER(10)=T.A, X:VARCHAR2(5)=V.X FROM T LEFT JOIN U ON (T.A =n U.A) "
           "LEFT JOIN U V ON ((U.X =t V.X) AND (V.A >n 0)) WHERE T.S IS NULL";
    // INNER JOIN dumps as JOIN, USING keeps its column list, and the joins keep their written
    // order.
    QTest::newRow("ANSI joins kept in order")
        << "select t.a, u.x from t inner join u on t.a = u.a left outer join u w on w.a = t.a full join u y using (a) "
           "cross join u q"
        << "SELECT A:NUMBER(10)=T.A, X:VARCHAR2(5)=U.X FROM T JOIN U ON (T.A =n U.A) LEFT JOIN U W ON (W.A =n T.A) "
           "FULL JOIN U Y USING (A) CROSS JOIN U Q";
    // A single-column NOT IN still dumps its left side in parentheses, (T.A), just like the
    // two-column row IN.
    QTest::newRow("subqueries: EXISTS correlated, NOT IN, row IN, scalar")
        << "select (select max(x) from u where u.a = t.a) m from t where exists (select 1 from u where u.a = t.a) "
           "and a not in (select a from u) and (a, s) in (select a, x from u)"
        << "SELECT M:VARCHAR2(5)=(SELECT MAX(X):VARCHAR2(5)=MAX(U.X) FROM U WHERE (U.A =n T.A)) FROM T WHERE "
           "((EXISTS (SELECT 1:NUMBER=1 FROM U WHERE (U.A =n T.A)) AND ((T.A) NOT IN (SELECT A:NUMBER(10)=U.A FROM U))) "
           "AND ((T.A, T.S) IN (SELECT A:NUMBER(10)=U.A, X:VARCHAR2(5)=U.X FROM U)))";
    // ORDER BY 1 DESC gets no tie key because the result has only one column.
    QTest::newRow("set operations, ORDER BY position, Oracle's NULL order")
        << "select a from t union all select a from u minus select 1 from dual order by 1 desc"
        << "SELECT A:NUMBER(10)=T.A FROM T UNION ALL SELECT A:NUMBER(10)=U.A FROM U MINUS SELECT 1:NUMBER=1 FROM DUAL "
           "ORDER BY 1 DESC";
    // ORDER BY n becomes position 2. The expression v.a + 1 does not count as column 1, so column
    // 1 is appended as a tie.
    QTest::newRow("ORDER BY alias and expression; ties broken by the other columns")
        << "select v.* from (select a, count(*) n from t group by a) v order by n desc, v.a + 1"
        << "SELECT A:NUMBER(10)=V.A, N:NUMBER=V.N FROM (SELECT A:NUMBER(10)=T.A, N:NUMBER=COUNT(*) FROM T GROUP BY T.A) V "
           "ORDER BY 2 DESC, (V.A + 1), 1 tie";
    // NULLS FIRST is written out because it was given explicitly. The two branches dump with their
    // own column types.
    QTest::newRow("a UNION's text columns of different kinds are VARCHAR2")
        << "select c from t union select x from u order by 1 nulls first"
        << "SELECT C:CHAR(2)=T.C FROM T UNION SELECT X:VARCHAR2(5)=U.X FROM U ORDER BY 1 NULLS FIRST";
    // The alias T for the analytic total coexists with the table T. The nested COUNT(1) inside SUM
    // ... OVER is allowed because the query is grouped.
    QTest::newRow("grouped query with analytic totals")
        << "select a, count(1) n, sum(count(1)) over (partition by a) t from t group by a having sum(a) > 0"
        << "SELECT A:NUMBER(10)=T.A, N:NUMBER=COUNT(1), T:NUMBER=SUM(COUNT(1)) OVER (PARTITION BY T.A) FROM T "
           "GROUP BY T.A HAVING (SUM(T.A) >n 0)";
    // ROWNUM <= 5 leaves WHERE and becomes ROWS 5. The outer query then repeats the view's
    // ordering, S and then A as a tie, so the five rows taken are the ordered ones.
    QTest::newRow("ROWNUM limit over an ordered view keeps the view's order")
        << "select * from (select a, s from t order by s) where rownum <= 5"
        << "SELECT A:NUMBER(10)=V$1.A, S:VARCHAR2(20)=V$1.S FROM (SELECT A:NUMBER(10)=T.A, S:VARCHAR2(20)=T.S FROM T "
           "ORDER BY 2, 1 tie) V$1 ROWS 5 ORDER BY V$1.S, V$1.A tie";
    // Worked cases: rownum < :n becomes ROWS (:N - 1), while the other condition stays in WHERE; 3
    // >= rownum becomes ROWS 3.
    QTest::newRow("ROWNUM < n and n >= ROWNUM")
        << "select a from t where rownum < :n and a > 0 union all select a from u where 3 >= rownum"
        << "SELECT A:NUMBER(10)=T.A FROM T WHERE (T.A >n 0) ROWS (:N - 1) UNION ALL SELECT A:NUMBER(10)=U.A FROM U ROWS 3";
    // Traced by branch: > 1 can never hold and gives ROWS 0; >= 1 and > 0.5 always hold and are
    // dropped; = 2 gives ROWS 0; = 1.0 gives ROWS 1.
    QTest::newRow("ROWNUM > k, >= k, = k: every row or none")
        << "select a from t where rownum > 1 union all select a from t where rownum >= 1 union all "
           "select a from t where rownum > 0.5 union all select a from t where rownum = 2 union all "
           "select a from u where rownum = 1.0"
        << "SELECT A:NUMBER(10)=T.A FROM T ROWS 0 UNION ALL SELECT A:NUMBER(10)=T.A FROM T UNION ALL "
           "SELECT A:NUMBER(10)=T.A FROM T UNION ALL SELECT A:NUMBER(10)=T.A FROM T ROWS 0 UNION ALL "
           "SELECT A:NUMBER(10)=U.A FROM U ROWS 1";
    // The only THEN value is the one-character literal 'T', so the CASE is CHAR(1).
    QTest::newRow("CASE WHEN comparing a scalar subquery")
        << "select case when (select max(a) from u) = 1 then 'T' end x from dual"
        << "SELECT X:CHAR(1)=CASE WHEN ((SELECT MAX(A):NUMBER(10)=MAX(U.A) FROM U) =n 1) THEN 'T' END FROM DUAL";
    // The hint and the line comment leave no trace, and the schema prefix on kavro.t is dropped.
    // The text '5' in BETWEEN and the text '2' in the IN list are converted to numbers, and the IN
    // takes the numeric form INn.
    QTest::newRow("conditions: BETWEEN, LIKE ESCAPE, IN list, NOT, OR, hints and comments")
        << "select /*+ index(t) */ a -- a comment\nfrom kavro.t where a between 1 and '5' and s not like 'a\\%' "
           "escape '\\' and a in (1, '2', :n) and not (a = 1 or s is null)"
        << "SELECT A:NUMBER(10)=T.A FROM T WHERE ((((T.A BETWEENn 1 AND num('5')) AND (T.S NOT LIKE 'a\\%' ESCAPE '\\')) "
           "AND (T.A INn (1, num('2'), :N))) AND NOT ((T.A =n 1) OR T.S IS NULL))";
    // The unaliased item's name is its source text with the spaces removed. The result is
    // VARCHAR2(4), the length of 'dois', the longest branch.
    QTest::newRow("simple and searched CASE")
        << "select case a when 1 then 'um' when 2 then 'dois' end, case when a > 1 then d end x from t"
        << "SELECT CASEAWHEN1THEN'um'WHEN2THEN'dois'END:VARCHAR2(4)=CASE T.A WHEN 1 THEN 'um' WHEN 2 THEN 'dois' END, "
           "X:DATE=CASE WHEN (T.A >n 1) THEN T.D END FROM T";

    // Statements and blocks.
    QTest::newRow("INSERT VALUES converts to the column types and checks what they hold")
        << "insert into t (a, s) values ('1', 2)" << "INSERT T (A, S) VALUES (store-NUMBER(10)(num('1')), store-VARCHAR2(20)(text(2)))";
    // With no column list, U's columns A and X are used in order. The NUMBER(10) value already
    // fits A and is copied as is, while the VARCHAR2(20) value going into VARCHAR2(5) is wrapped
    // in store-VARCHAR2(5).
    QTest::newRow("INSERT SELECT without a column list: a column that fits is copied as it is")
        << "insert into kavro.u select a, s from t" << "INSERT U (A, X) SELECT A:NUMBER(10)=T.A, S:VARCHAR2(5)=store-VARCHAR2(5)(T.S) FROM T";
    // Text stored into the DATE column shows only the date() conversion, while the number stored
    // into S is converted with text() and then wrapped in store.
    QTest::newRow("UPDATE with alias")
        << "update t x set s = 1, d = '01/01/26' where x.a = 1"
        << "UPDATE T X SET S = store-VARCHAR2(20)(text(1)), D = date('01/01/26') WHERE (X.A =n 1)";
    // The NULL; statement disappears, the trailing "/" line is accepted, and the procedure's
    // package prefix is dropped in CALL.
    QTest::newRow("block: DELETE without FROM, INSERT, procedure call, NULL")
        << "BEGIN DELETE KAVRO.T WHERE A = 1; INSERT INTO T (A) VALUES (:n); KAVRO.PKG_KAVRO.SET_EMPRESA(:n); NULL; END;\n/"
        << "BEGIN DELETE T WHERE (T.A =n 1); INSERT T (A) VALUES (store-NUMBER(10)(:N)); CALL SET_EMPRESA(:N); END";
    QTest::newRow("session procedure without arguments")
        << "BEGIN KAVRO.SET_NLS_PARAMETERS; END;" << "BEGIN CALL SET_NLS_PARAMETERS(); END";
    QTest::newRow("a trailing semicolon ends a statement") << "select a from t ;\n" << "SELECT A:NUMBER(10)=T.A FROM T";
}

// Compares the full dump text, so any change to the dump notation changes every row.
void TestOracleFrontEnd::decides()
{
    QFETCH(QString, sql);
    QFETCH(QString, tree);
    QCOMPARE(compiled(sql), tree);
}

// Each row names the message prefix expected from errorOf(). Anything after that prefix is free.
void TestOracleFrontEnd::refusesWithOracleErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown column") << "select nada from t" << "ORA-00904: \"NADA\": invalid identifier";
    QTest::newRow("unknown qualified column") << "select t.nada from t" << "ORA-00904: \"T\".\"NADA\": invalid identifier";
    QTest::newRow("unknown function") << "select soundex(s) from t" << "ORA-00904: \"SOUNDEX\": invalid identifier";
    QTest::newRow("unknown package member") << "select kavro.pkg_x.nada from dual"
                                            << "ORA-00904: \"KAVRO\".\"PKG_X\".\"NADA\": invalid identifier";
    QTest::newRow("unknown table") << "select * from kavro.nada" << "ORA-00942: table or view does not exist";
    QTest::newRow("zero-length quoted name") << "select 1 from t where Upper(\"\") = 'A'"
                                             << "ORA-01741: illegal zero-length identifier";
    QTest::newRow("ambiguous column") << "select a from t, u" << "ORA-00918: column ambiguously defined";
    QTest::newRow("missing expression") << "select a, from t" << "ORA-00936: missing expression";
    QTest::newRow("missing right parenthesis") << "select (a from t" << "ORA-00907: missing right parenthesis";
    QTest::newRow("missing FROM") << "select a" << "ORA-00923: FROM keyword not found where expected";
    QTest::newRow("text after the statement") << "select a from t x y" << "ORA-00933: SQL command not properly ended";
    QTest::newRow("two statements") << "select a from t; select a from u" << "ORA-00933: SQL command not properly ended";
    QTest::newRow("unterminated string") << "select 'abc from t" << "ORA-01756: quoted string not properly terminated";
    // Hierarchical queries are refused with the ORA-00933 code followed by their own wording.
    QTest::newRow("hierarchical query") << "select a from t connect by prior a = a" << "ORA-00933: hierarchical queries";
    QTest::newRow("not a group expression") << "select s, count(*) from t group by a"
                                            << "ORA-00979: not a GROUP BY expression (S)";
    QTest::newRow("not a single-group function") << "select s, count(*) from t"
                                                 << "ORA-00937: not a single-group group function (S)";
    QTest::newRow("group function in WHERE") << "select a from t where sum(a) > 1"
                                             << "ORA-00934: group function is not allowed here (SUM in WHERE)";
    QTest::newRow("date plus date") << "select d + d from t" << "ORA-00975: date + date not allowed";
    QTest::newRow("number minus date") << "select 1 - d from t" << "ORA-00932: inconsistent datatypes: expected NUMBER got DATE";
    QTest::newRow("number against date") << "select a from t where d = 1"
                                         << "ORA-00932: inconsistent datatypes: expected DATE got NUMBER";
    QTest::newRow("CASE mixing text and number") << "select case when a > 1 then 'x' else 2 end from t"
                                                 << "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER";
    QTest::newRow("UNION column count") << "select a from t union select a, x from u"
                                        << "ORA-01789: query block has incorrect number of result columns";
    QTest::newRow("UNION column types") << "select a from t union select x from u"
                                        << "ORA-01790: expression must have same datatype";
    QTest::newRow("ORDER BY position out of range") << "select a from t order by 2"
                                                    << "ORA-01785: ORDER BY item must be the number";
    QTest::newRow("DISTINCT orders by an unselected column") << "select distinct a from t order by s"
                                                             << "ORA-01791: not a SELECTed expression";
    QTest::newRow("(+) under OR") << "select 1 from t, u where t.a = u.a(+) or t.a = 1"
                                  << "ORA-01719: outer join operator (+) not allowed in operand of OR or IN";
    QTest::newRow("(+) with ANSI joins") << "select 1 from t join u on t.a = u.a, u v where v.a(+) = t.a"
                                         << "ORA-25156: old style outer join (+) cannot be used with ANSI joins";
    QTest::newRow("tables outer-joined to each other") << "select 1 from t, u where t.a(+) = u.a and u.a(+) = t.a"
                                                       << "ORA-01416: two tables cannot be outer-joined to each other";
    // Contrast with rownum < :n, which is accepted: a lower bound given by a parameter is refused
    // with this message.
    QTest::newRow("ROWNUM compared with a parameter") << "select a from t where rownum > :n" << "ORA-00904: \"ROWNUM\"";
    QTest::newRow("too many arguments") << "select substr(s, 1, 2, 3) from t"
                                        << "ORA-00939: too many arguments for function SUBSTR";
    QTest::newRow("not enough arguments") << "select decode(a, 1) from t"
                                          << "ORA-00938: not enough arguments for function DECODE";
    QTest::newRow("analytic function without window") << "select row_number() from t"
                                                      << "ORA-30484: missing window (OVER clause)";
    QTest::newRow("EXTRACT of an hour from a DATE") << "select extract(hour from d) from t"
                                                    << "ORA-30076: invalid extract field for extract source";
    QTest::newRow("malformed DATE literal") << "select DATE '2026-02-30' from dual"
                                            << "ORA-01861: literal does not match format string";
    QTest::newRow("INSERT with too few values") << "insert into t (a, s) values (1)" << "ORA-00947: not enough values";
    QTest::newRow("unknown procedure") << "BEGIN KAVRO.NADA(1); END;" << "PLS-00201: identifier 'KAVRO.NADA' must be declared";
    QTest::newRow("function called as a procedure") << "BEGIN KAVRO.PERMISSAO_EMPRESA(1); END;"
                                                    << "PLS-00221: 'KAVRO.PERMISSAO_EMPRESA' is not a procedure";
    QTest::newRow("SELECT inside a block") << "BEGIN select a from t; END;"
                                           << "PLS-00428: an INTO clause is expected in this SELECT statement";
    QTest::newRow("block without END") << "BEGIN DELETE T WHERE A = 1;" << "PLS-00103: END expected";
    // A text holding only whitespace and a comment counts as no statement.
    QTest::newRow("empty text") << "  -- nothing\n" << "ORA-00900: invalid SQL statement";
}

// Prefix match only. On failure QVERIFY2 prints the actual message, including "<no error>".
void TestOracleFrontEnd::refusesWithOracleErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    const QString actual = errorOf(sql);
    QVERIFY2(actual.startsWith(error), qPrintable(actual));
}

// The lookups wrap a caller's SELECT as an inline view and edit the lines after
// their two marker comments; the lines must stay one statement the front end reads.
void TestOracleFrontEnd::lookupStatementsAroundACallersSelect()
{
    // The caller's SELECT aliases C as ATIVO and has its own WHERE and ORDER BY, which must
    // survive being wrapped.
    const QString caller = QStringLiteral("select a, s, c ativo from t where a > 0 order by s");
    // The wrapper puts the caller's text, the two marker comments and the added clauses on
    // separate lines, joined with newlines.
    const QString single = QStringList{QStringLiteral("SELECT * FROM ("), caller, QStringLiteral(")"),
                                       QStringLiteral("/* Clausula WHERE */"),
                                       QStringLiteral("WHERE Upper(\"S\") LIKE 'AB%' "),
                                       QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"A\"")}
                               .join(u'\n');
    // Upper("S") resolves because the quoted "S" matches the upper-case view column. Both ORDER BY
    // clauses become positions, with the remaining columns appended as ties: 2, 1, 3 inside the
    // view and 1, 2, 3 outside it.
    QCOMPARE(compiled(single),
             QStringLiteral("SELECT A:NUMBER(10)=V$1.A, S:VARCHAR2(20)=V$1.S, ATIVO:CHAR(2)=V$1.ATIVO FROM "
                            "(SELECT A:NUMBER(10)=T.A, S:VARCHAR2(20)=T.S, ATIVO:CHAR(2)=T.C FROM T WHERE (T.A >n 0) "
                            "ORDER BY 2, 1 tie, 3 tie) V$1 WHERE (UPPER(V$1.S) LIKE 'AB%') ORDER BY 1, 2 tie, 3 tie"));
    // The multi-selection dialog continues the WHERE clause after the ORDER BY marker.
    const QString multi = QStringList{QStringLiteral("SELECT T.*  FROM ("), caller, QStringLiteral(") T "),
                                      QStringLiteral("/* Clausula WHERE */"),
                                      QStringLiteral("WHERE Lower(\"S\") LIKE '%x%' "),
                                      QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral(" AND ATIVO = 1 ")}
                              .join(u'\n');
    // The view's alias T shadows the catalog table T outside it. ATIVO is CHAR(2), so comparing it
    // with 1 converts the column to num(T.ATIVO). The AND text continues the WHERE clause, so the
    // outer query has no ORDER BY.
    QCOMPARE(compiled(multi),
             QStringLiteral("SELECT A:NUMBER(10)=T.A, S:VARCHAR2(20)=T.S, ATIVO:CHAR(2)=T.ATIVO FROM "
                            "(SELECT A:NUMBER(10)=T.A, S:VARCHAR2(20)=T.S, ATIVO:CHAR(2)=T.C FROM T WHERE (T.A >n 0) "
                            "ORDER BY 2, 1 tie, 3 tie) T WHERE ((LOWER(T.S) LIKE '%x%') AND (num(T.ATIVO) =n 1))"));
    // A quoted column name is exact; an unquoted one folds to upper case.
    QVERIFY(errorOf(QStringLiteral("select * from (select a from t) where \"a\" = 1")).startsWith(u"ORA-00904: \"a\""));
}

// The password text contains a single quote, a "--" and a trailing semicolon. These must not be
// read as a string, a comment or part of the password, and the password must never reach the dump
// or an error message.
void TestOracleFrontEnd::rolePasswordStaysOutOfTreeTextAndErrors()
{
    const TwoTables catalog;
    // The role name folds to upper case while the password keeps its case. The trailing semicolon
    // ends the statement and is not part of the password.
    const auto script = compile(QStringLiteral("SET ROLE kavro_user IDENTIFIED BY s3nh@'forte--x;"), catalog, {});
    // The compiled script is flagged as carrying a secret.
    QVERIFY(script->secret);
    QCOMPARE(script->statements.front().role, QStringLiteral("KAVRO_USER"));
    QCOMPARE(script->statements.front().password, QStringLiteral("s3nh@'forte--x"));
    QVERIFY(!dump(*script).contains(u"s3nh"));
    // A double-quoted password keeps its space and its single quote, and the double quotes
    // themselves are stripped.
    const auto quoted = compile(QStringLiteral("set role r identified by \"Se gr'edo\""), catalog, {});
    QCOMPARE(quoted->statements.front().password, QStringLiteral("Se gr'edo"));
    // Three malformed forms (trailing text, a missing BY, two roles) must each give an ORA- error
    // whose text does not echo the password.
    for (const char* bad : {"SET ROLE R IDENTIFIED BY segredo extra", "SET ROLE R IDENTIFIED segredo",
                            "SET ROLE R, S IDENTIFIED BY segredo"}) {
        const QString error = errorOf(QString::fromLatin1(bad));
        QVERIFY2(error.startsWith(u"ORA-"), qPrintable(error));
        QVERIFY2(!error.contains(u"segredo"), qPrintable(error));
    }
}

// Each bind is listed once, upper-cased, in order of first use: :n in the select list comes first,
// and :N repeats it.
void TestOracleFrontEnd::parametersInOrderOfUse()
{
    const TwoTables catalog;
    const auto script = compile(QStringLiteral("select :n from t where a = :N or s = :Txt and d = :dia"), catalog,
                                parameters());
    QCOMPARE(script->parameters, (QStringList{"N", "TXT", "DIA"}));
}

// Runs the tests without creating an application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestOracleFrontEnd)
#include "tst_oracle_frontend.moc"

// The pure statement rules of the lookups: predicates, quoting, marker edits.
#include "lookup/lookup_sql.h"

#include <QTest>

using namespace kavro::lookup;

class PredicadoTest : public QObject {
    Q_OBJECT

private slots:
    void predicateForEachOperator_data()
    {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Contendo") << "Contendo" << "abc" << "LIKE '%abc%' ";
        QTest::newRow("Iniciado trims blanks") << "Iniciado" << "  ABC " << "LIKE 'ABC%' ";
        QTest::newRow("Finalizado") << "Finalizado" << "xyz" << "LIKE '%xyz' ";
        QTest::newRow("equal") << "=" << "10" << "= '10' ";
        QTest::newRow("not equal") << "<>" << "a" << "<> 'a' ";
        QTest::newRow("quote doubled") << "=" << "D'Avila" << "= 'D''Avila' ";
        QTest::newRow("quote cannot close the literal") << "Contendo" << "x' OR '1'='1"
                                                        << "LIKE '%x'' OR ''1''=''1%' ";
        QTest::newRow("wildcards stay wildcards") << "Iniciado" << "a_b%" << "LIKE 'a_b%%' ";
        QTest::newRow("operator words are case-sensitive") << "contendo" << "a" << "contendo 'a' ";
        QTest::newRow("empty word") << "Iniciado" << "" << "LIKE '%' ";
    }
    void predicateForEachOperator()
    {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QString, expected);
        QCOMPARE(Predicado(operador, valor), expected);
    }

    void conditionFoldsOnlyAsciiLetters_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper") << int(CaseMode::Maiusculas) << "  abc "
                               << "WHERE Upper(\"NOME\") LIKE 'ABC%' ";
        QTest::newRow("upper keeps accented") << int(CaseMode::Maiusculas) << "ação"
                                              << "WHERE Upper(\"NOME\") LIKE 'AçãO%' ";
        QTest::newRow("lower") << int(CaseMode::Minusculas) << "AbC" << "WHERE Lower(\"NOME\") LIKE 'abc%' ";
        QTest::newRow("identical") << int(CaseMode::Identico) << "AbC" << "WHERE \"NOME\" LIKE 'AbC%' ";
    }
    void conditionFoldsOnlyAsciiLetters()
    {
        QFETCH(int, mode);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        QCOMPARE(searchCondition(QStringLiteral("NOME"), QStringLiteral("Iniciado"), word, CaseMode(mode)),
                 expected);
    }

    void identifiersCannotLeaveTheirQuotes()
    {
        QCOMPARE(quoteIdentifier(QStringLiteral("NOME")), QStringLiteral("\"NOME\""));
        QCOMPARE(quoteIdentifier(QStringLiteral("A\"; DROP TABLE T; --")),
                 QStringLiteral("\"A\"\"; DROP TABLE T; --\""));
        QVERIFY(isPlainIdentifier(QStringLiteral("ATIVO")));
        QVERIFY(isPlainIdentifier(QStringLiteral("fl_ativo$1#")));
        QVERIFY(!isPlainIdentifier(QString()));
        QVERIFY(!isPlainIdentifier(QStringLiteral("1ATIVO")));
        QVERIFY(!isPlainIdentifier(QStringLiteral("ATIVO = 1 OR 1")));
        QVERIFY(!isPlainIdentifier(QStringLiteral("ATIVO;DROP")));
        QVERIFY(!isPlainIdentifier(QStringLiteral("\"ATIVO\"")));
    }

    void searchesAndOrdersEditTheirLinesInPlace()
    {
        QStringList lines{QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT 1 A FROM DUAL"),
                          QStringLiteral(")"), WhereMarker, OrderByMarker};
        applySearch(lines, QStringLiteral("WHERE first"));
        applyOrder(lines, QStringLiteral("A"));
        applySearch(lines, QStringLiteral("WHERE second"));
        applyOrder(lines, QStringLiteral("B\"C"));
        const QStringList expected{QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT 1 A FROM DUAL"),
                                   QStringLiteral(")"), WhereMarker, QStringLiteral("WHERE second"),
                                   OrderByMarker, QStringLiteral("ORDER BY \"B\"\"C\"")};
        QCOMPARE(lines, expected);
    }
};

int runPredicadoTest(int argc, char** argv)
{
    PredicadoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "predicado_test.moc"

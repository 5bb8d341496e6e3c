// The pure statement rules of the lookups: predicates, quoting, marker edits.
#include "lookup/answer_text.h"
#include "lookup/lookup_sql.h"

#include <QDateTime>

#include <QTest>

using namespace kavro::lookup;

// Table-driven tests of the pure statement and answer functions; none of them opens a database or
// shows a dialog.
class PredicadoTest : public QObject {
    Q_OBJECT

private slots:
    void predicateForEachOperator_data()
    {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("expected");
        // Each predicate ends with a space. The three operator words become LIKE with the % on the
        // matching side, and other operators are copied as they are.
        QTest::newRow("Contendo") << "Contendo" << "abc" << "LIKE '%abc%' ";
        QTest::newRow("Iniciado trims blanks") << "Iniciado" << "  ABC " << "LIKE 'ABC%' ";
        QTest::newRow("Finalizado") << "Finalizado" << "xyz" << "LIKE '%xyz' ";
        QTest::newRow("equal") << "=" << "10" << "= '10' ";
        QTest::newRow("not equal") << "<>" << "a" << "<> 'a' ";
        QTest::newRow("quote doubled") << "=" << "D'Avila" << "= 'D''Avila' ";
        // Every quote in the word is doubled, so the injected text stays inside a single literal.
        QTest::newRow("quote cannot close the literal") << "Contendo" << "x' OR '1'='1"
                                                        << "LIKE '%x'' OR ''1''=''1%' ";
        // % and _ in the word are not escaped, so they still act as wildcards.
        QTest::newRow("wildcards stay wildcards") << "Iniciado" << "a_b%" << "LIKE 'a_b%%' ";
        QTest::newRow("operator words are case-sensitive") << "contendo" << "a" << "contendo 'a' ";
        // An empty word with Iniciado becomes LIKE '%', which matches every non-null value.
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
        // The column is wrapped in Upper or Lower and the word is folded to match, but only ASCII
        // letters change: ação becomes AçãO.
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
        // The name is wrapped in double quotes and each inner quote is doubled, so the injected
        // text stays part of one identifier.
        QCOMPARE(quoteIdentifier(QStringLiteral("NOME")), QStringLiteral("\"NOME\""));
        QCOMPARE(quoteIdentifier(QStringLiteral("A\"; DROP TABLE T; --")),
                 QStringLiteral("\"A\"\"; DROP TABLE T; --\""));
        // Accepted: a letter first, then letters, digits, _, $ or #. Rejected: empty text, a
        // leading digit, spaces, semicolons and quotes.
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
        // applySearch replaces the line after WhereMarker and applyOrder the line after
        // OrderByMarker, so a second call overwrites the first instead of adding a line.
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

    // The multi-selection answer: text a caller can parse or bind.
    void answerTextOfValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // With the pt-BR locale: a comma decimal mark with no grouping, and whole doubles without
        // decimals. Up to 15 significant digits are kept (so 0.1 + 0.2 gives 0,3), and exponent
        // form is used from 10^15 up and below 0,0001.
        QTest::newRow("fraction: decimal mark, no grouping") << QVariant(1234.5) << "1234,5";
        QTest::newRow("whole double without decimals") << QVariant(10010.0) << "10010";
        QTest::newRow("negative") << QVariant(-0.25) << "-0,25";
        QTest::newRow("negative zero") << QVariant(-0.0) << "0";
        QTest::newRow("15 significant digits") << QVariant(0.1 + 0.2) << "0,3";
        QTest::newRow("large whole") << QVariant(123456789012345.0) << "123456789012345";
        QTest::newRow("exponent from 10^15") << QVariant(1.5e20) << "1,5E20";
        QTest::newRow("exponent below 0,0001") << QVariant(0.00001) << "1E-5";
        QTest::newRow("0,0001 stays fixed") << QVariant(0.0001) << "0,0001";
        QTest::newRow("integer column") << QVariant(qlonglong(1234567)) << "1234567";
        // A date-time whose time is midnight is written as the date alone.
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(0, 0))) << "04/03/2026";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9)))
                                       << "04/03/2026 07:05:09";
        QTest::newRow("text unchanged") << QVariant(QStringLiteral("1.234,5")) << "1.234,5";
        // A null value gives an empty string.
        QTest::newRow("null") << QVariant() << "";
    }
    void answerTextOfValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(AnswerText(value, QLocale(QLocale::Portuguese, QLocale::Brazil)), expected);
    }
};

int runPredicadoTest(int argc, char** argv)
{
    // Runs every private slot of the class; the return value is its failure count.
    PredicadoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "predicado_test.moc"

#pragma once
// Random well-typed Oracle statements over the Oracle table's fixture
// (tests/oracle_table/oracle_fixture.h): expressions of numbers, texts and
// dates built from the fixture's columns and from literals of the same kinds
// (decimals, NULL, '', quotes, accents, trailing blanks, dates at midnight and
// noon and on a day whose midnight America/Sao_Paulo skips), with the
// functions, operators and conditions the front end knows, in a handful of
// statement shapes (select list, WHERE, GROUP BY, aggregates, DUAL, UNION,
// (+) join, ORDER BY an expression, ROWNUM); now and then a literal is a
// parameter bound to its value. The same seed gives the same statements.

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace difftest {

class Generator {
public:
    explicit Generator(quint64 seed) : m_rng(seed) {}

    QString statement();
    // The parameters of the last statement, as NAME=KIND:VALUE.
    const QStringList& parameters() const { return m_params; }

private:
    enum class Kind { Number, Text, Date };

    QString expr(Kind k, int depth);
    QString number(int depth);
    QString text(int depth);
    QString date(int depth);
    QString condition(int depth);
    QString manyDigits(int depth);
    QString anyExpr(int depth, Kind* kind = nullptr);
    QString literal(const QString& text, const QString& binding);
    QString numberLiteral();
    QString textLiteral();
    QString dateLiteral();

    int pick(int n) { return int(m_rng.bounded(quint32(n))); }
    bool chance(int percent) { return pick(100) < percent; }
    template <size_t N>
    QString one(const char* const (&list)[N])
    {
        return QString::fromUtf8(list[pick(int(N))]);
    }
    QString smallInt(int from, int to) { return QString::number(from + pick(to - from + 1)); }

    QRandomGenerator m_rng;
    bool m_columns = true;   // false while building a statement on DUAL
    bool m_caseMapped = false;   // inside UPPER, LOWER or INITCAP
    QStringList m_params;
};

} // namespace difftest

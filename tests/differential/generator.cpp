#include "generator.h"

#include <QRegularExpression>

namespace difftest {

namespace {

const char* const kNumberColumns[] = {"v.n", "v.i", "v.g", "v.id"};
const char* const kTextColumns[] = {"v.t", "v.c"};
const char* const kNumbers[] = {"0", "1", "-1", "2", "3", "7", "0.1", "0.5", "2.5", "-2.5",
                                "10.25", "1234.5", "0.001", "100", "NULL", "1.005", "-0.5"};
const char* const kTexts[] = {"'ab'", "'ab  '", "'O''Neil'", "'ação'", "''", "' lead'", "'Zé'", "'x'",
                              "'AB'", "NULL", "'10'", "'1,5'", "'Ação Ltda.'", "'a'"};
const char* const kDates[] = {"DATE '2018-11-04'",
                              "TO_DATE('04/11/2018 12:00', 'DD/MM/YYYY HH24:MI')",
                              "TO_DATE('03/11/2018 23:59:59', 'DD/MM/YYYY HH24:MI:SS')",
                              "DATE '2020-02-29'",
                              "DATE '1999-12-31'",
                              "DATE '2020-01-31'",
                              "TO_DATE('29/02/2020 13:05:09', 'DD/MM/YYYY HH24:MI:SS')",
                              // Oracle's calendar is Julian before 15 October 1582
                              // (and has a hidden year 0 before 1 AD). Near
                              // these no year is a leap year on one calendar and
                              // not on the other: the file keeps a date as the
                              // proleptic Gregorian julianday of its fields, which
                              // has no 29 February 1500 (a table case, listed).
                              "DATE '1582-10-04'",
                              "TO_DATE('15/10/1582 06:00', 'DD/MM/YYYY HH24:MI')",
                              "DATE '1200-02-29'",
                              "TO_DATE('2000000', 'J')",
                              "TO_DATE('1000000', 'J')",
                              // A bare NULL here would take its type from the context
                              // (ROUND(NULL, 'IW') is a number's ROUND): keep it a date.
                              "TO_DATE(NULL)"};
const char* const kDateFormats[] = {"'DD/MM/YYYY'", "'DD/MM/YYYY HH24:MI:SS'", "'YYYY-MM-DD'", "'DD-MON-YYYY'",
                                    "'Day DD Month YYYY'", "'FMDD/MM/YY'", "'HH:MI AM'", "'DDD'", "'IW'",
                                    "'WW'", "'Q'", "'J'", "'SSSSS'", "'DY'", "'D'", "'DD \"de\" MM'", "'DDTH'",
                                    "'RRRR'", "'W'", "'MON'"};
// Not 'FM9D9': zero prints "," by the value library and "0," on the server (a
// table case, listed as a difference).
const char* const kNumberFormats[] = {"'9G999D99'", "'FM999G999G990D000'", "'09'", "'999'", "'FM990D9'",
                                      "'S9999'", "'9999MI'", "'FM0000'", "'FM999G999G999G990D990'",
                                      "'99999D9'"};
const char* const kTruncFormats[] = {"'MM'", "'YYYY'", "'IW'", "'Q'", "'DD'", "'HH24'", "'MI'", "'WW'", "'YEAR'",
                                     "'W'", "'MONTH'"};
// Most values stay within 15 significant digits — division only by these,
// products only by small factors, MONTHS_BETWEEN and date - date rounded: the
// file sorts, groups and takes MIN/MAX by a REAL of 15 digits, and the server
// keeps the digits of a sum or a remainder past Oracle's 40 (a table case,
// listed). Quotients of 40 digits (manyDigits) go into TO_CHAR, a comparison
// and an inline view's column, straight or through CASE, DECODE, NVL, NVL2,
// COALESCE, NULLIF, GREATEST, LEAST, a sign or SUM/AVG of one row, which both
// engines keep exact, and into ORDER BY, GROUP BY, PARTITION BY, MIN/MAX,
// DISTINCT, COUNT(DISTINCT), UNION/INTERSECT/MINUS and IN (subquery).
const char* const kDivisors[] = {"2", "4", "5", "8", "10", "100", "0.5", "-4"};
const char* const kLongDivisors[] = {"3", "7", "-6", "0.3"};
const char* const kFactors[] = {"2", "-1", "0.5", "3", "10", "0.1"};
const char* const kDayNumbers[] = {"1", "0.5", "-1", "1/24", "2", "0.25", "30", "-0.5"};
const char* const kComparisons[] = {"=", "<>", "<", "<=", ">", ">="};
const char* const kLikePatterns[] = {"'a%'", "'%b'", "'_b%'", "'ab'", "'%'", "'%ã%'", "'O%'", "'ab%'"};

} // namespace

QString Generator::expr(Kind k, int depth)
{
    switch (k) {
    case Kind::Number: return number(depth);
    case Kind::Text: return text(depth);
    case Kind::Date: return date(depth);
    }
    return {};
}

QString Generator::anyExpr(int depth, Kind* kind)
{
    const Kind k = Kind(pick(3));
    if (kind)
        *kind = k;
    return expr(k, depth);
}

// A literal of the statement, or now and then a parameter bound to its value:
// a statement with parameters is planned without their values on the server.
QString Generator::literal(const QString& text, const QString& binding)
{
    if (binding.isEmpty() || !chance(20))
        return text;
    const QString name = QStringLiteral("P%1").arg(m_params.size() + 1);
    m_params << name + u'=' + binding;
    return u':' + name;
}

QString Generator::numberLiteral()
{
    const QString n = one(kNumbers);
    return literal(n, n == u"NULL" ? QStringLiteral("null:") : QStringLiteral("number:") + n);
}

QString Generator::textLiteral()
{
    const QString t = one(kTexts);
    if (t == u"NULL")
        return literal(t, QStringLiteral("null:"));
    return literal(t, QStringLiteral("text:") + t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
}

QString Generator::dateLiteral()
{
    const QString d = one(kDates);
    static const QRegularExpression day(QStringLiteral("^DATE '(.*)'$"));
    static const QRegularExpression moment(QStringLiteral("^TO_DATE\\('(\\d\\d)/(\\d\\d)/(\\d{4}) ([0-9:]+)'"));
    if (const auto m = day.match(d); m.hasMatch())
        return literal(d, QStringLiteral("date:") + m.captured(1));
    if (const auto m = moment.match(d); m.hasMatch()) {
        QString time = m.captured(4);
        if (time.size() == 5)
            time += QStringLiteral(":00");
        return literal(d, QStringLiteral("datetime:%1-%2-%3 %4").arg(m.captured(3), m.captured(2), m.captured(1), time));
    }
    return d;
}

QString Generator::number(int depth)
{
    if (depth <= 0 || chance(25))
        return m_columns && chance(60) ? one(kNumberColumns) : numberLiteral();
    const int d = depth - 1;
    switch (pick(22)) {
    case 0:
    case 1:
        switch (pick(4)) {
        case 0: return u'(' + number(d) + QStringLiteral(" + ") + number(d) + u')';
        case 1: return u'(' + number(d) + QStringLiteral(" - ") + number(d) + u')';
        case 2: return u'(' + number(d) + QStringLiteral(" * ") + one(kFactors) + u')';
        default: return u'(' + number(d) + QStringLiteral(" / ") + one(kDivisors) + u')';
        }
    case 2: return QStringLiteral("-(%1)").arg(number(d));
    case 3: {
        static const char* const fns[] = {"ABS", "CEIL", "FLOOR", "SIGN"};
        return one(fns) + u'(' + number(d) + u')';
    }
    case 4: {
        static const char* const fns[] = {"ROUND", "TRUNC"};
        return chance(50) ? one(fns) + u'(' + number(d) + u')'
                          : one(fns) + u'(' + number(d) + QStringLiteral(", ") + smallInt(-2, 3) + u')';
    }
    case 5: return QStringLiteral("MOD(%1, %2)").arg(number(d), number(d));
    case 6: return QStringLiteral("NVL(%1, %2)").arg(number(d), number(d));
    case 7: return QStringLiteral("NVL2(%1, %2, %3)").arg(anyExpr(d), number(d), number(d));
    case 8: return QStringLiteral("COALESCE(%1, %2, %3)").arg(number(d), number(d), number(d));
    case 9: return QStringLiteral("NULLIF(%1, %2)").arg(number(d), number(d));
    case 10: {
        static const char* const fns[] = {"GREATEST", "LEAST"};
        return one(fns) + u'(' + number(d) + QStringLiteral(", ") + number(d) + u')';
    }
    case 11: return QStringLiteral("DECODE(%1, %2, %3, %4)").arg(number(d), one(kNumbers), number(d), number(d));
    case 12: return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(condition(d), number(d), number(d));
    case 13: return QStringLiteral("LENGTH(%1)").arg(text(d));
    case 14:
        switch (pick(3)) {
        case 0: return QStringLiteral("INSTR(%1, %2)").arg(text(d), one(kTexts));
        case 1: return QStringLiteral("INSTR(%1, %2, %3)").arg(text(d), one(kTexts), smallInt(-3, 4));
        default: return QStringLiteral("INSTR(%1, %2, %3, %4)").arg(text(d), one(kTexts), smallInt(-3, 4), smallInt(1, 3));
        }
    case 15: return QStringLiteral("ROUND(%1 - %2, 4)").arg(date(d), date(d));
    case 16: return QStringLiteral("ROUND(MONTHS_BETWEEN(%1, %2), 4)").arg(date(d), date(d));
    case 17: {
        static const char* const fields[] = {"YEAR", "MONTH", "DAY"};
        return QStringLiteral("EXTRACT(%1 FROM %2)").arg(one(fields), date(d));
    }
    case 18: return QStringLiteral("TO_NUMBER(TO_CHAR(%1))").arg(number(d));
    case 19:
        return chance(50) ? QStringLiteral("POWER(%1, %2)").arg(number(d), smallInt(0, 1))
                          : QStringLiteral("POWER(%1, %2)").arg(one(kNumbers), smallInt(0, 3));
    case 20: return QStringLiteral("(TRUNC(%1) - TRUNC(%2))").arg(date(d), date(d));
    default: return QStringLiteral("ASCII(%1)").arg(text(d));
    }
}

QString Generator::text(int depth)
{
    if (depth <= 0 || chance(25)) {
        if (m_columns && chance(55))
            return one(kTextColumns);
        return textLiteral();
    }
    const int d = depth - 1;
    switch (pick(20)) {
    case 0:
    case 1: {
        Kind k;
        const QString right = chance(60) ? text(d) : anyExpr(d, &k);
        return u'(' + text(d) + QStringLiteral(" || ") + right + u')';
    }
    case 2: {
        // The server maps the letters of a text GREATEST or LEAST chose by
        // its bytes only in ASCII (listed as a difference): none below these.
        static const char* const fns[] = {"UPPER", "LOWER", "INITCAP"};
        const bool outer = !m_caseMapped;
        m_caseMapped = true;
        const QString arg = text(d);
        m_caseMapped = !outer;
        return one(fns) + u'(' + arg + u')';
    }
    case 3:
        return chance(50) ? QStringLiteral("SUBSTR(%1, %2)").arg(text(d), smallInt(-4, 5))
                          : QStringLiteral("SUBSTR(%1, %2, %3)").arg(text(d), smallInt(-4, 5), smallInt(-1, 4));
    case 4: {
        static const char* const fns[] = {"TRIM", "LTRIM", "RTRIM"};
        static const char* const sets[] = {"'a'", "' '", "'ab'", "'x'"};
        const QString f = one(fns);
        if (f != u"TRIM" && chance(50))
            return f + u'(' + text(d) + QStringLiteral(", ") + one(sets) + u')';
        return f + u'(' + text(d) + u')';
    }
    case 5: {
        static const char* const fns[] = {"LPAD", "RPAD"};
        static const char* const pads[] = {"'*'", "'xy'", "' '", "'0'"};
        return chance(50) ? one(fns) + u'(' + text(d) + QStringLiteral(", ") + smallInt(0, 8) + u')'
                          : one(fns) + u'(' + text(d) + QStringLiteral(", ") + smallInt(-1, 8) + QStringLiteral(", ")
                                + one(pads) + u')';
    }
    case 6: {
        static const char* const from[] = {"'a'", "'b'", "' '", "'ab'", "''"};
        static const char* const to[] = {"'X'", "''", "'--'", "NULL"};
        return chance(30) ? QStringLiteral("REPLACE(%1, %2)").arg(text(d), one(from))
                          : QStringLiteral("REPLACE(%1, %2, %3)").arg(text(d), one(from), one(to));
    }
    case 7: {
        static const char* const sets[] = {"'ab '", "'ação'", "'O'''", "'b'"};
        static const char* const to[] = {"'x'", "'ACAO'", "'_'", "'xy'"};
        return QStringLiteral("TRANSLATE(%1, %2, %3)").arg(text(d), one(sets), one(to));
    }
    case 8: return QStringLiteral("CONCAT(%1, %2)").arg(text(d), text(d));
    case 9: return QStringLiteral("NVL(%1, %2)").arg(text(d), text(d));
    case 10: return QStringLiteral("NVL2(%1, %2, %3)").arg(anyExpr(d), text(d), text(d));
    case 11: return QStringLiteral("DECODE(%1, %2, %3, %4)").arg(text(d), one(kTexts), text(d), text(d));
    case 12: return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(condition(d), text(d), text(d));
    case 13: {
        // A quotient, a remainder by one or a month count of many digits goes
        // straight into TO_CHAR, which both engines get exactly.
        static const char* const divisors[] = {"3", "7", "-6", "0.3"};
        const QString n = chance(15)   ? (chance(50) ? QStringLiteral("(%1) / %2").arg(number(d), one(divisors)) : manyDigits(d))
                          : chance(5)  ? QStringLiteral("MOD(%1, %2)").arg(number(d), manyDigits(d))
                          : chance(10) ? QStringLiteral("MONTHS_BETWEEN(%1, %2)").arg(date(d), date(d))
                                       : number(d);
        return chance(40) ? QStringLiteral("TO_CHAR(%1)").arg(n) : QStringLiteral("TO_CHAR(%1, %2)").arg(n, one(kNumberFormats));
    }
    case 14:
        return chance(30) ? QStringLiteral("TO_CHAR(%1)").arg(date(d))
                          : QStringLiteral("TO_CHAR(%1, %2)").arg(date(d), one(kDateFormats));
    case 15: return QStringLiteral("CHR(%1)").arg(smallInt(65, 90));
    case 16:
        if (!m_caseMapped) {
            static const char* const fns[] = {"GREATEST", "LEAST"};
            return one(fns) + u'(' + text(d) + QStringLiteral(", ") + text(d) + u')';
        }
        [[fallthrough]];
    case 17: return QStringLiteral("(%1 || %2)").arg(number(d), text(d));
    case 18: return QStringLiteral("COALESCE(%1, %2)").arg(text(d), text(d));
    default: return QStringLiteral("(%1 || %2)").arg(text(d), date(d));
    }
}

QString Generator::date(int depth)
{
    if (depth <= 0 || chance(25))
        return m_columns && chance(60) ? QStringLiteral("v.d") : dateLiteral();
    const int d = depth - 1;
    switch (pick(12)) {
    case 0:
    case 1: {
        // Now and then days that take any date of the fixture out of Oracle's
        // years (ORA-01841 wherever it happens, in between too); MOD keeps most
        // sums within them, where the statements say more.
        static const char* const far[] = {"3000000", "-3000000"};
        const QString days = chance(70)   ? one(kDayNumbers)
                             : chance(85) ? QStringLiteral("MOD(%1, 1000)").arg(number(d))
                             : chance(50) ? number(d)
                                          : one(far);
        return QStringLiteral("(%1 + %2)").arg(date(d), days);
    }
    case 2: return QStringLiteral("(%1 - %2)").arg(date(d), one(kDayNumbers));
    case 3:
    case 4: {
        // Now and then a day in the last week of 9999, where the unit's next
        // start lies past DATE's end.
        const QString base = chance(10) ? QStringLiteral("(DATE '9999-12-31' - %1)").arg(one(kDayNumbers)) : date(d);
        const QString f = pick(2) == 0 ? QStringLiteral("TRUNC") : QStringLiteral("ROUND");
        return chance(40) ? QStringLiteral("%1(%2)").arg(f, base)
                          : QStringLiteral("%1(%2, %3)").arg(f, base, one(kTruncFormats));
    }
    case 5: return QStringLiteral("ADD_MONTHS(%1, %2)").arg(date(d), smallInt(-13, 13));
    case 6: return QStringLiteral("LAST_DAY(%1)").arg(date(d));
    case 7: {
        static const char* const days[] = {"'MONDAY'", "'FRIDAY'", "'sunday'", "'SAT'"};
        return QStringLiteral("NEXT_DAY(%1, %2)").arg(date(d), one(days));
    }
    case 8: return QStringLiteral("NVL(%1, %2)").arg(date(d), date(d));
    case 9: return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(condition(d), date(d), date(d));
    case 10: {
        static const char* const fns[] = {"GREATEST", "LEAST"};
        return one(fns) + u'(' + date(d) + QStringLiteral(", ") + date(d) + u')';
    }
    default:
        return QStringLiteral("TO_DATE(TO_CHAR(%1, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')").arg(date(d));
    }
}

QString Generator::manyDigits(int depth)
{
    const int d = depth - 1;
    const QString q = QStringLiteral("(%1 / %2)").arg(number(d), one(kLongDivisors));
    switch (pick(10)) {
    case 0: return q;
    case 1: return QStringLiteral("NVL(%1, %2)").arg(q, one(kNumbers));
    case 2: return QStringLiteral("COALESCE(NULL, %1, %2)").arg(q, one(kNumbers));
    case 3: return QStringLiteral("NVL2(%1, %2, %3)").arg(one(kNumbers), q, one(kNumbers));
    case 4: return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(condition(d), q, one(kNumbers));
    case 5: return QStringLiteral("DECODE(%1, %2, %3, %4)").arg(number(d), one(kNumbers), q, one(kNumbers));
    case 6: return QStringLiteral("GREATEST(%1, %2)").arg(q, one(kNumbers));
    case 7: return QStringLiteral("LEAST(%1, %2)").arg(q, one(kNumbers));
    case 8: return QStringLiteral("NULLIF(%1, %2)").arg(q, one(kNumbers));
    default: return QStringLiteral("-%1").arg(q);
    }
}

QString Generator::condition(int depth)
{
    const int d = depth - 1;
    switch (depth <= 0 ? pick(5) : pick(12)) {
    case 0: return QStringLiteral("%1 %2 %3").arg(number(d), one(kComparisons), number(d));
    case 1: {
        // The file loses the blanks of a CHAR column in the rest of the row once
        // it compared the column with a longer literal (a table case, listed).
        QString a = text(d), b = text(d);
        auto fit = [](const QString& other, QString& literal) {
            if (other == u"v.c" && literal.startsWith(u'\'') && literal.size() > 7)
                literal = QStringLiteral("'ab'");
        };
        fit(a, b);
        fit(b, a);
        return QStringLiteral("%1 %2 %3").arg(a, one(kComparisons), b);
    }
    case 2: return QStringLiteral("%1 %2 %3").arg(date(d), one(kComparisons), date(d));
    case 3: {
        Kind k;
        const QString e = anyExpr(d, &k);
        return e + (chance(50) ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
    }
    case 4: return QStringLiteral("%1 %2LIKE %3").arg(text(d), chance(25) ? QStringLiteral("NOT ") : QString(), one(kLikePatterns));
    case 5: return QStringLiteral("%1 BETWEEN %2 AND %3").arg(number(d), number(d), number(d));
    case 6: return QStringLiteral("%1 IN (%2, %3, %4)").arg(number(d), one(kNumbers), one(kNumbers), number(d));
    case 7: return QStringLiteral("NOT (%1)").arg(condition(d));
    case 8: return QStringLiteral("(%1 AND %2)").arg(condition(d), condition(d));
    case 9: return QStringLiteral("(%1 OR %2)").arg(condition(d), condition(d));
    case 10:
        switch (pick(3)) {
        case 0: return QStringLiteral("%1 %2 %3").arg(manyDigits(d), one(kComparisons), number(d));
        case 1: return QStringLiteral("%1 BETWEEN %2 AND %3").arg(manyDigits(d), number(d), number(d));
        default: return QStringLiteral("%1 IN (%2, %3)").arg(manyDigits(d), one(kNumbers), number(d));
        }
    default: {
        // A text compared with a number or a date: Oracle converts the text.
        static const char* const numberTexts[] = {"'10'", "'0,1'", "'1,5'", "'-3'", "' 7 '"};
        static const char* const dateTexts[] = {"'04/11/18'", "'29/02/2020'", "'31/12/99'"};
        return chance(50) ? QStringLiteral("%1 %2 %3").arg(number(d), one(kComparisons), one(numberTexts))
                          : QStringLiteral("%1 %2 %3").arg(date(d), one(kComparisons), one(dateTexts));
    }
    }
}

QString Generator::statement()
{
    m_params.clear();
    m_columns = true;
    m_caseMapped = false;
    const int depth = 1 + pick(3);
    Kind k;
    switch (pick(26)) {
    case 20:
        // ROWNUM keeps the first rows as the table holds them, before the sort.
        return QStringLiteral("SELECT v.id, %1 AS e FROM kavro.teste_valor v WHERE %2 AND ROWNUM <= %3 ORDER BY e, v.id")
            .arg(anyExpr(depth), condition(depth - 1), smallInt(1, 5));
    case 21:
        // ROWNUM numbers the rows of an inline view in its table's order.
        return QStringLiteral("SELECT ROWNUM AS r, x.id FROM (SELECT v.id, %1 AS e FROM kavro.teste_valor v WHERE %2) x "
                              "ORDER BY x.e, x.id")
            .arg(anyExpr(depth), condition(depth - 1));
    case 22:
        // ... and over an ordered inline view, in the view's order.
        return QStringLiteral("SELECT x.id, x.e FROM (SELECT v.id, %1 AS e FROM kavro.teste_valor v ORDER BY e, v.id DESC) x "
                              "WHERE ROWNUM <= %2 ORDER BY x.id DESC")
            .arg(anyExpr(depth), smallInt(1, 5));
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
        return QStringLiteral("SELECT v.id, %1 AS e FROM kavro.teste_valor v ORDER BY v.id").arg(anyExpr(depth));
    case 8: case 9: case 10:
        return QStringLiteral("SELECT v.id FROM kavro.teste_valor v WHERE %1 ORDER BY v.id").arg(condition(depth));
    case 11: case 12: {
        const QString e = anyExpr(depth);
        return QStringLiteral("SELECT %1 AS e, COUNT(*) AS n FROM kavro.teste_valor v GROUP BY %1 ORDER BY 1").arg(e);
    }
    case 13: case 14: {
        const QString e = anyExpr(depth, &k);
        return QStringLiteral("SELECT COUNT(*) AS n, SUM(%1) AS s, AVG(%2) AS a, MIN(%3) AS mi, MAX(%3) AS ma "
                              "FROM kavro.teste_valor v WHERE %4")
            .arg(number(depth - 1), number(depth - 1), e, condition(depth - 1));
    }
    case 15: case 16: {
        m_columns = false;
        const QString e = anyExpr(depth + 1);
        m_columns = true;
        return QStringLiteral("SELECT %1 AS e FROM dual").arg(e);
    }
    case 17: {
        const QString a = anyExpr(depth, &k);
        const QString b = expr(k, depth);
        return QStringLiteral("SELECT %1 AS e FROM kavro.teste_valor v UNION SELECT %2 FROM kavro.teste_valor v ORDER BY 1")
            .arg(a, b);
    }
    case 18:
        return QStringLiteral("SELECT v.id, gr.nome, %1 AS e FROM kavro.teste_valor v, kavro.teste_grupo gr "
                              "WHERE v.g = gr.g(+) ORDER BY v.id")
            .arg(anyExpr(depth));
    case 23: {
        // A quotient of many digits computed in an inline view, read by the
        // block around it.
        static const char* const reads[] = {"w.e", "w.e * 3", "TO_CHAR(w.e)", "NVL(w.e, 0) / 7", "-w.e",
                                            "CASE WHEN w.e > 0 THEN w.e END - 1", "GREATEST(w.e, 0.1)"};
        return QStringLiteral("SELECT w.id, %1 AS r FROM (SELECT v.id, %2 AS e FROM kavro.teste_valor v) w WHERE w.e %3 %4 "
                              "OR w.id > 4 ORDER BY w.id")
            .arg(one(reads), manyDigits(depth), one(kComparisons), one(kNumbers));
    }
    case 24: {
        // A total or an average handed on to an operator, TO_CHAR, NVL or a
        // comparison: of quotients of many digits one row at a time or by
        // group, of other numbers by group.
        static const char* const reads[] = {"SUM(%1) * 3", "TO_CHAR(SUM(%1) * 3)", "TO_CHAR(AVG(%1))", "AVG(%1) * 7",
                                            "NVL(SUM(%1), 0) - 1", "-AVG(%1)",
                                            "CASE WHEN AVG(%1) * 3 = SUM(%1) THEN 1 ELSE 0 END"};
        const bool quotients = chance(60);
        const QString read = one(reads).arg(quotients ? manyDigits(depth) : number(depth - 1));
        const QString key = quotients && chance(50) ? QStringLiteral("v.id") : QStringLiteral("v.g");
        return QStringLiteral("SELECT %1, COUNT(*) AS n, %2 AS r FROM kavro.teste_valor v GROUP BY %1 ORDER BY %1").arg(key, read);
    }
    case 25: {
        // Quotients of many digits sorted, grouped, partitioned by, taken
        // MIN/MAX of, made DISTINCT, counted DISTINCT, in UNION, INTERSECT and
        // MINUS and looked up IN a subquery, where values that differ only
        // past 15 digits stay apart.
        const QString q = manyDigits(depth);
        switch (pick(8)) {
        case 0: return QStringLiteral("SELECT v.id, TO_CHAR(%1) AS e FROM kavro.teste_valor v ORDER BY %1 DESC, v.id").arg(q);
        case 1:
            return QStringLiteral("SELECT TO_CHAR(%1) AS e, COUNT(*) AS n FROM kavro.teste_valor v GROUP BY %1 ORDER BY %1").arg(q);
        case 2:
            return QStringLiteral("SELECT v.g, TO_CHAR(MIN(%1)) AS mi, MAX(%1) * 3 AS ma FROM kavro.teste_valor v GROUP BY v.g "
                                  "ORDER BY v.g")
                .arg(q);
        case 3:
            return QStringLiteral("SELECT v.id, COUNT(*) OVER (PARTITION BY %1) AS n FROM kavro.teste_valor v ORDER BY v.id").arg(q);
        case 4: return QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT DISTINCT %1 AS e, v.g FROM kavro.teste_valor v)").arg(q);
        case 5: return QStringLiteral("SELECT v.g, COUNT(DISTINCT %1) AS n FROM kavro.teste_valor v GROUP BY v.g ORDER BY v.g").arg(q);
        case 6: {
            static const char* const operators[] = {"UNION", "INTERSECT", "MINUS", "UNION ALL"};
            return QStringLiteral("SELECT %1 AS e FROM kavro.teste_valor v %2 SELECT %3 FROM kavro.teste_valor v ORDER BY 1")
                .arg(q, one(operators), chance(50) ? manyDigits(depth) : number(depth - 1));
        }
        default:
            return QStringLiteral("SELECT x.id FROM (SELECT v.id, %1 AS e FROM kavro.teste_valor v) x WHERE x.e %2IN "
                                  "(SELECT y.e FROM (SELECT v.id, %3 AS e FROM kavro.teste_valor v) y WHERE y.id %4 x.id) "
                                  "ORDER BY x.id")
                .arg(q, chance(30) ? QStringLiteral("NOT ") : QString(), manyDigits(depth), chance(50) ? "<>" : "<=");
        }
    }
    default:
        return QStringLiteral("SELECT v.id, %1 AS e FROM kavro.teste_valor v ORDER BY e, v.id").arg(anyExpr(depth));
    }
}

} // namespace difftest

// NUMBER: exact decimal arithmetic and the numeric functions. Expected values
// are the examples of the Oracle SQL Language Reference (function named in
// each row) or follow directly from the rules it states there.

#include "oracle_test_support.h"

#include "platform/data/oracle/lib/number.h"

#include <QtTest>

#include <cmath>

using namespace kavro::oracle;
using namespace kavro::oracle::test;

namespace {

// Maps an operator or function name from a data row to the two-argument Number operation. A name
// it does not know aborts the whole run through qFatal, so a misspelt row cannot pass as a wrong
// result.
Number apply(const QString& op, const Number& a, const Number& b)
{
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "*") return a * b;
    if (op == "/") return a / b;
    if (op == "ROUND") return round(a, b);
    if (op == "TRUNC") return trunc(a, b);
    if (op == "MOD") return mod(a, b);
    if (op == "REMAINDER") return remainder(a, b);
    if (op == "POWER") return power(a, b);
    if (op == "LOG") return log(a, b);
    qFatal("unknown operation %s", qPrintable(op));
}

// One-argument counterpart. Here ROUND and TRUNC take no places argument and "-" is negation, so
// the same name means a different call depending on which table the row sits in.
Number apply(const QString& op, const Number& a)
{
    if (op == "ROUND") return round(a);
    if (op == "TRUNC") return trunc(a);
    if (op == "CEIL") return ceil(a);
    if (op == "FLOOR") return floor(a);
    if (op == "ABS") return abs(a);
    if (op == "SIGN") return sign(a);
    if (op == "SQRT") return sqrt(a);
    if (op == "EXP") return exp(a);
    if (op == "LN") return ln(a);
    if (op == "-") return -a;
    qFatal("unknown operation %s", qPrintable(op));
}

} // namespace

// Each data-driven slot runs once per row that its _data partner adds, reading the columns back
// with QFETCH; the other slots are single checks.
class TestOracleNumber : public QObject {
    Q_OBJECT
private slots:
    void binary_data();
    void binary();
    void unary_data();
    void unary();
    void errors_data();
    void errors();
    void divisionKeepsOraclePrecision();
    void comparisonIgnoresScale_data();
    void comparisonIgnoresScale();
    void sumAndAverageAreExact();
    void emptySumIsNull();
    void textIn_data();
    void textIn();
    void doubles_data();
    void doubles();
    void integerArguments();
    void encodedBytesKeepTheExactValue();
};

// All values are text: num parses operands exactly and results are compared as rendered by text,
// which writes no leading zero (.3, not 0.3), so expected strings must use that form.
void TestOracleNumber::binary_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");
    // Arithmetic Operators: NUMBER is decimal, so these are exact.
    QTest::newRow("0.1 + 0.2") << "0.1" << "+" << "0.2" << ".3";
    QTest::newRow("10 * 0.1") << "10" << "*" << "0.1" << "1";
    QTest::newRow("10.1 + 10.2 equals 10.05 + 10.25") << "10.1" << "+" << "10.2" << "20.3";
    QTest::newRow("1.1 * 1.1") << "1.1" << "*" << "1.1" << "1.21";
    QTest::newRow("1/4 is not integer division") << "1" << "/" << "4" << ".25";
    QTest::newRow("negative difference") << "2.5" << "-" << "7.75" << "-5.25";
    QTest::newRow("cancelling to zero") << "123.456" << "-" << "123.456" << "0";
    QTest::newRow("carry through nines") << "99999999999999999999" << "+" << "1" << "100000000000000000000";
    // Twenty base-100 digits hold this 40-digit product exactly.
    QTest::newRow("forty-digit product") << "99999999999999999999" << "*" << "99999999999999999999"
                                         << "9999999999999999999800000000000000000001";
    // 1e-60 lies far below the last digit that 1 + 1e-60 can keep, so the result rounds back to
    // exactly 1 instead of growing.
    QTest::newRow("a tiny addend below the precision") << "1" << "+" << "1e-60" << "1";
    QTest::newRow("a tiny subtrahend below the precision") << "1" << "-" << "1e-60" << "1";
    QTest::newRow("weights in kilograms") << "18234.125" << "+" << "0.875" << "18235";
    // ROUND (number): "ROUND(15.193,1)" = 15.2, "ROUND(15.193,-1)" = 20.
    QTest::newRow("ROUND(15.193, 1)") << "15.193" << "ROUND" << "1" << "15.2";
    QTest::newRow("ROUND(15.193, -1)") << "15.193" << "ROUND" << "-1" << "20";
    QTest::newRow("ROUND(1234.5678, -2)") << "1234.5678" << "ROUND" << "-2" << "1200";
    // Decimal input makes -1.005 an exact half at two places, so rounding away from zero gives
    // -1.01.
    QTest::newRow("ROUND(-1.005, 2) away from zero") << "-1.005" << "ROUND" << "2" << "-1.01";
    QTest::newRow("ROUND(5, -1) up to 10") << "5" << "ROUND" << "-1" << "10";
    // The places argument 1.9 is truncated to 1, not rounded to 2, before the value is rounded.
    QTest::newRow("ROUND places truncated to an integer") << "15.193" << "ROUND" << "1.9" << "15.2";
    // TRUNC (number): "TRUNC(15.79,1)" = 15.7, "TRUNC(15.79,-1)" = 10.
    QTest::newRow("TRUNC(15.79, 1)") << "15.79" << "TRUNC" << "1" << "15.7";
    QTest::newRow("TRUNC(15.79, -1)") << "15.79" << "TRUNC" << "-1" << "10";
    QTest::newRow("TRUNC(-15.79, 1)") << "-15.79" << "TRUNC" << "1" << "-15.7";
    // MOD: the documented table of MOD against the classical modulus.
    QTest::newRow("MOD(11, 4)") << "11" << "MOD" << "4" << "3";
    // The result takes the sign of the dividend: 11 by -4 gives 3, and -11 by 4 gives -3.
    QTest::newRow("MOD(11, -4)") << "11" << "MOD" << "-4" << "3";
    QTest::newRow("MOD(-11, 4)") << "-11" << "MOD" << "4" << "-3";
    QTest::newRow("MOD(-11, -4)") << "-11" << "MOD" << "-4" << "-3";
    // A zero divisor is no error for MOD: the dividend comes back, whereas REMAINDER by 0 raises
    // in errors_data.
    QTest::newRow("MOD(11, 0) returns 11") << "11" << "MOD" << "0" << "11";
    QTest::newRow("MOD of decimals") << "5.5" << "MOD" << "2" << "1.5";
    // REMAINDER: n2 - n1 × N, N the integer nearest n2/n1.
    QTest::newRow("REMAINDER(11, 4)") << "11" << "REMAINDER" << "4" << "-1";
    QTest::newRow("REMAINDER(-11, 4)") << "-11" << "REMAINDER" << "4" << "1";
    QTest::newRow("REMAINDER(10, 3)") << "10" << "REMAINDER" << "3" << "1";
    // POWER: "POWER(3,2)" = 9.
    QTest::newRow("POWER(3, 2)") << "3" << "POWER" << "2" << "9";
    // 2^100 has 31 digits, within the forty digits kept, so the power is exact rather than
    // rounded.
    QTest::newRow("POWER(2, 100) exact") << "2" << "POWER" << "100" << "1267650600228229401496703205376";
    QTest::newRow("POWER(2, -2)") << "2" << "POWER" << "-2" << ".25";
    QTest::newRow("POWER(-2, 3)") << "-2" << "POWER" << "3" << "-8";
    // A fractional exponent works for a non-negative base; a negative base with 0.5 raises in
    // errors_data.
    QTest::newRow("POWER(4, 0.5)") << "4" << "POWER" << "0.5" << "2";
    QTest::newRow("POWER(0, 0)") << "0" << "POWER" << "0" << "1";
    // LOG: "LOG(10,100)" = 2.
    QTest::newRow("LOG(10, 100)") << "10" << "LOG" << "100" << "2";
    QTest::newRow("LOG(2, 8)") << "2" << "LOG" << "8" << "3";
}

void TestOracleNumber::binary()
{
    QFETCH(QString, a);
    QFETCH(QString, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    // Operands go through num and the result through text, so a result equal in value but written
    // differently fails this check.
    QCOMPARE(text(apply(op, num(qPrintable(a)), num(qPrintable(b)))), expected);
}

void TestOracleNumber::unary_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("expected");
    // Halves round away from zero on both sides: 2.5 to 3 and -2.5 to -3.
    QTest::newRow("ROUND(2.5) away from zero") << "ROUND" << "2.5" << "3";
    QTest::newRow("ROUND(-2.5) away from zero") << "ROUND" << "-2.5" << "-3";
    // TRUNC goes toward zero, so -2.7 gives -2, unlike FLOOR(-15.7) below, which gives -16.
    QTest::newRow("TRUNC(-2.7)") << "TRUNC" << "-2.7" << "-2";
    // CEIL: "CEIL(15.7)" = 16; FLOOR: "FLOOR(15.7)" = 15.
    QTest::newRow("CEIL(15.7)") << "CEIL" << "15.7" << "16";
    QTest::newRow("CEIL(-15.7)") << "CEIL" << "-15.7" << "-15";
    QTest::newRow("CEIL(16)") << "CEIL" << "16" << "16";
    QTest::newRow("FLOOR(15.7)") << "FLOOR" << "15.7" << "15";
    QTest::newRow("FLOOR(-15.7)") << "FLOOR" << "-15.7" << "-16";
    // ABS: "ABS(-15)" = 15; SIGN: "SIGN(-15)" = -1.
    QTest::newRow("ABS(-15)") << "ABS" << "-15" << "15";
    QTest::newRow("SIGN(-15)") << "SIGN" << "-15" << "-1";
    QTest::newRow("SIGN(0)") << "SIGN" << "0" << "0";
    QTest::newRow("SIGN(0.001)") << "SIGN" << "0.001" << "1";
    // SQRT, EXP, LN: the reference's examples, to Oracle's full precision.
    QTest::newRow("SQRT(26)") << "SQRT" << "26" << "5.09901951359278483002822410902278198956";
    QTest::newRow("SQRT(2.25)") << "SQRT" << "2.25" << "1.5";
    QTest::newRow("EXP(4)") << "EXP" << "4" << "54.59815003314423907811026120286087840279";
    QTest::newRow("EXP(0)") << "EXP" << "0" << "1";
    // The reference prints LN(95) = 4.55387689160054083460978676511404117675;
    // the exact value is 4.553876891600540834609786765114041176762…, so
    // Oracle's last digit is one unit low: allowed here, not copied.
    QTest::newRow("LN(95) within a unit of the last digit") << "LN" << "95" << "4.55387689160054083460978676511404117675";
    QTest::newRow("LN(1)") << "LN" << "1" << "0";
    QTest::newRow("negation") << "-" << "-0.5" << ".5";
}

void TestOracleNumber::unary()
{
    QFETCH(QString, op);
    QFETCH(QString, a);
    QFETCH(QString, expected);
    const Number actual = apply(op, num(qPrintable(a)));
    // Only rows whose tag contains "within a unit" are checked by value, allowing a difference up
    // to 1e-38, one unit of the 38th decimal. Renaming such a row would turn it back into an exact
    // text comparison.
    if (QByteArray(QTest::currentDataTag()).contains("within a unit"))
        QVERIFY2(abs(actual - num(qPrintable(expected))) <= num("1e-38"), qPrintable(text(actual)));
    else
        QCOMPARE(text(actual), expected);
}

void TestOracleNumber::errors_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("code");   // -1: an Oracle error whose number the reference leaves open
    QTest::newRow("1/0") << "/" << "1" << "0" << 1476;
    QTest::newRow("0/0") << "/" << "0" << "0" << 1476;
    // 1e125 × 100 = 1e127, beyond the largest magnitude the type holds, so the product raises
    // rather than being rounded.
    QTest::newRow("overflow past 1E126") << "*" << "1e125" << "100" << 1426;
    QTest::newRow("REMAINDER by 0") << "REMAINDER" << "1" << "0" << -1;
    // No power of 1 equals 10, so LOG with base 1 has no result and raises.
    QTest::newRow("LOG base 1") << "LOG" << "1" << "10" << -1;
    QTest::newRow("LOG of 0") << "LOG" << "10" << "0" << -1;
    QTest::newRow("POWER(-8, 0.5) needs an integer exponent") << "POWER" << "-8" << "0.5" << -1;
}

void TestOracleNumber::errors()
{
    QFETCH(QString, op);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, code);
    // oraCode runs the lambda and reports the error number raised inside it. The -1 rows rely on
    // it returning 0 when nothing is raised.
    const int raised = oraCode([&] { apply(op, num(qPrintable(a)), num(qPrintable(b))); });
    if (code < 0)
        QVERIFY(raised != 0);
    else
        QCOMPARE(raised, code);
}

void TestOracleNumber::divisionKeepsOraclePrecision()
{
    // Twenty base-100 digits: 1/3 keeps forty threes, 2/3 rounds its last up.
    QCOMPARE(text(Number(1) / Number(3)), "." + QString(40, '3'));
    QCOMPARE(text(Number(2) / Number(3)), "." + QString(39, '6') + "7");
    // A leading base-100 digit of one decimal digit leaves 39.
    QCOMPARE(text(Number(10) / Number(3)), "3." + QString(38, '3'));
    // Out-of-domain arguments raise 1428, while a too-large result raises 1426. A too-small
    // result, as with EXP(-400) below, is 0 without any error.
    QCOMPARE(oraCode([] { (void)sqrt(Number(-1)); }), 1428);
    QCOMPARE(oraCode([] { (void)ln(Number(0)); }), 1428);
    QCOMPARE(oraCode([] { (void)exp(Number(300)); }), 1426);
    // EXP(-400) is near 1e-174, under the 1E-130 bottom of the range.
    QCOMPARE(text(exp(Number(-400))), "0");
    // Results below 1E-130 become 0.
    QCOMPARE(text(num("1e-100") * num("1e-100")), "0");
}

void TestOracleNumber::comparisonIgnoresScale_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // order is the sign of comparing a with b: -1, 0 or 1.
    QTest::addColumn<int>("order");
    QTest::newRow("1.0 = 1") << "1.0" << "1" << 0;
    QTest::newRow("-0 = 0") << "-0" << "0" << 0;
    QTest::newRow("0.1 < 0.10001") << "0.1" << "0.10001" << -1;
    QTest::newRow("-2 < -1") << "-2" << "-1" << -1;
    QTest::newRow("100 > 99.99") << "100" << "99.99" << 1;
    QTest::newRow("-0.001 < 0") << "-0.001" << "0" << -1;
    // Results below 1e-130 become 0, so 1e-130 is the smallest magnitude still kept, and it must
    // still order above zero.
    QTest::newRow("1e-130 > 0") << "1e-130" << "0" << 1;
}

void TestOracleNumber::comparisonIgnoresScale()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto c = num(qPrintable(a)) <=> num(qPrintable(b));
    // A three-way result can only be compared with 0, so it is mapped to -1, 0 or 1 first. The
    // next check makes == agree with it, so 1.0 == 1 holds despite the different scale.
    QCOMPARE(c < 0 ? -1 : c > 0 ? 1 : 0, order);
    QCOMPARE(num(qPrintable(a)) == num(qPrintable(b)), order == 0);
}

void TestOracleNumber::sumAndAverageAreExact()
{
    // AVG of ten 0,1 is 0,1 and their SUM 1; a window taking rows out again.
    NumberSum s;
    // Ten exact additions of 0.1 reach exactly 1, which adding binary doubles would miss.
    for (int i = 0; i < 10; ++i)
        s.add(num("0.1"));
    QCOMPARE(text(*s.sum()), "1");
    QCOMPARE(text(*s.average()), ".1");
    // remove takes one value back out, as a moving window frame does, and count follows: 10 rows
    // become 9 and the sum .9.
    s.remove(num("0.1"));
    QCOMPARE(s.count(), 9);
    QCOMPARE(text(*s.sum()), ".9");
    // AVG of 1, 2 and 2: 5/3 to Oracle's precision.
    NumberSum t;
    for (const char* v : {"1", "2", "2"})
        t.add(num(v));
    // 5/3 has a leading base-100 digit of 1, one decimal digit, so it keeps 39 digits: 1, 37 sixes
    // and a final 7 rounded up.
    QCOMPARE(text(*t.average()), "1." + QString(37, '6') + "7");
}

void TestOracleNumber::emptySumIsNull()
{
    // Zeroed memory is an empty sum (SQLite's aggregate context).
    alignas(NumberSum) unsigned char raw[sizeof(NumberSum)] = {};
    const NumberSum* s = reinterpret_cast<const NumberSum*>(raw);
    QVERIFY(!s->sum());
    QVERIFY(!s->average());
    // Adding and then removing the same value empties the sum again: it is NULL, not 0, like the
    // zero-filled one.
    NumberSum t;
    t.add(Number(5));
    t.remove(Number(5));
    QVERIFY(!t.sum());
}

void TestOracleNumber::textIn_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");   // empty: not a number
    QTest::newRow("blanks around") << "  12  " << "12";
    QTest::newRow("plus sign") << "+7" << "7";
    QTest::newRow("leading decimal mark") << "-.5" << "-.5";
    QTest::newRow("trailing decimal mark") << "5." << "5";
    QTest::newRow("leading zeros") << "000.0100" << ".01";
    QTest::newRow("exponent") << "1.5E3" << "1500";
    QTest::newRow("negative exponent") << "25e-3" << ".025";
    // The 46 digits are cut to the 39 that a leading base-100 digit of 1 allows. The next digit is
    // 0, so the last kept 9 stays.
    QTest::newRow("rounded to the precision")
        << "1.23456789012345678901234567890123456789012345" << "1.23456789012345678901234567890123456789";
    QTest::newRow("inner blank") << "1 2" << "";
    QTest::newRow("two marks") << "1.2.3" << "";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("sign alone") << "-" << "";
    QTest::newRow("mark alone") << "." << "";
    QTest::newRow("exponent without digits") << "1e" << "";
    QTest::newRow("exponent alone") << "e5" << "";
    // The group separator is refused like any other stray character.
    QTest::newRow("group separator") << "1,000" << "";
}

void TestOracleNumber::textIn()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const auto n = Number::fromText(input.toStdString());
    QCOMPARE(n ? text(*n) : QString(), expected);
}

void TestOracleNumber::doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.1 is the decimal it was written as") << 0.1 << ".1";
    // 0.1 + 0.2 as a double lies slightly above 0.3, yet the expected text is .3, so fromDouble
    // keeps fewer digits than the double holds.
    QTest::newRow("binary sum noise is dropped") << 0.1 + 0.2 << ".3";
    QTest::newRow("weight") << 1234.567 << "1234.567";
    QTest::newRow("integer") << 42.0 << "42";
    QTest::newRow("negative") << -0.25 << "-.25";
    QTest::newRow("large") << 1e20 << "100000000000000000000";
}

void TestOracleNumber::doubles()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    const Number n = Number::fromDouble(value);
    QCOMPARE(text(n), expected);
    // The decimal must also convert back to the double that parsing the expected text gives, so
    // the pair round-trips.
    QCOMPARE(n.toDouble(), std::stod(expected.toStdString()));
}

void TestOracleNumber::integerArguments()
{
    // toIntClamped truncates toward zero on both sides and clamps out-of-range values, so 1e30
    // becomes INT_MAX.
    QCOMPARE(num("2.9").toIntClamped(), 2);
    QCOMPARE(num("-2.9").toIntClamped(), -2);
    QCOMPARE(num("1e30").toIntClamped(), INT_MAX);
    // toInt64 covers the full signed range: its minimum converts, and one past its maximum gives
    // an empty result.
    QCOMPARE(*num("-9223372036854775808").toInt64(), std::numeric_limits<std::int64_t>::min());
    QVERIFY(!num("9223372036854775808").toInt64());
    QCOMPARE((Number(1) / Number(3)).toDouble(), 1.0 / 3.0);
    // NaN raises 1722 and infinity raises 1426, rather than producing a Number.
    QCOMPARE(oraCode([] { (void)Number::fromDouble(std::nan("")); }), 1722);
    QCOMPARE(oraCode([] { (void)Number::fromDouble(INFINITY); }), 1426);
}

void TestOracleNumber::encodedBytesKeepTheExactValue()
{
    unsigned char bytes[Number::kMaxEncoded];
    // The values cover a forty-digit fraction, a negative, zero (the default Number), and both
    // ends of the range, 1e-130 and 9.99e125. Each must fit kMaxEncoded and decode to the same
    // text.
    for (const Number& n : {Number(1) / Number(3), num("-1234.5678"), Number(), num("1e-130"), num("9.99e125")}) {
        const std::size_t size = n.encode(bytes);
        QVERIFY(size <= Number::kMaxEncoded);
        QCOMPARE(text(*Number::decode(bytes, size)), text(n));
    }
    // Bytes of anything else are refused, not misread.
    const unsigned char junk[] = {1, 0, 0, 2, 0, 5};
    // decode returns an empty result for bytes that are not an encoding, here an arbitrary byte
    // array and the ASCII text abc.
    QVERIFY(!Number::decode(junk, sizeof junk));
    QVERIFY(!Number::decode("abc", 3));
}

QTEST_APPLESS_MAIN(TestOracleNumber)
#include "tst_oracle_number.moc"

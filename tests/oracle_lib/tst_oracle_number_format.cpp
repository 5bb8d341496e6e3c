// Number format models: TO_CHAR(number, fmt), TO_NUMBER(text, fmt) and the
// implicit conversions. Sources: Oracle SQL Language Reference, "Number Format
// Models" (the element table and its restrictions), TO_CHAR (number) and
// TO_NUMBER examples.

#include "oracle_test_support.h"

#include "platform/data/oracle/lib/number_format.h"

#include <QtTest>

using namespace kavro::oracle;
using namespace kavro::oracle::test;

namespace {

// Rows flagged false use Nls{} instead of this, whose G and D print ',' and '.'.
Nls sessionNls() { return Nls::session(); }   // DD/MM/RR, decimal ',', group '.'

// Formats the parsed value with the model and shows a NULL result as "<NULL>", so rows can expect
// NULL as plain text.
QString toCharText(const char* value, const QString& model, const Nls& nls)
{
    const auto r = toChar(num(value), model.toStdString(), nls);
    return r ? QString::fromStdString(*r) : QStringLiteral("<NULL>");
}

} // namespace

class TestOracleNumberFormat : public QObject {
    Q_OBJECT
private slots:
    void toCharNumber_data();
    void toCharNumber();
    void invalidModels_data();
    void invalidModels();
    void toNumber_data();
    void toNumber();
    void implicitConversionUsesTheSessionDecimal_data();
    void implicitConversionUsesTheSessionDecimal();
    void nullsAndTextMinimum();
    void aParsedModelIsReusable();
};

// A row gives the value, the model, whether to use the session settings, and the exact output,
// blanks included.
void TestOracleNumberFormat::toCharNumber_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("session");   // the module's session NLS, else Oracle's defaults
    QTest::addColumn<QString>("expected");
    // 9 and 0: a sign position, leading blanks or zeros, '#' on overflow.
    QTest::newRow("9: leading blank for the sign") << "7" << "999" << false << "   7";
    QTest::newRow("0: leading zeros") << "7" << "0999" << false << " 0007";
    QTest::newRow("9: zero value prints 0") << "0" << "9999" << false << "    0";
    QTest::newRow("9: rounds to the model") << "123.456" << "999.99" << false << " 123.46";
    QTest::newRow("9: negative") << "-123.456" << "999.999" << false << "-123.456";
    QTest::newRow("0 after the mark: trailing zeros") << "1.5" << "9.000" << false << " 1.500";
    // The width is one sign position plus three digits, four in all, so a value needing four
    // digits prints as four '#'.
    QTest::newRow("overflow fills the width with #") << "1234" << "999" << false << "####";
    // 999.96 rounds at one decimal to 1000.0, which needs four integer digits. The width, sign
    // plus 999.9, is six, hence six '#'.
    QTest::newRow("overflow after rounding") << "999.96" << "999.9" << false << "######";
    // , . are literal; G D take the session's characters.
    QTest::newRow(", and . literal") << "1234567.891" << "9,999,999.99" << true << " 1,234,567.89";
    // Under the session, G prints '.' and D prints ',', the reverse of the literal , and . row
    // above.
    QTest::newRow("G and D under the session") << "1234567.891" << "9G999G999D99" << true << " 1.234.567,89";
    QTest::newRow("G and D by default") << "1234567.891" << "9G999G999D99" << false << " 1,234,567.89";
    // A group separator before the first printed digit becomes a blank, keeping the width: sign,
    // four digits and G give six characters.
    QTest::newRow("group blank before the first digit") << "12" << "9G999" << true << "    12";
    // FM: no padding; trailing zeros of 9 places dropped, the mark kept.
    QTest::newRow("FM weight") << "1234.5" << "FM999G999G990D000" << true << "1.234,500";
    QTest::newRow("FM drops 9-place zeros") << "1.5" << "FM9D99" << false << "1.5";
    QTest::newRow("FM keeps the mark") << "1" << "FM9D99" << false << "1.";
    QTest::newRow("FM .66 without a leading 0") << "0.66" << "FM99.99" << false << ".66";
    // The 0 before the mark forces the leading zero, and the 0 after it keeps the trailing zero
    // that FM would drop from a 9.
    QTest::newRow("FM 0.60 with 90.90") << "0.60" << "FM90.90" << false << "0.60";
    // "If n is negative, then the sign is applied after the format is applied.
    // Thus TO_CHAR(-1, '$9') returns -$1, rather than $-1."
    QTest::newRow("-$1") << "-1" << "$9" << false << "-$1";
    QTest::newRow("$ with groups") << "2304.25" << "$9,999.99" << false << " $2,304.25";
    // TO_CHAR (number) example: L99G999D99MI with NLS_NUMERIC_CHARACTERS ',.'
    // and NLS_CURRENCY 'AusDollars' gives AusDollars10.000,00-.
    QTest::newRow("L G D MI (reference example)") << "-10000" << "L99G999D99MI" << true << "AusDollars10.000,00-";
    // Rows flagged false fall back to Nls{}, whose currency prints '$'.
    QTest::newRow("FM L") << "123.45" << "FML999.99" << false << "$123.45";
    // S, MI, PR.
    QTest::newRow("S leading positive") << "123.45" << "S9999.99" << false << " +123.45";
    // A trailing S takes the sign position itself, so no leading blank is printed.
    QTest::newRow("S trailing") << "1234567890" << "9999999999S" << false << "1234567890+";
    QTest::newRow("S trailing negative") << "-1234567890" << "9999999999S" << false << "1234567890-";
    QTest::newRow("MI negative") << "-123.45" << "9999.99MI" << false << " 123.45-";
    QTest::newRow("MI positive leaves a blank") << "123.45" << "9999.99MI" << false << " 123.45 ";
    QTest::newRow("PR negative") << "-123.45" << "9999.99PR" << false << " <123.45>";
    // For a positive value the bracket places stay as blanks, one on each side, next to the blank
    // of the unused 9.
    QTest::newRow("PR positive") << "123.45" << "9999.99PR" << false << "  123.45 ";
    // V multiplies by 10 to the number of 9s after it.
    QTest::newRow("V") << "123.45" << "999V99" << false << " 12345";
    // 1.235 × 100 = 123.5, which rounds to 124.
    QTest::newRow("V rounds") << "1.235" << "9V99" << false << " 124";
    // EEEE, TM, TME, RN, X.
    QTest::newRow("FM EEEE") << "123.456" << "FM9.9EEEE" << false << "1.2E+02";
    QTest::newRow("FM EEEE negative exponent") << "0.000123" << "FM9.99EEEE" << false << "1.23E-04";
    // TM9 writes the value with no padding, using the session's decimal comma.
    QTest::newRow("TM9 is the text minimum") << "1234.5" << "TM9" << true << "1234,5";
    QTest::newRow("TM") << "-0.5" << "tm" << false << "-.5";
    QTest::newRow("TME") << "1234.5" << "TME" << false << "1.2345E+03";
    QTest::newRow("FM RN") << "1999" << "FMRN" << false << "MCMXCIX";
    QTest::newRow("FM rn lower case") << "4" << "FMrn" << false << "iv";
    QTest::newRow("FM XX") << "255" << "FMXX" << false << "FF";
    QTest::newRow("FM xx lower case") << "255" << "FMxx" << false << "ff";
    // The value is rounded to an integer first: 14.5 becomes 15, which is F.
    QTest::newRow("XX rounds") << "14.5" << "FMX" << false << "F";
}

void TestOracleNumberFormat::toCharNumber()
{
    QFETCH(QString, value);
    QFETCH(QString, model);
    QFETCH(bool, session);
    QFETCH(QString, expected);
    Nls nls = session ? sessionNls() : Nls{};
    // Only rows tagged "reference example" get the currency from that example; every other row
    // keeps the currency of its Nls.
    if (QByteArray(QTest::currentDataTag()).contains("reference example"))
        nls.currency = "AusDollars";
    QCOMPARE(toCharText(qPrintable(value), model, nls), expected);
}

void TestOracleNumberFormat::invalidModels_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("unknown letter") << "99X9";
    QTest::newRow("two decimal characters") << "9D9D9";
    QTest::newRow("group after the decimal") << "9D9G9";
    QTest::newRow("comma begins the model") << ",999";
    QTest::newRow("two periods") << "9.9.9";
    QTest::newRow("MI not at the end") << "MI999";
    QTest::newRow("S in the middle") << "99S99";
    QTest::newRow("no digits") << "$";
    QTest::newRow("date element") << "DD";
    QTest::newRow("TM followed by more") << "TM99";
}

void TestOracleNumberFormat::invalidModels()
{
    QFETCH(QString, model);
    // parse alone must raise 1481, with no value formatted, so the error comes from the model
    // itself.
    QCOMPARE(oraCode([&] { (void)NumberFormat::parse(model.toStdString()); }), 1481);
}

void TestOracleNumberFormat::toNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("session");
    QTest::addColumn<QString>("expected");   // a number, or ORA-nnnnn
    // "The number format model for the string '$2,304.25' is '$9,999.99'."
    QTest::newRow("$9,999.99") << "$2,304.25" << "$9,999.99" << false << "2304.25";
    // TO_NUMBER example: '-AusDollars100' with L9G999D99 and AusDollars is -100.
    QTest::newRow("L with a sign (reference example)") << "-AusDollars100" << "L9G999D99" << true << "-100";
    QTest::newRow("G D under the session") << "1.234,5" << "9G999D99" << true << "1234.5";
    QTest::newRow("fewer digits than the model") << "12" << "9999" << false << "12";
    QTest::newRow("trailing MI") << "12-" << "99MI" << false << "-12";
    QTest::newRow("PR brackets") << "<12>" << "99PR" << false << "-12";
    QTest::newRow("hex") << "ff" << "XX" << false << "255";
    QTest::newRow("scientific") << "1.2E+03" << "9.9EEEE" << false << "1200";
    // Extra integer digits, extra decimals, stray letters, and a '.' where the session's D expects
    // ',' all raise 1722 rather than being read loosely.
    QTest::newRow("too many integer digits") << "1234" << "99" << false << "ORA-01722";
    QTest::newRow("too many decimals") << "1.234" << "9.99" << false << "ORA-01722";
    QTest::newRow("a letter") << "12a" << "999" << false << "ORA-01722";
    QTest::newRow("wrong decimal character") << "1.5" << "9D9" << true << "ORA-01722";
}

void TestOracleNumberFormat::toNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, model);
    QFETCH(bool, session);
    QFETCH(QString, expected);
    Nls nls = session ? sessionNls() : Nls{};
    if (QByteArray(QTest::currentDataTag()).contains("reference example"))
        nls.currency = "AusDollars";
    QString actual;
    try {
        // test:: and kavro::oracle:: are spelled out because the local text and this slot's own
        // name toNumber hide the free functions.
        actual = test::text(*kavro::oracle::toNumber(text.toStdString(), model.toStdString(), nls));
    } catch (const Error& e) {
        // Only the first nine characters are kept, the length of "ORA-01722", so the error message
        // must start with its code.
        actual = QString::fromLatin1(e.what()).left(9);
    }
    QCOMPARE(actual, expected);
}

void TestOracleNumberFormat::implicitConversionUsesTheSessionDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("session");
    QTest::addColumn<QString>("expected");
    // With no model, conversion reads the session's decimal character: ',' under the session and
    // '.' by default. The other character raises.
    QTest::newRow("'1,5' under a decimal comma") << "1,5" << true << "1.5";
    QTest::newRow("'1.5' under a decimal comma") << "1.5" << true << "ORA-01722";
    QTest::newRow("'1.5' by default") << "1.5" << false << "1.5";
    QTest::newRow("'1,5' by default") << "1,5" << false << "ORA-01722";
    // TO_CHAR (number) example: TO_CHAR('01110' + 1) is 1111.
    QTest::newRow("'01110'") << "01110" << false << "1110";
    QTest::newRow("blanks around") << " 42 " << true << "42";
    QTest::newRow("not a number") << "abc" << true << "ORA-01722";
    // The exponent still works with a decimal comma: 1,5E2 is 1.5 × 100 = 150.
    QTest::newRow("exponent") << "1,5E2" << true << "150";
}

void TestOracleNumberFormat::implicitConversionUsesTheSessionDecimal()
{
    QFETCH(QString, text);
    QFETCH(bool, session);
    QFETCH(QString, expected);
    QString actual;
    try {
        // std::nullopt passes no model at all, which selects implicit conversion. An empty model
        // is a different case, see nullsAndTextMinimum.
        actual = test::text(*kavro::oracle::toNumber(text.toStdString(), std::nullopt, session ? sessionNls() : Nls{}));
    } catch (const Error& e) {
        actual = QString::fromLatin1(e.what()).left(9);
    }
    QCOMPARE(actual, expected);
}

void TestOracleNumberFormat::nullsAndTextMinimum()
{
    // '' is NULL: as the text, and as the model.
    QVERIFY(!kavro::oracle::toNumber("", std::nullopt, Nls{}));
    // An empty string_view is the model '', which is NULL, so the result is NULL. std::nullopt
    // instead means no model and formats as TM9.
    QVERIFY(!kavro::oracle::toNumber("12", std::string_view(), Nls{}));
    QVERIFY(!toChar(Number(1), std::string_view(), Nls{}));
    // B: a zero value under FM leaves no text at all, which is NULL.
    QVERIFY(!toChar(Number(0), std::string_view("FMB999"), Nls{}));
    // No model: the TM9 text with the session's decimal character.
    QCOMPARE(*toChar(num("-1234.5"), std::nullopt, sessionNls()), std::string("-1234,5"));
    // Default settings use '.' for the decimal, and 1/8 = .125 exactly.
    QCOMPARE(*toChar(Number(1) / Number(8), std::nullopt, Nls{}), std::string(".125"));
}

void TestOracleNumberFormat::aParsedModelIsReusable()
{
    // The model is parsed once, then used to format three values and to read one back.
    const NumberFormat f = NumberFormat::parse("FM999G990D00");
    const Nls nls = sessionNls();
    std::string out;
    for (const char* v : {"0.5", "1234.567", "-2"}) {
        // format appends to out without clearing it, so the three results accumulate with the '|'
        // separators.
        f.format(num(v), nls, out);
        out += '|';
    }
    // 0.5 keeps its zero because of the 0 before D. 1234.567 rounds to two decimals, -2 gets both
    // forced decimals, and FM removes the padding.
    QCOMPARE(QString::fromStdString(out), "0,50|1.234,57|-2,00|");
    // read parses with the same model and settings, undoing the group and decimal characters.
    QCOMPARE(text(f.read("1.234,57", nls)), "1234.57");
}

QTEST_APPLESS_MAIN(TestOracleNumberFormat)
#include "tst_oracle_number_format.moc"

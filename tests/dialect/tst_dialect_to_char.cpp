// TO_CHAR for numbers and dates and the Julian-day conversions.

#include "platform/data/oracle/lib/to_char.h"

#include <QtTest>

#include <cmath>

using namespace kavro::oracle;

// Each slot with a _data twin is data-driven: the twin adds named rows whose columns the slot
// reads back with QFETCH, so one slot body runs once per row.
class TestDialectToChar : public QObject {
    Q_OBJECT
private slots:
    void number_data();
    void number();
    void invalidNumberFormatGivesNull();
    void date_data();
    void date();
    void julianDayMatchesSqlite_data();
    void julianDayMatchesSqlite();
    void julianDayRoundTripsToTheMillisecond();
    void invalidDateTimes();
};

void TestDialectToChar::number_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("expected");
    // Rows carry only the session decimal character; number() derives the group character from it.
    const QChar dot('.'), comma(',');

    // Company codes in the company list: a sign position, # on overflow.
    QTest::newRow("07 keeps the sign blank") << 7.0 << "09" << dot << " 07";
    // "09" has two digit places plus a leading sign place, so the width is 3; 100 needs three
    // digits and every place prints as '#'.
    QTest::newRow("three digits overflow") << 100.0 << "09" << dot << "###";
    QTest::newRow("negative takes the sign position") << -7.0 << "09" << dot << "-07";
    // Width 4 here is one sign place plus three digit places, so 7 gets three leading blanks.
    QTest::newRow("nines pad with blanks") << 7.0 << "999" << dot << "   7";
    QTest::newRow("zero under nines prints 0") << 0.0 << "999" << dot << "   0";
    // With no 0 before D no integer digit is forced, so the width is 1 sign + 3 digits + 1 mark +
    // 2 fraction = 7: four blanks, then ".50".
    QTest::newRow("fraction only under nines") << 0.5 << "999D99" << dot << "    .50";
    // Net weights: fill mode, session group and decimal characters.
    QTest::newRow("weight with session characters") << 1234.5 << "FM999G999G999G990D990" << comma << "1.234,500";
    QTest::newRow("weight in millions") << 1234567.891 << "FM999G999G999G990D990" << comma << "1.234.567,891";
    QTest::newRow("weight below one") << 0.5 << "FM999G999G999G990D990" << comma << "0,500";
    QTest::newRow("negative weight") << -1234.5 << "FM999G990D00" << comma << "-1.234,50";
    // The width is 1 sign + 4 digits + 1 group = 6, and a group mark before the first printed
    // digit becomes a blank.
    QTest::newRow("group blank before the first digit") << 12.0 << "9G999" << comma << "    12";
    // Five digits do not fit four places, so all six characters of the width become '#'.
    QTest::newRow("group overflow fills the width") << 99999.0 << "9G999" << comma << "######";
    QTest::newRow("decimal halves round up") << 1.0005 << "9D999" << dot << " 1.001";
    // Rounding 9.996 to two places carries into a new integer digit, which the 99 places leave
    // room for.
    QTest::newRow("rounding carries") << 9.996 << "FM990D00" << dot << "10.00";
    QTest::newRow("fill mode drops zeros of 9 places") << 1.5 << "FM9D99" << dot << "1.5";
    // Even when fill mode drops every fraction digit, the decimal mark stays.
    QTest::newRow("fill mode keeps the decimal mark") << 1.0 << "FM9D99" << dot << "1.";
    // A literal ',' or '.' in the format prints as written, whatever the decimal column says.
    QTest::newRow("literal marks ignore the session") << 1234.5 << "9,999.9" << comma << " 1,234.5";
    // No format: Oracle's shortest text.
    QTest::newRow("tm9 integer") << 42.0 << "" << comma << "42";
    QTest::newRow("tm9 session decimal") << 1234.5 << "" << comma << "1234,5";
    QTest::newRow("tm9 no leading zero") << -0.5 << "" << dot << "-.5";
    // 0.1 + 0.2 is not exactly 0.3 as a double, so the expected ".3" shows that the noise in the
    // last digits does not reach the text.
    QTest::newRow("tm9 hides binary noise") << 0.1 + 0.2 << "" << dot << ".3";
    QTest::newRow("tm9 large") << 1e20 << "" << dot << "100000000000000000000";
}

void TestDialectToChar::number()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QChar, decimal);
    QFETCH(QString, expected);
    // ',' and '.' swap, so a comma decimal pairs with a '.' group and a dot decimal with a ','
    // group.
    const QChar group = decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    QCOMPARE(toCharNumber(value, format, decimal, group), expected);
}

void TestDialectToChar::invalidNumberFormatGivesNull()
{
    // An unknown element (X), a second D, or a G after D gives a null QString, not an empty one.
    QVERIFY(toCharNumber(1, QStringLiteral("99X9"), '.', ',').isNull());
    QVERIFY(toCharNumber(1, QStringLiteral("9D9D9"), '.', ',').isNull());
    QVERIFY(toCharNumber(1, QStringLiteral("9D9G9"), '.', ',').isNull());
}

void TestDialectToChar::date_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("session format after nls") << "DD/MM/RR" << "13/12/26";
    QTest::newRow("oracle default") << "DD-MON-RR" << "13-DEC-26";
    QTest::newRow("month name follows the case of the format") << "dd-Mon-yyyy" << "13-Dec-2026";
    QTest::newRow("lower-case month") << "mon" << "dec";
    QTest::newRow("24-hour time") << "YYYY-MM-DD HH24:MI:SS" << "2026-12-13 21:45:07";
    // 21:45 on a 12-hour clock is 09:45, and AM in the format prints the PM of the time.
    QTest::newRow("12-hour time") << "HH:MI AM" << "09:45 PM";
    QTest::newRow("quoted text") << "\"Dia\" DD" << "Dia 13";
    QTest::newRow("traceability date") << "YYMMDD" << "261213";
}

void TestDialectToChar::date()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // Every row formats the same instant, 2026-12-13 21:45:07, through its Julian day.
    const double jd = toJulianDay(QDateTime(QDate(2026, 12, 13), QTime(21, 45, 7)));
    QCOMPARE(toCharDate(jd, format), expected);
}

void TestDialectToChar::julianDayMatchesSqlite_data()
{
    // Values of SQLite's julianday() for the same wall-clock times.
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("julianDay");
    // Julian days begin at noon, so midnight falls on a .5.
    QTest::newRow("midnight is .5") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << 2451544.5;
    QTest::newRow("noon is whole") << QDateTime(QDate(2000, 1, 1), QTime(12, 0)) << 2451545.0;
    // 21:45:07 is 78307 s, and 78307 / 86400 = 0.906331018; added to the midnight value 2461387.5,
    // that gives 2461388.406331018.
    QTest::newRow("with seconds") << QDateTime(QDate(2026, 12, 13), QTime(21, 45, 7))
                                  << 2461388.406331018;
}

void TestDialectToChar::julianDayMatchesSqlite()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, julianDay);
    // QCOMPARE on doubles is fuzzy, but the conversion back must give exactly the same QDateTime.
    QCOMPARE(toJulianDay(dateTime), julianDay);
    QCOMPARE(fromJulianDay(julianDay), dateTime);
}

void TestDialectToChar::julianDayRoundTripsToTheMillisecond()
{
    // The dates span 1901 to 2099, and each QDateTime must come back equal to the millisecond
    // after passing through a double.
    for (const QDateTime& dt : {QDateTime(QDate(1901, 2, 28), QTime(23, 59, 59, 999)),
                                QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0, 1)),
                                QDateTime(QDate(2099, 12, 31), QTime(0, 0, 0, 500))})
        QCOMPARE(fromJulianDay(toJulianDay(dt)), dt);
}

void TestDialectToChar::invalidDateTimes()
{
    // An invalid QDateTime gives NaN; NaN and infinity give an invalid QDateTime; and formatting
    // NaN gives an empty string instead of text.
    QVERIFY(std::isnan(toJulianDay(QDateTime())));
    QVERIFY(!fromJulianDay(std::nan("")).isValid());
    QVERIFY(!fromJulianDay(INFINITY).isValid());
    QCOMPARE(toCharDate(std::nan(""), QStringLiteral("DD/MM/RR")), QString());
}

// No QApplication is created, and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_APPLESS_MAIN(TestDialectToChar)
#include "tst_dialect_to_char.moc"

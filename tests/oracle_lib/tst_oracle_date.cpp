// DATE values and the date functions. Sources: Oracle SQL Language Reference,
// "Datetime Data Types" (DATE range, Julian days), the functions ADD_MONTHS,
// LAST_DAY, MONTHS_BETWEEN, NEXT_DAY, ROUND and TRUNC (date) with the table
// "ROUND and TRUNC Date Functions", EXTRACT, and "Datetime/Interval
// Arithmetic" (date ± number, date − date in days).

#include "oracle_test_support.h"

#include "platform/data/oracle/lib/date.h"

#include <QtTest>

using namespace kavro::oracle;
using namespace kavro::oracle::test;

namespace {

Date at(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) { return Date::fromFields(y, m, d, hh, mi, ss); }

QString show(const Date& d)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), d.hour(), d.minute(),
                             d.second());
}

} // namespace

Q_DECLARE_METATYPE(Date)

class TestOracleDate : public QObject {
    Q_OBJECT
private slots:
    void julianDays();
    void oracleCalendarSkipsTenDaysIn1582();
    void invalidFields_data();
    void invalidFields();
    void sqliteJulianDays_data();
    void sqliteJulianDays();
    void qtConversionsKeepTheWallClock();
    void arithmeticInDays();
    void addMonths_data();
    void addMonths();
    void lastDayAndNextDay();
    void monthsBetween_data();
    void monthsBetween();
    void truncAndRound_data();
    void truncAndRound();
    void truncOfAnUnknownFormatRaises();
    void extract();
};

void TestOracleDate::julianDays()
{
    // "Julian Dates": TO_CHAR(TO_DATE('01-01-1997', 'MM-DD-YYYY'), 'J') is 2450450.
    QCOMPARE(at(1997, 1, 1).julianDay(), 2450450);
    QCOMPARE(show(Date::fromJulianDay(2450450)), "1997-01-01 00:00:00");
    // DATE runs from 1 January 4712 BC (J 1) to 31 December 9999 (J 5373484).
    QCOMPARE(at(-4712, 1, 1).julianDay(), 1);
    QCOMPARE(at(9999, 12, 31).julianDay(), 5373484);
    QCOMPARE(at(2000, 1, 1).isoDayOfWeek(), 6);   // a Saturday
    QCOMPARE(oraCode([] { (void)Date::fromJulianDay(0); }), 1854);
    QCOMPARE(oraCode([] { (void)Date::fromJulianDay(5373485); }), 1854);
}

void TestOracleDate::oracleCalendarSkipsTenDaysIn1582()
{
    // Oracle's calendar is Julian before the Gregorian reform, not proleptic:
    // the day after 4 October 1582 is 15 October 1582.
    QCOMPARE(show(addDays(at(1582, 10, 4), Number(1))), "1582-10-15 00:00:00");
    QCOMPARE(text(daysBetween(at(1582, 10, 15), at(1582, 10, 4))), "1");
    QCOMPARE(oraCode([] { (void)at(1582, 10, 10); }), 1839);
    QVERIFY(at(1500, 2, 29).day() == 29);   // a Julian leap year
}

void TestOracleDate::invalidFields_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("code");
    QTest::newRow("30 February") << 2026 << 2 << 30 << 0 << 1839;
    QTest::newRow("29 February of a common year") << 2026 << 2 << 29 << 0 << 1839;
    QTest::newRow("31 April") << 2026 << 4 << 31 << 0 << 1839;
    QTest::newRow("day 32") << 2026 << 1 << 32 << 0 << 1847;
    QTest::newRow("day 0") << 2026 << 1 << 0 << 0 << 1847;
    QTest::newRow("month 13") << 2026 << 13 << 1 << 0 << 1843;
    QTest::newRow("year 0") << 0 << 1 << 1 << 0 << 1841;
    QTest::newRow("year 10000") << 10000 << 1 << 1 << 0 << 1841;
    QTest::newRow("hour 24") << 2026 << 1 << 1 << 24 << 1850;
}

void TestOracleDate::invalidFields()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, code);
    QCOMPARE(oraCode([&] { (void)Date::fromFields(year, month, day, hour); }), code);
    QVERIFY(!Date::tryFromFields(year, month, day, hour));
}

void TestOracleDate::sqliteJulianDays_data()
{
    // Values of SQLite's julianday() for the same wall-clock times.
    QTest::addColumn<Date>("date");
    QTest::addColumn<double>("julianDay");
    QTest::newRow("midnight is .5") << at(2000, 1, 1) << 2451544.5;
    QTest::newRow("noon is whole") << at(2000, 1, 1, 12) << 2451545.0;
    QTest::newRow("with seconds") << at(2026, 12, 13, 21, 45, 7) << 2461388.406331018;
    QTest::newRow("before the reform the fields are kept") << at(1500, 3, 1) << 2268982.5;
}

void TestOracleDate::sqliteJulianDays()
{
    QFETCH(Date, date);
    QFETCH(double, julianDay);
    QCOMPARE(date.toSqliteJulianDay(), julianDay);
    QCOMPARE(show(*Date::fromSqliteJulianDay(julianDay)), show(date));
    // Binary noise of REAL arithmetic rounds to the second: midnight + 1/24.
    QCOMPARE(show(*Date::fromSqliteJulianDay(2451544.5 + 1.0 / 24)), "2000-01-01 01:00:00");
    QVERIFY(!Date::fromSqliteJulianDay(std::nan("")));
    QVERIFY(!Date::fromSqliteJulianDay(1e12));
}

void TestOracleDate::qtConversionsKeepTheWallClock()
{
    // A day whose local midnight may not exist keeps its fields: no zone.
    const QDateTime dt(QDate(2026, 10, 18), QTime(0, 0, 0));
    QCOMPARE(show(*Date::fromQDateTime(dt)), "2026-10-18 00:00:00");
    QCOMPARE(at(2026, 10, 18, 0, 0, 0).toQDateTime(), QDateTime(QDate(2026, 10, 18), QTime(0, 0), Qt::UTC));
    QCOMPARE(at(2026, 10, 18, 9, 30).toQDate(), QDate(2026, 10, 18));
    QCOMPARE(show(*Date::fromQDate(QDate(1999, 12, 31))), "1999-12-31 00:00:00");
    QCOMPARE(show(*Date::fromQDateTime(QDateTime(QDate(2026, 1, 1), QTime(10, 0, 0, 600)))), "2026-01-01 10:00:01");
    QVERIFY(!Date::fromQDate(QDate()));
}

void TestOracleDate::arithmeticInDays()
{
    const Date d = at(2026, 3, 15);
    // date + 1/24 is an hour later, not the same midnight.
    QCOMPARE(show(addDays(d, Number(1) / Number(24))), "2026-03-15 01:00:00");
    QCOMPARE(show(addDays(d, num("0.5"))), "2026-03-15 12:00:00");
    QCOMPARE(show(addDays(d, Number(-15))), "2026-02-28 00:00:00");
    QCOMPARE(text(daysBetween(addDays(d, Number(1) / Number(24)), d)), ".0416666666666666666666666666666666666667");
    QCOMPARE(text(daysBetween(at(2026, 3, 1), at(2026, 2, 1))), "28");
    QCOMPARE(text(daysBetween(at(2026, 3, 1, 6), at(2026, 3, 2, 18))), "-1.5");
    // TRUNC(d1) - TRUNC(d2) counts calendar days, whatever the times.
    QCOMPARE(text(daysBetween(trunc(at(2026, 3, 2, 1)), trunc(at(2026, 3, 1, 23)))), "1");
    QCOMPARE(oraCode([] { (void)addDays(at(9999, 12, 31), Number(1)); }), 1841);
    QCOMPARE(oraCode([] { (void)addDays(at(-4712, 1, 1), Number(-1)); }), 1841);
}

void TestOracleDate::addMonths_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same day") << at(2026, 1, 15, 10, 30) << 1 << "2026-02-15 10:30:00";
    QTest::newRow("31 January to the end of February") << at(2016, 1, 31) << 1 << "2016-02-29 00:00:00";
    QTest::newRow("last day to last day") << at(2015, 2, 28) << 1 << "2015-03-31 00:00:00";
    QTest::newRow("29 February plus a year") << at(2016, 2, 29) << 12 << "2017-02-28 00:00:00";
    QTest::newRow("backwards over a year") << at(2026, 1, 15) << -1 << "2025-12-15 00:00:00";
    QTest::newRow("30 April back to 31 March") << at(2026, 4, 30) << -1 << "2026-03-31 00:00:00";
}

void TestOracleDate::addMonths()
{
    QFETCH(Date, date);
    QFETCH(int, months);
    QFETCH(QString, expected);
    QCOMPARE(show(kavro::oracle::addMonths(date, Number(months))), expected);
}

void TestOracleDate::lastDayAndNextDay()
{
    QCOMPARE(show(lastDay(at(2024, 2, 10, 8))), "2024-02-29 08:00:00");
    QCOMPARE(show(lastDay(at(2023, 2, 10))), "2023-02-28 00:00:00");
    // NEXT_DAY example: NEXT_DAY('15-OCT-2009', 'TUESDAY') is 20-OCT-2009.
    QCOMPARE(show(nextDay(at(2009, 10, 15), "TUESDAY")), "2009-10-20 00:00:00");
    QCOMPARE(show(nextDay(at(2009, 10, 15, 9), "tue")), "2009-10-20 09:00:00");
    // Characters after the abbreviation are ignored; the same weekday is a week on.
    QCOMPARE(show(nextDay(at(2009, 10, 15), "THUxyz")), "2009-10-22 00:00:00");
    QCOMPARE(oraCode([] { (void)nextDay(at(2009, 10, 15), "SEGUNDA"); }), 1846);
    QCOMPARE(oraCode([] { (void)nextDay(at(2009, 10, 15), "MO"); }), 1846);
}

void TestOracleDate::monthsBetween_data()
{
    QTest::addColumn<Date>("d1");
    QTest::addColumn<Date>("d2");
    QTest::addColumn<QString>("expected");
    // MONTHS_BETWEEN example: 02-02-1995 and 01-01-1995.
    QTest::newRow("reference example") << at(1995, 2, 2) << at(1995, 1, 1) << "1.03225806451612903225806451612903225806";
    QTest::newRow("same day of the month") << at(2026, 3, 15, 23) << at(2026, 1, 15) << "2";
    QTest::newRow("both last days") << at(2026, 2, 28) << at(2026, 1, 31) << "1";
    QTest::newRow("earlier first is negative") << at(2026, 1, 15) << at(2026, 3, 15) << "-2";
    QTest::newRow("same day ignores the times") << at(2026, 1, 1, 12) << at(2026, 1, 1) << "0";
    QTest::newRow("times count in 31sts") << at(2026, 1, 2, 12) << at(2026, 1, 1) << ".0483870967741935483870967741935483870968";
}

void TestOracleDate::monthsBetween()
{
    QFETCH(Date, d1);
    QFETCH(Date, d2);
    QFETCH(QString, expected);
    QCOMPARE(text(kavro::oracle::monthsBetween(d1, d2)), expected);
}

void TestOracleDate::truncAndRound_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("truncated");
    QTest::addColumn<QString>("rounded");
    // TRUNC (date) example: TRUNC(TO_DATE('27-OCT-92'), 'YEAR') is 01-JAN-92;
    // ROUND (date) example: ROUND(TO_DATE('27-OCT-00'), 'YEAR') is 01-JAN-01.
    QTest::newRow("YEAR after July") << at(1992, 10, 27) << "YEAR" << "1992-01-01 00:00:00" << "1993-01-01 00:00:00";
    QTest::newRow("YYYY before July") << at(2026, 6, 30, 23) << "YYYY" << "2026-01-01 00:00:00" << "2026-01-01 00:00:00";
    QTest::newRow("YY on 1 July") << at(2026, 7, 1) << "YY" << "2026-01-01 00:00:00" << "2027-01-01 00:00:00";
    // No format is DD: midnight, rounding up from noon.
    QTest::newRow("DD before noon") << at(2026, 3, 15, 11, 59, 59) << "DD" << "2026-03-15 00:00:00" << "2026-03-15 00:00:00";
    QTest::newRow("DD at noon") << at(2026, 3, 15, 12) << "DD" << "2026-03-15 00:00:00" << "2026-03-16 00:00:00";
    QTest::newRow("J is a day") << at(2026, 3, 15, 18) << "J" << "2026-03-15 00:00:00" << "2026-03-16 00:00:00";
    // Months round up on the 16th, quarters on the 16th of their second month.
    QTest::newRow("MM on the 15th") << at(2026, 3, 15, 23) << "MM" << "2026-03-01 00:00:00" << "2026-03-01 00:00:00";
    QTest::newRow("MONTH on the 16th") << at(2026, 3, 16) << "MONTH" << "2026-03-01 00:00:00" << "2026-04-01 00:00:00";
    QTest::newRow("MON in December") << at(2026, 12, 20) << "MON" << "2026-12-01 00:00:00" << "2027-01-01 00:00:00";
    QTest::newRow("Q before the 16th of May") << at(2026, 5, 15) << "Q" << "2026-04-01 00:00:00" << "2026-04-01 00:00:00";
    QTest::newRow("Q on the 16th of May") << at(2026, 5, 16) << "Q" << "2026-04-01 00:00:00" << "2026-07-01 00:00:00";
    // Weeks: IW from Monday, DAY from Sunday (territory AMERICA), WW from
    // the weekday of 1 January (a Thursday in 2026), W from that of the 1st
    // of the month (a Sunday in March 2026).
    QTest::newRow("IW") << at(2026, 3, 15) << "IW" << "2026-03-09 00:00:00" << "2026-03-16 00:00:00";
    QTest::newRow("DAY") << at(2026, 3, 19) << "DAY" << "2026-03-15 00:00:00" << "2026-03-22 00:00:00";
    QTest::newRow("WW") << at(2026, 1, 14) << "WW" << "2026-01-08 00:00:00" << "2026-01-15 00:00:00";
    QTest::newRow("W") << at(2026, 3, 10) << "W" << "2026-03-08 00:00:00" << "2026-03-08 00:00:00";
    // ISO year: week 1 of 2026 begins on Monday 29 December 2025.
    QTest::newRow("IYYY") << at(2026, 1, 1) << "IYYY" << "2025-12-29 00:00:00" << "2025-12-29 00:00:00";
    // Centuries run from 2001 to 2100.
    QTest::newRow("CC") << at(2026, 5, 5) << "CC" << "2001-01-01 00:00:00" << "2001-01-01 00:00:00";
    QTest::newRow("CC of 2000") << at(2000, 12, 31) << "SCC" << "1901-01-01 00:00:00" << "2001-01-01 00:00:00";
    QTest::newRow("HH") << at(2026, 3, 15, 10, 30) << "HH24" << "2026-03-15 10:00:00" << "2026-03-15 11:00:00";
    QTest::newRow("MI") << at(2026, 3, 15, 10, 30, 29) << "mi" << "2026-03-15 10:30:00" << "2026-03-15 10:30:00";
}

void TestOracleDate::truncAndRound()
{
    QFETCH(Date, date);
    QFETCH(QString, format);
    QFETCH(QString, truncated);
    QFETCH(QString, rounded);
    QCOMPARE(show(trunc(date, format.toStdString())), truncated);
    QCOMPARE(show(round(date, format.toStdString())), rounded);
}

void TestOracleDate::truncOfAnUnknownFormatRaises()
{
    QVERIFY(oraCode([] { (void)trunc(at(2026, 3, 15), "XX"); }) != 0);
    QVERIFY(oraCode([] { (void)round(at(2026, 3, 15), "SS"); }) != 0);
    QCOMPARE(oraCode([] { (void)round(at(9999, 12, 31, 13), "DD"); }), 1841);
}

void TestOracleDate::extract()
{
    const Date d = at(2026, 3, 15, 10, 30);
    QCOMPARE(kavro::oracle::extract("YEAR", d), 2026);
    QCOMPARE(kavro::oracle::extract("month", d), 3);
    QCOMPARE(kavro::oracle::extract("Day", d), 15);
    // HOUR, MINUTE and SECOND are fields of TIMESTAMP, not of DATE.
    QCOMPARE(oraCode([&] { (void)kavro::oracle::extract("HOUR", d); }), 30076);
}

QTEST_APPLESS_MAIN(TestOracleDate)
#include "tst_oracle_date.moc"

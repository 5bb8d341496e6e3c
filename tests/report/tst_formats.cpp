/*
 * Data-driven Qt test of formatValue. Each row pairs a value with a format pattern and the text it
 * must yield under defaultReportLocale, which the rows expect to use a dot for thousands and a
 * comma for decimals. localeIsSettable passes a US English locale to show that the separators come
 * from the locale argument.
 */
#include "platform/report/formats.h"

#include <QTest>

using namespace kavro::report;

class FormatsTest : public QObject {
    Q_OBJECT
private slots:
    void formatsWithBrazilianSeparators_data();
    void formatsWithBrazilianSeparators();
    void localeIsSettable();
};

void FormatsTest::formatsWithBrazilianSeparators_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("weight total") << QVariant(12345.678) << "#,##0.000" << "12.345,678";
    QTest::newRow("weight pads decimals") << QVariant(5.5) << "#,##0.000" << "5,500";
    QTest::newRow("weight millions") << QVariant(1234567.0) << "#,##0.000" << "1.234.567,000";
    // 0.0005 at three decimals must round up to 0,001, not down to 0,000.
    QTest::newRow("weight rounds half up") << QVariant(0.0005) << "#,##0.000" << "0,001";
    QTest::newRow("weight negative") << QVariant(-1234.5) << "#,##0.000" << "-1.234,500";
    QTest::newRow("weight as text") << QVariant(QStringLiteral("12345.678")) << "#,##0.000" << "12.345,678";
    QTest::newRow("cartons") << QVariant(1234) << ",0" << "1.234";
    QTest::newRow("cartons small") << QVariant(7) << ",0" << "7";
    QTest::newRow("cartons zero") << QVariant(0) << ",0" << "0";
    // 999.6 rounds to 1000 first, so the thousands separator still appears in the result.
    QTest::newRow("cartons rounds") << QVariant(999.6) << ",0" << "1.000";
    // "0.##" drops a trailing zero: 2.5 prints "2,5", not "2,50".
    QTest::newRow("optional decimals") << QVariant(2.5) << "0.##" << "2,5";
    QTest::newRow("null prints nothing") << QVariant() << ",0" << "";
    QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 3, 7), QTime(14, 5))) << "dd/mm/yyyy" << "07/03/2024";
    // Inside one pattern, "mm" after "hh" is read as minutes (14:05), while "mm" between day and
    // year stays the month.
    QTest::newRow("date time minutes after hours")
        << QVariant(QDateTime(QDate(2024, 3, 7), QTime(14, 5))) << "dd/mm/yyyy hh:mm" << "07/03/2024 14:05";
    QTest::newRow("QDate") << QVariant(QDate(2023, 12, 31)) << "dd/mm/yyyy" << "31/12/2023";
    // A plain number under a date pattern counts days from the 1899 epoch: 45358 days gives
    // 07/03/2024, and the .5 fraction is half a day, 12:00.
    QTest::newRow("day count since 1899") << QVariant(45358.5) << "dd/mm/yyyy hh:mm" << "07/03/2024 12:00";
    QTest::newRow("ISO text date") << QVariant(QStringLiteral("2024-03-07 08:30:00")) << "dd/mm/yyyy hh:mm"
                                   << "07/03/2024 08:30";
    // With an empty format, text passes through, a real gets the locale's decimal comma, and a
    // midnight date-time prints its date alone.
    QTest::newRow("no format text") << QVariant(QStringLiteral("-")) << "" << "-";
    QTest::newRow("no format real") << QVariant(2.5) << "" << "2,5";
    QTest::newRow("no format date") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))) << "" << "02/01/2024";
    // Text that is not a number comes back as it was under a number pattern, with no error.
    QTest::newRow("text with number format") << QVariant(QStringLiteral("abc")) << ",0" << "abc";
}

void FormatsTest::formatsWithBrazilianSeparators()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(formatValue(value, format, defaultReportLocale()), expected);
}

void FormatsTest::localeIsSettable()
{
    // The same value and pattern as the "weight total" row, but with separators swapped to
    // 12,345.678.
    QCOMPARE(formatValue(12345.678, QStringLiteral("#,##0.000"), QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("12,345.678"));
}

QTEST_GUILESS_MAIN(FormatsTest)
#include "tst_formats.moc"

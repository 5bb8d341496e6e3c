// Datetime format models on DATE: TO_CHAR(date, fmt) and TO_DATE(text, fmt).
// Sources: Oracle SQL Language Reference, "Datetime Format Models" (the
// element table, "Datetime Format Element Suffixes", "Format Model
// Modifiers", "String-to-Date Conversion Rules", the FX matching table and
// "The RR Datetime Format Element"), and the TO_CHAR/TO_DATE examples.

#include "oracle_test_support.h"

#include "platform/data/oracle/lib/date_format.h"

#include <QtTest>

using namespace kavro::oracle;
using namespace kavro::oracle::test;

namespace {

// Checks DATE against datetime format models in both directions: TO_CHAR through toChar and
// TO_DATE through toDate, plus the reusable DateFormat they accept. The helpers turn every outcome
// into text that a data row can hold. show prints the fields, and a NULL result becomes "<NULL>".
// An Error is cut down to its first nine characters, the width of an ORA-nnnnn code. Each *_data
// slot fills a table that QtTest hands, row by row, to the slot of the same name. The other slots
// cover the session format (Nls::session() against a default Nls{}), reuse of one parsed model,
// and the element list a parsed model exposes.
Date at(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) { return Date::fromFields(y, m, d, hh, mi, ss); }

// %04d counts the sign in its width, so year -44 prints as "-044". That is why the BC rows of
// toDate_data expect "-044-03-15".
QString show(const Date& d)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), d.hour(), d.minute(),
                             d.second());
}

// A result without a value means Oracle NULL and shows as "<NULL>". A thrown Error becomes its
// leading nine characters, so rows such as "ORA-01861" compare on the code alone.
QString toCharText(const Date& d, const QString& model)
{
    try {
        const auto r = toChar(d, model.toStdString(), Nls::session());
        return r ? QString::fromStdString(*r) : QStringLiteral("<NULL>");
    } catch (const Error& e) {
        return QString::fromLatin1(e.what()).left(9);
    }
}

// TO_DATE with SYSDATE at 15 March 2026 10:00 unless told otherwise.
QString toDateText(const QString& text, const QString& model, const Date& now = at(2026, 3, 15, 10))
{
    // toDate takes now as SYSDATE and fills the fields the text leaves out from it. With the
    // default, the year is 2026, the month is March and the day is 1, as the rows of toDate_data
    // show.
    try {
        const auto r = toDate(text.toStdString(), model.toStdString(), Nls::session(), now);
        return r ? show(*r) : QStringLiteral("<NULL>");
    } catch (const Error& e) {
        return QString::fromLatin1(e.what()).left(9);
    }
}

} // namespace

// Needed so that Date can be a column type in addColumn<Date> and QFETCH.
Q_DECLARE_METATYPE(Date)

class TestOracleDateFormat : public QObject {
    Q_OBJECT
private slots:
    void toCharEveryElement_data();
    void toCharEveryElement();
    void suffixesAndCase_data();
    void suffixesAndCase();
    void modelsADateCannotUse_data();
    void modelsADateCannotUse();
    void toDate_data();
    void toDate();
    void rrCenturyFollowsTheCurrentYear_data();
    void rrCenturyFollowsTheCurrentYear();
    void implicitConversionsUseTheSessionFormat();
    void aParsedModelIsReusable();
    void elementsAsAnotherEnginesPrinterReadsThem();
};

// Every row here is formatted from the one date fixed in toCharEveryElement.
void TestOracleDateFormat::toCharEveryElement_data()
{
    // Sunday 13 December 2026, 21:45:07.
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("expected");
    QTest::newRow("session format") << "DD/MM/RR" << "13/12/26";
    QTest::newRow("Oracle's default format") << "DD-MON-RR" << "13-DEC-26";
    QTest::newRow("month name in the model's case") << "dd-Mon-yyyy" << "13-Dec-2026";
    // DECEMBER has eight letters, so padding to nine adds one blank before the quoted "|". SUNDAY
    // in the DAY row gets three blanks.
    QTest::newRow("MONTH padded to nine") << "MONTH\"|\"" << "DECEMBER |";
    QTest::newRow("FM Month") << "FMMonth\"|\"" << "December|";
    QTest::newRow("DAY padded to nine") << "DAY\"|\"" << "SUNDAY   |";
    QTest::newRow("Dy") << "Dy" << "Sun";
    QTest::newRow("D: Sunday is 1 in AMERICA") << "D" << "1";
    QTest::newRow("24-hour time") << "YYYY-MM-DD HH24:MI:SS" << "2026-12-13 21:45:07";
    // Hour 21 prints as 09 on the 12-hour clock, with PM.
    QTest::newRow("12-hour time") << "HH:MI AM" << "09:45 PM";
    QTest::newRow("HH12 and P.M.") << "HH12 P.M." << "09 P.M.";
    QTest::newRow("quoted text") << "\"Dia\" DD" << "Dia 13";
    QTest::newRow("punctuation") << "DD.MM;YY:" << "13.12;26:";
    QTest::newRow("traceability date") << "YYMMDD" << "261213";
    // 31+28+31+30+31+30+31+31+30+31+30 = 334 days before December, plus 13 gives 347.
    QTest::newRow("DDD") << "DDD" << "347";
    QTest::newRow("J") << "J" << "2461388";
    QTest::newRow("Q") << "Q" << "4";
    // From day 347, WW is (347 - 1) / 7 + 1 = 50. W counts the same way within the month: (13 - 1)
    // / 7 + 1 = 2.
    QTest::newRow("WW from 1 January") << "WW" << "50";
    QTest::newRow("W of the month") << "W" << "2";
    QTest::newRow("IW and IYYY") << "IW IYYY IYY IY I" << "50 2026 026 26 6";
    // The signed forms SCC and SYYYY leave a blank where a positive year would carry a sign, hence
    // the double blanks.
    QTest::newRow("CC") << "CC SCC" << "21  21";
    QTest::newRow("years") << "Y,YYY SYYYY YYY YY Y RRRR RR" << "2,026  2026 026 26 6 2026 26";
    // SSSSS is seconds past midnight: 21*3600 + 45*60 + 7 = 78307.
    QTest::newRow("SSSSS") << "SSSSS" << "78307";
    // AD and B.C. do not print themselves. They print this date's era in their own style, so B.C.
    // gives A.D.
    QTest::newRow("AD and B.C. print the era") << "AD B.C." << "AD A.D.";
    // RM pads the Roman month to four characters ("XII "), and rm prints it in lower case. The FM
    // before the last RM drops the padding.
    QTest::newRow("RM") << "RM\"|\"rm\"|\"FMRM" << "XII |xii |XII";
    // FM toggles: the second FM turns padding back on.
    QTest::newRow("FM toggles") << "FMMonth FMDD" << "December 13";
    QTest::newRow("FM drops leading zeros") << "FMHH:MI" << "9:45";
}

void TestOracleDateFormat::toCharEveryElement()
{
    QFETCH(QString, model);
    QFETCH(QString, expected);
    QCOMPARE(toCharText(at(2026, 12, 13, 21, 45, 7), model), expected);
}

void TestOracleDateFormat::suffixesAndCase_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("expected");
    // "Datetime Format Element Suffixes": DDTH 4TH, DDSP FOUR, DDSPTH FOURTH.
    QTest::newRow("DDTH") << at(2026, 3, 4) << "DDTH" << "04TH";
    QTest::newRow("DDSP") << at(2026, 3, 4) << "DDSP" << "FOUR";
    QTest::newRow("DDSPTH") << at(2026, 3, 4) << "DDSPTH" << "FOURTH";
    QTest::newRow("THSP") << at(2026, 3, 4) << "DDTHSP" << "FOURTH";
    // "Format Model Modifiers" example: TO_CHAR(d, 'fmDDTH') || ' of ' ||
    // TO_CHAR(d, 'fmMonth') gives 3RD of April.
    QTest::newRow("fmDDTH") << at(2008, 4, 3) << "fmDDTH" << "3RD";
    QTest::newRow("fmMonth") << at(2008, 4, 3) << "fmMonth" << "April";
    // Capitalisation follows the element: the first two letters decide.
    QTest::newRow("Ddth") << at(2026, 3, 22) << "Ddth" << "22nd";
    QTest::newRow("ddth") << at(2026, 3, 11) << "ddth" << "11th";
    QTest::newRow("Ddspth") << at(2026, 3, 21) << "Ddspth" << "Twenty-First";
    QTest::newRow("ddsp") << at(2026, 3, 30) << "ddsp" << "thirty";
    // The century of 2026 is 21, spelled as an ordinal.
    QTest::newRow("CCSPTH") << at(2026, 3, 30) << "CCSPTH" << "TWENTY-FIRST";
    // The Julian day of 1 January 1997 is 2450450, here written out in words.
    QTest::newRow("J spelled") << at(1997, 1, 1) << "JSP"
                               << "TWO MILLION FOUR HUNDRED FIFTY THOUSAND FOUR HUNDRED FIFTY";
    QTest::newRow("DAY and Day") << at(2026, 3, 4) << "DAY Day day" << "WEDNESDAY Wednesday wednesday";
    QTest::newRow("am") << at(2026, 3, 4, 9) << "am a.m." << "am a.m.";
    // BC years: SYYYY and SCC carry the sign, YYYY does not.
    QTest::newRow("BC") << at(-44, 3, 15) << "SYYYY YYYY BC SCC" << "-0044 0044 BC -01";
}

void TestOracleDateFormat::suffixesAndCase()
{
    QFETCH(Date, date);
    QFETCH(QString, model);
    QFETCH(QString, expected);
    QCOMPARE(toCharText(date, model), expected);
}

void TestOracleDateFormat::modelsADateCannotUse_data()
{
    QTest::addColumn<QString>("model");
    // parse itself raises ORA-01821 for every row, before any date is formatted or read.
    QTest::newRow("FF is TIMESTAMP's") << "HH24:MI:SS.FF";
    QTest::newRow("TZH is TIMESTAMP WITH TIME ZONE's") << "HH24TZH";
    QTest::newRow("unknown letters") << "DD/XX";
    QTest::newRow("a character that is no punctuation") << "DD#MM";
    QTest::newRow("an unterminated quote") << "DD \"de";
}

void TestOracleDateFormat::modelsADateCannotUse()
{
    QFETCH(QString, model);
    QCOMPARE(oraCode([&] { (void)DateFormat::parse(model.toStdString()); }), 1821);
}

// expected holds either show() text or the nine-character error prefix that toDateText returns.
void TestOracleDateFormat::toDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("expected");   // a date, or ORA-nnnnn
    QTest::newRow("session format") << "13/12/26" << "DD/MM/RR" << "2026-12-13 00:00:00";
    QTest::newRow("full date and time") << "2026-12-13 21:45:07" << "YYYY-MM-DD HH24:MI:SS" << "2026-12-13 21:45:07";
    // The text gives no date, so the date part comes from now: March 2026, day 1.
    QTest::newRow("12-hour PM") << "10:30 PM" << "HH:MI AM" << "2026-03-01 22:30:00";
    QTest::newRow("12 AM is midnight") << "12:05 AM" << "HH12:MI P.M." << "2026-03-01 00:05:00";
    QTest::newRow("12 PM is noon") << "12:05 p.m." << "HH12:MI AM" << "2026-03-01 12:05:00";
    // Missing fields: the current year and month, day 1, midnight.
    QTest::newRow("only a year") << "2024" << "YYYY" << "2024-03-01 00:00:00";
    QTest::newRow("only a time") << "10:30" << "HH24:MI" << "2026-03-01 10:30:00";
    QTest::newRow("time left out at the end") << "01/01/2026" << "DD/MM/YYYY HH24:MI:SS" << "2026-01-01 00:00:00";
    // String-to-date rules: any punctuation, punctuation left out where the
    // numbers are given in full, MON/MONTH/MM alternatives, YY reads YYYY.
    QTest::newRow("other punctuation") << "21 Nov 1998" << "DD-Mon-YYYY" << "1998-11-21 00:00:00";
    QTest::newRow("no punctuation") << "21111998" << "DDMMYYYY" << "1998-11-21 00:00:00";
    QTest::newRow("MON reads MONTH") << "21-November-1998" << "DD-MON-YYYY" << "1998-11-21 00:00:00";
    QTest::newRow("MM reads MON") << "21-nov-1998" << "DD-MM-YYYY" << "1998-11-21 00:00:00";
    QTest::newRow("MONTH reads MON") << "21 Nov 1998" << "DD MONTH YYYY" << "1998-11-21 00:00:00";
    QTest::newRow("YY reads four digits") << "21/11/1998" << "DD/MM/YY" << "1998-11-21 00:00:00";
    QTest::newRow("fewer digits") << "1/2/2026" << "DD/MM/YYYY" << "2026-02-01 00:00:00";
    QTest::newRow("blanks around") << "  1/2/2026  " << "DD/MM/YYYY" << "2026-02-01 00:00:00";
    // YY takes the current century, RRRR with two digits the RR rule, YYYY as given.
    QTest::newRow("YY") << "20-Dec-81" << "DD-Mon-YY" << "2081-12-20 00:00:00";
    QTest::newRow("RRRR with two digits") << "20-Dec-81" << "DD-Mon-RRRR" << "1981-12-20 00:00:00";
    QTest::newRow("YYYY with two digits") << "20-Dec-81" << "DD-Mon-YYYY" << "0081-12-20 00:00:00";
    QTest::newRow("J") << "2450450" << "J" << "1997-01-01 00:00:00";
    // In 2026, day 60 falls after 31 days of January and 28 of February, so it is 1 March.
    QTest::newRow("DDD") << "2026 060" << "YYYY DDD" << "2026-03-01 00:00:00";
    // 3661 seconds is 1 hour, 1 minute and 1 second.
    QTest::newRow("SSSSS") << "3661" << "SSSSS" << "2026-03-01 01:01:01";
    // Both ways of writing a BC year give year -44, which show prints as "-044".
    QTest::newRow("BC with SYYYY") << "-0044-03-15" << "SYYYY-MM-DD" << "-044-03-15 00:00:00";
    QTest::newRow("BC with BC") << "0044-03-15 BC" << "YYYY-MM-DD BC" << "-044-03-15 00:00:00";
    QTest::newRow("day name checked") << "Sunday 13/12/2026" << "Day DD/MM/YYYY" << "2026-12-13 00:00:00";
    // FX: exact punctuation and digits.
    QTest::newRow("FX exact") << "21-Nov-1998" << "FXDD-Mon-YYYY" << "1998-11-21 00:00:00";
    QTest::newRow("FX other punctuation") << "21 Nov 1998" << "FXDD-Mon-YYYY" << "ORA-01861";
    QTest::newRow("FX fewer digits") << "1-Nov-1998" << "FXDD-Mon-YYYY" << "ORA-01862";
    // FX alone rejects the one-digit day (ORA-01862), but FM after FX accepts it.
    QTest::newRow("FX FM fewer digits") << "1-Nov-1998" << "FXFMDD-Mon-YYYY" << "1998-11-01 00:00:00";
    // Errors.
    QTest::newRow("day 32") << "32/01/2026" << "DD/MM/YYYY" << "ORA-01847";
    QTest::newRow("30 February") << "30/02/2026" << "DD/MM/YYYY" << "ORA-01839";
    QTest::newRow("month 13") << "01/13/2026" << "DD/MM/YYYY" << "ORA-01843";
    QTest::newRow("not a month name") << "01-XYZ-2026" << "DD-MON-YYYY" << "ORA-01843";
    QTest::newRow("text left over") << "01/01/2026 extra" << "DD/MM/YYYY" << "ORA-01830";
    QTest::newRow("text too short") << "01/01" << "DD/MM/YYYY" << "ORA-01840";
    QTest::newRow("letters for digits") << "ab/01/2026" << "DD/MM/YYYY" << "ORA-01858";
    QTest::newRow("literal mismatch") << "2026 x" << "YYYY \"y\"" << "ORA-01861";
    QTest::newRow("hour 25") << "25:00" << "HH24:MI" << "ORA-01850";
    QTest::newRow("hour 13 of 12") << "13:00" << "HH:MI" << "ORA-01849";
    QTest::newRow("minute 60") << "10:60" << "HH24:MI" << "ORA-01851";
    QTest::newRow("second 60") << "10:00:60" << "HH24:MI:SS" << "ORA-01852";
    QTest::newRow("year 0") << "01/01/0000" << "DD/MM/YYYY" << "ORA-01841";
    QTest::newRow("no meridian") << "10 XY" << "HH AM" << "ORA-01855";
    QTest::newRow("HH24 with AM") << "10 AM" << "HH24 AM" << "ORA-01818";
    QTest::newRow("wrong day name") << "Monday 13/12/2026" << "Day DD/MM/YYYY" << "ORA-01835";
    QTest::newRow("year twice") << "2026 26" << "YYYY YY" << "ORA-01812";
    // CC and the TH suffix can be printed but not read, so input models that use them raise
    // ORA-01820.
    QTest::newRow("output-only element") << "21" << "CC" << "ORA-01820";
    QTest::newRow("suffix in an input model") << "4TH" << "DDTH" << "ORA-01820";
    // Empty text converts to NULL, not to an error.
    QTest::newRow("'' is NULL") << "" << "DD/MM/YYYY" << "<NULL>";
}

void TestOracleDateFormat::toDate()
{
    QFETCH(QString, text);
    QFETCH(QString, model);
    QFETCH(QString, expected);
    QCOMPARE(toDateText(text, model), expected);
}

// Each row parses with the session format, and currentYear only sets the now passed to toDate.
void TestOracleDateFormat::rrCenturyFollowsTheCurrentYear_data()
{
    // "The RR Datetime Format Element": 00-49 in this century or the next,
    // 50-99 in this one or the last, by the current year's last two digits.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<int>("year");
    // 26 is below 50 and 50 lies in 50-99, so the last century applies: 1950. 49 lies in 00-49 and
    // stays in this century: 2049.
    QTest::newRow("50 in 2026") << "01/01/50" << 2026 << 1950;
    QTest::newRow("49 in 2026") << "01/01/49" << 2026 << 2049;
    // 98 is 50 or more, so 95 stays in the same century (1995) and 15 moves to the next one
    // (2015).
    QTest::newRow("95 in 1998") << "09/03/95" << 1998 << 1995;
    QTest::newRow("15 in 1998") << "09/03/15" << 1998 << 2015;
    QTest::newRow("95 in 2003") << "09/03/95" << 2003 << 1995;
    QTest::newRow("15 in 2003") << "09/03/15" << 2003 << 2015;
    QTest::newRow("four digits as given") << "09/03/1915" << 2026 << 1915;
}

void TestOracleDateFormat::rrCenturyFollowsTheCurrentYear()
{
    QFETCH(QString, text);
    QFETCH(int, currentYear);
    QFETCH(int, year);
    // With no model, toDate reads the text with the session's format.
    const auto d = kavro::oracle::toDate(text.toStdString(), std::nullopt, Nls::session(), at(currentYear, 6, 1));
    QCOMPARE(d->year(), year);
}

void TestOracleDateFormat::implicitConversionsUseTheSessionFormat()
{
    const Date d = at(2026, 12, 13, 21, 45, 7);
    // Without a model, the session format gives DD/MM/RR, while a default Nls{} gives Oracle's
    // DD-MON-RR.
    QCOMPARE(*toChar(d, std::nullopt, Nls::session()), std::string("13/12/26"));
    QCOMPARE(*toChar(d, std::nullopt, Nls{}), std::string("13-DEC-26"));
    QCOMPARE(show(*kavro::oracle::toDate("13-DEC-26", std::nullopt, Nls{}, d)), "2026-12-13 00:00:00");
    // An empty model prints nothing, and neither does FM alone, so both results are NULL.
    QVERIFY(!toChar(d, std::string_view(), Nls{}));
    QVERIFY(!toChar(d, std::string_view("FM"), Nls{}));   // nothing printed is NULL
}

void TestOracleDateFormat::aParsedModelIsReusable()
{
    // One parsed model serves several format and read calls. format appends to out, so the three
    // results build up one after another in a single string.
    const DateFormat f = DateFormat::parse("DD/MM/YYYY HH24:MI");
    std::string out;
    for (int day = 1; day <= 3; ++day) {
        f.format(at(2026, 1, day, day, 0), out);
        out += '|';
    }
    QCOMPARE(QString::fromStdString(out), "01/01/2026 01:00|02/01/2026 02:00|03/01/2026 03:00|");
    // The text gives every field, so the now argument at(2026, 1, 1) has no effect on the result.
    QCOMPARE(show(f.read("05/06/2026 07:08", at(2026, 1, 1))), "2026-06-05 07:08:00");
}

void TestOracleDateFormat::elementsAsAnotherEnginesPrinterReadsThem()
{
    using K = DateFormat::Kind;
    // The model splits into eight elements: FM, DDth, a blank, the literal "de", a blank, Month,
    // "/" and rr.
    const DateFormat f = DateFormat::parse("FMDDth \"de\" Month/rr");
    const auto& e = f.elements();
    QCOMPARE(e.size(), std::size_t(8));
    QVERIFY(e[0].kind == K::FillMode);
    // The letter case is decided by the element's first two letters: DD is Upper, Month is
    // Capitalised and rr is Lower. The th ending is kept apart in suffix.
    QVERIFY(e[1].kind == K::DD && e[1].suffix == DateFormat::Suffix::Th && e[1].letterCase == DateFormat::LetterCase::Upper);
    QVERIFY(e[3].kind == K::Literal && f.text(e[3]) == "de");
    QVERIFY(e[5].kind == K::MONTH && e[5].letterCase == DateFormat::LetterCase::Capitalised);
    QVERIFY(e[6].kind == K::Punctuation && f.text(e[6]) == "/");
    QVERIFY(e[7].kind == K::RR && e[7].letterCase == DateFormat::LetterCase::Lower);
}

// The test runs without creating a Qt application object. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(TestOracleDateFormat)
#include "tst_oracle_date_format.moc"

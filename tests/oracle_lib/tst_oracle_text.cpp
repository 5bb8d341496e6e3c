// Character functions and CHAR(n) semantics. Sources: Oracle SQL Language
// Reference, the examples of SUBSTR, INSTR, LENGTH, LPAD, RPAD, LTRIM, RTRIM,
// TRIM, REPLACE, TRANSLATE, UPPER, LOWER, INITCAP, ASCII, CHR and CONCAT,
// "Nulls" ('' is NULL; character functions return NULL for '') and
// "Blank-Padded and Nonpadded Comparison Semantics".

#include "oracle_test_support.h"

#include "platform/data/oracle/lib/text.h"

#include <QtTest>

using namespace kavro::oracle;
using namespace kavro::oracle::test;

namespace {

// Shows a NULL Text as "<NULL>", so the table can expect NULL as ordinary text.
QString shown(const Text& t) { return t ? QString::fromStdString(*t) : QStringLiteral("<NULL>"); }

// toStdString yields UTF-8, so accented arguments reach the functions as multibyte strings.
std::string u8(const QString& s) { return s.toStdString(); }

// Picks an overload by function name and by argument count. Numeric arguments are parsed with num,
// and number results are turned into decimal text so every row compares as text, with a NULL
// number staying NULL. An unknown name aborts through qFatal.
Text call(const QString& function, const QStringList& a)
{
    auto n = [&](int i) { return num(qPrintable(a[i])); };
    if (function == "SUBSTR")
        return a.size() == 2 ? substr(u8(a[0]), n(1)) : substr(u8(a[0]), n(1), n(2));
    if (function == "INSTR") {
        const auto r = a.size() == 2 ? instr(u8(a[0]), u8(a[1]))
            : a.size() == 3          ? instr(u8(a[0]), u8(a[1]), n(2))
                                     : instr(u8(a[0]), u8(a[1]), n(2), n(3));
        return r ? Text(std::to_string(*r)) : Text();
    }
    if (function == "LENGTH") {
        const auto r = length(u8(a[0]));
        return r ? Text(std::to_string(*r)) : Text();
    }
    if (function == "LPAD")
        return a.size() == 2 ? lpad(u8(a[0]), n(1)) : lpad(u8(a[0]), n(1), u8(a[2]));
    if (function == "RPAD")
        return a.size() == 2 ? rpad(u8(a[0]), n(1)) : rpad(u8(a[0]), n(1), u8(a[2]));
    if (function == "LTRIM")
        return a.size() == 1 ? ltrim(u8(a[0])) : ltrim(u8(a[0]), u8(a[1]));
    if (function == "RTRIM")
        return a.size() == 1 ? rtrim(u8(a[0])) : rtrim(u8(a[0]), u8(a[1]));
    // The first argument is the side, where anything but LEADING or TRAILING means both. The trim
    // character defaults to a blank when the row gives none.
    if (function == "TRIM")
        return trim(u8(a[1]), a[0] == "LEADING" ? TrimSide::Leading : a[0] == "TRAILING" ? TrimSide::Trailing : TrimSide::Both,
                    a.size() > 2 ? u8(a[2]) : std::string(" "));
    if (function == "REPLACE")
        return a.size() == 2 ? replace(u8(a[0]), u8(a[1])) : replace(u8(a[0]), u8(a[1]), u8(a[2]));
    if (function == "TRANSLATE")
        return translate(u8(a[0]), u8(a[1]), u8(a[2]));
    if (function == "UPPER")
        return upper(u8(a[0]));
    if (function == "LOWER")
        return lower(u8(a[0]));
    if (function == "INITCAP")
        return initcap(u8(a[0]));
    if (function == "ASCII") {
        const auto r = ascii(u8(a[0]));
        return r ? Text(std::to_string(*r)) : Text();
    }
    if (function == "CHR")
        return chr(n(0));
    if (function == "CONCAT")
        return concat(u8(a[0]), u8(a[1]));
    qFatal("unknown function %s", qPrintable(function));
}

} // namespace

class TestOracleText : public QObject {
    Q_OBJECT
private slots:
    void functions_data();
    void functions();
    void instrOccurrenceBelowOneRaises();
    void trimTakesOneCharacter();
    void blankPaddedComparison_data();
    void blankPaddedComparison();
    void charColumnsArePadded();
};

// A row gives the function, its arguments as text and the expected result. An empty argument is
// passed through as an empty string, which the functions must read as NULL.
void TestOracleText::functions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("args");   // '' stands for NULL, as in Oracle
    QTest::addColumn<QString>("expected");
    // SUBSTR examples: SUBSTR('ABCDEFG',3,4) and SUBSTR('ABCDEFG',-5,4) are CDEF.
    QTest::newRow("SUBSTR 3,4") << "SUBSTR" << QStringList{"ABCDEFG", "3", "4"} << "CDEF";
    QTest::newRow("SUBSTR -5,4") << "SUBSTR" << QStringList{"ABCDEFG", "-5", "4"} << "CDEF";
    // Position 0 counts as 1, so the first two characters come back.
    QTest::newRow("SUBSTR position 0 is 1") << "SUBSTR" << QStringList{"ABCDEFG", "0", "2"} << "AB";
    QTest::newRow("SUBSTR to the end") << "SUBSTR" << QStringList{"ABCDEFG", "5"} << "EFG";
    QTest::newRow("SUBSTR length 0 is NULL") << "SUBSTR" << QStringList{"ABCDEFG", "2", "0"} << "<NULL>";
    QTest::newRow("SUBSTR negative length is NULL") << "SUBSTR" << QStringList{"ABCDEFG", "2", "-1"} << "<NULL>";
    // Starting past the end, or with -4 before the start of a three-character string, gives NULL,
    // not ''.
    QTest::newRow("SUBSTR past the end is NULL") << "SUBSTR" << QStringList{"ABC", "4"} << "<NULL>";
    QTest::newRow("SUBSTR before the start is NULL") << "SUBSTR" << QStringList{"ABC", "-4"} << "<NULL>";
    // Positions count characters: in UTF-8, ç and ã take two bytes each, yet positions 2 and 3
    // return exactly them.
    QTest::newRow("SUBSTR counts characters") << "SUBSTR" << QStringList{"Ação", "2", "2"} << "çã";
    // Both numbers are truncated, 2.9 to 2, giving two characters from the second.
    QTest::newRow("SUBSTR truncates its numbers") << "SUBSTR" << QStringList{"ABCDEFG", "2.9", "2.9"} << "BC";
    QTest::newRow("SUBSTR of NULL") << "SUBSTR" << QStringList{"", "1"} << "<NULL>";
    // INSTR examples: INSTR('CORPORATE FLOOR','OR', 3, 2) is 14, with -3 it is 2.
    QTest::newRow("INSTR 3,2") << "INSTR" << QStringList{"CORPORATE FLOOR", "OR", "3", "2"} << "14";
    // A negative position searches backward from the third character from the end; the second OR
    // met going back starts at 2.
    QTest::newRow("INSTR -3,2 backwards") << "INSTR" << QStringList{"CORPORATE FLOOR", "OR", "-3", "2"} << "2";
    QTest::newRow("INSTR two arguments") << "INSTR" << QStringList{"CORPORATE FLOOR", "OR"} << "2";
    QTest::newRow("INSTR not found") << "INSTR" << QStringList{"CORPORATE FLOOR", "XY"} << "0";
    // Position 0 finds nothing and returns 0 rather than raising.
    QTest::newRow("INSTR position 0") << "INSTR" << QStringList{"CORPORATE FLOOR", "OR", "0"} << "0";
    QTest::newRow("INSTR in characters") << "INSTR" << QStringList{"ação", "o"} << "4";
    // A NULL search string makes the whole result NULL, which call keeps as NULL instead of the
    // text "0".
    QTest::newRow("INSTR of NULL") << "INSTR" << QStringList{"abc", ""} << "<NULL>";
    QTest::newRow("LENGTH in characters") << "LENGTH" << QStringList{"Ação"} << "4";
    QTest::newRow("LENGTH keeps trailing blanks") << "LENGTH" << QStringList{"ab  "} << "4";
    QTest::newRow("LENGTH of '' is NULL") << "LENGTH" << QStringList{""} << "<NULL>";
    // LPAD example: LPAD('Page 1',15,'*.') is *.*.*.*.*Page 1.
    QTest::newRow("LPAD") << "LPAD" << QStringList{"Page 1", "15", "*."} << "*.*.*.*.*Page 1";
    QTest::newRow("LPAD blanks") << "LPAD" << QStringList{"7", "3"} << "  7";
    // A target shorter than the text cuts it to the first three characters, and the pad is unused.
    QTest::newRow("LPAD cuts") << "LPAD" << QStringList{"ABCDEF", "3", "x"} << "ABC";
    // Three pad characters are needed, so xy repeats and stops at x.
    QTest::newRow("RPAD") << "RPAD" << QStringList{"ab", "5", "xy"} << "abxyx";
    QTest::newRow("RPAD cuts from the left") << "RPAD" << QStringList{"ABCDEF", "2"} << "AB";
    QTest::newRow("RPAD to 0 is NULL") << "RPAD" << QStringList{"ABC", "0"} << "<NULL>";
    QTest::newRow("RPAD with a NULL pad") << "RPAD" << QStringList{"ABC", "5", ""} << "<NULL>";
    // The length counts characters: é plus two ç make three, though they take six bytes.
    QTest::newRow("LPAD characters") << "LPAD" << QStringList{"é", "3", "ç"} << "ççé";
    // LTRIM/RTRIM examples with the set '<>='.
    QTest::newRow("LTRIM set") << "LTRIM" << QStringList{"<=====>BROWNING<=====>", "<>="} << "BROWNING<=====>";
    QTest::newRow("RTRIM set") << "RTRIM" << QStringList{"<=====>BROWNING<=====>", "<>="} << "<=====>BROWNING";
    QTest::newRow("RTRIM blanks") << "RTRIM" << QStringList{"abc   "} << "abc";
    // Trimming every character leaves '', which is returned as NULL.
    QTest::newRow("LTRIM to nothing is NULL") << "LTRIM" << QStringList{"   "} << "<NULL>";
    QTest::newRow("TRIM both") << "TRIM" << QStringList{"BOTH", "  a b  "} << "a b";
    QTest::newRow("TRIM leading zeros") << "TRIM" << QStringList{"LEADING", "0009872348900", "0"} << "9872348900";
    QTest::newRow("TRIM trailing") << "TRIM" << QStringList{"TRAILING", "xxaxx", "x"} << "xxa";
    // REPLACE example: REPLACE('JACK and JUE','J','BL') is BLACK and BLUE.
    QTest::newRow("REPLACE") << "REPLACE" << QStringList{"JACK and JUE", "J", "BL"} << "BLACK and BLUE";
    QTest::newRow("REPLACE with '' removes") << "REPLACE" << QStringList{"abc", "b", ""} << "ac";
    QTest::newRow("REPLACE two arguments removes") << "REPLACE" << QStringList{"abcb", "b"} << "ac";
    // A NULL search string leaves the text unchanged rather than making the result NULL.
    QTest::newRow("REPLACE of NULL search") << "REPLACE" << QStringList{"abc", "", "x"} << "abc";
    // Removing every character gives '', which is NULL.
    QTest::newRow("REPLACE to nothing is NULL") << "REPLACE" << QStringList{"abc", "abc"} << "<NULL>";
    // TRANSLATE examples.
    QTest::newRow("TRANSLATE") << "TRANSLATE" << QStringList{"SQL*Plus User's Guide", " */'", "___"}
                               << "SQL_Plus_Users_Guide";
    QTest::newRow("TRANSLATE license") << "TRANSLATE"
                                       << QStringList{"2KRW229", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                                      "9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX"}
                                       << "9XXX999";
    // Digits map to themselves; every letter lies past the end of the to set and is removed.
    QTest::newRow("TRANSLATE removes") << "TRANSLATE"
                                       << QStringList{"2KRW229", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"}
                                       << "2229";
    // An empty to set is NULL, so the whole result is NULL.
    QTest::newRow("TRANSLATE to NULL") << "TRANSLATE" << QStringList{"abc", "a", ""} << "<NULL>";
    // UPPER, LOWER, INITCAP (INITCAP('the soap') is The Soap), beyond ASCII.
    QTest::newRow("UPPER") << "UPPER" << QStringList{"ação é"} << "AÇÃO É";
    QTest::newRow("LOWER") << "LOWER" << QStringList{"MR. SCOTT MCMILLAN"} << "mr. scott mcmillan";
    QTest::newRow("INITCAP") << "INITCAP" << QStringList{"the soap"} << "The Soap";
    // Any non-alphanumeric character ends a word, so O'Neil and Da start anew. A digit does not
    // end one: silva2x stays one word, with its x in lower case.
    QTest::newRow("INITCAP non-alphanumeric ends words") << "INITCAP" << QStringList{"JOSÉ o'neil-da silva2x"}
                                                        << "José O'Neil-Da Silva2x";
    // ASCII and CHR in the database character set (AL32UTF8): CHR(67)||CHR(65)||CHR(84) is CAT.
    QTest::newRow("ASCII") << "ASCII" << QStringList{"K"} << "75";
    // 50089 is 0xC3A9, the two UTF-8 bytes of é read as one integer; CHR(50089) turns the same
    // number back into é.
    QTest::newRow("ASCII of a multibyte character") << "ASCII" << QStringList{"é"} << "50089";
    QTest::newRow("CHR") << "CHR" << QStringList{"67"} << "C";
    QTest::newRow("CHR multibyte") << "CHR" << QStringList{"50089"} << "é";
    // CONCAT and '': NULL only when both are.
    QTest::newRow("CONCAT") << "CONCAT" << QStringList{"a", "b"} << "ab";
    // A NULL argument contributes nothing, so CONCAT with one NULL returns the other argument.
    QTest::newRow("CONCAT with NULL") << "CONCAT" << QStringList{"a", ""} << "a";
    QTest::newRow("CONCAT of NULLs") << "CONCAT" << QStringList{"", ""} << "<NULL>";
}

void TestOracleText::functions()
{
    QFETCH(QString, function);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const Text r = call(function, args);
    // Every function must return NULL instead of an engaged empty string, and this is checked for
    // each row before the value is compared.
    QVERIFY2(!r || !r->empty(), "an engaged empty text: '' must be NULL");
    QCOMPARE(shown(r), expected);
}

void TestOracleText::instrOccurrenceBelowOneRaises()
{
    // An occurrence below 1 and a negative character code both raise 1428.
    QCOMPARE(oraCode([] { (void)instr("abc", "b", Number(1), Number(0)); }), 1428);
    QCOMPARE(oraCode([] { (void)chr(Number(-1)); }), 1428);
}

void TestOracleText::trimTakesOneCharacter()
{
    // The trim character must be exactly one character. Two raise 30001, one multibyte é is
    // accepted, and an empty one is NULL, which makes the result NULL.
    QCOMPARE(oraCode([] { (void)trim("xxa", TrimSide::Both, "xy"); }), 30001);
    QCOMPARE(shown(trim("ééaé", TrimSide::Leading, "é")), "aé");
    QCOMPARE(shown(trim("abc", TrimSide::Both, "")), "<NULL>");
}

void TestOracleText::blankPaddedComparison_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // padded and nonpadded hold the sign of comparing a with b under each semantics.
    QTest::addColumn<int>("padded");
    QTest::addColumn<int>("nonpadded");
    // Blank-padded comparison pads the shorter side with blanks, so 'a' equals 'a  '. Without
    // padding, the shorter string sorts first.
    QTest::newRow("trailing blanks equal when padded") << "a" << "a  " << 0 << -1;
    QTest::newRow("different text") << "ab" << "ac" << -1 << -1;
    // Padded, 'a\t' meets 'a ' and the tab sorts below the blank. Without padding, 'a' is a prefix
    // of 'a\t' and sorts first, so the signs are opposite.
    QTest::newRow("a control character sorts below a blank") << "a\t" << "a" << -1 << 1;
    QTest::newRow("longer text with letters") << "abc" << "ab" << 1 << 1;
    // é starts with a byte above every ASCII letter, so it sorts after z under both semantics.
    QTest::newRow("binary order of UTF-8") << "é" << "z" << 1 << 1;
}

void TestOracleText::blankPaddedComparison()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, padded);
    QFETCH(int, nonpadded);
    QCOMPARE(compareBlankPadded(u8(a), u8(b)), padded);
    // Swapping the arguments must negate the padded result, which keeps the comparison symmetric.
    QCOMPARE(compareBlankPadded(u8(b), u8(a)), -padded);
    QCOMPARE(compareText(u8(a), u8(b)), nonpadded);
}

void TestOracleText::charColumnsArePadded()
{
    // CHAR(5) holds 'ab' as 'ab   '; LENGTH counts the blanks.
    QCOMPARE(shown(padChar("ab", 5)), "ab   ");
    QCOMPARE(*length(*padChar("ab", 5)), 5);
    // Byte length semantics by default: é takes two of the five bytes.
    QCOMPARE(shown(padChar("é", 5)), "é   ");
    // With character semantics the same é counts as one of five, so four blanks follow.
    QCOMPARE(shown(padChar("é", 5, LengthSemantics::Char)), "é    ");
    // Text longer than the column raises 12899 instead of being cut.
    QCOMPARE(oraCode([] { (void)padChar("abcdef", 5); }), 12899);
    // An empty value stays NULL rather than becoming five blanks.
    QVERIFY(!padChar("", 5));
}

QTEST_APPLESS_MAIN(TestOracleText)
#include "tst_oracle_text.moc"

/*
 * Drives TNumEdit through real key, focus and mouse events in a shown window, under a Brazilian
 * Portuguese default locale, so comma marks decimals and point groups thousands. Each test builds
 * a fresh Window whose plain fields on either side let Tab, Backtab and mouse focus really leave
 * and re-enter the edit. Typing tests feed a key script through type() and compare text, caret and
 * the count of a BeepCounter created just before the keys under test. Later tests cover the range
 * check on exit, grouped display while unfocused, painting, click selection, the width limit,
 * decimals changes and the OnKeyDown hook.
 */
#include "controls/num_edit.h"

#include "platform/ui/beeper.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QtTest>

using kavro::controls::ParseValue;
using kavro::controls::TAlignment;
using kavro::controls::TNumEdit;

// A window holding the edit between two plain fields, so Tab really moves the focus.
struct Window {
    // The widgets are held by value and the layout parents them to top; members die in reverse
    // order, so the children are gone before top would try to delete them.
    QWidget top;
    QLineEdit before;
    TNumEdit edit;
    QLineEdit after;

    Window()
    {
        auto* layout = new QHBoxLayout(&top);
        layout->addWidget(&before);
        layout->addWidget(&edit);
        layout->addWidget(&after);
        // The same name that the parseValue rows pass to ParseValue as the control name.
        edit.setObjectName(QStringLiteral("NumEdit1"));
        // Wide enough for every typed script; fieldAcceptsOnlyWhatFitsItsWidth clears this before
        // narrowing the field.
        edit.setMinimumWidth(160);
        top.show();
        // Key clicks and focus changes only take effect in the active window; if the wait fails,
        // QVERIFY returns from the constructor and the test is already marked failed.
        QApplication::setActiveWindow(&top);
        QVERIFY(QTest::qWaitForWindowActive(&top));
    }

    // Focuses the edit and puts raw text and caret in place, as if typed.
    void focusWith(const QString& text, int caret)
    {
        // Focus first: entering the edit rewrites its text to fixed decimals (see
        // reenteringNormalisesToFixedText), so text set afterwards stays exactly as given.
        edit.setFocus(Qt::TabFocusReason);
        edit.setText(text);
        if (caret < 0)
            edit.selectAll();
        else
            edit.setCursorPosition(caret);
    }
};

// Types a key script: "\b" Backspace, "\x7f" Ctrl+Backspace, "\r" Enter,
// other characters as themselves.
static void type(QWidget* w, const QString& keys)
{
    // Each character becomes one press and release sent straight to w; characters outside Latin-1
    // would not map to a key, and the scripts use none.
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == u'\x7f')
            QTest::keyClick(w, Qt::Key_Backspace, Qt::ControlModifier);
        else if (c == u'\r')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::keyClick(w, c.toLatin1());
    }
}

// Qt Test runs the private slots in declared order; each _data slot fills a table that QFETCH in
// the matching slot reads one row at a time.
class TestNumEdit : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests; every expected string below assumes comma decimals and point
    // grouping.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void parseValue_data();
    void parseValue();
    void typing_data();
    void typing();
    void reenteringNormalisesToFixedText();
    void rangeCheckOnExit_data();
    void rangeCheckOnExit();
    void rangeFailureWithoutHandlerBeeps();
    void closingWindowWithValueOutOfRange();
    void unfocusedFieldShowsGroupedValue();
    void disabledFieldPaintsGrayText();
    void clickOnUnfocusedFieldSelectsAll();
    void fieldAcceptsOnlyWhatFitsItsWidth();
    void decimalsWriteRewritesText();
    void keyDownSeesEnterBeforeTheFilterRejectsIt();
};

void TestNumEdit::parseValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    // The point neither ends nor splits the number and the comma is taken as decimal separator, so
    // 1.234,5 reads 1234.5.
    QTest::newRow("grouped") << "1.234,5" << 1234.5;
    QTest::newRow("inner minus dropped") << "12-3" << 123.0;
    QTest::newRow("negative fraction") << "-0,5" << -0.5;
    QTest::newRow("lone minus") << "-" << 0.0;
    // Only the first comma acts as decimal separator: 1,2,3 keeps 1 as integer part and 23 as
    // fraction, giving 1.23.
    QTest::newRow("later separators dropped") << "1,2,3" << 1.23;
    QTest::newRow("letters dropped") << "a1b2" << 12.0;
    // Text equal to the name passed as third argument yields 0, although dropping letters alone
    // would leave the digit 1.
    QTest::newRow("control name") << "NumEdit1" << 0.0;
}

void TestNumEdit::parseValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // The decimal separator is handed over explicitly rather than read from the locale.
    QCOMPARE(ParseValue(text, u',', QStringLiteral("NumEdit1")), value);
}

void TestNumEdit::typing_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret"); // -1: whole text selected
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    // Counted over the whole script; each refused key beeps once.
    QTest::addColumn<int>("beeps");

    // A typed point is taken as the decimal key and stored as the locale comma.
    QTest::newRow("point typed inserts comma") << 2 << "12" << 2 << "." << "12," << 3 << 0;
    QTest::newRow("comma typed inserts comma") << 2 << "12" << 2 << "," << "12," << 3 << 0;
    // With a comma already in 12,3, a second separator adds nothing and the caret jumps just past
    // the existing comma, to index 3.
    QTest::newRow("second separator moves caret behind first") << 2 << "12,3" << 1 << "." << "12,3" << 3 << 0;
    // A comma at index 2 of 12345 leaves 345 as decimals; only 2 are allowed, so the 5 is cut:
    // 12,34.
    QTest::newRow("separator cuts to decimals") << 2 << "12345" << 2 << "," << "12,34" << 3 << 0;
    // Caret at 3 in 1,25 sits before the 5; the 7 takes that digit's place, keeping two decimals:
    // 1,27.
    QTest::newRow("digit inside full decimals keeps count") << 2 << "1,25" << 3 << "7" << "1,27" << 4 << 0;
    QTest::newRow("digit after full decimals beeps") << 2 << "1,25" << 4 << "7" << "1,25" << 4 << 1;
    QTest::newRow("backspace at end deletes last") << 2 << "1,25" << 4 << "\b" << "1,2" << 3 << 0;
    // Backspace at index 3 removes the 2 before the caret, leaving 1,5 with the caret at 2.
    QTest::newRow("backspace inside decimals deletes one") << 2 << "1,25" << 3 << "\b" << "1,5" << 2 << 0;
    // The minus is put in front and the caret moves from 1 to 2, so it stays after the same digit
    // 1.
    QTest::newRow("minus negates keeping caret by digit") << 2 << "125" << 1 << "-" << "-125" << 2 << 0;
    QTest::newRow("minus at start negates") << 2 << "125" << 0 << "-" << "-125" << 1 << 0;
    QTest::newRow("minus again restores") << 2 << "-125" << 2 << "-" << "125" << 1 << 0;
    // Caret 3 at the end of 125 becomes 4 after the first minus and returns to 3 after the second.
    QTest::newRow("minus twice round trip") << 2 << "125" << 3 << "--" << "125" << 3 << 0;
    QTest::newRow("minus on zero does nothing") << 2 << "0" << 1 << "-" << "0" << 1 << 0;
    QTest::newRow("minus in empty field types it") << 2 << "" << 0 << "-5" << "-5" << 2 << 0;
    QTest::newRow("minus replaces whole selection") << 2 << "125" << -1 << "-" << "-" << 1 << 0;
    QTest::newRow("digit before minus rejected") << 2 << "-5" << 0 << "3" << "-5" << 0 << 1;
    QTest::newRow("separator rejected without decimals") << 0 << "12" << 2 << "," << "12" << 2 << 1;
    QTest::newRow("letter rejected") << 2 << "12" << 2 << "a" << "12" << 2 << 1;
    QTest::newRow("enter rejected") << 2 << "12" << 2 << "\r" << "12" << 2 << 1;
    QTest::newRow("ctrl+backspace rejected, no word deleted") << 2 << "123,45" << 6 << "\x7f" << "123,45" << 6 << 1;
    QTest::newRow("ctrl+backspace rejected inside the number") << 0 << "1234" << 2 << "\x7f" << "1234" << 2 << 1;
    // Text and beep as before; the caret ends at 5, the end of the five-character text.
    QTest::newRow("ctrl+backspace keeps a whole selection") << 2 << "12,30" << -1 << "\x7f" << "12,30" << 5 << 1;
    QTest::newRow("digits replace selection") << 2 << "12,30" << -1 << "45" << "45" << 2 << 0;
    // 3, comma, 1 and 4 are taken; 1 and 5 exceed two decimals and beep, giving 2 beeps and caret
    // 4.
    QTest::newRow("decimals typed up to limit") << 2 << "" << 0 << "3,1415" << "3,14" << 4 << 2;
}

void TestNumEdit::typing()
{
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QFETCH(int, beeps);

    Window w;
    // Set before the text goes in, so the script is checked against this decimal count.
    w.edit.SetDecimals(decimals);
    w.focusWith(text, caret);
    // Created after setup so only the keys of the script can add beeps.
    kavro::ui::BeepCounter beep;
    type(&w.edit, keys);
    QCOMPARE(w.edit.text(), expected);
    QCOMPARE(w.edit.cursorPosition(), expectedCaret);
    QCOMPARE(beep.count(), beeps);
}

void TestNumEdit::reenteringNormalisesToFixedText()
{
    Window w;
    // Tabbing in from the field before gives the edit a Tab focus reason, which selects its whole
    // text.
    w.before.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&w.before, Qt::Key_Tab);
    QVERIFY(w.edit.hasFocus());
    QVERIFY(w.edit.selectedText() == w.edit.text());
    type(&w.edit, QStringLiteral("12,3"));
    QCOMPARE(w.edit.text(), QStringLiteral("12,3"));
    QTest::keyClick(&w.edit, Qt::Key_Tab);
    QVERIFY(w.after.hasFocus());
    QCOMPARE(w.edit.text(), QStringLiteral("12,3")); // not reformatted on exit
    QTest::keyClick(&w.after, Qt::Key_Backtab);
    QVERIFY(w.edit.hasFocus());
    // Re-entering rewrites 12,3 to the default two decimals and selects it.
    QCOMPARE(w.edit.text(), QStringLiteral("12,30"));
    QCOMPARE(w.edit.selectedText(), QStringLiteral("12,30"));
    QCOMPARE(w.edit.Value(), 12.3);
}

void TestNumEdit::rangeCheckOnExit_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");

    QTest::newRow("above max") << 1.0 << 10.0 << "11" << false;
    QTest::newRow("equal to max") << 1.0 << 10.0 << "10" << true;
    QTest::newRow("equal to min") << 1.0 << 10.0 << "1" << true;
    QTest::newRow("below min") << 1.0 << 10.0 << "0,5" << false;
    // When min is above max no value passes, not even 0.
    QTest::newRow("min above max, above max") << 5.0 << 0.0 << "7" << false;
    QTest::newRow("min above max, below min") << 5.0 << 0.0 << "3" << false;
    QTest::newRow("min above max, zero") << 5.0 << 0.0 << "0" << false;
    // Both bounds zero apply no range, so 99999 passes.
    QTest::newRow("no range") << 0.0 << 0.0 << "99999" << true;
    QTest::newRow("zero max bounds negatives") << -10.0 << 0.0 << "-5" << true;
}

void TestNumEdit::rangeCheckOnExit()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, typed);
    QFETCH(bool, passes);

    Window w;
    w.edit.SetMinValue(minValue);
    w.edit.SetMaxValue(maxValue);
    int outOfRange = 0;
    int exits = 0;
    // A failed QCOMPARE here only returns from the lambda; the later count checks still catch a
    // wrong call.
    w.edit.OnOutOfRange = [&](TNumEdit* sender) {
        QCOMPARE(sender, &w.edit);
        ++outOfRange;
    };
    // Counted only when focus actually leaves the edit.
    w.edit.OnExit = [&](TNumEdit*) { ++exits; };
    w.edit.setFocus(Qt::TabFocusReason);
    type(&w.edit, typed);
    QTest::keyClick(&w.edit, Qt::Key_Tab);

    QCOMPARE(w.edit.hasFocus(), !passes);
    QCOMPARE(w.after.hasFocus(), passes);
    QCOMPARE(outOfRange, passes ? 0 : 1);
    QCOMPARE(exits, passes ? 1 : 0);
    if (!passes) {
        QCOMPARE(w.edit.selectedText(), typed); // kept as typed, all selected
        QTest::keyClick(&w.edit, Qt::Key_Tab);  // still refused on the next try
        QVERIFY(w.edit.hasFocus());
        // The handler runs again on every refused attempt to leave.
        QCOMPARE(outOfRange, 2);
    }
}

void TestNumEdit::rangeFailureWithoutHandlerBeeps()
{
    Window w;
    w.edit.SetMinValue(1);
    w.edit.SetMaxValue(10);
    w.edit.setFocus(Qt::TabFocusReason);
    type(&w.edit, QStringLiteral("11"));
    // Created after typing so that only the refused focus change can beep.
    kavro::ui::BeepCounter beep;
    // A mouse focus change is refused the same way as Tab.
    w.after.setFocus(Qt::MouseFocusReason);
    QVERIFY(w.edit.hasFocus());
    QCOMPARE(beep.count(), 1);
    // Correcting the value lets the focus go.
    type(&w.edit, QStringLiteral("7"));
    w.after.setFocus(Qt::MouseFocusReason);
    QVERIFY(w.after.hasFocus());
    QCOMPARE(w.edit.Value(), 7.0);
}

void TestNumEdit::closingWindowWithValueOutOfRange()
{
    Window w;
    w.edit.SetMinValue(1);
    w.edit.SetMaxValue(10);
    w.edit.setFocus(Qt::TabFocusReason);
    type(&w.edit, QStringLiteral("11"));
    kavro::ui::BeepCounter beep;
    // The window hides even though the value is out of range; at most one beep is allowed.
    w.top.close();
    QVERIFY(!w.top.isVisible());
    QVERIFY(beep.count() <= 1);
    // Shown again, the field is entered anew and still holds the value.
    w.top.show();
    QApplication::setActiveWindow(&w.top);
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    w.edit.setFocus(Qt::TabFocusReason);
    // The out-of-range value survives and is shown again with the default two decimals.
    QCOMPARE(w.edit.text(), QStringLiteral("11,00"));
}

void TestNumEdit::unfocusedFieldShowsGroupedValue()
{
    Window w;
    w.edit.SetDecimals(0);
    w.edit.SetValue(1234567);
    w.edit.setFocus(Qt::TabFocusReason);
    // While focused the text carries no group separators.
    QCOMPARE(w.edit.text(), QStringLiteral("1234567"));
    w.after.setFocus(Qt::TabFocusReason);
    // Grouped with points once focus has moved on.
    QCOMPARE(w.edit.DisplayText(), QStringLiteral("1.234.567"));

    // What is painted is the grouped text, placed where a standard field puts it.
    QLineEdit reference(QStringLiteral("1.234.567"), &w.top);
    // Same geometry and margins as the edit, so a pixel match means the grouped text is painted
    // where a plain QLineEdit paints it.
    reference.setGeometry(w.edit.geometry());
    reference.setTextMargins(w.edit.textMargins());
    reference.show();
    const std::pair<TAlignment, Qt::Alignment> alignments[] = {
        {TAlignment::taRightJustify, Qt::AlignRight},
        {TAlignment::taLeftJustify, Qt::AlignLeft},
        {TAlignment::taCenter, Qt::AlignHCenter},
    };
    for (const auto& [ours, qt] : alignments) {
        w.edit.SetAlignment(ours);
        // TAlignment only gives the horizontal placement; the reference adds vertical centring to
        // match the edit.
        reference.setAlignment(qt | Qt::AlignVCenter);
        QCOMPARE(w.edit.grab().toImage(), reference.grab().toImage());
    }

    w.edit.SetShowSeparator(false);
    QCOMPARE(w.edit.DisplayText(), QStringLiteral("1234567"));
    // Without separators the painted text no longer matches the grouped reference.
    QVERIFY(w.edit.grab().toImage() != reference.grab().toImage());
}

void TestNumEdit::disabledFieldPaintsGrayText()
{
    Window w;
    w.edit.SetValue(888);
    w.after.setFocus();
    // Returns the lowest gray level in the image, from 0 for black to 255 for white.
    auto darkest = [](const QImage& image) {
        int best = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::min(best, qGray(image.pixel(x, y)));
        return best;
    };
    // Stay inside the frame so only text pixels count.
    const QRect inner = w.edit.rect().adjusted(4, 4, -4, -4);
    const int enabledInk = darkest(w.edit.grab(inner).toImage());
    w.edit.setEnabled(false);
    const int disabledInk = darkest(w.edit.grab(inner).toImage());
    const int gray = qGray(w.edit.palette().color(QPalette::Disabled, QPalette::Text).rgb());
    // Enabled text must be darker than the disabled palette colour.
    QVERIFY2(enabledInk < gray, qPrintable(QString::number(enabledInk)));
    // Disabled text may be at most 8 gray levels darker than the palette colour.
    QVERIFY2(disabledInk >= gray - 8, qPrintable(QString::number(disabledInk)));
}

void TestNumEdit::clickOnUnfocusedFieldSelectsAll()
{
    Window w;
    w.edit.SetValue(42.5);
    w.after.setFocus();
    // A click on the unfocused field selects all, showing the value with two decimals.
    QTest::mouseClick(&w.edit, Qt::LeftButton, {}, QPoint(10, w.edit.height() / 2));
    QVERIFY(w.edit.hasFocus());
    QCOMPARE(w.edit.selectedText(), QStringLiteral("42,50"));
    // A click on the focused field only places the caret.
    QTest::mouseClick(&w.edit, Qt::LeftButton, {}, QPoint(w.edit.width() - 4, w.edit.height() / 2));
    QVERIFY(!w.edit.hasSelectedText());
}

void TestNumEdit::fieldAcceptsOnlyWhatFitsItsWidth()
{
    Window w;
    w.edit.setMinimumWidth(0);
    w.edit.setFixedWidth(60);
    w.edit.SetDecimals(0);
    w.focusWith(QString(), 0);
    kavro::ui::BeepCounter beep;
    // Each refused 8 beeps once, so beeps equal 40 minus the kept length: for example, 7 kept
    // digits give 33 beeps.
    type(&w.edit, QString(40, u'8'));
    const QString kept = w.edit.text();
    QVERIFY(kept.size() > 1);
    QVERIFY(kept.size() < 40);
    QCOMPARE(beep.count(), 40 - kept.size());
    // Whatever was kept is narrower than the 60-pixel field.
    QVERIFY(w.edit.fontMetrics().horizontalAdvance(kept) < w.edit.width());
}

void TestNumEdit::decimalsWriteRewritesText()
{
    Window w;
    w.edit.SetValue(3.5);
    // Two decimals are in force by default.
    QCOMPARE(w.edit.text(), QStringLiteral("3,50"));
    w.edit.SetDecimals(3);
    QCOMPARE(w.edit.text(), QStringLiteral("3,500"));
    w.edit.SetDecimals(0);
    // At zero decimals 3,500 rounds to 4.
    QCOMPARE(w.edit.text(), QStringLiteral("4"));
    w.edit.SetValue(-0.001);
    // -0.001 rounds to zero and shows without a minus sign.
    QCOMPARE(w.edit.text(), QStringLiteral("0"));
}

void TestNumEdit::keyDownSeesEnterBeforeTheFilterRejectsIt()
{
    Window w;
    QStringList seen;
    // Records the key code and the text at the moment the handler runs.
    w.edit.OnKeyDown = [&](TNumEdit* sender, int& key, Qt::KeyboardModifiers) {
        seen << QStringLiteral("down %1 %2").arg(key).arg(sender->text());
    };
    w.focusWith(QStringLiteral("3"), 1);
    kavro::ui::BeepCounter beep;
    QTest::keyClick(&w.edit, Qt::Key_Return);
    // One record only: the handler saw Enter while the text was still 3, then the filter refused
    // it with one beep.
    QCOMPARE(seen, QStringList{QStringLiteral("down %1 3").arg(int(Qt::Key_Return))});
    QCOMPARE(beep.count(), 1);
    // A key the handler clears is not handled by the edit.
    w.edit.OnKeyDown = [](TNumEdit*, int& key, Qt::KeyboardModifiers) { key = 0; };
    QTest::keyClick(&w.edit, Qt::Key_Home);
    // With the key cleared to 0, Home does not move the caret from 1.
    QCOMPARE(w.edit.cursorPosition(), 1);
}

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestNumEdit)
#include "tst_num_edit.moc"

// The numeric edit: ParseValue on any text, then the same bytes played as a
// keystroke sequence through a real TNumEdit's key chain.
#include "fuzz_input.h"

#include "controls/num_edit.h"
#include "platform/ui/beeper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>
#include <memory>

using kavro::fuzz::check;

namespace {

// Created once in LLVMFuzzerInitialize and kept for the process, since every TNumEdit built per
// input needs a live QApplication.
QApplication* app = nullptr;

// Control keys carry their control character as text, for example "\x01" for Ctrl+A, as a real
// keyboard event would.
struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
};

// Keys a user can reach in the field, including the ones the chain treats
// specially (sign, both separators, clipboard and editing keys).
const Key kKeys[] = {
    {Qt::Key_0, {}, "0"}, {Qt::Key_1, {}, "1"}, {Qt::Key_5, {}, "5"}, {Qt::Key_9, {}, "9"},
    {Qt::Key_Minus, {}, "-"}, {Qt::Key_Comma, {}, ","}, {Qt::Key_Period, {}, "."},
    {Qt::Key_Plus, {}, "+"}, {Qt::Key_A, {}, "a"}, {Qt::Key_Space, {}, " "},
    {Qt::Key_Backspace, {}, "\b"}, {Qt::Key_Delete, {}, ""}, {Qt::Key_Left, {}, ""},
    {Qt::Key_Right, {}, ""}, {Qt::Key_Home, {}, ""}, {Qt::Key_End, {}, ""},
    {Qt::Key_Left, Qt::ShiftModifier, ""}, {Qt::Key_Right, Qt::ShiftModifier, ""},
    {Qt::Key_Home, Qt::ShiftModifier, ""}, {Qt::Key_A, Qt::ControlModifier, "\x01"},
    {Qt::Key_C, Qt::ControlModifier, "\x03"}, {Qt::Key_X, Qt::ControlModifier, "\x18"},
    {Qt::Key_V, Qt::ControlModifier, "\x16"}, {Qt::Key_Z, Qt::ControlModifier, "\x1a"},
    {Qt::Key_Return, {}, "\r"}, {Qt::Key_Enter, Qt::KeypadModifier, "\r"},
    {Qt::Key_Escape, {}, "\x1b"}, {Qt::Key_7, Qt::AltModifier, "7"},
    {Qt::Key_2, Qt::KeypadModifier, "2"}, {Qt::Key_Comma, Qt::KeypadModifier, ","},
};

// Uses signbit, so a text without a leading minus must not give -0.0 either; with a leading minus,
// zero is allowed (for example "-" alone).
void checkParse(const QString& text, QChar separator)
{
    const double v = kavro::controls::ParseValue(text, separator);
    check(!std::isnan(v), "ParseValue gave NaN");
    if (!text.startsWith(QLatin1Char('-')))
        check(!std::signbit(v), "ParseValue gave a negative value without a leading minus");
    else
        check(v <= 0, "ParseValue gave a positive value for a leading minus");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The platform must be set before QApplication is built so that no display is needed; the
    // fixed pt_BR locale makes the default separators the same on every run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app = new QApplication(*argc, *argv);
    kavro::ui::setBeeper([] {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkParse(text, QLatin1Char(','));
    checkParse(text, QLatin1Char('.'));
    const double named = kavro::controls::ParseValue(text, QLatin1Char(','), QStringLiteral("NumEdit1"));
    check(!std::isnan(named), "ParseValue with a name gave NaN");

    if (size == 0)
        return 0;
    kavro::controls::TNumEdit edit;
    edit.resize(121, 21);
    // The first byte sets up the field. For 0x83, 131 % 6 gives 5 decimals and the top bit turns
    // the separator on.
    edit.SetDecimals(data[0] % 6);
    edit.SetShowSeparator(data[0] & 0x80);
    edit.show();
    edit.setFocus(Qt::TabFocusReason);
    // Keystrokes stop at 255 to keep each run short. Each byte picks one of the 30 keys modulo the
    // table size; for example 200 % 30 = 20 is Ctrl+C.
    for (std::size_t i = 1; i < size && i < 256; ++i) {
        const Key& k = kKeys[data[i] % (sizeof kKeys / sizeof kKeys[0])];
        // Press and release go through sendEvent, so the whole key chain runs synchronously before
        // the NaN check.
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, QString::fromLatin1(k.text));
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, QString::fromLatin1(k.text));
        QApplication::sendEvent(&edit, &release);
        check(!std::isnan(edit.Value()), "the field's value is NaN");
    }
    (void)edit.DisplayText();
    // Writing back the field's own value checks that what the keystrokes left can go through
    // SetValue again.
    edit.SetValue(edit.Value());
    check(!std::isnan(edit.Value()), "the field's value is NaN after SetValue");
    edit.hide();
    // No event loop runs here: deliver the deletions the widget posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

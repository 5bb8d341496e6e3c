#include "controls/num_edit.h"

#include "platform/ui/application.h"
#include "platform/ui/beeper.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace kavro::controls {
namespace {

// Character codes of the keys the filter lets through besides printable ones.
constexpr char16_t kCtrlC = 3;
constexpr char16_t kBackspace = 8;
constexpr char16_t kEnter = 13;
constexpr char16_t kEscape = 27;
constexpr char16_t kCtrlV = 22;
constexpr char16_t kCtrlX = 24;
// Ctrl+Backspace types DEL in the platform's edit: a character the filter
// rejects, not a delete-the-previous-word command.
constexpr char16_t kCtrlBackspace = 127;

// QLineEdit keeps this many pixels between its contents rectangle and the text.
constexpr int kLineEditHorizontalMargin = 2;

// The character a key event types, as the edit's key-press chain sees it
// (control codes for Ctrl+letter, Backspace, Enter and Escape). False for keys
// that type nothing (arrows, Home, Delete, function keys, Alt combinations).
bool typedCharacter(const QKeyEvent* event, QChar& ch)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    if (mods & Qt::AltModifier)
        return false;
    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        ch = QChar(char16_t(key - Qt::Key_A + 1));
        return true;
    }
    switch (key) {
    case Qt::Key_Backspace: ch = QChar((mods & Qt::ControlModifier) ? kCtrlBackspace : kBackspace); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: ch = QChar(kEnter); return true;
    case Qt::Key_Escape: ch = QChar(kEscape); return true;
    default: break;
    }
    if (mods & Qt::ControlModifier)
        return false;
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    ch = text.at(0);
    return true;
}

QString fixedPoint(double value, int decimals, const QLocale& locale, bool grouped)
{
    QLocale l = locale;
    l.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    if (value == 0)
        value = 0; // no "-0,00" for a negative zero
    QString text = l.toString(value, 'f', decimals);
    // A value that rounds to zero is written without its sign.
    if (text.startsWith(l.negativeSign()) && l.toDouble(text) == 0)
        text.remove(0, l.negativeSign().size());
    return text;
}

} // namespace

double ParseValue(const QString& text, QChar decimalSeparator)
{
    QString acc = QStringLiteral("0");
    bool hasSeparator = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            acc.append(c);
        } else if (c == decimalSeparator && !hasSeparator) {
            acc.append(u'.');
            hasSeparator = true;
        }
    }
    const double value = acc.toDouble();
    if (acc != QLatin1String("0") && text.startsWith(u'-'))
        return -value;
    return value;
}

double ParseValue(const QString& text, QChar decimalSeparator, const QString& controlName)
{
    if (!controlName.isEmpty() && text == controlName)
        return 0;
    return ParseValue(text, decimalSeparator);
}

QString FixedText(double value, int decimals, const QLocale& locale)
{
    return fixedPoint(value, decimals, locale, false);
}

QString GroupedText(double value, int decimals, const QLocale& locale)
{
    return fixedPoint(value, decimals, locale, true);
}

struct TNumEdit::Private {
    TAlignment alignment = TAlignment::taRightJustify;
    int decimals = 2;
    double maxValue = 0;
    double minValue = 0;
    bool showSeparator = true;
    bool entered = false;          // focus came in through a real enter
    bool refocusing = false;       // the range check is taking the focus back
    bool selectAllOnPress = false; // the focus came with a mouse press
};

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent), d(std::make_unique<Private>())
{
    kavro::ui::installFontSubstitutions();
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // One pixel between frame and text, as the platform's edit keeps, instead
    // of QLineEdit's two: the designs size their numeric fields for that.
    setTextMargins(-1, 0, -1, 0);
}

TNumEdit::~TNumEdit() = default;

TAlignment TNumEdit::Alignment() const { return d->alignment; }

void TNumEdit::SetAlignment(TAlignment alignment)
{
    if (d->alignment == alignment)
        return;
    d->alignment = alignment;
    Qt::Alignment h = Qt::AlignRight;
    if (alignment == TAlignment::taLeftJustify)
        h = Qt::AlignLeft;
    else if (alignment == TAlignment::taCenter)
        h = Qt::AlignHCenter;
    setAlignment(h | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

int TNumEdit::Decimals() const { return d->decimals; }

void TNumEdit::SetDecimals(int decimals)
{
    const double value = Value();
    d->decimals = std::clamp(decimals, 0, 255);
    SetValue(value);
}

double TNumEdit::MaxValue() const { return d->maxValue; }
void TNumEdit::SetMaxValue(double value) { d->maxValue = value; }
double TNumEdit::MinValue() const { return d->minValue; }
void TNumEdit::SetMinValue(double value) { d->minValue = value; }
bool TNumEdit::ShowSeparator() const { return d->showSeparator; }

void TNumEdit::SetShowSeparator(bool show)
{
    if (d->showSeparator == show)
        return;
    d->showSeparator = show;
    update();
}

double TNumEdit::Value() const
{
    return ParseValue(text(), DecimalSeparator(), objectName());
}

void TNumEdit::SetValue(double value)
{
    setText(FixedText(value, d->decimals, QLocale()));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::DisplayText() const
{
    const double value = Value();
    return d->showSeparator ? GroupedText(value, d->decimals, QLocale())
                            : FixedText(value, d->decimals, QLocale());
}

QChar TNumEdit::DecimalSeparator() const
{
    const QString sep = QLocale().decimalPoint();
    return sep.isEmpty() ? QChar(u'.') : sep.at(0);
}

int TNumEdit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TNumEdit::SelLength() const
{
    return hasSelectedText() ? selectionLength() : 0;
}

bool TNumEdit::WholeTextSelected() const
{
    return SelLength() == text().size();
}

bool TNumEdit::Fire(const std::function<void()>& handler)
{
    return kavro::ui::guarded(window(), handler);
}

void TNumEdit::Reject(QChar& key)
{
    kavro::ui::beep();
    key = QChar();
}

// ---- key press -------------------------------------------------------------

bool TNumEdit::event(QEvent* event)
{
    // The window's shortcuts (menu items, access keys) come before the field's
    // own editing keys; QLineEdit would claim Ctrl+Z, Home and the like.
    if (event->type() == QEvent::ShortcutOverride)
        return QWidget::event(event);
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    int key = event->key();
    if (OnKeyDown && !Fire([&] { OnKeyDown(this, key, event->modifiers()); }))
        return;
    QChar ch;
    if (!typedCharacter(event, ch)) {
        if (key != 0)
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (KeyPress(ch))
        HandOver(ch, event);
}

bool TNumEdit::KeyPress(QChar& key)
{
    if (OnKeyPress && !Fire([&] { OnKeyPress(this, key); }))
        return false;
    if (!key.isNull())
        FilterKey(key);
    if (key == u'-')
        ToggleSign(key);
    if (!key.isNull() && key == DecimalSeparator())
        DecimalSeparatorKey(key);
    if (!key.isNull())
        LimitDecimals(key);
    return !key.isNull();
}

void TNumEdit::FilterKey(QChar& key)
{
    const QChar sep = DecimalSeparator();
    if (key == u',' || key == u'.')
        key = sep;
    const char16_t c = key.unicode();
    const bool allowed = c == kCtrlC || c == kBackspace || c == kCtrlV || c == kCtrlX || c == u','
                         || c == u'-' || c == u'.' || key == sep || (c >= u'0' && c <= u'9');
    if (!allowed) {
        Reject(key);
        return;
    }
    if (key != u'-' && Value() < 0 && SelStart() == 0 && SelLength() == 0) {
        Reject(key);
        return;
    }
    if (key == sep && d->decimals == 0)
        Reject(key);
}

void TNumEdit::ToggleSign(QChar& key)
{
    if (WholeTextSelected())
        return;
    const int caret = SelStart();
    const QString before = text();
    const double value = Value();
    QString after = before;
    if (value > 0)
        after.prepend(u'-');
    else if (value < 0)
        after.remove(0, 1);
    if (after != before)
        setText(after);
    setCursorPosition(std::max(0, caret + int(after.size() - before.size())));
    key = QChar();
}

void TNumEdit::DecimalSeparatorKey(QChar& key)
{
    const QString t = text();
    const int existing = t.indexOf(DecimalSeparator());
    if (existing >= 0 && !WholeTextSelected()) {
        setCursorPosition(existing + 1);
        key = QChar();
        return;
    }
    const int caret = SelStart();
    if (!WholeTextSelected() && caret + d->decimals < t.size()) {
        setText(t.left(caret + d->decimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::LimitDecimals(QChar& key)
{
    if (key.unicode() == kBackspace)
        return;
    const QString t = text();
    const int p = t.indexOf(DecimalSeparator()) + 1; // 1-based, 0 when absent
    const int caret = SelStart();
    if (p == 0 || caret < p || t.size() - p < d->decimals || SelLength() != 0)
        return;
    if (caret < t.size()) {
        setText(t.left(t.size() - 1));
        setCursorPosition(caret);
    } else {
        Reject(key);
    }
}

bool TNumEdit::Fits(const QString& candidate) const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                        .marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(candidate) <= r.width() - 2 * kLineEditHorizontalMargin;
}

void TNumEdit::HandOver(QChar key, QKeyEvent* event)
{
    switch (key.unicode()) {
    case kBackspace:
        if (event->key() == Qt::Key_Backspace)
            QLineEdit::keyPressEvent(event);
        else
            backspace();
        return;
    case kCtrlC: copy(); return;
    case kCtrlX: cut(); return;
    case kCtrlV: {
        // Only as much of the clipboard as fits the field's width goes in.
        QString pasted = QApplication::clipboard()->text().section(u'\n', 0, 0);
        const QString t = text();
        const int start = SelStart();
        const QString kept = t.left(start) + t.mid(start + SelLength());
        while (!pasted.isEmpty() && !Fits(kept.left(start) + pasted + kept.mid(start)))
            pasted.chop(1);
        if (pasted.isEmpty())
            kavro::ui::beep();
        else
            insert(pasted);
        return;
    }
    default: break;
    }
    if (!key.isPrint())
        return;
    // The field does not scroll: a character that would not fit is refused.
    const QString t = text();
    const int start = SelStart();
    const QString result = t.left(start) + key + t.mid(start + SelLength());
    if (!Fits(result)) {
        kavro::ui::beep();
        return;
    }
    insert(QString(key));
}

// ---- focus and mouse -------------------------------------------------------

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Coming back from another window, or the range check taking the focus
    // back, is no new entry: the text is neither normalised nor re-selected
    // unless the range check asks for it.
    if (d->refocusing || d->entered) {
        QLineEdit::focusInEvent(event);
        d->entered = true;
        if (d->refocusing)
            selectAll();
        return;
    }
    setText(FixedText(Value(), d->decimals, QLocale()));
    QLineEdit::focusInEvent(event);
    d->entered = true;
    d->selectAllOnPress = reason == Qt::MouseFocusReason;
    if (OnEnter)
        Fire([this] { OnEnter(this); });
    selectAll();
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !d->entered) {
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    d->entered = false;
    d->selectAllOnPress = false;
    if (!ValidateRange())
        return;
    QLineEdit::focusOutEvent(event);
    update();
    if (OnExit)
        Fire([this] { OnExit(this); });
}

void TNumEdit::hideEvent(QHideEvent* event)
{
    // A window shown again enters the field anew.
    d->entered = false;
    QLineEdit::hideEvent(event);
}

bool TNumEdit::ValidateRange()
{
    if (d->minValue == 0 && d->maxValue == 0)
        return true;
    const double value = Value();
    if (value <= d->maxValue && value >= d->minValue)
        return true;
    if (OnOutOfRange)
        Fire([this] { OnOutOfRange(this); });
    else
        kavro::ui::beep();
    selectAll();
    d->refocusing = true;
    setFocus(Qt::OtherFocusReason);
    d->refocusing = false;
    return false;
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    const bool focusedByThisPress = d->selectAllOnPress || !hasFocus();
    d->selectAllOnPress = false;
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && focusedByThisPress)
        selectAll();
}

// ---- painting --------------------------------------------------------------

QPoint TNumEdit::ComputeTextMargins() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                        .marginsRemoved(textMargins());
    // QLineEdit centres its line vertically; the unfocused look keeps the same
    // baseline so the text does not jump when the focus comes or goes.
    const int top = r.y() + (r.height() - fontMetrics().height() + 1) / 2;
    return {r.x() + kLineEditHorizontalMargin, top};
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &painter, this);

    // Same placement as QLineEdit gives its text, so the value does not move
    // when the focus comes or goes: the line keeps a pixel for the caret.
    const QString shown = DisplayText();
    const QPoint margin = ComputeTextMargins();
    const QFontMetrics fm = fontMetrics();
    const int widthUsed = fm.horizontalAdvance(shown) + 1;
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                               .marginsRemoved(textMargins());
    const int lineWidth = contents.width() - 2 * kLineEditHorizontalMargin;
    int x = margin.x();
    if (d->alignment == TAlignment::taRightJustify)
        x = margin.x() + lineWidth - widthUsed - 1;
    else if (d->alignment == TAlignment::taCenter)
        x = margin.x() - (widthUsed - lineWidth) / 2;

    const QRect clip = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    painter.setClipRect(clip);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(QPoint(x, margin.y() + fm.ascent()), shown);
}

} // namespace kavro::controls

#pragma once

#include <QLineEdit>

#include <functional>
#include <memory>

namespace kavro::controls {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Value of a numeric field's text: digits and the first decimal separator are
// kept, everything else (signs, group separators, later separators) dropped;
// a leading "-" makes a nonzero value negative. The empty text reads as 0.
double ParseValue(const QString& text, QChar decimalSeparator);

// Same, but a text equal to the control's name reads as 0.
double ParseValue(const QString& text, QChar decimalSeparator, const QString& controlName);

// Fixed-point text of a value with exactly `decimals` digits after the locale's
// decimal separator, without (FixedText) or with (GroupedText) thousands separators.
QString FixedText(double value, int decimals, const QLocale& locale);
QString GroupedText(double value, int decimals, const QLocale& locale);

// Single-line edit for a number: filters typed keys so the text stays a number
// with at most Decimals decimals, flips the sign with "-" wherever the caret is,
// shows the formatted value (aligned, optionally grouped) while unfocused and
// checks an optional range when the focus leaves it. Separators come from the
// default QLocale.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    int Decimals() const;
    void SetDecimals(int decimals);
    double MaxValue() const;
    void SetMaxValue(double value);
    double MinValue() const;
    void SetMinValue(double value);
    bool ShowSeparator() const;
    void SetShowSeparator(bool show);
    double Value() const;
    void SetValue(double value);

    // Events. Handlers run behind the handler guard; one that throws ends the
    // processing of the key or focus change it was called for.
    std::function<void(TNumEdit*)> OnOutOfRange;
    std::function<void(TNumEdit*)> OnEnter;
    std::function<void(TNumEdit*)> OnExit;
    // Key down: runs for every key before anything else; clearing key (0)
    // stops the edit's own handling of a non-character key. A character key
    // still goes through the key-press chain, as its character was already typed.
    std::function<void(TNumEdit*, int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // Key press: may change or clear (QChar()) the character before the filter chain.
    std::function<void(TNumEdit*, QChar& key)> OnKeyPress;

    // The unfocused look's text: grouped or fixed text of the value.
    QString DisplayText() const;
    // Left and top margins of the unfocused look within the widget.
    QPoint ComputeTextMargins() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool KeyPress(QChar& key);
    void FilterKey(QChar& key);
    void ToggleSign(QChar& key);
    void DecimalSeparatorKey(QChar& key);
    void LimitDecimals(QChar& key);
    bool ValidateRange();
    void Reject(QChar& key);
    void HandOver(QChar key, QKeyEvent* event);
    bool Fits(const QString& text) const;
    int SelStart() const;
    int SelLength() const;
    bool WholeTextSelected() const;
    QChar DecimalSeparator() const;
    bool Fire(const std::function<void()>& handler);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kavro::controls

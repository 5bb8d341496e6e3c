/*
 * Ties a QLineEdit to one date pattern: the constructor builds an input mask from the session's
 * short date format, Date() parses the text with that pattern, and date_ holds the last accepted
 * date.
 */
#include "reports/pre_embarque/date_edit.h"

#include "session/format_settings.h"

namespace kavro::pre_embarque {
namespace {

// One digit place per letter of the date pattern; separators stay literal.
QString maskOf(const QString& format)
{
    // For "dd/MM/yyyy" the mask is 99\/99\/9999;_: a digit place per letter, each separator
    // escaped so it stays literal, and '_' shown in blank places.
    QString mask;
    for (const QChar c : format) {
        if (c.isLetter())
            mask += QLatin1Char('9');
        else
            mask += QLatin1Char('\\') + c;
    }
    return mask + QStringLiteral(";_");
}

bool hasDigits(const QString& text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent), format_(session::shortDateFormatQt())
{
    setInputMask(maskOf(format_));
}

QDate TDateEdit::Date() const
{
    return QDate::fromString(text(), format_);
}

void TDateEdit::SetDate(const QDate& date)
{
    date_ = date.isValid() ? date : QDate();
    setText(date_.isValid() ? date_.toString(format_) : QString());
}

QVariant TDateEdit::EditValue() const
{
    const QDate d = Date();
    return d.isValid() ? QVariant(d) : QVariant();
}

void TDateEdit::focusOutEvent(QFocusEvent* event)
{
    const QDate d = Date();
    // Digits that make no date bring date_ back; text with no digits clears the date.
    if (d.isValid())
        date_ = d;
    else if (hasDigits(text()))
        SetDate(date_);
    else
        date_ = QDate();
    QLineEdit::focusOutEvent(event);
}

} // namespace kavro::pre_embarque

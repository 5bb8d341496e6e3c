/*
 * Turns a lookup value into the text handed back to callers. Only floating-point numbers and dates
 * get special formatting; every other type goes through QVariant's own toString.
 */
#include "lookup/answer_text.h"

#include <QDateTime>

namespace kavro::lookup {

namespace {

QString numberText(double value, QLocale locale)
{
    // The locale arrives by value, so these options apply to this conversion only and not to the
    // caller's locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::OmitLeadingZeroInExponent);
    // -0.0 compares equal to 0, and the assignment replaces it with positive zero.
    if (value == 0)
        value = 0; // no "-0"
    QString text = locale.toString(value, 'g', 15);
    // The exponent as the regional conversion writes it: "E", a sign only
    // when negative.
    const QString exponent = locale.exponential();
    // For example, "1,5e+20" becomes "1,5E20": the locale's exponent mark is found, its plus sign
    // dropped and "E" put in its place, while a minus sign stays, as in "1E-5".
    const qsizetype at = text.indexOf(exponent, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString tail = text.mid(at + exponent.size());
        if (tail.startsWith(locale.positiveSign()))
            tail.remove(0, locale.positiveSign().size());
        text = text.left(at) + u'E' + tail;
    }
    return text;
}

} // namespace

QString AnswerText(const QVariant& value, const QLocale& locale)
{
    // Both invalid and null values give an empty string.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble(), locale);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight counts as no time, so only the date is shown.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return value.toString();
    }
}

} // namespace kavro::lookup

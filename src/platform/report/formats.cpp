#include "platform/report/formats.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace kavro::report {

namespace {

const QDate kDayZero(1899, 12, 30);

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Puts the separator every three digits from the right: "1234567" has lead 1, giving "1", ".234",
// ".567". When the length is a multiple of three, lead is 0 and the empty check keeps a separator
// from opening the string.
QString groupDigits(const QString& digits, const QString& separator)
{
    if (digits.size() <= 3)
        return digits;
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    const int lead = digits.size() % 3;
    out += digits.left(lead);
    for (int i = lead; i < digits.size(); i += 3) {
        if (!out.isEmpty())
            out += separator;
        out += digits.mid(i, 3);
    }
    return out;
}

// The module's date-time as a number: days since 30/12/1899, the time of day as
// the fraction. Dates from the database arrive typed (QDateTime), so a number
// is never taken for a Julian day however large it is.
QDateTime fromDayCount(double v)
{
    if (!std::isfinite(v))
        return {};
    // Flooring keeps negative counts right: -0.25 is day -1 (29/12/1899) with fraction 0.75, which
    // is 18:00.
    const double day = std::floor(v);
    QDate date = kDayZero.addDays(static_cast<qint64>(day));
    const double frac = v - day;
    qint64 ms = std::llround(frac * 86400000.0);
    // Rounding can reach a whole day (0.9999999999 gives 86400000 ms), which QTime cannot hold, so
    // it rolls into the next date.
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// Only numeric types and text that parses completely as a number give true; dates, booleans and
// other types give false, so callers fall back to plain text.
bool toDouble(const QVariant& value, double* out)
{
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        *out = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *out = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

QString plainText(const QVariant& value, const QLocale& locale)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? formatDateTime(dt, QStringLiteral("dd/mm/yyyy"))
                                        : formatDateTime(dt, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return formatDateTime(value.toDate().startOfDay(), QStringLiteral("dd/mm/yyyy"));
    case QMetaType::Double: case QMetaType::Float: {
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3; very large or
        // small values may come out in exponent form.
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', locale.decimalPoint());
        return s;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace

QLocale defaultReportLocale()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// A d, y, h, n or s before any 0 or # makes a date format; an m counts only when no 0 or # follows
// it, so "mm" is a date and "#,##0 m" a number.
bool isDateFormat(const QString& format)
{
    bool hasM = false;
    for (QChar c : format) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'y' || l == u'h' || l == u'n' || l == u's')
            return true;
        if (l == u'm')
            hasM = true;
        if (c == u'0' || c == u'#')
            return false;
    }
    return hasM;
}

QString formatNumber(double value, const QString& format, const QLocale& locale)
{
    // Sections: positive;negative;zero (the sign comes from the pattern when a
    // negative section is given).
    const QStringList sections = format.split(u';');
    // Only the first two sections are read; a non-empty negative section carries its own sign, so
    // negative is cleared.
    QString section = sections.value(0);
    bool negative = value < 0;
    if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        negative = false;
    }
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i) {
        if (isPlaceholder(section.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return section;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString core = section.mid(first, last - first + 1);
    const int dot = core.indexOf(u'.');
    const QString intPart = dot < 0 ? core : core.left(dot);
    const QString fracPart = dot < 0 ? QString() : core.mid(dot + 1);
    // Example "#,##0.0#": grouping on, minInt 1, minFrac 1, maxFrac 2.
    const bool grouping = intPart.contains(u',');
    const int minInt = static_cast<int>(intPart.count(u'0'));
    const int minFrac = static_cast<int>(fracPart.count(u'0'));
    const int maxFrac = minFrac + static_cast<int>(fracPart.count(u'#'));

    // The value is rounded once to maxFrac decimals, then zeros beyond minFrac are dropped: 12.5
    // under "0.0#" gives "12.50", then "12.5".
    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    QString intDigits = digits, fracDigits;
    if (const int p = digits.indexOf(u'.'); p >= 0) {
        intDigits = digits.left(p);
        fracDigits = digits.mid(p + 1);
    }
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // With no 0 in the integer part, a zero integer vanishes: 0.5 under "#.00" prints ",50" in
    // pt-BR.
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    if (intDigits.size() < minInt)
        intDigits = intDigits.rightJustified(minInt, u'0');
    if (grouping)
        intDigits = groupDigits(intDigits, locale.groupSeparator());
    // The sign is judged on the rounded digits, so -0.001 under "0.00" prints zero with no minus.
    const bool allZero = !std::any_of(digits.cbegin(), digits.cend(),
                                      [](QChar c) { return c.isDigit() && c != u'0'; });
    QString out = prefix;
    if (negative && !allZero)
        out += locale.negativeSign();
    out += intDigits;
    if (!fracDigits.isEmpty())
        out += locale.decimalPoint() + fracDigits;
    out += suffix;
    return out;
}

// The format is read in runs of one repeated letter, case ignored; quoted text is copied without
// its quotes, and an unclosed quote copies the rest.
QString formatDateTime(const QDateTime& value, const QString& format)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    out.reserve(format.size() + 4);
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar l = c.toLower();
        if (c == u'\'' || c == u'"') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == l)
            ++run;
        if (l == u'y') {
            out += run >= 3 ? pad(d.year(), 4) : pad(d.year() % 100, 2);
        } else if (l == u'd') {
            out += run >= 2 ? pad(d.day(), 2) : QString::number(d.day());
            afterHour = false;
        } else if (l == u'm') {
            // An m or mm run means minutes only when an h run came earlier with no d, m or n run
            // since; literal characters and s runs leave the flag as it is.
            if (afterHour && run <= 2) {
                out += run == 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            } else if (run >= 4) {
                out += QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(d.month());
            } else if (run == 3) {
                out += QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += run == 2 ? pad(d.month(), 2) : QString::number(d.month());
            }
            afterHour = false;
        } else if (l == u'h') {
            out += run >= 2 ? pad(t.hour(), 2) : QString::number(t.hour());
            afterHour = true;
        } else if (l == u'n') {
            out += run >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            afterHour = false;
        } else if (l == u's') {
            out += run >= 2 ? pad(t.second(), 2) : QString::number(t.second());
        } else if (l == u'z') {
            out += pad(t.msec(), 3);
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

// Text is tried as an ISO date-time, then as "yyyy-MM-dd HH:mm:ss", then as an ISO date, and only
// then as a day count.
QDateTime toDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        if (dt.isValid())
            return dt;
        bool ok = false;
        const double v = s.toDouble(&ok);
        return ok ? fromDayCount(v) : QDateTime();
    }
    default: {
        double v = 0;
        if (!value.isNull() && toDouble(value, &v))
            return fromDayCount(v);
        return {};
    }
    }
}

QString formatValue(const QVariant& value, const QString& format, const QLocale& locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (format.isEmpty())
        return plainText(value, locale);
    if (isDateFormat(format)) {
        const QDateTime dt = toDateTime(value);
        // A value that cannot be read as a date-time still shows its plain text rather than an
        // empty cell.
        return dt.isValid() ? formatDateTime(dt, format) : plainText(value, locale);
    }
    double v = 0;
    if (toDouble(value, &v))
        return formatNumber(v, format, locale);
    return plainText(value, locale);
}

} // namespace kavro::report

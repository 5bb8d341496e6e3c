/*
 * Reads the current row's cell from the bound FieldSource and converts it on demand to a float, an
 * integer, a boolean, text, a date-time or a QVariant, and passes writes back to the same source.
 * Every reader first fetches the cell through cell(), which throws DataError when the Field is
 * unbound, then switches on the cell's kind. Numeric cells of a date-time column are Julian days,
 * shifted by kJulianDayOfDateTimeOrigin or turned into a QDateTime. Text dates go through
 * parseDateText. A failed conversion ends in notConvertible, which throws a DataError quoting the
 * field's name and its text.
 */
#include "platform/data/field.h"

#include "platform/data/data_error.h"
#include "platform/data/oracle/lib/to_char.h"

#include <cmath>
#include <limits>

namespace kavro::data {

namespace {

// A value at exactly midnight prints as dd/MM/yyyy alone; any other time of day adds HH:mm:ss, so
// a date-only column never shows a zero time.
QString formatDateTime(const QDateTime& dt)
{
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                    : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

// Three forms are tried in turn: ISO with milliseconds, the space-separated form, then a bare ISO
// date taken at midnight. When none matches, the result is an invalid QDateTime, and every caller
// tests for that.
QDateTime parseDateText(const QString& text)
{
    const QString s = text.trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

const ResultTable& Field::table() const
{
    if (!m_source)
        throw DataError(QStringLiteral("Field is not bound to a dataset"));
    return m_source->fieldTable();
}

const Cell& Field::cell() const
{
    if (!m_source)
        throw DataError(QStringLiteral("Field is not bound to a dataset"));
    return m_source->fieldCell(m_col);
}

void Field::notConvertible(const char* what) const
{
    throw DataError(QStringLiteral("Field '%1': '%2' is not a valid %3")
                        .arg(name(), asString(), QLatin1String(what)));
}

QString Field::name() const
{
    // An unbound field gives an empty name here and dtUnknown below instead of throwing; m_col is
    // used as an index without a range check.
    return m_source ? m_source->fieldTable().columns[size_t(m_col)].name : QString();
}

FieldType Field::dataType() const
{
    return m_source ? m_source->fieldTable().columns[size_t(m_col)].type : dtUnknown;
}

bool Field::isNull() const
{
    return cell().kind == Cell::Null;
}

double Field::asFloat() const
{
    const Cell& c = cell();
    const bool date = isDateType(dataType());
    // A NULL cell reads as 0.0. A Blob cell breaks out of the switch to the final notConvertible.
    switch (c.kind) {
    case Cell::Null:
        return 0.0;
    case Cell::Int:
        // A date column stores Julian days, so the origin is subtracted. Example: a cell holding
        // 2415019.5 reads as 1.0, one day after the origin.
        return date ? double(c.i) - kJulianDayOfDateTimeOrigin : double(c.i);
    case Cell::Double:
        return date ? c.d - kJulianDayOfDateTimeOrigin : c.d;
    case Cell::Text: {
        const QString s = table().text(c);
        if (date) {
            const QDateTime dt = parseDateText(s);
            if (!dt.isValid())
                notConvertible("date-time");
            return kavro::oracle::toJulianDay(dt) - kJulianDayOfDateTimeOrigin;
        }
        bool ok = false;
        const double d = s.trimmed().toDouble(&ok);
        if (!ok)
            notConvertible("floating-point value");
        return d;
    }
    case Cell::Blob:
        break;
    }
    notConvertible("floating-point value");
}

qint64 Field::asLargeInt() const
{
    const Cell& c = cell();
    if (c.kind == Cell::Null)
        return 0;
    // Integer cells of a date column are Julian days, so they fall through to asFloat's shift
    // instead of being returned raw.
    if (c.kind == Cell::Int && !isDateType(dataType()))
        return c.i;
    // Text is tried as a whole integer first, so "12" avoids the double round trip. "12.6" fails
    // here and reaches the rounding below, giving 13.
    if (c.kind == Cell::Text) {
        bool ok = false;
        const qint64 i = table().text(c).trimmed().toLongLong(&ok);
        if (ok)
            return i;
    }
    // std::round sends halves away from zero. The 9.2e18 bound keeps the cast within qint64, whose
    // limit is about 9.22e18.
    const double d = std::round(asFloat());
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        notConvertible("integer");
    return qint64(d);
}

int Field::asInteger() const
{
    const qint64 i = asLargeInt();
    // The value is range-checked after the 64-bit read, so 3000000000 throws instead of wrapping.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        notConvertible("32-bit integer");
    return int(i);
}

bool Field::asBoolean() const
{
    const Cell& c = cell();
    switch (c.kind) {
    case Cell::Null:
        return false;
    case Cell::Int:
        return c.i != 0;
    case Cell::Double:
        return c.d != 0.0;
    default: {
        // Text and Blob cells are true only for "true" or "S" in any case, or exactly "1", after
        // trimming; anything else, such as "yes" or "2", is false.
        const QString s = table().text(c).trimmed();
        return s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1" || s.compare(u"S", Qt::CaseInsensitive) == 0;
    }
    }
}

QString Field::asString() const
{
    const Cell& c = cell();
    switch (c.kind) {
    case Cell::Null:
        return {};
    case Cell::Int:
        // A date column's numeric cell is a Julian day and is printed through formatDateTime;
        // other numbers print as plain numbers.
        if (isDateType(dataType()))
            return formatDateTime(kavro::oracle::fromJulianDay(double(c.i)));
        return QString::number(c.i);
    case Cell::Double:
        if (isDateType(dataType()))
            return formatDateTime(kavro::oracle::fromJulianDay(c.d));
        return QString::number(c.d, 'g', 15);
    case Cell::Text:
    case Cell::Blob:
        return table().text(c);
    }
    return {};
}

QDateTime Field::asDateTime() const
{
    const Cell& c = cell();
    // Unlike the other readers, this one does not look at the column type: any numeric cell is
    // read as a Julian day.
    switch (c.kind) {
    case Cell::Null:
        return {};
    case Cell::Int:
        return kavro::oracle::fromJulianDay(double(c.i));
    case Cell::Double:
        return kavro::oracle::fromJulianDay(c.d);
    default: {
        const QDateTime dt = parseDateText(table().text(c));
        if (!dt.isValid())
            notConvertible("date-time");
        return dt;
    }
    }
}

QVariant Field::asVariant() const
{
    const Cell& c = cell();
    // Text in a date column becomes a QDateTime when it parses; text that does not parse is
    // returned as it is rather than raising an error.
    if (c.kind == Cell::Text && isDateType(dataType())) {
        const QDateTime dt = parseDateText(table().text(c));
        return dt.isValid() ? QVariant(dt) : QVariant(table().text(c));
    }
    return table().variant(c, m_col);
}

void Field::setValue(const QVariant& v) const
{
    if (!m_source)
        throw DataError(QStringLiteral("Field is not bound to a dataset"));
    m_source->setFieldValueAt(m_col, v);
}

} // namespace kavro::data

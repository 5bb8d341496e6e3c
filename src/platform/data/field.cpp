#include "platform/data/field.h"

#include "platform/data/data_error.h"
#include "platform/data/dialect/oracle_dialect.h"

#include <cmath>
#include <limits>

namespace kavro::data {

namespace {

QString fieldName(const FieldSource* s, int col)
{
    return s ? s->fieldColumn(col).name : QString();
}

[[noreturn]] void notConvertible(const Field& f, const QVariant& v, const char* what)
{
    throw DataError(QStringLiteral("Field '%1': '%2' is not a valid %3")
                        .arg(f.name(), v.toString(), QLatin1String(what)));
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

QDateTime cellAsDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (isNumeric(v))
        return dialect::fromJulianDay(v.toDouble());
    // Text written by hand into a date column: ISO forms as SQLite's date functions write them.
    const QString s = v.toString().trimmed();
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

QVariant cellAsVariant(const QVariant& v, FieldType type)
{
    if (isDateType(type) && !v.isNull() && v.typeId() != QMetaType::QDateTime)
        return cellAsDateTime(v);
    return v;
}

const QVariant& Field::raw() const
{
    if (!m_source)
        throw DataError(QStringLiteral("Field is not bound to a dataset"));
    return m_source->fieldValue(m_col);
}

QString Field::name() const
{
    return fieldName(m_source, m_col);
}

FieldType Field::dataType() const
{
    return m_source ? m_source->fieldColumn(m_col).type : dtUnknown;
}

bool Field::isNull() const
{
    return raw().isNull();
}

double Field::asFloat() const
{
    const QVariant& v = raw();
    if (v.isNull())
        return 0.0;
    if (isDateType(dataType()) || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        const QDateTime dt = cellAsDateTime(v);
        if (!dt.isValid())
            notConvertible(*this, v, "date-time");
        return dialect::toJulianDay(dt) - kJulianDayOfDateTimeOrigin;
    }
    if (isNumeric(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        notConvertible(*this, v, "floating-point value");
    return d;
}

qint64 Field::asLargeInt() const
{
    const QVariant& v = raw();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return v.toLongLong();
    default:
        break;
    }
    if (isNumeric(v) || isDateType(dataType())) {
        const double d = std::round(asFloat());
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            notConvertible(*this, v, "integer");
        return qint64(d);
    }
    bool ok = false;
    const qint64 i = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return i;
    return qint64(std::round(asFloat()));
}

int Field::asInteger() const
{
    const qint64 i = asLargeInt();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        notConvertible(*this, raw(), "32-bit integer");
    return int(i);
}

bool Field::asBoolean() const
{
    const QVariant& v = raw();
    if (v.isNull())
        return false;
    if (isNumeric(v))
        return v.toDouble() != 0.0;
    const QString s = v.toString().trimmed();
    return s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1" || s.compare(u"S", Qt::CaseInsensitive) == 0;
}

QString Field::asString() const
{
    const QVariant& v = raw();
    if (v.isNull())
        return {};
    if (isDateType(dataType()) || v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = cellAsDateTime(v);
        if (!dt.isValid())
            return v.toString();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QDateTime Field::asDateTime() const
{
    const QVariant& v = raw();
    if (v.isNull())
        return {};
    const QDateTime dt = cellAsDateTime(v);
    if (!dt.isValid())
        notConvertible(*this, v, "date-time");
    return dt;
}

QVariant Field::asVariant() const
{
    return cellAsVariant(raw(), dataType());
}

void Field::setValue(const QVariant& v) const
{
    if (!m_source)
        throw DataError(QStringLiteral("Field is not bound to a dataset"));
    m_source->setFieldValueAt(m_col, v);
}

} // namespace kavro::data

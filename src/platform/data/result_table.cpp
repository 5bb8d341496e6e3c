#include "platform/data/result_table.h"

#include "platform/data/data_error.h"
#include "platform/data/oracle/lib/to_char.h"

#include <QDateTime>
#include <limits>

namespace kavro::data {

Cell ResultTable::textCell(const char* data, size_t size, Cell::Kind kind)
{
    if (m_arena.size() + size > std::numeric_limits<quint32>::max())
        throw DataError(QStringLiteral("The result is too large to hold in memory (more than 4 GB of text)"));
    Cell c;
    c.kind = kind;
    c.s.offset = quint32(m_arena.size());
    c.s.size = quint32(size);
    m_arena.append(data, size);
    return c;
}

QVariant ResultTable::variant(const Cell& c, int col) const
{
    const FieldType type = columns[size_t(col)].type;
    switch (c.kind) {
    case Cell::Null:
        return {};
    case Cell::Int:
        if (isDateType(type))
            return kavro::oracle::fromJulianDay(double(c.i));
        if (isSmallIntegerType(type))
            return int(c.i);
        return qlonglong(c.i);
    case Cell::Double:
        if (isDateType(type))
            return kavro::oracle::fromJulianDay(c.d);
        return c.d;
    case Cell::Text:
        return text(c);
    case Cell::Blob:
        return QByteArray(bytes(c), qsizetype(c.s.size));
    }
    return {};
}

Cell ResultTable::cellOf(const QVariant& v, int col)
{
    if (v.isNull())
        return {};
    const FieldType type = columns[size_t(col)].type;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return Cell::ofInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (isSmallIntegerType(type))
            return Cell::ofInt(qRound64(d));
        return Cell::ofDouble(d);
    }
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? Cell::ofDouble(kavro::oracle::toJulianDay(v.toDateTime())) : Cell{};
    case QMetaType::QDate:
        return v.toDate().isValid() ? Cell::ofDouble(kavro::oracle::toJulianDay(v.toDate())) : Cell{};
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return textCell(b.constData(), size_t(b.size()), Cell::Blob);
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        return textCell(s.constData(), size_t(s.size()));
    }
    }
}

} // namespace kavro::data

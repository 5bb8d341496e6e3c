#pragma once
// A field of the current record of a query or client dataset. A Field follows
// its dataset's cursor: read it again after next() and it gives the new row.

#include "platform/data/result_table.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kavro::data {

// The date-time origin of the module's day counts (30/12/1899) as a Julian day.
inline constexpr double kJulianDayOfDateTimeOrigin = 2415018.5;

// What a Field reads from: the current row of a dataset.
class FieldSource {
public:
    virtual ~FieldSource() = default;
    virtual const ResultTable& fieldTable() const = 0;
    // The current row's cell of a column; a null cell when there is no row.
    virtual const Cell& fieldCell(int col) const = 0;
    // Writing is only possible on a client dataset in edit state.
    virtual void setFieldValueAt(int col, const QVariant& v) = 0;

protected:
    FieldSource() = default;
    FieldSource(const FieldSource&) = default;
    FieldSource& operator=(const FieldSource&) = default;
};

class Field {
public:
    Field() = default;
    Field(FieldSource* source, int col) : m_source(source), m_col(col) {}

    bool isValid() const { return m_source != nullptr; }
    int index() const { return m_col; }
    QString name() const;
    FieldType dataType() const;

    bool isNull() const;
    // Date-time columns read as the module's day count (days since 30/12/1899,
    // time of day as the fraction).
    double asFloat() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    bool asBoolean() const;
    QString asString() const;
    QDateTime asDateTime() const;
    // The raw value; a QDateTime for date-time columns; an invalid QVariant for null.
    QVariant asVariant() const;
    QVariant value() const { return asVariant(); }

    void setValue(const QVariant& v) const;
    void setAsInteger(int v) const { setValue(v); }
    void setAsFloat(double v) const { setValue(v); }
    void setAsString(const QString& v) const { setValue(v); }
    void setAsDateTime(const QDateTime& v) const { setValue(v); }

private:
    const Cell& cell() const;
    const ResultTable& table() const;
    [[noreturn]] void notConvertible(const char* what) const;
    FieldSource* m_source = nullptr;
    int m_col = -1;
};

// Reads a date written as text (ISO forms, as SQLite's date functions write them).
QDateTime parseDateText(const QString& text);

} // namespace kavro::data

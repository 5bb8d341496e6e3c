#pragma once
// Column types and the connection's type-mapping rules: a result column's
// source type (with precision and scale) is turned into the type its field has.

#include <QString>
#include <vector>

namespace kavro::data {

enum DataType {
    dtUnknown,       // no declared type: the value decides (expressions)
    dtBoolean,
    dtSByte,
    dtInt16,
    dtInt32,
    dtInt64,
    dtDouble,
    dtBCD,           // whole decimal number
    dtFmtBCD,        // decimal number with a fractional part
    dtDateTime,
    dtDateTimeStamp,
    dtWideString,
    dtBlob,
};

using SourceType = DataType;
using FieldType = DataType;

// One rule: columns of `source` whose precision and scale lie in the inclusive
// ranges become `target`.
struct TypeMapRule {
    SourceType source = dtUnknown;
    int minPrecision = 0;
    int maxPrecision = -1;   // -1: any
    int minScale = 0;
    int maxScale = -1;       // -1: any
    FieldType target = dtUnknown;

    bool operator==(const TypeMapRule&) const = default;
};

// The first rule that matches decides; a column no rule matches keeps its type.
FieldType mapType(SourceType source, int precision, int scale, const std::vector<TypeMapRule>& rules);

// The rules of the module's main connection: decimals with a fraction become
// doubles, whole numbers of up to 2/4/8 digits 8/16/32-bit integers, date-times
// time stamps.
std::vector<TypeMapRule> mainConnectionTypeMapping();

// A declared column type as the driver reports it, read as a source type.
struct DeclaredType {
    SourceType type = dtUnknown;
    int precision = 0;
    int scale = 0;
};

// Reads an SQLite declared type written in Oracle terms: NUMBER(10,3) is a
// FmtBCD(10,3), NUMBER(8) a BCD(8,0), DATE a DateTime, VARCHAR2(40) a string.
DeclaredType parseDeclaredType(const QString& declared);

// Whether values of the type are date-times (read and shown as dates).
inline bool isDateType(DataType t) { return t == dtDateTime || t == dtDateTimeStamp; }
// Whether values of the type are whole numbers that fit 32 bits.
inline bool isSmallIntegerType(DataType t) { return t == dtSByte || t == dtInt16 || t == dtInt32 || t == dtBoolean; }

const char* dataTypeName(DataType t);

} // namespace kavro::data

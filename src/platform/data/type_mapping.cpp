#include "platform/data/type_mapping.h"

#include <QRegularExpression>

namespace kavro::data {

namespace {

bool inRange(int v, int lo, int hi)
{
    return v >= lo && (hi < 0 || v <= hi);
}

} // namespace

FieldType mapType(SourceType source, int precision, int scale, const std::vector<TypeMapRule>& rules)
{
    for (const TypeMapRule& r : rules)
        if (r.source == source && inRange(precision, r.minPrecision, r.maxPrecision)
            && inRange(scale, r.minScale, r.maxScale))
            return r.target;
    return source;
}

std::vector<TypeMapRule> mainConnectionTypeMapping()
{
    return {
        {dtFmtBCD, 0, 38, 1, 38, dtDouble},
        {dtBCD, 0, 2, 0, 0, dtSByte},
        {dtBCD, 3, 4, 0, 0, dtInt16},
        {dtBCD, 5, 8, 0, 0, dtInt32},
        {dtDateTime, 0, -1, 0, -1, dtDateTimeStamp},
    };
}

DeclaredType parseDeclaredType(const QString& declared)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\))?\s*$)"));
    const auto m = re.match(declared);
    if (!m.hasMatch())
        return {};
    const QString base = m.captured(1).toUpper();
    const bool hasPrecision = m.hasCaptured(2);
    const int precision = hasPrecision ? m.captured(2).toInt() : 0;
    const int scale = m.hasCaptured(3) ? m.captured(3).toInt() : 0;

    if (base == u"NUMBER" || base == u"NUMERIC" || base == u"DECIMAL" || base == u"DEC") {
        // Oracle's NUMBER without precision holds any decimal: a FmtBCD of
        // unknown size, which no rule maps.
        if (!hasPrecision)
            return {dtFmtBCD, 0, 0};
        return {scale > 0 ? dtFmtBCD : dtBCD, precision, scale};
    }
    if (base == u"DATE" || base == u"DATETIME")
        return {dtDateTime, 0, 0};
    if (base.startsWith(u"TIMESTAMP"))
        return {dtDateTimeStamp, 0, 0};
    if (base == u"INTEGER" || base == u"INT" || base == u"BIGINT" || base == u"SMALLINT" || base == u"TINYINT")
        return {dtInt64, 0, 0};
    if (base == u"REAL" || base == u"FLOAT" || base == u"DOUBLE" || base == u"DOUBLE PRECISION"
        || base == u"BINARY_DOUBLE" || base == u"BINARY_FLOAT")
        return {dtDouble, 0, 0};
    if (base == u"BOOLEAN")
        return {dtBoolean, 0, 0};
    if (base == u"BLOB" || base == u"RAW" || base == u"LONG RAW")
        return {dtBlob, precision, 0};
    if (base.contains(u"CHAR") || base == u"TEXT" || base.contains(u"CLOB") || base == u"LONG")
        return {dtWideString, precision, 0};
    return {};
}

const char* dataTypeName(DataType t)
{
    switch (t) {
    case dtUnknown: return "dtUnknown";
    case dtBoolean: return "dtBoolean";
    case dtSByte: return "dtSByte";
    case dtInt16: return "dtInt16";
    case dtInt32: return "dtInt32";
    case dtInt64: return "dtInt64";
    case dtDouble: return "dtDouble";
    case dtBCD: return "dtBCD";
    case dtFmtBCD: return "dtFmtBCD";
    case dtDateTime: return "dtDateTime";
    case dtDateTimeStamp: return "dtDateTimeStamp";
    case dtWideString: return "dtWideString";
    case dtBlob: return "dtBlob";
    }
    return "dtUnknown";
}

} // namespace kavro::data

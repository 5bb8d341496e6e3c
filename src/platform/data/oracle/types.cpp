#include "platform/data/oracle/types.h"

#include <QRegularExpression>

namespace kavro::data::oracle {

QString typeName(const Type& t)
{
    switch (t.kind) {
    case TypeKind::Number:
        if (t.precision > 0)
            return t.scale != 0 ? QStringLiteral("NUMBER(%1,%2)").arg(t.precision).arg(t.scale)
                                : QStringLiteral("NUMBER(%1)").arg(t.precision);
        return QStringLiteral("NUMBER");
    case TypeKind::Varchar2:
        return t.length > 0 ? QStringLiteral("VARCHAR2(%1)").arg(t.length) : QStringLiteral("VARCHAR2");
    case TypeKind::Char:
        return t.length > 0 ? QStringLiteral("CHAR(%1)").arg(t.length) : QStringLiteral("CHAR");
    case TypeKind::Date:
        return QStringLiteral("DATE");
    case TypeKind::Rowid:
        return QStringLiteral("ROWID");
    case TypeKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case TypeKind::Null:
        break;
    }
    return QStringLiteral("NULL");
}

Type typeOfDeclaration(const QString& declared)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*([A-Z_ 0-9]*?)\s*(?:\(\s*(\d+)\s*(?:[ ,]\s*(-?\d+)\s*)?(?:BYTE|CHAR)?\s*\))?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(declared);
    const QString base = m.hasMatch() ? m.captured(1).trimmed().toUpper() : declared.trimmed().toUpper();
    const int a = m.hasMatch() ? m.captured(2).toInt() : 0;
    const int b = m.hasMatch() ? m.captured(3).toInt() : 0;
    if (base.isEmpty())
        return Type::null();
    if (base.startsWith(u"DATE") || base.startsWith(u"TIMESTAMP") || base == u"DATETIME")
        return Type::date();
    if (base == u"CHAR" || base == u"NCHAR" || base == u"CHARACTER" || base == u"BPCHAR")
        return Type::character(a > 0 ? a : 1);
    if (base.contains(u"CHAR") || base.contains(u"TEXT") || base.contains(u"CLOB") || base == u"LONG"
        || base == u"STRING")
        return Type::varchar2(a);
    if (base.startsWith(u"NUMBER") || base.startsWith(u"NUMERIC") || base.startsWith(u"DEC"))
        return Type::number(a, b);
    if (base.contains(u"INT"))
        return Type::number(a > 0 ? a : 0, 0);
    if (base.startsWith(u"REAL") || base.startsWith(u"FLOAT") || base.startsWith(u"DOUBLE") || base.startsWith(u"BINARY_"))
        return Type::number();
    return Type::null();
}

} // namespace kavro::data::oracle

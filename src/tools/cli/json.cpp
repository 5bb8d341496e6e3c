/*
 * Writes query results as JSON text by hand so that columns keep their result order. jsonRows
 * walks every row of a query, jsonValue maps each field's variant to a JSON literal by its type,
 * and jsonString quotes and escapes text. The output is indented with the caller's prefix and has
 * no trailing newline.
 */
#include "tools/cli/json.h"

#include "platform/data/connection.h"  // query.h needs it complete (QPointer<Connection>)
#include "platform/data/query.h"

#include <QDateTime>

#include <cmath>

namespace kavro::cli {

QString jsonString(const QString& s)
{
    QString out;
    // Reserves room for the common case: no escapes, plus the two quotes.
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString jsonValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {   // the wall-clock value, without a zone
        const QDateTime dt = v.toDateTime();
        // Written as YYYY-MM-DDTHH:MM:SS; milliseconds are dropped.
        return jsonString(dt.date().toString(Qt::ISODate) + u'T' + dt.time().toString(QStringLiteral("HH:mm:ss")));
    }
    case QMetaType::QDate:
        return jsonString(v.toDate().toString(Qt::ISODate));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no NaN or infinity, so both become null.
        if (!std::isfinite(d))
            return QStringLiteral("null");
        // Uses 15 significant digits in %g form, so 1.5 prints as 1.5 and a whole double such as
        // 7.0 prints as 7.
        return QString::number(d, 'g', 15);
    }
    default:
        // Any other type, strings included, is quoted as its toString() text.
        return jsonString(v.toString());
    }
}

QString jsonRows(data::Query& q, const QString& indent)
{
    QString out = QStringLiteral("[");
    const int n = q.fieldCount();
    bool firstRow = true;
    // Starts from the first row and leaves the cursor at eof, so a caller that reads the query
    // again must call first() first.
    for (q.first(); !q.eof(); q.next()) {
        out += firstRow ? QStringLiteral("\n") : QStringLiteral(",\n");
        firstRow = false;
        out += indent + QStringLiteral("  {");
        for (int i = 0; i < n; ++i) {
            const data::Field f = q.field(i);
            if (i)
                out += QStringLiteral(", ");
            out += jsonString(f.name()) + QStringLiteral(": ");
            out += jsonValue(f.asVariant());
        }
        out += QLatin1Char('}');
    }
    // An empty result prints "[]"; otherwise the closing bracket goes on its own line at the
    // caller's indent.
    if (!firstRow)
        out += QLatin1Char('\n') + indent;
    out += QLatin1Char(']');
    return out;
}

} // namespace kavro::cli

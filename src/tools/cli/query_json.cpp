/*
 * Turns one query into a single line of JSON for the command line and the engine-comparison tests.
 * parseQueryParam turns each NAME=KIND:VALUE option into a typed QVariant. queryJson refuses any
 * statement whose leading word is not SELECT or WITH, binds the values by name and opens the
 * query. It then walks the result twice: first over the columns, to fix each column's kind from
 * its declared type or else from its values, then over the rows, where cellJson renders each cell
 * by that kind.
 */
#include "tools/cli/query_json.h"

#include "platform/data/connection.h"
#include "platform/data/oracle/lib/date.h"
#include "platform/data/query.h"
#include "tools/cli/json.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace kavro::cli {

namespace {

// Every input error raised in this file ends here as a std::runtime_error carrying the given text.
[[noreturn]] void bad(const QString& why)
{
    throw std::runtime_error(why.toStdString());
}

// The first word of the statement, past blanks, comments and opening parentheses.
QString leadingWord(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace() || sql[i] == u'(') {
            ++i;
        } else if (sql.mid(i, 2) == u"--") {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (sql.mid(i, 2) == u"/*") {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    // Only letters, digits and '_' form the word, and it is upper-cased, so 'with' matches WITH; a
    // statement that begins with a quote or another symbol yields an empty word.
    qsizetype j = i;
    while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

// Decides how a column's cells are written and what its "type" entry says; the order must match
// the names table in queryJson.
enum class Kind { Number, Text, Date };

Kind columnKind(const data::ResultTable& t, int col)
{
    const data::Column& c = t.columns[size_t(col)];
    // A date type on the column or on its source column wins over everything else, so a date held
    // as a number still renders as a date.
    if (data::isDateType(c.type) || data::isDateType(c.source.type))
        return Kind::Date;
    switch (c.type) {
    case data::dtBoolean:
    case data::dtSByte:
    case data::dtInt16:
    case data::dtInt32:
    case data::dtInt64:
    case data::dtDouble:
    case data::dtBCD:
    case data::dtFmtBCD:
        return Kind::Number;
    case data::dtWideString:
    case data::dtBlob:
        return Kind::Text;
    default:
        break;
    }
    // An expression the engine gives no type: its values say what it is.
    bool numbers = false;
    // An untyped column is Text as soon as any row holds text or a blob. Otherwise it is Number if
    // any row holds an Int or a Double, and Text when every row is NULL or there are no rows.
    for (int r = 0; r < t.rowCount; ++r) {
        const data::Cell::Kind k = t.cell(r, col).kind;
        if (k == data::Cell::Text || k == data::Cell::Blob)
            return Kind::Text;
        numbers = numbers || k == data::Cell::Int || k == data::Cell::Double;
    }
    return numbers ? Kind::Number : Kind::Text;
}

QString number(double d)
{
    // JSON has no NaN or infinity, so those become null.
    if (!std::isfinite(d))
        return QStringLiteral("null");
    if (d == 0)
        return QStringLiteral("0");   // also -0
    // A whole number prints as one whether the engine handed an integer or a
    // double (100000000, not 1e+08).
    if (std::abs(d) < 9007199254740992.0 && d == std::trunc(d))
        return QString::number(qint64(d));
    // Any other value takes the shortest text that reads back as the same double, e.g. 0.1 prints
    // as 0.1 and not as 0.10000000000000001.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString cellJson(const data::ResultTable& t, int row, int col, Kind kind)
{
    const data::Cell& c = t.cell(row, col);
    if (c.kind == data::Cell::Null)
        return QStringLiteral("null");
    // A number in a date column is read as a Julian day, the way SQLite's julianday() stores
    // dates, and split into Oracle calendar fields.
    if (kind == Kind::Date && (c.kind == data::Cell::Int || c.kind == data::Cell::Double)) {
        // Oracle's calendar fields; a year before 1 AD with its sign
        // (-4712-01-01 is J 1), which QDate's ISO text leaves empty.
        if (const auto d = ::kavro::oracle::Date::fromSqliteJulianDay(c.kind == data::Cell::Int ? double(c.i) : c.d)) {
            return jsonString(QStringLiteral("%1%2-%3-%4T%5:%6:%7")
                                  .arg(d->year() < 0 ? QStringLiteral("-") : QString())
                                  .arg(std::abs(d->year()), 4, 10, QLatin1Char('0'))
                                  .arg(d->month(), 2, 10, QLatin1Char('0'))
                                  .arg(d->day(), 2, 10, QLatin1Char('0'))
                                  .arg(d->hour(), 2, 10, QLatin1Char('0'))
                                  .arg(d->minute(), 2, 10, QLatin1Char('0'))
                                  .arg(d->second(), 2, 10, QLatin1Char('0')));
        }
        // Reached only when the Julian-day conversion gives no date: the table's own QVariant
        // conversion, printed without a zone or fractions of a second.
        const QDateTime dt = t.variant(c, col).toDateTime();
        return jsonString(dt.date().toString(Qt::ISODate) + u'T' + dt.time().toString(QStringLiteral("HH:mm:ss")));
    }
    switch (c.kind) {
    case data::Cell::Int:
        return QString::number(c.i);
    case data::Cell::Double:
        return number(c.d);
    case data::Cell::Text:
        return jsonString(t.text(c));
    case data::Cell::Blob:
        // Binary values go out as lowercase hex text, e.g. the bytes 0x0A 0xFF give "0aff".
        return jsonString(QString::fromLatin1(QByteArray(t.bytes(c), qsizetype(c.s.size)).toHex()));
    case data::Cell::Null:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

QueryParamValue parseQueryParam(const QString& option)
{
    const qsizetype eq = option.indexOf(u'=');
    // The split is at the first '=' and the first ':' after it, so the value may hold more colons:
    // t=text:a:b gives kind text and value a:b. An empty name (eq 0) is refused.
    const qsizetype colon = option.indexOf(u':', eq + 1);
    if (eq <= 0 || colon < 0)
        bad(QStringLiteral("--param '%1': expected NAME=KIND:VALUE").arg(option));
    QueryParamValue p;
    p.name = option.left(eq).trimmed();
    if (p.name.startsWith(u':'))
        p.name.remove(0, 1);
    // The kind is trimmed and case-insensitive. A text value keeps its blanks; the other kinds
    // trim theirs.
    const QString kind = option.mid(eq + 1, colon - eq - 1).trimmed().toLower();
    const QString value = option.mid(colon + 1);
    if (kind == u"date") {
        const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            bad(QStringLiteral("--param %1: '%2' is not a date YYYY-MM-DD").arg(p.name, value));
        p.value = d;
    } else if (kind == u"datetime") {
        const QString v = value.trimmed();
        const QDate d = QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime t = QTime::fromString(v.mid(11), QStringLiteral("HH:mm:ss"));
        // Only the exact 19-character form with one space between date and time is accepted; a 'T'
        // separator is refused.
        if (v.size() != 19 || v[10] != u' ' || !d.isValid() || !t.isValid())
            bad(QStringLiteral("--param %1: '%2' is not a date-time YYYY-MM-DD HH:MM:SS").arg(p.name, value));
        // The wall-clock value as given: a time the local zone skips (a
        // midnight when daylight saving starts) must not move.
        p.value = QDateTime(d, t, Qt::UTC);
    } else if (kind == u"number") {
        bool ok = false;
        // The C locale fixes '.' as the decimal point whatever the system locale is; isfinite also
        // rejects words such as inf and nan.
        const double n = QLocale::c().toDouble(value.trimmed(), &ok);
        if (!ok || !std::isfinite(n))
            bad(QStringLiteral("--param %1: '%2' is not a number (write 1.5)").arg(p.name, value));
        p.value = n;
    } else if (kind == u"text") {
        p.value = value;
    } else if (kind == u"null") {
        // null leaves value as an invalid QVariant, which queryJson binds as SQL NULL.
        if (!value.isEmpty())
            bad(QStringLiteral("--param %1: null takes no value").arg(p.name));
    } else {
        bad(QStringLiteral("--param %1: unknown kind '%2' (date, datetime, number, text or null)").arg(p.name, kind));
    }
    return p;
}

QString queryJson(data::Connection& connection, const QString& sql, const std::vector<QueryParamValue>& params)
{
    const QString word = leadingWord(sql);
    // Only the leading word is checked, so anything that begins with SELECT or WITH passes on to
    // the engine.
    if (word != u"SELECT" && word != u"WITH")
        bad(word.isEmpty() ? QStringLiteral("no statement given")
                           : QStringLiteral("only a query (SELECT or WITH) can run here, not %1").arg(word));
    data::Query q(&connection);
    q.setSql(sql);
    for (const QueryParamValue& p : params) {
        // A name the statement does not use is an error instead of being ignored, so a misspelled
        // --param cannot silently leave a parameter unbound.
        if (!q.hasParam(p.name))
            bad(QStringLiteral("--param %1: the statement has no parameter :%1").arg(p.name));
        if (p.value.isValid())
            q.setParamValue(p.name, p.value);
        else
            q.setParamNull(p.name);
    }
    q.open();
    const data::ResultTable& t = q.result();
    std::vector<Kind> kinds;
    QString out = QStringLiteral("{\"columns\":[");
    // Each column's kind is fixed before any row is written, so every cell of a column renders the
    // same way.
    for (int c = 0; c < t.columnCount(); ++c) {
        kinds.push_back(columnKind(t, c));
        static const char* const names[] = {"number", "text", "date"};
        // Only the first entry has no leading comma.
        out += (c ? QStringLiteral(",{\"name\":") : QStringLiteral("{\"name\":")) + jsonString(t.columns[size_t(c)].name)
               + QStringLiteral(",\"type\":\"") + QLatin1String(names[int(kinds.back())]) + QStringLiteral("\"}");
    }
    out += QStringLiteral("],\"rows\":[");
    for (int r = 0; r < t.rowCount; ++r) {
        out += r ? QStringLiteral(",[") : QStringLiteral("[");
        for (int c = 0; c < t.columnCount(); ++c) {
            if (c)
                out += u',';
            out += cellJson(t, r, c, kinds[size_t(c)]);
        }
        out += u']';
    }
    out += QStringLiteral("]}");
    // The query is closed only after the whole text is built, since t refers to the query's
    // result.
    q.close();
    return out;
}

} // namespace kavro::cli

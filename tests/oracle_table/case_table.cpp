/*
 * Parses the case table into Case records, reads the list of known differences, and checks one
 * query's JSON output or error against one case. readCases gathers each case's text, a first line
 * plus its indented continuations. For each case it splits off any {parameters}, sorts the left
 * side into condition, statement or expression to build the SQL, and hands the text after the last
 * ' => ' to parseExpected. readDiffers needs the cases already read, because every key it accepts
 * must be the key of one of them. matches checks column types only when the case lists them, then
 * compares the rows cell by cell.
 */
#include "case_table.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <set>
#include <stdexcept>

namespace oracletest {

namespace {

// Every parse error goes through here, so its message carries the 1-based line where the case
// starts; it never returns.
[[noreturn]] void malformed(int line, const QString& why)
{
    throw std::runtime_error(QStringLiteral("cases.txt line %1: %2").arg(line).arg(why).toStdString());
}

// Accepts each type by its one-letter or full name and returns the full name, which matches
// compares with the column's "type" field; any other name throws.
QString typeName(const QString& shortName, int line)
{
    if (shortName == u"n" || shortName == u"number")
        return QStringLiteral("number");
    if (shortName == u"t" || shortName == u"text")
        return QStringLiteral("text");
    if (shortName == u"d" || shortName == u"date")
        return QStringLiteral("date");
    malformed(line, QStringLiteral("unknown type '%1'").arg(shortName));
}

QJsonValue jsonValue(const QString& text, int line)
{
    // Wrapping the text in brackets lets fromJson parse a bare scalar such as 1.5, "a" or null.
    // The array must hold exactly one element, so '1, 2' is rejected.
    const QJsonDocument d = QJsonDocument::fromJson(("[" + text + "]").toUtf8());
    if (!d.isArray() || d.array().size() != 1)
        malformed(line, QStringLiteral("not a JSON value: %1").arg(text));
    return d.array().first();
}

// The checks run in this order: a leading '!' wins for any kind of case, then statement, then
// condition, then expression.
void parseExpected(Case& c, const QString& expected, bool condition, bool statement)
{
    const QString e = expected.trimmed();
    if (e.startsWith(u'!')) {
        c.error = true;
        // '!ORA-01722' stores 'ORA-01722'; matches only needs the error message to contain it.
        c.errorNeedle = e.mid(1).trimmed();
        return;
    }
    if (statement) {
        // Types and rows are split at the first blank, so the type list itself must hold no
        // blanks: 'n,t [[1,"a"]]' gives types number and text, and one row.
        const qsizetype space = e.indexOf(u' ');
        if (space < 0)
            malformed(c.line, QStringLiteral("a statement expects TYPES ROWS"));
        for (const QString& t : e.left(space).split(u','))
            c.types << typeName(t.trimmed(), c.line);
        const QJsonDocument rows = QJsonDocument::fromJson(e.mid(space + 1).toUtf8());
        if (!rows.isArray())
            malformed(c.line, QStringLiteral("rows are not a JSON array"));
        c.rows = rows.array();
        return;
    }
    if (condition) {
        // The condition's SQL yields 'T', 'F' or null in one text column, so the expectation is
        // one row holding one text cell.
        if (e == u"T" || e == u"F")
            c.rows = QJsonArray{QJsonArray{e}};
        else if (e == u"null")
            c.rows = QJsonArray{QJsonArray{QJsonValue::Null}};
        else
            malformed(c.line, QStringLiteral("a condition expects T, F or null"));
        c.types << QStringLiteral("text");
        return;
    }
    // A bare null adds no type, so the result's column type goes unchecked.
    if (e == u"null") {
        c.rows = QJsonArray{QJsonArray{QJsonValue::Null}};
        return;
    }
    const qsizetype space = e.indexOf(u' ');
    if (space < 0)
        malformed(c.line, QStringLiteral("an expression expects TYPE VALUE"));
    const QString type = typeName(e.left(space), c.line);
    QString value = e.mid(space + 1).trimmed();
    c.types << type;
    // Dates are written without quotes in the table; quoting turns 2020-02-29T00:00:00 into a JSON
    // string, while 'date null' stays JSON null.
    if (type == u"date" && value != u"null")
        value = u'"' + value + u'"';
    c.rows = QJsonArray{QJsonArray{jsonValue(value, c.line)}};
}

// Numbers agree when they read back as the same double; the rest exactly.
bool sameValue(const QJsonValue& want, const QJsonValue& got)
{
    if (want.isDouble() && got.isDouble())
        return want.toDouble() == got.toDouble();
    // Everything other than two numbers must be equal exactly, so the number 1 never equals the
    // string "1".
    return want == got;
}

} // namespace

std::vector<Case> readCases(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + path.toStdString());
    // The whole file is read as UTF-8 and split on '\n'; each case's text is built up line by line
    // and parsed in flush.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    std::vector<Case> out;
    QString section;
    QString text;
    int start = 0;
    // flush is called before every unindented line and once after the loop, so the last case is
    // kept. It does nothing while no text is collected, for example before the first case or after
    // a comment.
    auto flush = [&] {
        if (text.isEmpty())
            return;
        Case c;
        c.line = start;
        c.section = section;
        QString t = text.trimmed();
        text.clear();
        {
            // The key drops everything from the last ' => ' on and joins the continuation lines
            // with one blank, so a case wrapped over several lines is named in differs.txt on one
            // line, {parameters} included.
            const qsizetype arrow = t.lastIndexOf(QStringLiteral(" => "));
            // Lines joined by one blank; blanks inside a line (a literal's) kept.
            QStringList parts = (arrow < 0 ? t : t.left(arrow)).split(u'\n');
            for (QString& part : parts)
                part = part.trimmed();
            c.key = parts.join(u' ').trimmed();
        }
        if (t.startsWith(u'{')) {
            // Only the first '}' closes the parameters, so a parameter value cannot hold '}'.
            // Parameters are separated by ';', and empty pieces are skipped.
            const qsizetype close = t.indexOf(u'}');
            if (close < 0)
                malformed(c.line, QStringLiteral("unclosed {parameters}"));
            // Blanks before a parameter are layout; after it they are its value's.
            for (QString p : t.mid(1, close - 1).split(u';', Qt::SkipEmptyParts)) {
                while (!p.isEmpty() && p.front().isSpace())
                    p.remove(0, 1);
                c.params << p;
            }
            t = t.mid(close + 1).trimmed();
        }
        // The last ' => ' is taken, so a ' => ' inside the left side stays in the SQL.
        const qsizetype arrow = t.lastIndexOf(QStringLiteral(" => "));
        if (arrow < 0)
            malformed(c.line, QStringLiteral("no ' => '"));
        c.source = t.left(arrow).trimmed();
        // A condition is tested first. Otherwise a left side that starts with SELECT or WITH, in
        // any letter case and after any opening parentheses and blanks, runs as written; the \b
        // keeps a word such as 'selected' from counting.
        const bool condition = c.source.startsWith(u'?');
        static const QRegularExpression statementStart(QStringLiteral(R"(^\(*\s*(select|with)\b)"),
                                                       QRegularExpression::CaseInsensitiveOption);
        const bool statement = !condition && statementStart.match(c.source).hasMatch();
        if (condition) {
            const QString cond = c.source.mid(1).trimmed();
            // The condition appears twice in the SQL. When it is neither true nor false, no WHEN
            // matches and the CASE gives null.
            c.sql = QStringLiteral("SELECT CASE WHEN %1 THEN 'T' WHEN NOT (%1) THEN 'F' END r FROM dual").arg(cond);
        } else if (statement) {
            c.sql = c.source;
        } else {
            c.sql = QStringLiteral("SELECT %1 r FROM dual").arg(c.source);
        }
        // arrow + 4 skips the four characters of ' => '.
        parseExpected(c, t.mid(arrow + 4), condition, statement);
        out.push_back(std::move(c));
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        // A line starting with a blank or tab continues the current case. Such a line with no case
        // open is an error, reported at its own line.
        if (line.startsWith(u' ') || line.startsWith(u'\t')) {
            if (text.isEmpty())
                malformed(i + 1, QStringLiteral("continuation line without a case"));
            text += u'\n' + line;
            continue;
        }
        // Any unindented line ends the case being collected. So a section or comment line placed
        // between a case and its indented lines turns those lines into errors.
        flush();
        if (line.startsWith(QStringLiteral("## "))) {
            section = line.mid(3).trimmed();
            continue;
        }
        if (line.startsWith(u'#'))
            continue;
        text = line;
        // start is 1-based; it is the number reported in errors and in test row names.
        start = i + 1;
    }
    flush();
    return out;
}

// Each '# reason' line applies to every entry below it until the next '#' line.
Differs readDiffers(const QString& path, const std::vector<Case>& cases)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + path.toStdString());
    std::set<QString> keys;
    for (const Case& c : cases)
        keys.insert(c.key);
    Differs out;
    QString reason;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            reason = line.mid(1).trimmed();
            continue;
        }
        // The first blank separates the engine word from the key. The key is the rest of the line,
        // trimmed, and must equal a case's key exactly.
        const qsizetype space = line.indexOf(u' ');
        const QString engine = line.left(space);
        const QString key = line.mid(space + 1).trimmed();
        auto bad = [&](const QString& why) {
            throw std::runtime_error(QStringLiteral("differs.txt line %1: %2").arg(i + 1).arg(why).toStdString());
        };
        if (space < 0 || (engine != u"file" && engine != u"server" && engine != u"both"))
            bad(QStringLiteral("expected 'file', 'server' or 'both' and a case"));
        if (!keys.count(key))
            bad(QStringLiteral("no case of cases.txt reads '%1'").arg(key));
        if (reason.isEmpty())
            bad(QStringLiteral("no '# reason' line above it"));
        // Entries for the same key merge: 'both' sets both reasons, while a later 'file' or
        // 'server' line overwrites only that engine's reason.
        Differs::Entry& e = out.byKey[key];
        if (engine != u"server")
            e.file = reason;
        if (engine != u"file")
            e.server = reason;
    }
    return out;
}

bool matches(const Case& c, const QString& json, const QString& error, QString& why)
{
    // An expected error is settled before anything else: the query must fail with a message that
    // contains the needle. When no error is expected, any error fails the case whatever the json
    // says.
    if (c.error) {
        if (error.isEmpty()) {
            why = QStringLiteral("ran (%1), expected an error with %2").arg(json, c.errorNeedle);
            return false;
        }
        if (!error.contains(c.errorNeedle)) {
            why = QStringLiteral("error '%1', expected one with %2").arg(error, c.errorNeedle);
            return false;
        }
        return true;
    }
    if (!error.isEmpty()) {
        why = QStringLiteral("error '%1'").arg(error);
        return false;
    }
    // The output is read as an object with "columns" (each holding a "type") and "rows" (arrays of
    // cells). Output that does not parse gives empty arrays, which fail the count checks unless
    // the case expects no rows.
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonArray columns = o.value(QStringLiteral("columns")).toArray();
    const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
    // why is set before the checks, so each early false return reports the whole output.
    why = QStringLiteral("gave %1").arg(json);
    if (!c.types.isEmpty()) {
        if (columns.size() != c.types.size())
            return false;
        for (qsizetype k = 0; k < columns.size(); ++k)
            if (columns[k].toObject().value(QStringLiteral("type")).toString() != c.types[k])
                return false;
    }
    // Rows are compared in order, so a result with the right rows in another order fails.
    if (rows.size() != c.rows.size())
        return false;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray got = rows[r].toArray();
        const QJsonArray want = c.rows[r].toArray();
        if (got.size() != want.size())
            return false;
        for (qsizetype k = 0; k < got.size(); ++k)
            if (!sameValue(want[k], got[k]))
                return false;
    }
    why.clear();
    return true;
}

} // namespace oracletest

/*
 * Builds the text pieces of a lookup statement and edits its line list around the two marker
 * lines. Search values are written as quoted literals and column names as quoted identifiers, and
 * case folding changes only ASCII letters. applySearch and applyOrder find each marker by its last
 * occurrence and throw std::runtime_error when one is gone, so the statement must keep both
 * markers between calls.
 */
#include "lookup/lookup_sql.h"

#include <stdexcept>

namespace kavro::lookup {
namespace {

// Blanks and control characters around the value are not part of the search.
QString trimBlanks(const QString& s)
{
    // Every code unit at or below U+0020 is cut from both ends: "\t ab \n" gives "ab".
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= u' ')
        --end;
    return s.mid(begin, end - begin);
}

// Inner single quotes are doubled: it's becomes 'it''s'.
QString literal(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// "ação" folded up gives "AçãO": only a–z change, ç and ã stay as typed.
QString foldAscii(const QString& s, bool toUpper)
{
    QString out = s;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (toUpper && u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
        else if (!toUpper && u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + (u'a' - u'A')));
    }
    return out;
}

int requireMarker(const QStringList& lines, const QString& marker)
{
    const int at = lastLineContaining(lines, marker);
    if (at < 0)
        throw std::runtime_error("A consulta da pesquisa perdeu a linha " + marker.toStdString());
    return at;
}

} // namespace

// Predicado turns the first three into LIKE patterns; the others are written as SQL operators.
QStringList operatorNames()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

// " ab " with Contendo gives "LIKE '%ab%' ". With ">=" and "10" it gives ">= '10' ", since any
// operator other than the three named ones is written verbatim. Each result ends with a space.
QString Predicado(const QString& operador, const QString& valor)
{
    const QString v = trimBlanks(valor);
    const QString pct = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QLatin1String("LIKE ") + literal(pct + v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QLatin1String("LIKE ") + literal(v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QLatin1String("LIKE ") + literal(pct + v) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + literal(v) + QLatin1Char(' ');
}

QString quoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// "a1" and "_x$" pass; "1a" fails on its leading digit, and "é" fails because only ASCII letters
// count.
bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!(letter || c == u'$' || c == u'#' || (digit && i > 0)))
            return false;
    }
    return true;
}

// Column Nome, Iniciado, "jo" and Maiusculas give: WHERE Upper("Nome") LIKE 'JO%' . The word is
// folded to match the function wrapped around the column; Identico compares the raw column with
// the word as typed.
QString searchCondition(const QString& column, const QString& operador, const QString& word,
                        CaseMode mode)
{
    QString expression;
    QString value;
    switch (mode) {
    case CaseMode::Maiusculas:
        value = foldAscii(word, true);
        expression = QLatin1String("Upper(") + quoteIdentifier(column) + QLatin1Char(')');
        break;
    case CaseMode::Minusculas:
        value = foldAscii(word, false);
        expression = QLatin1String("Lower(") + quoteIdentifier(column) + QLatin1Char(')');
        break;
    case CaseMode::Identico:
        value = word;
        expression = quoteIdentifier(column);
        break;
    }
    return QLatin1String("WHERE ") + expression + QLatin1Char(' ') + Predicado(operador, value);
}

int lastLineContaining(const QStringList& lines, const QString& text)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(text))
            return i;
    return -1;
}

// The markers are searched from the end, so marker text inside the caller's SQL, which comes
// earlier, is not taken. On a fresh statement WHERE is at 3 and ORDER BY at 4. Erasing [3,4) drops
// the marker, then the marker and the condition go back at 3 and 4. On the next search ORDER BY is
// at 5, so both the old marker and the old condition are erased.
void applySearch(QStringList& lines, const QString& condition)
{
    const int where = requireMarker(lines, WhereMarker);
    const int orderBy = requireMarker(lines, OrderByMarker);
    // The marker and the previous condition go; the marker comes back first.
    if (orderBy - where > 0)
        lines.erase(lines.begin() + where, lines.begin() + orderBy);
    lines.insert(where, WhereMarker);
    lines.insert(where + 1, condition);
}

// Dropping everything from the marker on also removes an ORDER BY line that Open wrote from
// OrderField, so only one order is ever present.
void applyOrder(QStringList& lines, const QString& column)
{
    const int orderBy = requireMarker(lines, OrderByMarker);
    lines.erase(lines.begin() + orderBy, lines.end());
    lines.append(OrderByMarker);
    lines.append(QLatin1String("ORDER BY ") + quoteIdentifier(column));
}

} // namespace kavro::lookup

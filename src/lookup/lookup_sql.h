#pragma once

#include <QString>
#include <QStringList>

// Statement editing shared by both lookup dialogs. A lookup wraps the caller's
// SELECT as an inline view and keeps two marker comment lines in the statement;
// searches and title clicks rewrite the lines that follow each marker in place.
namespace kavro::lookup {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The search operators, in the order the operator list shows them.
QStringList operatorNames();

// Case handling of a search: which function wraps the column and how the
// search word is folded (a-z / A-Z only, other letters are left as typed).
enum class CaseMode { Maiusculas, Minusculas, Identico };

// The predicate for a search: operator text and search value (trimmed, written
// as a quoted literal). LIKE wildcards in the value keep acting as wildcards.
QString Predicado(const QString& operador, const QString& valor);

// A name written between double quotes, inner double quotes doubled.
QString quoteIdentifier(const QString& name);

// True for a bare SQL name: letters, digits, '_', '$' and '#', not starting with a digit.
bool isPlainIdentifier(const QString& name);

// The WHERE line of a search: "WHERE <column expression> <predicate>".
QString searchCondition(const QString& column, const QString& operador, const QString& word,
                        CaseMode mode);

// Index of the last line containing text, -1 when none does.
int lastLineContaining(const QStringList& lines, const QString& text);

// Replaces the condition that follows the WHERE marker with condition.
void applySearch(QStringList& lines, const QString& condition);

// Replaces everything from the ORDER BY marker on with an ascending order by column.
void applyOrder(QStringList& lines, const QString& column);

} // namespace kavro::lookup

#pragma once
// Oracle's names for things the statement did not name.

#include <QString>
#include <QStringView>

namespace kavro::data::oracle {

// The name Oracle gives an unaliased select-list expression: its text with the
// blanks outside quotes removed and unquoted text upper-case ("count(1)" ->
// "COUNT(1)", "sysdate" -> "SYSDATE").
QString expressionName(QStringView text);

// A name as an error text shows it: "NAME", or "A"."B" for a dotted one.
QString quotedForMessage(const QStringList& path);

} // namespace kavro::data::oracle

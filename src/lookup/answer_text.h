#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace kavro::lookup {

// A value as the multi-selection lookup hands it to its caller: the standard
// conversion of a value to text, in the regional format. Numbers carry the
// locale's decimal mark and no group separators (a caller parses the text or
// binds it), whole numbers have no decimals, others up to 15 significant
// digits, in exponent form ("1,5E20", "1E-5") only from 10^15 on or below 0,0001;
// dates as dd/mm/yyyy, with the time when there is one; null as "".
QString AnswerText(const QVariant& value, const QLocale& locale = QLocale());

} // namespace kavro::lookup

#pragma once

#include <QString>

namespace kavro::session {

// The module's short date format: the pattern used wherever a date is shown or parsed
// without one of its own. Written in the suite's notation ("dd/mm/yyyy": mm is the month).
QString shortDateFormat();
void setShortDateFormat(const QString& pattern);

// The same pattern in Qt's notation ("dd/MM/yyyy"), for QDate::toString and QDateEdit.
QString shortDateFormatQt();

} // namespace kavro::session

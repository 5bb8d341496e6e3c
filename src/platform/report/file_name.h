#pragma once

#include <QString>

namespace kavro::report {

// A file name for a report's title: characters a file system refuses or a
// shell trips on (/ \ : * ? " < > | and control characters) become "-",
// spaces at the ends and trailing dots go, and an empty result becomes
// "relatorio". No extension is added.
QString safeFileName(const QString& title);

// Where a report is offered to be saved: the user's documents folder (the
// home folder when there is none or it does not exist), under safeFileName(title) + ".pdf".
QString suggestedPdfPath(const QString& title);

} // namespace kavro::report

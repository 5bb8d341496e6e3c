#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kavro::report {

using JobOptions = QList<QPair<QByteArray, QByteArray>>;

// Hands a finished PDF file to a queue of the print service (CUPS) as one
// job, with the queue instance's saved options under the given ones.
// `queue` may name an instance ("printer/instance"). Returns the job's id.
// Throws ReportError when the service cannot be reached or refuses the job.
int submitPdfJob(const QString& queue, const QString& pdfPath, const QString& title, const JobOptions& options);

} // namespace kavro::report

#pragma once

#include "platform/report/report_error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kavro::report {

using JobOptions = QList<QPair<QByteArray, QByteArray>>;

// A failure of the print service, in words for the clerk; `details` keeps the
// service's own words (English, technical) for the box's details part.
class PrintServiceError : public ReportError {
public:
    PrintServiceError(const QString& message, const QString& details) : ReportError(message), details_(details) {}
    QString details() const { return details_; }

private:
    QString details_;
};

// Whether the print service (CUPS: the server libcups is pointed at) answers.
// `details` says which server and, when it does not answer, why.
struct PrintServiceState {
    bool reachable = false;
    QString details;
};
PrintServiceState printServiceState();

// What a queue of the service says about itself before a job is sent to it.
struct QueueState {
    enum Condition { Ready, Paused, Rejecting, Missing, Unreachable };
    Condition condition = Ready;
    QString details; // the service's state message and reasons
};
// `queue` may name an instance ("printer/instance").
QueueState queueState(const QString& queue);

// The clerk's messages for a service that does not answer, a queue that will
// not print now, and a job handed over.
QString serviceUnreachableMessage();
QString serviceLostMessage();
QString queueMessage(const QString& queue, QueueState::Condition condition);
QString jobSentMessage(const QString& queue, int pages);

// Hands a finished PDF file to a queue of the print service (CUPS) as one
// job named `jobName`, with the queue instance's saved options under the
// given ones. Returns the job's id. Throws PrintServiceError when the service
// cannot be reached or refuses the job.
int submitPdfJob(const QString& queue, const QString& pdfPath, const QString& jobName, const JobOptions& options);

} // namespace kavro::report

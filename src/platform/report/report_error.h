#pragma once

#include <QString>
#include <stdexcept>

namespace kavro::report {

// Every failure of the report engine: a bad design file, an unknown element or
// pipeline, an unbound handler, an output file that cannot be written.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// A layout pass stopped on request (the preview closed while generating):
// no document comes out of it.
class ReportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "report generation stopped"; }
};

} // namespace kavro::report

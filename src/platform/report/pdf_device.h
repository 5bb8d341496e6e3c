#pragma once

#include <QString>

namespace kavro::report {

class Document;

// Writes every page of a laid-out document to a PDF file, fonts embedded.
// The file is written under a temporary name in the target folder and renamed
// at the end, so a failure leaves no partial file. Throws ReportError with a
// clear message when the target cannot be written.
void writePdf(const Document& document, const QString& path);

} // namespace kavro::report

#pragma once

#include <QString>
class QPdfWriter;
#include <functional>

namespace kavro::report {

class Document;

// The writer's document settings for a document's PDF: title, creator and,
// when archival, PDF/A-1b.
void setUpPdfWriter(QPdfWriter& writer, const Document& document, bool archival);

// Told after each page written (pages done, page count); returning false stops
// the writing.
using PdfProgress = std::function<bool(int done, int total)>;

// Writes every page of a laid-out document to a PDF file, fonts embedded, with
// the document's outline as the PDF's bookmarks (PDF/A-1b when the document
// is archival: the bookmarks follow as an incremental update, which PDF/A
// allows). The file is written under a
// temporary name in the target folder and renamed at the end, so a failure or
// a stop leaves no partial file (and an existing file under the target's name
// untouched). Throws ReportError with a clear message when the target cannot
// be written. Returns false when `progress` stopped it.
//
// A long document is drawn in `parts` runs of pages at once, each into its
// own PDF on its own thread, and the parts are joined (their fonts embedded
// once per part); 0 takes one part per processor core for documents long
// enough to gain from it. `progress` is always told on the calling thread.
bool writePdf(const Document& document, const QString& path, const PdfProgress& progress = {}, int parts = 0);

} // namespace kavro::report

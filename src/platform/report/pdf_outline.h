#pragma once

#include "platform/report/document.h"

#include <QIODevice>
#include <QString>
#include <vector>

class QPDF;

namespace kavro::report {

// Copies the PDF file `source` to `target` with `outline` as its bookmarks
// (closed nodes, each pointing at the top of its page) and the bookmarks panel
// shown on opening. qpdf reads the source's cross-reference table and page
// tree and writes the new objects; they follow the copied bytes as a PDF
// incremental update, so the pages themselves are neither parsed nor written
// again. Throws ReportError when the source cannot be read or the target
// written.
void copyPdfWithBookmarks(const QString& source, const std::vector<OutlineEntry>& outline, QIODevice& target);

// Gives the PDF qpdf holds `outline` as its bookmarks, as above, before qpdf
// writes the whole file. Throws ReportError when the PDF has no pages.
void addBookmarks(QPDF& pdf, const std::vector<OutlineEntry>& outline);

} // namespace kavro::report

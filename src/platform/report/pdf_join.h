#pragma once

#include "platform/report/document.h"

#include <QByteArray>
#include <QIODevice>

#include <vector>

namespace kavro::report {

// Joins PDF files held in memory into one, written to `target`: the first
// file's catalog, document information, metadata and output intent, then the
// pages of every file in order, with `outline` as the bookmarks. Page
// contents, fonts and images are copied as they are stored (neither
// decompressed nor compressed again), so joining costs little beside the
// parts' drawing; streams keep an end-of-line before "endstream" and the
// cross-reference stays a plain table, as an archival PDF needs. Throws
// ReportError when a part cannot be read or the target written.
void joinPdfs(const std::vector<QByteArray>& parts, const std::vector<OutlineEntry>& outline, QIODevice& target);

} // namespace kavro::report

#pragma once
// What a written PDF holds, as poppler and qpdf read it. Every reader fails —
// a non-empty failure line — when the file is missing, the program is missing
// or fails, or it reads nothing: two failed extractions never compare equal.

#include "support/run_program.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace testsupport {

enum class PdfTextMode {
    Layout,   // pdftotext -layout: each page's columns kept apart as printed
    Reading,  // pdftotext's reading order
};

// The PDF's text, pages separated by form feeds. Fails when the file holds no text.
Read<QString> pdfText(const QString& path, PdfTextMode mode = PdfTextMode::Layout);
// The text of each page (pdftotext's form feeds), without the empty piece after the last.
QStringList pdfPages(const QString& text);
// The print date and time on the pages ("dd/mm/yyyy hh:mm[:ss]") replaced by `mark`,
// so that two runs of the same report compare equal.
QString maskPrintTime(QString text, const QString& mark = QStringLiteral("<emissão>"));
// A report's pages as pdftotext -layout reads them, the print time masked: what two
// runs of the same report share.
Read<QString> reportText(const QString& path);

// pdfinfo's "Pages:".
Read<int> pdfPageCount(const QString& path);
// pdfinfo's whole report; `args` come before the file (e.g. -f 1 -l 9999 for every page's size).
Read<QString> pdfInfo(const QString& path, const QStringList& args = {});
// pdffonts' table.
Read<QString> pdfFonts(const QString& path);
// qpdf --json limited to `key` (outlines, pages …): the object holding it.
Read<QJsonObject> qpdfJson(const QString& path, const QString& key);
// qpdf --check; empty when the file's structure holds together.
QString qpdfCheck(const QString& path);

} // namespace testsupport

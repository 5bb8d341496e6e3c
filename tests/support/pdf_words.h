#pragma once
// The words of a PDF with their boxes, as poppler's pdftotext -bbox reads them.

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

struct PdfWord {
    int page = 0; // 0-based
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // millimetres from the page's top-left corner
    double centreX() const { return (x0 + x1) / 2; }
    double centreY() const { return (y0 + y1) / 2; }
};

struct PdfWords {
    std::vector<QSizeF> pages; // page sizes in millimetres
    std::vector<PdfWord> words;

    std::vector<PdfWord> onPage(int page) const;
    // The page's words joined by single spaces, in reading order.
    QString pageText(int page) const;
    // The first run of consecutive words on a page that spells `phrase` (words
    // split at spaces) and starts between yFrom and yTo (mm); its box spans
    // them. Returns false when absent.
    bool find(int page, const QString& phrase, PdfWord* box, double yFrom = 0, double yTo = 1e9) const;
    int count(int page, const QString& word) const;
};

// Reads path with pdftotext -bbox; an empty string on success, otherwise why
// not: no file, no pdftotext, its failure, output that is no word list, no page.
QString readPdf(const QString& path, PdfWords* out);

} // namespace testsupport

/*
 * Turns the output of pdftotext -bbox into pages and boxed words measured in millimetres, then
 * answers questions about them. readPdf fills a PdfWords once per file. onPage, pageText, find and
 * count only read that result, and all of them keep the words in the order pdftotext listed them.
 * None of them checks that a page index exists: an unknown page simply yields no words.
 */
#include "support/pdf_words.h"

#include "support/run_program.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>

namespace testsupport {

namespace {
// There are 72 points and 25.4 mm to the inch, so a 595-point A4 width becomes 595 × 25.4 / 72 ≈
// 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
}

QString readPdf(const QString& path, PdfWords* out)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 was not written").arg(path);
    // The "-" sends pdftotext's XHTML to standard output. It holds a page element per page, and
    // each page holds word elements whose xMin…yMax are in points.
    const ProgramOutput words = programOutput(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                               path, QStringLiteral("-")});
    if (!words.ok())
        return words.failure;
    QXmlStreamReader xml(words.out);
    // Starts before the first page, so the first page element makes it 0. Each word takes the
    // index of the latest page element seen.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            ++page;
            out->pages.emplace_back(a.value(QLatin1String("width")).toDouble() * kMmPerPoint,
                                    a.value(QLatin1String("height")).toDouble() * kMmPerPoint);
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
            w.page = page;
            w.x0 = a.value(QLatin1String("xMin")).toDouble() * kMmPerPoint;
            w.y0 = a.value(QLatin1String("yMin")).toDouble() * kMmPerPoint;
            w.x1 = a.value(QLatin1String("xMax")).toDouble() * kMmPerPoint;
            w.y1 = a.value(QLatin1String("yMax")).toDouble() * kMmPerPoint;
            w.text = xml.readElementText();
            // Appends to out without clearing it, so a reused PdfWords keeps the pages and words
            // of earlier files.
            out->words.push_back(w);
        }
    }
    if (xml.hasError())
        return QStringLiteral("pdftotext output unreadable: ") + xml.errorString();
    // A PDF that has pages but no words, such as a blank page, is also a failure.
    if (out->pages.empty() || out->words.empty())
        return QStringLiteral("pdftotext read no words from %1").arg(path);
    return {};
}

std::vector<PdfWord> PdfWords::onPage(int page) const
{
    std::vector<PdfWord> r;
    std::copy_if(words.begin(), words.end(), std::back_inserter(r), [page](const PdfWord& w) { return w.page == page; });
    return r;
}

QString PdfWords::pageText(int page) const
{
    QStringList parts;
    for (const PdfWord& w : onPage(page))
        parts << w.text;
    return parts.join(u' ');
}

bool PdfWords::find(int page, const QString& phrase, PdfWord* box, double yFrom, double yTo) const
{
    const QStringList parts = phrase.split(u' ', Qt::SkipEmptyParts);
    const std::vector<PdfWord> ws = onPage(page);
    // Slides a window as long as the phrase over the page's words. Only the window's first word
    // has to start between yFrom and yTo.
    for (size_t i = 0; i + size_t(parts.size()) <= ws.size(); ++i) {
        bool match = ws[i].y0 >= yFrom && ws[i].y0 <= yTo;
        for (qsizetype k = 0; k < parts.size() && match; ++k)
            match = ws[i + size_t(k)].text == parts[k];
        if (!match)
            continue;
        // The box is the union of the matched words' boxes and carries the phrase exactly as
        // passed in.
        PdfWord b = ws[i];
        for (qsizetype k = 1; k < parts.size(); ++k) {
            const PdfWord& w = ws[i + size_t(k)];
            b.x0 = std::min(b.x0, w.x0);
            b.y0 = std::min(b.y0, w.y0);
            b.x1 = std::max(b.x1, w.x1);
            b.y1 = std::max(b.y1, w.y1);
        }
        b.text = phrase;
        if (box)
            *box = b;
        return true;
    }
    return false;
}

int PdfWords::count(int page, const QString& word) const
{
    int n = 0;
    for (const PdfWord& w : words)
        n += w.page == page && w.text == word;
    return n;
}

} // namespace testsupport

#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <memory>
#include <vector>

namespace kavro::report {

class Document;

// The form of a text that search compares: case folded, accents dropped
// ("Ç" -> "c", "São" -> "sao"), every run of white space (line breaks of
// two-line captions included) one space. `origin`, when given, receives for
// each character of the result the index of the character of `text` it comes
// from, plus one last entry, text.size().
QString foldForSearch(QStringView text, std::vector<qsizetype>* origin = nullptr);

// One occurrence of the searched text on a page: a text primitive of its
// display list and the characters of that primitive's text it covers.
struct TextHit {
    std::size_t primitive = 0;
    qsizetype from = 0;
    qsizetype length = 0;
};

// Text search over a laid-out report's pages: it reads the display lists (the
// same texts the screen, the printer and the PDF show), never the data. Each
// distinct string of the document is folded once, on the first search, and
// kept; pages a document still being laid out adds later are searched too.
class TextSearch {
public:
    explicit TextSearch(std::shared_ptr<const Document> document);
    ~TextSearch();

    const std::shared_ptr<const Document>& document() const { return doc_; }

    // The pages (0-based, ascending) whose texts hold `text`, case- and
    // accent-insensitively. Empty for a blank text.
    std::vector<int> pagesContaining(const QString& text);
    // The occurrences of `text` on one page, in drawing order.
    std::vector<TextHit> hitsOnPage(const QString& text, int page) const;

private:
    void foldNewStrings();

    std::shared_ptr<const Document> doc_;
    std::vector<QString> folded_; // by string id
};

} // namespace kavro::report

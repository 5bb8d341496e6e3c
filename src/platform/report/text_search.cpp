/*
 * Folds texts into a case-, accent- and space-insensitive form and searches a laid-out document's
 * text primitives with it. foldForSearch walks the input one code point at a time and hands each
 * to a Folder, which appends the folded units and, on request, the index of the source character
 * each unit came from. TextSearch keeps folded copies of the document's strings by id and grows
 * that cache before each page search. Only texts flagged as variable, whose shown words change
 * from page to page, are folded again per page. hitsOnPage folds each text together with its
 * origin map, so a match in folded form turns back into a range of the shown text.
 */
#include "platform/report/text_search.h"

#include "platform/report/document.h"

#include <QChar>

namespace kavro::report {

namespace {

// State of one fold. `out` and `origin` belong to the caller. The caller sets `source` to the
// current input index before each add, so every unit appended records that index, all parts of a
// decomposed letter included. `inSpace` is true after a space has been put, so further white space
// adds nothing.
struct Folder {
    QString& out;
    std::vector<qsizetype>* origin;
    qsizetype source = 0;
    bool inSpace = false;

    void put(char32_t c)
    {
        // A code point above U+FFFF takes two UTF-16 units, and both units map to the same source
        // index, so origin keeps exactly one entry per unit of `out`.
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
            if (origin)
                origin->insert(origin->end(), 2, source);
        } else {
            out += QChar(char16_t(c));
            if (origin)
                origin->push_back(source);
        }
    }

    void add(char32_t c)
    {
        if (c < 0x80) {
            // ASCII white space is the space plus the controls from '\t' to '\r'. Upper-case ASCII
            // is lowered by a fixed offset.
            if (c == ' ' || (c >= '\t' && c <= '\r')) {
                space();
                return;
            }
            inSpace = false;
            put(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            return;
        }
        if (QChar::isSpace(c)) {
            space();
            return;
        }
        // A letter with accents decomposes into its base letter and marks;
        // the marks are dropped.
        if (QChar::decompositionTag(c) == QChar::Canonical) {
            // Each part goes through add again. A part that itself decomposes is split further,
            // and a non-spacing mark part is dropped by the mark check below. For example, 'É'
            // gives 'E' and U+0301, which fold to 'e' and nothing.
            const QString parts = QChar::decomposition(c);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                char32_t p = parts[i].unicode();
                if (parts[i].isHighSurrogate() && i + 1 < parts.size()) {
                    p = QChar::surrogateToUcs4(parts[i], parts[i + 1]);
                    ++i;
                }
                add(p);
            }
            return;
        }
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            return;
        inSpace = false;
        put(QChar::toCaseFolded(c));
    }

    void space()
    {
        // Only the first character of a run of white space is put, so the space's origin entry is
        // that first character: "a \n b" folds to "a b".
        if (!inSpace)
            put(U' ');
        inSpace = true;
    }
};

} // namespace

// Worked example: "Ab" gives "ab" with origin {0, 1, 2}. The extra last entry lets a match that
// ends at the end of the result map to text.size().
QString foldForSearch(QStringView text, std::vector<qsizetype>* origin)
{
    QString out;
    out.reserve(text.size());
    if (origin) {
        origin->clear();
        origin->reserve(static_cast<std::size_t>(text.size()) + 1);
    }
    Folder f{out, origin};
    for (qsizetype i = 0; i < text.size(); ++i) {
        f.source = i;
        char32_t c = text[i].unicode();
        // A high surrogate with no low surrogate after it is folded on its own, as a single unit.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        f.add(c);
    }
    if (origin)
        origin->push_back(text.size());
    return out;
}

TextSearch::TextSearch(std::shared_ptr<const Document> document) : doc_(std::move(document)) {}

TextSearch::~TextSearch() = default;

// Folds only the ids from folded_.size() on. Strings already folded are not redone, and strings
// the document added since the last search are taken in.
void TextSearch::foldNewStrings()
{
    const QStringList& strings = doc_->strings();
    folded_.reserve(static_cast<std::size_t>(strings.size()));
    for (auto i = static_cast<qsizetype>(folded_.size()); i < strings.size(); ++i)
        folded_.push_back(foldForSearch(strings.at(i)));
}

std::vector<int> TextSearch::pagesContaining(const QString& text)
{
    std::vector<int> pages;
    // The needle is trimmed and folded the same way as the texts. A blank text therefore gives an
    // empty needle and an empty result, and a run of white space inside the needle matches any run
    // of white space.
    const QString needle = foldForSearch(text.trimmed());
    if (needle.isEmpty() || !doc_)
        return pages;
    foldNewStrings();
    // Which distinct strings hold the text, decided once for all pages.
    std::vector<bool> holds(folded_.size());
    for (std::size_t i = 0; i < folded_.size(); ++i)
        holds[i] = folded_[i].contains(needle);
    for (int page = 0; page < doc_->pageCount(); ++page) {
        for (const Primitive& p : doc_->primitives(page)) {
            if (p.kind != Primitive::Text)
                continue;
            // Page numbers and the print time differ from page to page.
            const bool found = (p.flags & Primitive::VarMask) ? foldForSearch(doc_->text(p, page)).contains(needle)
                                                                 : holds[p.text];
            // One match is enough for a page. The break lists each page only once, and the outer
            // loop keeps the list ascending.
            if (found) {
                pages.push_back(page);
                break;
            }
        }
    }
    return pages;
}

std::vector<TextHit> TextSearch::hitsOnPage(const QString& text, int page) const
{
    std::vector<TextHit> hits;
    // Unlike pagesContaining, this folds every text of the page afresh, because it needs origin
    // maps; it leaves the cache untouched.
    const QString needle = foldForSearch(text.trimmed());
    if (needle.isEmpty() || !doc_ || page < 0 || page >= doc_->pageCount())
        return hits;
    const auto& prims = doc_->primitives(page);
    std::vector<qsizetype> origin;
    for (std::size_t i = 0; i < prims.size(); ++i) {
        if (prims[i].kind != Primitive::Text)
            continue;
        const QString shown = doc_->text(prims[i], page);
        const QString folded = foldForSearch(shown, &origin);
        // The search resumes after the whole match, so hits do not overlap: "aaa" holds "aa" only
        // once.
        for (qsizetype at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + needle.size())) {
            // Worked example: "São\n\nPaulo" folds to "sao paulo" with origin
            // {0,1,2,3,5,6,7,8,9,10}. A match of "sao paulo" at 0 gives start origin[0] = 0 and
            // end origin[9] = 10, so the hit covers all ten shown characters.
            const auto start = origin[static_cast<std::size_t>(at)];
            const auto end = origin[static_cast<std::size_t>(at + needle.size())];
            hits.push_back({i, start, end - start});
        }
    }
    return hits;
}

} // namespace kavro::report

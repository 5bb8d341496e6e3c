#pragma once
// The tokens of Oracle SQL and PL/SQL text: the one tokenizer of the data layer.
// The parser reads the significant tokens; a rewrite that must copy text as it
// stands (strings, quoted names, comments) can rebuild it from all of them.

#include <QString>
#include <QStringView>

#include <vector>

namespace kavro::data::oracle {

enum class TokenKind : unsigned char {
    Space,       // blanks and line breaks
    Comment,     // -- to the end of the line, or /* ... */ (hints /*+ ... */ too)
    String,      // '...' with '' for a quote; also N'...' and q'[...]'
    QuotedName,  // "..." ("" inside stands for one ")
    Number,      // 12, 1.5, .5, 1e-3
    Word,        // names and keywords
    Parameter,   // :name
    Symbol       // operators and punctuation; || <> != ^= ~= <= >= := => as one token
};

struct Token {
    TokenKind kind;
    QString text;        // exactly as written
    int offset = 0;      // position in the text, in UTF-16 units
    bool terminated = true;  // false: a string, name or comment that runs to the end of the text

    bool significant() const { return kind != TokenKind::Space && kind != TokenKind::Comment; }
    // A symbol or word, compared without regard to case.
    bool is(QLatin1StringView symbolOrWord) const
    {
        return (kind == TokenKind::Symbol || kind == TokenKind::Word)
            && text.compare(symbolOrWord, Qt::CaseInsensitive) == 0;
    }
};

// Splits text into tokens whose texts concatenate back to the input.
std::vector<Token> tokenize(QStringView sql);

// The value of a String token (quotes removed, '' as one quote) and the name
// of a QuotedName token (quotes removed).
QString stringValue(const Token& t);
QString quotedNameValue(const Token& t);

} // namespace kavro::data::oracle

#pragma once
// Lexical tokens of Oracle SQL and PL/SQL text, as far as the dialect rewrite
// needs them: it must step over strings, quoted names and comments untouched.

#include <QString>
#include <QStringView>

#include <vector>

namespace kavro::data::dialect::detail {

enum class TokenKind {
    Space,       // blanks and line breaks
    Comment,     // -- to the end of the line, or /* ... */
    String,      // '...' with '' for a quote
    QuotedName,  // "..."
    Number,
    Word,        // names and keywords
    Parameter,   // :name
    Symbol       // operators and punctuation; || and other two-character ones as one token
};

struct Token {
    TokenKind kind;
    QString text;

    bool significant() const { return kind != TokenKind::Space && kind != TokenKind::Comment; }
    bool is(QLatin1StringView symbolOrWord) const
    {
        return (kind == TokenKind::Symbol || kind == TokenKind::Word)
            && text.compare(symbolOrWord, Qt::CaseInsensitive) == 0;
    }
};

// Splits text into tokens whose texts concatenate back to the input. An
// unterminated string, name or comment runs to the end of the text.
std::vector<Token> tokenize(QStringView sql);

} // namespace kavro::data::dialect::detail

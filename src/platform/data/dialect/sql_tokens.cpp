// Tokenizer for the dialect rewrite.

#include "platform/data/dialect/sql_tokens.h"

namespace kavro::data::dialect::detail {
namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::vector<Token> tokenize(QStringView sql)
{
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // at() yields a null QChar past the end, so lookahead tests like at(i + 1) simply fail near
    // the end of input instead of reading out of range.
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    // push copies the text from start up to the current i, so each branch advances i before
    // calling it; since each branch consumes at least one character, the loop always ends.
    auto push = [&](TokenKind kind, qsizetype start) {
        tokens.push_back({kind, sql.mid(start, i - start).toString()});
    };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql[i];
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(TokenKind::Space, start);
        } else if (c == u'-' && at(i + 1) == u'-') {
            // The line comment stops before the newline, which then becomes its own Space token.
            while (i < n && sql[i] != u'\n')
                ++i;
            push(TokenKind::Comment, start);
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            // An unclosed block comment runs to the end of the input.
            i = end < 0 ? n : end + 2;
            push(TokenKind::Comment, start);
        } else if (c == u'\'') {
            ++i;
            while (i < n) {
                if (sql[i] == u'\'') {
                    // A doubled quote is an escaped quote, so 'it''s' is one String token; an
                    // unterminated literal runs to the end.
                    if (at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenKind::String, start);
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            i = end < 0 ? n : end + 1;
            push(TokenKind::QuotedName, start);
        } else if (isDigit(c) || (c == u'.' && isDigit(at(i + 1))
                                  && (tokens.empty() || !tokens.back().significant()
                                      || tokens.back().kind == TokenKind::Symbol))) {
            while (i < n && isDigit(sql[i]))
                ++i;
            // The dot is taken only if another dot does not follow, so 1..10 yields Number "1",
            // then symbols, then Number "10".
            if (at(i) == u'.' && at(i + 1) != u'.') {
                ++i;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            // The exponent is consumed only when a digit follows e or its sign, so 1e stays Number
            // "1" then Word "e"; i += 2 skips the e and the sign or first digit.
            if ((at(i) == u'e' || at(i) == u'E')
                && (isDigit(at(i + 1)) || ((at(i + 1) == u'+' || at(i + 1) == u'-') && isDigit(at(i + 2))))) {
                i += 2;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            push(TokenKind::Number, start);
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(sql[i]))
                ++i;
            push(TokenKind::Word, start);
        } else if (c == u':' && (isNamePart(at(i + 1)))) {
            ++i;
            while (i < n && isNamePart(sql[i]))
                ++i;
            push(TokenKind::Parameter, start);
        } else {
            // Each listed two-character operator becomes one Symbol, and anything else is one
            // character; at the last character mid(start, 2) is one character long and matches
            // none.
            static constexpr QStringView twoChar[] = {u"||", u"<>", u"!=", u"<=", u">=", u":=", u"=>", u"^="};
            i += 1;
            for (QStringView op : twoChar)
                if (sql.mid(start, 2) == op) {
                    i = start + 2;
                    break;
                }
            push(TokenKind::Symbol, start);
        }
    }
    return tokens;
}

} // namespace kavro::data::dialect::detail

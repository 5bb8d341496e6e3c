// The tokenizer of Oracle text.

#include "platform/data/oracle/lexer.h"

namespace kavro::data::oracle {
namespace {

// A letter of any script may start a name. Digits, $ and # may only continue one.
bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }
// Only ASCII digits start or continue a number.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The closing delimiter of a q'x...x' literal.
QChar closingQuoteDelimiter(QChar open)
{
    // Brackets close with their partner, and any other character closes itself, so q'!it's!' ends
    // at "!'".
    switch (open.unicode()) {
    case '[': return u']';
    case '{': return u'}';
    case '(': return u')';
    case '<': return u'>';
    default: return open;
    }
}

} // namespace

// Each branch moves i past exactly one token, and push copies the text from start to i, so the
// tokens cover the text without gaps. Branch order matters: the q'...' and N'...' forms are tested
// before names, so q'[x]' is a string and not the word q.
std::vector<Token> tokenize(QStringView sql)
{
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Looking ahead past the end yields a null QChar, which matches none of the tests.
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    auto push = [&](TokenKind kind, qsizetype start, bool terminated = true) {
        tokens.push_back({kind, sql.mid(start, i - start).toString(), int(start), terminated});
    };
    // A "." right after a name is a qualifier's dot, not the start of a number.
    auto afterName = [&] {
        if (tokens.empty())
            return false;
        const TokenKind k = tokens.back().kind;
        return k == TokenKind::Word || k == TokenKind::QuotedName || k == TokenKind::Parameter;
    };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql[i];
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(TokenKind::Space, start);
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            push(TokenKind::Comment, start);
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
            push(TokenKind::Comment, start, end >= 0);
        } else if ((c == u'q' || c == u'Q') && at(i + 1) == u'\'' && i + 2 < n) {
            // q'[ ... ]': the text between the delimiters, quotes and all.
            const QChar close = closingQuoteDelimiter(sql[i + 2]);
            qsizetype k = i + 3;
            // Scans for the closing delimiter followed by a quote. Without one, the string runs to
            // the end of the text and is marked as not terminated.
            while (k + 1 < n && !(sql[k] == close && sql[k + 1] == u'\''))
                ++k;
            const bool ok = k + 1 < n;
            i = ok ? k + 2 : n;
            push(TokenKind::String, start, ok);
        } else if (c == u'\'' || ((c == u'n' || c == u'N') && at(i + 1) == u'\'')) {
            // Skips the opening quote and any N before it. A doubled quote inside stays part of
            // the string.
            i += c == u'\'' ? 1 : 2;
            bool ok = false;
            while (i < n) {
                if (sql[i] == u'\'') {
                    if (at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    ok = true;
                    break;
                }
                ++i;
            }
            push(TokenKind::String, start, ok);
        } else if (c == u'"') {
            ++i;
            bool ok = false;
            while (i < n) {
                if (sql[i] == u'"') {
                    if (at(i + 1) == u'"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    ok = true;
                    break;
                }
                ++i;
            }
            push(TokenKind::QuotedName, start, ok);
        } else if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)) && !afterName())) {
            while (i < n && isDigit(sql[i]))
                ++i;
            // A second dot right after the first is left alone, so 1..2 yields 1, two symbols and
            // 2.
            if (at(i) == u'.' && at(i + 1) != u'.') {
                ++i;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            // The exponent is taken only when a digit follows the e, with at most one sign between
            // them. So 1e-3 is one number, while in 1e the e becomes a word.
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
        } else if (c == u':' && isNameStart(at(i + 1))) {
            ++i;
            while (i < n && isNamePart(sql[i]))
                ++i;
            push(TokenKind::Parameter, start);
        } else {
            // Any other character is a one-character symbol, unless it and the next character form
            // one of these pairs.
            static constexpr QStringView twoChar[] = {u"||", u"<>", u"!=", u"^=", u"~=", u"<=", u">=", u":=", u"=>"};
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

QString stringValue(const Token& t)
{
    QStringView s = t.text;
    if (s.size() >= 2 && (s[0] == u'q' || s[0] == u'Q') && s[1] == u'\'')
        return s.size() >= 5 ? s.mid(3, s.size() - (t.terminated ? 5 : 3)).toString() : QString();
    if (!s.isEmpty() && (s[0] == u'n' || s[0] == u'N'))
        s = s.mid(1);
    if (s.isEmpty())
        return {};
    // The closing quote is removed only when the token is terminated. For example, 'it''s' gives
    // it's.
    s = s.mid(1, s.size() - (t.terminated ? 2 : 1));
    QString out = s.toString();
    out.replace(QStringLiteral("''"), QStringLiteral("'"));
    return out;
}

QString quotedNameValue(const Token& t)
{
    // A lone unterminated " yields an empty name.
    if (t.text.size() < 2)
        return {};
    QString out = t.text.mid(1, t.text.size() - (t.terminated ? 2 : 1));
    out.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return out;
}

} // namespace kavro::data::oracle

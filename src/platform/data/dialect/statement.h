#pragma once
// A statement's tokens seen as expressions: operands, primaries, keywords. Shared
// by the name rewrite and the typed rewrite of the Oracle dialect.

#include "platform/data/dialect/sql_tokens.h"

#include <vector>

namespace kavro::data::dialect::detail {

using Tokens = std::vector<Token>;

// Words that can stand before "(" without naming a function.
bool isKeyword(const Token& t);
inline bool isNamePart(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName; }
std::vector<int> significantIndexes(const Tokens& toks);

// A statement's tokens with the positions of its significant ones.
struct Statement {
    Tokens toks;
    std::vector<int> sig;

    explicit Statement(Tokens t) : toks(std::move(t)), sig(significantIndexes(toks)) {}
    int count() const { return static_cast<int>(sig.size()); }
    const Token& at(int s) const { return toks[static_cast<std::size_t>(sig[static_cast<std::size_t>(s)])]; }
    bool is(int s, const char* text) const { return s >= 0 && s < count() && at(s).is(QLatin1StringView(text)); }

    int matchForward(int s) const
    {
        int depth = 0;
        for (int k = s; k < count(); ++k) {
            if (is(k, "("))
                ++depth;
            else if (is(k, ")") && --depth == 0)
                return k;
        }
        return -1;
    }
    int matchBackward(int s) const
    {
        int depth = 0;
        for (int k = s; k >= 0; --k) {
            if (is(k, ")"))
                ++depth;
            else if (is(k, "(") && --depth == 0)
                return k;
        }
        return -1;
    }
    int caseForward(int s) const
    {
        int depth = 0;
        for (int k = s; k < count(); ++k) {
            if (is(k, "CASE"))
                ++depth;
            else if (is(k, "END") && --depth == 0)
                return k;
        }
        return -1;
    }
    int caseBackward(int s) const
    {
        int depth = 0;
        for (int k = s; k >= 0; --k) {
            if (is(k, "END"))
                ++depth;
            else if (is(k, "CASE") && --depth == 0)
                return k;
        }
        return -1;
    }
};

// Whether a token can end an operand (so a following - or + is binary).
bool endsOperand(const Token& t);
// Start (significant index) of the primary that ends at s, or -1.
int primaryStart(const Statement& st, int s);
// End (significant index) of the primary that starts at s, or -1.
int primaryEnd(const Statement& st, int s);
// End of the operand of a binary + - || that starts at s: a primary and the
// * and / that bind tighter.
int rightOperand(const Statement& st, int s);

} // namespace kavro::data::dialect::detail

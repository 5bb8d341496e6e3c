// Operands and primaries of a tokenized statement.

#include "platform/data/dialect/statement.h"

#include <QStringList>

namespace kavro::data::dialect::detail {

bool isKeyword(const Token& t)
{
    static const QStringList words = {
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ON", "AS", "BY", "WHEN", "THEN",
        "ELSE", "CASE", "END", "VALUES", "SET", "IS", "LIKE", "BETWEEN", "DISTINCT", "ALL", "UNION",
        "INTERSECT", "MINUS", "EXCEPT", "HAVING", "INTO", "OVER", "USING", "JOIN", "PARTITION", "ORDER",
        "GROUP", "RETURNING", "WITH", "ANY", "SOME", "PRIOR", "ESCAPE", "INSERT", "UPDATE", "DELETE"};
    // Matching ignores case, so select and Select both count, and only Word tokens can be
    // keywords.
    return t.kind == TokenKind::Word && words.contains(t.text, Qt::CaseInsensitive);
}


// The result lists, in order, the index in toks of each significant token.
std::vector<int> significantIndexes(const Tokens& toks)
{
    std::vector<int> sig;
    for (int i = 0; i < static_cast<int>(toks.size()); ++i)
        if (toks[static_cast<std::size_t>(i)].significant())
            sig.push_back(i);
    return sig;
}


bool endsOperand(const Token& t)
{
    switch (t.kind) {
    case TokenKind::QuotedName:
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Parameter:
        return true;
    case TokenKind::Word:
        // END ends an operand because it closes a CASE expression, while any other keyword does
        // not.
        return !isKeyword(t) || t.is(QLatin1StringView("END"));
    case TokenKind::Symbol:
        return t.is(QLatin1StringView(")"));
    default:
        return false;
    }
}

// Start (significant index) of the primary that ends at s, or -1.
int primaryStart(const Statement& st, int s)
{
    if (s < 0)
        return -1;
    const Token& t = st.at(s);
    int start = -1;
    // For a closing paren, the start moves back to its open paren, and to a preceding non-keyword
    // word when that word makes the group a call, taking dotted qualifiers as in pkg.fn(x).
    if (t.is(QLatin1StringView(")"))) {
        const int open = st.matchBackward(s);
        if (open < 0)
            return -1;
        start = open;
        if (open > 0 && st.at(open - 1).kind == TokenKind::Word && !isKeyword(st.at(open - 1))) {
            start = open - 1;
            while (start >= 2 && st.is(start - 1, ".") && isNamePart(st.at(start - 2)))
                start -= 2;
        } else if (open > 1 && st.is(open - 1, "OVER") && st.is(open - 2, ")")) {
            start = primaryStart(st, open - 2);
            if (start < 0)
                return -1;
        }
    } else if (t.is(QLatin1StringView("END"))) {
        start = st.caseBackward(s);
        if (start < 0)
            return -1;
    } else if (isNamePart(t)) {
        start = s;
        while (start >= 2 && st.is(start - 1, ".") && isNamePart(st.at(start - 2)))
            start -= 2;
    } else if (t.kind == TokenKind::String || t.kind == TokenKind::Number || t.kind == TokenKind::Parameter) {
        start = s;
    } else {
        return -1;
    }
    // A sign is absorbed when the token before it does not end an operand: in x * -y the minus
    // joins y, but in a - b, a ends an operand and the minus stays binary.
    if (start >= 1 && (st.is(start - 1, "-") || st.is(start - 1, "+")) && (start < 2 || !endsOperand(st.at(start - 2))))
        start -= 1;
    return start;
}

// End (significant index) of the primary that starts at s, or -1.
int primaryEnd(const Statement& st, int s)
{
    if (s >= st.count())
        return -1;
    // A leading sign belongs to the primary and is skipped before classifying.
    if (st.is(s, "-") || st.is(s, "+"))
        ++s;
    if (s >= st.count())
        return -1;
    const Token& t = st.at(s);
    if (t.is(QLatin1StringView("(")))
        return st.matchForward(s);
    if (t.is(QLatin1StringView("CASE")))
        return st.caseForward(s);
    if (isNamePart(t)) {
        int end = s;
        // A dotted name extends while a name part follows each dot; a following paren makes it a
        // call, and an OVER (...) after that call is included.
        while (st.is(end + 1, ".") && end + 2 < st.count() && isNamePart(st.at(end + 2)))
            end += 2;
        if (st.is(end + 1, "(")) {
            end = st.matchForward(end + 1);
            if (end < 0)
                return -1;
            if (st.is(end + 1, "OVER") && st.is(end + 2, "("))
                end = st.matchForward(end + 2);
        }
        return end;
    }
    if (t.kind == TokenKind::String || t.kind == TokenKind::Number || t.kind == TokenKind::Parameter)
        return s;
    return -1;
}

int rightOperand(const Statement& st, int s)
{
    int end = primaryEnd(st, s);
    // Only * and / extend the operand, so from a in a*b+c it ends at b; if a following primary
    // fails, the operand ends at the last good one.
    while (end >= 0 && (st.is(end + 1, "*") || st.is(end + 1, "/"))) {
        const int next = primaryEnd(st, end + 2);
        if (next < 0)
            break;
        end = next;
    }
    return end;
}

} // namespace kavro::data::dialect::detail

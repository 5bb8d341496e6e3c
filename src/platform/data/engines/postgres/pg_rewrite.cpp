// The rewrite walks the shared tokenizer's tokens as nested groups (calls,
// parentheses, CASE ... END) and rebuilds each group's text, so strings, quoted
// names and comments never change meaning.

#include "platform/data/engines/postgres/pg_rewrite.h"

#include "platform/data/dialect/sql_tokens.h"

#include <algorithm>

namespace kavro::data::pg {
namespace {

using dialect::detail::Token;
using dialect::detail::TokenKind;

// Matches only unquoted words, case-insensitively, so a quoted "KAVRO" is never taken for one of
// these schemas.
bool isSchema(const Token& t)
{
    static const QStringList schemas = {QStringLiteral("KAVRO"), QStringLiteral("KAVRO_FIS"),
                                        QStringLiteral("KAVRO_VEN"), QStringLiteral("KAVRO_PCP"),
                                        QStringLiteral("KAVRO_PEC")};
    return t.kind == TokenKind::Word && schemas.contains(t.text, Qt::CaseInsensitive);
}

// Words that start or join clauses. items() never begins a name chain at one of them, so NULL,
// DUAL or TABLE pass through as written.
bool isKeyword(const Token& t)
{
    static const QStringList words = {
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ON", "AS", "BY", "WHEN", "THEN",
        "ELSE", "CASE", "END", "VALUES", "SET", "IS", "LIKE", "BETWEEN", "DISTINCT", "ALL", "UNION",
        "INTERSECT", "MINUS", "EXCEPT", "HAVING", "INTO", "OVER", "USING", "JOIN", "PARTITION", "ORDER",
        "GROUP", "RETURNING", "WITH", "ANY", "SOME", "PRIOR", "ESCAPE", "INSERT", "UPDATE", "DELETE",
        "NULL", "ASC", "DESC", "NULLS", "FIRST", "LAST", "LEFT", "RIGHT", "INNER", "OUTER", "FULL",
        "CROSS", "TABLE", "DUAL"};
    return t.kind == TokenKind::Word && words.contains(t.text, Qt::CaseInsensitive);
}

bool isNamePart(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName; }

// A quoted name loses its quotes and keeps its case; an unquoted one is lowered. Used to build
// server function names such as kavro.pkg_proc.
QString bareName(const Token& t)
{
    return t.kind == TokenKind::QuotedName ? t.text.mid(1, t.text.size() - 2) : t.text.toLower();
}

// One piece of a rebuilt expression: a primary (operand), an operator of the
// || / arithmetic chain, or anything else (keywords, commas, comparisons).
struct Item {
    enum Kind { Primary, Concat, Arith, Other } kind;
    QString text;
    bool stringLiteral = false;
    bool textValued = false;   // known to give text (a literal, TO_CHAR, a || chain)
};

class Rewriter {
public:
    // m_sig lists the indexes of the significant tokens, so every position below counts only
    // those, and whitespace and comments never shift a position.
    explicit Rewriter(std::vector<Token> toks) : m_toks(std::move(toks))
    {
        for (int i = 0; i < int(m_toks.size()); ++i)
            if (m_toks[size_t(i)].significant())
                m_sig.push_back(i);
    }

    int count() const { return int(m_sig.size()); }
    const Token& at(int s) const { return m_toks[size_t(m_sig[size_t(s)])]; }
    // Out-of-range positions answer false, so callers may probe s - 1, s + 1 or last + 1 at either
    // end without a bounds check.
    bool is(int s, const char* text) const { return s >= 0 && s < count() && at(s).is(QLatin1StringView(text)); }

    std::vector<PgParam> params;

    // The rewritten text of significant tokens [from, to).
    QString expr(int from, int to) { return joinItems(items(from, to)); }

    // textValued is true only when the range rebuilds to a single item known to give text, such as
    // 'x' or TO_CHAR(d). 'a' || b is three items and reports false.
    QString expr(int from, int to, bool& textValued)
    {
        const std::vector<Item> list = items(from, to);
        textValued = list.size() == 1 && list[0].textValued;
        return joinItems(list);
    }

    // Expects s at a "(" and returns the ")" that brings the depth back to zero, or -1 when the
    // range ends first.
    int matchForward(int s, int to) const
    {
        int depth = 0;
        for (int k = s; k < to; ++k) {
            if (is(k, "("))
                ++depth;
            else if (is(k, ")") && --depth == 0)
                return k;
        }
        return -1;
    }

    // The CASE counterpart of matchForward: nested CASE ... END pairs are counted, so the END
    // returned belongs to the CASE at s.
    int caseEnd(int s, int to) const
    {
        int depth = 0;
        for (int k = s; k < to; ++k) {
            if (is(k, "CASE"))
                ++depth;
            else if (is(k, "END") && --depth == 0)
                return k;
        }
        return -1;
    }

    // Splits [from, to) at depth-0 commas.
    std::vector<std::pair<int, int>> args(int from, int to) const
    {
        // Depth counts both parentheses and CASE ... END, so a comma inside a call or a CASE stays
        // in its argument. An empty range gives no pairs, and a trailing comma gives an empty last
        // pair: for "a ," it gives [0,1) and [2,2).
        std::vector<std::pair<int, int>> out;
        int depth = 0;
        int start = from;
        for (int k = from; k < to; ++k) {
            if (is(k, "(") || is(k, "CASE"))
                ++depth;
            else if (is(k, ")") || is(k, "END"))
                --depth;
            else if (depth == 0 && is(k, ",")) {
                out.push_back({start, k});
                start = k + 1;
            }
        }
        if (start < to || !out.empty())
            out.push_back({start, to});
        return out;
    }

private:
    // The marker character is dropped and the name upper-cased, so each distinct name gets the
    // next $n in order of first use. For example, :a, :b, :A give $1, $2, $1.
    QString parameter(const Token& t)
    {
        const QString name = t.text.mid(1).toUpper();
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].name == name)
                return u'$' + QString::number(i + 1);
        params.push_back({name, {}});
        return u'$' + QString::number(params.size());
    }

    // Each balanced ( ... ) and CASE ... END becomes one Primary whose inside is rewritten on its
    // own by recursion. An unbalanced ( or CASE stays a plain token.
    std::vector<Item> items(int from, int to)
    {
        std::vector<Item> out;
        int s = from;
        while (s < to) {
            const Token& t = at(s);
            const Token* prev = s > from ? &at(s - 1) : nullptr;
            if (t.is(QLatin1StringView("||"))) {
                out.push_back({Item::Concat, QStringLiteral("||")});
                ++s;
            } else if (t.is(QLatin1StringView("+")) || t.is(QLatin1StringView("-")) || t.is(QLatin1StringView("*"))
                       || t.is(QLatin1StringView("/"))) {
                out.push_back({Item::Arith, t.text});
                ++s;
            } else if (t.is(QLatin1StringView("("))) {
                const int close = matchForward(s, to);
                if (close < 0) {
                    out.push_back({Item::Other, t.text});
                    ++s;
                    continue;
                }
                // Because the group is one primary, (a + b) || c passes the whole group to the
                // concatenation as a single operand.
                out.push_back({Item::Primary, u'(' + expr(s + 1, close) + u')'});
                s = close + 1;
            } else if (t.is(QLatin1StringView("CASE"))) {
                const int end = caseEnd(s, to);
                if (end < 0) {
                    out.push_back({Item::Other, t.text});
                    ++s;
                    continue;
                }
                out.push_back({Item::Primary, QStringLiteral("CASE ") + expr(s + 1, end) + QStringLiteral(" END")});
                s = end + 1;
            } else if (t.kind == TokenKind::String) {
                Item it{Item::Primary, t.text};
                it.stringLiteral = it.textValued = true;
                out.push_back(it);
                ++s;
            } else if (t.kind == TokenKind::Number) {
                out.push_back({Item::Primary, t.text});
                ++s;
            } else if (t.kind == TokenKind::Parameter) {
                out.push_back({Item::Primary, parameter(t)});
                ++s;
            } else if (t.is(QLatin1StringView("MINUS"))) {
                out.push_back({Item::Other, QStringLiteral("EXCEPT")});
                ++s;
            } else if (isNamePart(t) && !isKeyword(t)) {
                // name() consumes the whole chain, and any call argument list, and returns the
                // position after it.
                s = name(s, to, prev, out);
            } else {
                out.push_back({Item::Other, t.text});
                ++s;
            }
        }
        return out;
    }

    // A name chain a.b.c, possibly called.
    int name(int s, int to, const Token* prev, std::vector<Item>& out)
    {
        // Extends the chain over each "." that is followed by a name part, recording the position
        // of every part.
        std::vector<int> parts{s};
        int last = s;
        while (last + 2 < to && is(last + 1, ".") && isNamePart(at(last + 2))) {
            last += 2;
            parts.push_back(last);
        }
        // After these words a name followed by ( is a table with a column list or a subquery, as
        // in INSERT INTO t (a, b), not a call.
        const bool tablePosition = prev
            && (prev->is(QLatin1StringView("INTO")) || prev->is(QLatin1StringView("FROM"))
                || prev->is(QLatin1StringView("UPDATE")) || prev->is(QLatin1StringView("JOIN"))
                || prev->is(QLatin1StringView("DELETE")) || prev->is(QLatin1StringView("TABLE")));
        const bool call = !tablePosition && is(last + 1, "(") && last + 1 < to;
        const Token& first = at(parts.front());

        QString text;
        bool textValued = false;
        if (parts.size() == 2 && isSchema(first) && at(parts[1]).is(QLatin1StringView("CLAUSULA_IN"))) {
            // The key table is each session's own temporary table.
            text = QStringLiteral("pg_temp.clausula_in");
        } else if (parts.size() >= 3 && isSchema(first)) {
            // schema.package.member -> the server function schema.package_member
            QStringList rest;
            for (size_t i = 1; i < parts.size(); ++i)
                rest << bareName(at(parts[i]));
            text = bareName(first) + u'.' + rest.join(u'_');
            // KAVRO.PKG.PROC becomes kavro.pkg_proc. Without an argument list of its own it gains
            // (), since the server function must be called; with one, the call branch below
            // appends the rewritten arguments.
            if (!call)
                text += QStringLiteral("()");
        } else if (parts.size() == 1 && !call && first.kind == TokenKind::Word
                   && (first.is(QLatin1StringView("USER")) || first.is(QLatin1StringView("SYSDATE")))) {
            // USER becomes the session user upper-cased, the case Oracle reports unquoted user
            // names in. SYSDATE becomes the local time with its fractional seconds rounded away.
            const bool user = first.is(QLatin1StringView("USER"));
            text = user ? QStringLiteral("upper(session_user::text)") : QStringLiteral("localtimestamp(0)");
            // A bare select item keeps the column name Oracle gives it.
            const bool startsItem = prev && (prev->is(QLatin1StringView("SELECT")) || prev->is(QLatin1StringView(",")));
            // The alias is added only when the word is the entire select item, e.g. SELECT SYSDATE
            // FROM dual, and not in SYSDATE + 1.
            const bool endsItem = last + 1 >= to || is(last + 1, ",") || is(last + 1, "FROM");
            if (startsItem && endsItem)
                text += user ? QStringLiteral(" AS \"USER\"") : QStringLiteral(" AS \"SYSDATE\"");
        } else if (parts.size() == 1 && call) {
            const int close = matchForward(last + 1, to);
            if (close >= 0) {
                const QString fn = first.text.toUpper();
                if (fn == u"DECODE") {
                    out.push_back(decode(last + 2, close));
                    return close + 1;
                }
                // NVL maps to COALESCE over the same rewritten arguments. TO_CHAR maps to the
                // suite's kavro.ora_to_char and is marked as giving text for the || rewrite.
                if (fn == u"NVL" || fn == u"TO_CHAR") {
                    Item it{Item::Primary, (fn == u"NVL" ? QStringLiteral("COALESCE(") : QStringLiteral("kavro.ora_to_char("))
                                               + expr(last + 2, close) + u')'};
                    it.textValued = fn == u"TO_CHAR";
                    out.push_back(it);
                    return close + 1;
                }
                // CHR keeps its name; it is only marked as giving text, so a concatenation takes
                // it bare.
                if (fn == u"CHR")
                    textValued = true;
            }
        }
        // Any other chain is printed as written, original case and quotes included, parts joined
        // by ".".
        if (text.isEmpty()) {
            for (size_t i = 0; i < parts.size(); ++i)
                text += (i ? QStringLiteral(".") : QString()) + at(parts[i]).text;
        }
        // The arguments of any call are rewritten recursively. An unmatched ( leaves the name
        // alone, and the ( is handled later as a plain token.
        if (call) {
            const int close = matchForward(last + 1, to);
            if (close >= 0) {
                Item it{Item::Primary, text + u'(' + expr(last + 2, close) + u')'};
                it.textValued = textValued;
                out.push_back(it);
                return close + 1;
            }
        }
        out.push_back({first.kind == TokenKind::Word && isKeyword(first) ? Item::Other : Item::Primary, text});
        return last + 1;
    }

    // DECODE(e, s1, r1, ..., [d]): NULL matches NULL. The result has the type of
    // the first result, so when that is text every result becomes text.
    Item decode(int from, int to)
    {
        // With fewer than three arguments there is no search/result pair, so the call is kept as
        // DECODE over the rewritten arguments.
        const auto a = args(from, to);
        if (a.size() < 3)
            return {Item::Primary, QStringLiteral("DECODE(") + expr(from, to) + u')'};
        const QString e = expr(a[0].first, a[0].second);
        bool firstIsText = false;
        // The first result is rewritten here only to learn whether it gives text. That numbers its
        // parameters before the first search value's, so DECODE(:e, :s, :r) gives :e $1, :r $2, :s
        // $3.
        expr(a[2].first, a[2].second, firstIsText);
        auto result = [&](std::pair<int, int> r) {
            const QString x = expr(r.first, r.second);
            return firstIsText ? QStringLiteral("kavro.ora_text(") + x + u')' : x;
        };
        // The rewritten e is repeated in every WHEN, once per search value.
        QString out = QStringLiteral("CASE");
        size_t i = 1;
        for (; i + 1 < a.size(); i += 2) {
            const int ss = a[i].first;
            // A bare NULL or '' search value becomes IS NULL, since Oracle's empty text is NULL.
            const bool nullSearch = a[i].second == ss + 1
                && (at(ss).is(QLatin1StringView("NULL")) || at(ss).text == QLatin1String("''"));
            // A single number or string literal compares with "=". Any other search uses IS NOT
            // DISTINCT FROM, so a NULL search value matches a NULL e, as DECODE requires.
            const bool literal = a[i].second == ss + 1 && (at(ss).kind == TokenKind::Number || at(ss).kind == TokenKind::String);
            if (nullSearch)
                out += QStringLiteral(" WHEN (") + e + QStringLiteral(") IS NULL");
            else if (literal)
                out += QStringLiteral(" WHEN (") + e + QStringLiteral(") = ") + at(ss).text;
            else
                out += QStringLiteral(" WHEN (") + e + QStringLiteral(") IS NOT DISTINCT FROM (") + expr(a[i].first, a[i].second) + u')';
            out += QStringLiteral(" THEN ") + result(a[i + 1]);
        }
        // With an odd number of pairs left over, the last argument is the default; otherwise the
        // CASE has no ELSE and yields NULL.
        if (i < a.size())
            out += QStringLiteral(" ELSE ") + result(a[i]);
        out += QStringLiteral(" END");
        Item it{Item::Primary, out};
        it.textValued = firstIsText;
        return it;
    }

    // Oracle's || takes NULL as the empty text and gives NULL only for an empty
    // result (Oracle's empty text is NULL); non-text operands take the session's
    // formats. A chain a || b || c becomes one call over its operands.
    static QString joinItems(const std::vector<Item>& list)
    {
        QString out;
        size_t i = 0;
        while (i < list.size()) {
            // The longest run Primary ((Concat|Arith) Primary)* from here.
            size_t end = i;
            bool hasConcat = false;
            // For example, a + b || c (Primary Arith Primary Concat Primary) is one run containing
            // a Concat. a + b alone is a run without one and is printed item by item.
            if (list[i].kind == Item::Primary) {
                while (end + 2 < list.size() && (list[end + 1].kind == Item::Concat || list[end + 1].kind == Item::Arith)
                       && list[end + 2].kind == Item::Primary) {
                    hasConcat = hasConcat || list[end + 1].kind == Item::Concat;
                    end += 2;
                }
            }
            // An item outside any || chain is emitted as is, space-separated except before a
            // comma.
            if (!hasConcat) {
                if (!out.isEmpty() && list[i].text != u",")
                    out += u' ';
                out += list[i].text;
                ++i;
                continue;
            }
            QStringList operands;
            QString current;
            // single stays true while the current operand is one item; an arithmetic operator
            // inside it clears single.
            bool single = true;
            bool textual = false;
            auto flush = [&] {
                // An operand stays bare only when it is one item known to give text; anything else
                // is wrapped in kavro.ora_text. For example, 'x' || n + 1 gives concat('x',
                // kavro.ora_text(n + 1)).
                operands << (single && textual ? current : QStringLiteral("kavro.ora_text(") + current + u')');
                current.clear();
                single = true;
            };
            for (size_t k = i; k <= end; ++k) {
                if (list[k].kind == Item::Concat) {
                    flush();
                } else if (list[k].kind == Item::Arith) {
                    current += u' ' + list[k].text + u' ';
                    single = false;
                } else {
                    if (current.isEmpty())
                        textual = list[k].textValued;
                    current += list[k].text;
                }
            }
            flush();
            if (!out.isEmpty())
                out += u' ';
            // PostgreSQL's concat skips NULL arguments, and NULLIF turns an all-empty result into
            // NULL, matching Oracle's treatment of NULL and empty text.
            out += QStringLiteral("NULLIF(concat(") + operands.join(QStringLiteral(", ")) + QStringLiteral("), '')");
            i = end + 1;
        }
        return out;
    }

    std::vector<Token> m_toks;
    std::vector<int> m_sig;
};

PgStatement translateStatement(std::vector<Token> toks, bool inBlock)
{
    Rewriter r(toks);
    PgStatement out;
    const int n = r.count();
    if (n == 0)
        return out;
    // DELETE name WHERE ... gains its FROM.
    if (r.is(0, "DELETE") && !r.is(1, "FROM")) {
        // DELETE t WHERE x = 1 becomes DELETE FROM t WHERE x = 1; the rest goes through the
        // ordinary rewrite.
        out.sql = QStringLiteral("DELETE FROM ") + r.expr(1, n);
    } else if (inBlock && r.at(0).kind == TokenKind::Word && !isKeyword(r.at(0))) {
        // A bare procedure call inside a block runs as a function call;
        // schema.package.member gets its "()" from the name rewrite.
        int last = 0;
        // Finds the last part of the leading name chain, for example 2 for pkg.proc.
        while (last + 2 < n && r.is(last + 1, ".") && isNamePart(r.at(last + 2)))
            last += 2;
        // At least three parts under a suite schema: name() has already given it () when it has no
        // arguments.
        const bool packageMember = last >= 4 && isSchema(r.at(0));
        out.sql = QStringLiteral("SELECT ") + r.expr(0, n);
        // Only a statement that is nothing but the name gains (): proc becomes SELECT proc() and
        // pkg.proc becomes SELECT pkg.proc(), while proc(1) becomes SELECT proc(1).
        if (last + 1 >= n && !packageMember)
            out.sql += QStringLiteral("()");
    } else {
        out.sql = r.expr(0, n);
    }
    out.params = std::move(r.params);
    return out;
}

// Unlike bareName, an unquoted name is upper-cased, the case Oracle stores unquoted role names in;
// a quoted one keeps its case.
QString quoteIdentifierValue(const Token& t)
{
    return t.kind == TokenKind::QuotedName ? t.text.mid(1, t.text.size() - 2) : t.text.toUpper();
}

} // namespace

// Chooses among a SET ROLE request, a BEGIN ... END block split into statements, and a single
// statement. Each statement is rewritten with its own parameter numbering.
PgTranslation translatePostgres(const QString& oracleSql)
{
    std::vector<Token> toks = dialect::detail::tokenize(oracleSql);
    // Used here only to look at significant tokens by position; each statement gets its own
    // Rewriter.
    Rewriter st(toks);
    PgTranslation result;
    if (st.count() == 0)
        return result;

    if (st.is(0, "SET") && st.is(1, "ROLE")) {
        // SET ROLE role [IDENTIFIED BY password]: the engine's role check, which
        // proves the password without sending it. Malformed: no role, refused.
        result.secret = true;
        RoleRequest request;
        int end = st.count();
        // A trailing ";" is left out of the count, so SET ROLE r; has end 3.
        if (st.is(end - 1, ";"))
            --end;
        if (end >= 3 && isNamePart(st.at(2))) {
            request.role = quoteIdentifierValue(st.at(2));
            // The password needs the sixth significant token, so end must be at least 6: SET ROLE
            // r IDENTIFIED BY p.
            if (end >= 6 && st.is(3, "IDENTIFIED") && st.is(4, "BY")) {
                // The password is the raw rest of the text: -- or /* in it is no comment.
                QString password;
                int startTok = 0;
                // Finds the raw index of the sixth significant token; every token from there on,
                // whitespace and comments included, forms the password.
                for (int i = 0, sigIndex = 0; i < int(toks.size()); ++i)
                    if (toks[size_t(i)].significant() && sigIndex++ == 5) {
                        startTok = i;
                        break;
                    }
                for (size_t i = size_t(startTok); i < toks.size(); ++i)
                    password += toks[i].text;
                password = password.trimmed();
                if (password.endsWith(u';'))
                    password.chop(1);
                // A double-quoted password loses its quotes; a single quote or anything else stays
                // part of it.
                if (password.size() >= 2 && password.startsWith(u'"') && password.endsWith(u'"'))
                    password = password.mid(1, password.size() - 2);
                request.password = password;
                request.hasPassword = true;
            } else if (end != 3) {
                request.role.clear();
            }
        }
        result.role = std::move(request);
        return result;
    }

    // BEGIN alone, BEGIN; or BEGIN TRANSACTION starts a transaction and passes through as an
    // ordinary statement, not a block.
    const bool transactionBegin = st.count() == 1 || st.is(1, ";") || st.is(1, "TRANSACTION");
    if (st.is(0, "BEGIN") && !transactionBegin) {
        int last = st.count() - 1;
        // Trailing ";" and "/" terminators are skipped to find the block's END.
        while (last > 0 && (st.is(last, ";") || st.is(last, "/")))
            --last;
        // Only text that ends in END is split into statements; any other BEGIN ... falls through
        // to the single-statement path.
        if (last > 0 && st.is(last, "END")) {
            result.block = true;
            std::vector<Token> piece;
            int depth = 0;
            int sigIndex = 0;
            // Drops a piece that has no significant token, or whose only one is NULL (Oracle's
            // empty statement), so neither reaches the server.
            auto flush = [&] {
                bool any = false;
                int sigCount = 0;
                bool onlyNull = true;
                for (const Token& t : piece)
                    if (t.significant()) {
                        any = true;
                        ++sigCount;
                        onlyNull = onlyNull && t.is(QLatin1StringView("NULL"));
                    }
                if (any && !(sigCount == 1 && onlyNull))
                    result.statements.push_back(translateStatement(piece, true));
                piece.clear();
            };
            // Tokens before BEGIN, and END with everything after it, are skipped; comments and
            // whitespace between them are kept with their piece.
            for (const Token& t : toks) {
                if (t.significant()) {
                    const int k = sigIndex++;
                    if (k == 0 || k >= last)
                        continue;  // BEGIN, END and what follows
                } else if (sigIndex == 0 || sigIndex > last) {
                    continue;
                }
                // A ";" inside parentheses does not end a statement.
                if (t.is(QLatin1StringView("(")))
                    ++depth;
                else if (t.is(QLatin1StringView(")")))
                    --depth;
                if (depth <= 0 && t.is(QLatin1StringView(";")))
                    flush();
                else
                    piece.push_back(t);
            }
            // The last statement may lack its ";" before END.
            flush();
            return result;
        }
    }
    // Trailing semicolons are dropped. Comments before them stay in the body, because the copy
    // stops only at the first significant token past the last.
    int last = st.count() - 1;
    while (last > 0 && st.is(last, ";"))
        --last;
    std::vector<Token> body;
    int sigIndex = 0;
    for (const Token& t : toks) {
        if (t.significant() && sigIndex++ > last)
            break;
        body.push_back(t);
    }
    result.statements.push_back(translateStatement(std::move(body), false));
    return result;
}

} // namespace kavro::data::pg

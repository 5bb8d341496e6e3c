// The typed part of the Oracle rewrite. SQLite keeps a date as a Julian day
// number, so TO_CHAR and || cannot tell a date from a number by the value; the
// rewrite tells them by the operand's type instead: a column of a DATE column
// type (through table aliases and inline views), date arithmetic, SYSDATE, a
// date parameter. The same walk makes + and - of numbers exact, gives ORDER BY
// Oracle's NULL order and turns the literal '' into NULL.

#include "platform/data/dialect/typed_rewrite.h"

#include <algorithm>
#include <map>

namespace kavro::data::dialect::detail {
namespace {

// True when the token at s is any of the words. An s out of range gives false through
// Statement::is.
bool isWord(const Statement& st, int s, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (st.is(s, w))
            return true;
    return false;
}

QString bareName(const Token& t)
{
    // Quoted names are unquoted and also upper-cased, so "emp" and EMP match each other as aliases
    // and column names.
    return t.kind == TokenKind::QuotedName ? t.text.mid(1, t.text.size() - 2).toUpper() : t.text.toUpper();
}

// Words that end a FROM item without being its alias.
bool isJoinWord(const Statement& st, int s)
{
    return isWord(st, s, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "ON", "USING",
                          "WHERE", "GROUP", "ORDER", "HAVING", "CONNECT", "START", "UNION", "INTERSECT", "MINUS",
                          "EXCEPT", "WINDOW", "LIMIT"});
}

struct FromItem {
    QString alias;   // upper-case; the table's name when it has no alias
    QString table;   // upper-case; empty for an inline view
    // Remains -1 for a table and for a parenthesised item that is not a query.
    int block = -1;  // the inline view's (first) query block
};

// One query block per SELECT, with significant indexes. names and kinds run in parallel and are
// filled lazily by outputs().
struct Block {
    int select = 0;
    int end = 0;      // last significant index of the block
    int listEnd = 0;  // last index of the select list
    // The index of the innermost enclosing block, or -1 at the top.
    int parent = -1;
    std::vector<FromItem> from;
    int state = 0;    // outputs: 0 not read, 1 being read, 2 read
    QStringList names;
    std::vector<ValueKind> kinds;
};

class Typer {
public:
    Typer(const Statement& st, const Catalog* catalog, const QStringList& dateParameters)
        : m_st(st), m_catalog(catalog), m_dateParameters(dateParameters)
    {
        // depth holds each significant token's paren depth. "(" and ")" get the outer depth and
        // their contents one more, so "f ( x )" gives 0 0 1 0.
        depth.resize(static_cast<std::size_t>(st.count()));
        int d = 0;
        for (int s = 0; s < st.count(); ++s) {
            if (st.is(s, ")"))
                --d;
            depth[static_cast<std::size_t>(s)] = d;
            if (st.is(s, "("))
                ++d;
        }
        // One block per SELECT, in text order. blockOfSelect and blockAt rely on that order.
        for (int s = 0; s < st.count(); ++s)
            if (st.is(s, "SELECT"))
                addBlock(s);
        // The parent is the nearest earlier block whose span holds this SELECT. Scanning backwards
        // finds the innermost one, since blocks that start later nest inside earlier ones.
        for (std::size_t b = 0; b < blocks.size(); ++b)
            for (std::size_t p = b; p-- > 0;)
                if (blocks[p].select < blocks[b].select && blocks[b].select <= blocks[p].end) {
                    blocks[b].parent = static_cast<int>(p);
                    break;
                }
        // FROM lists are read only after every block and parent exists. outputs() runs later, on
        // demand.
        for (Block& b : blocks)
            readFrom(b);
    }

    int d(int s) const { return depth[static_cast<std::size_t>(s)]; }

    int blockOfSelect(int s) const
    {
        for (std::size_t b = 0; b < blocks.size(); ++b)
            if (blocks[b].select == s)
                return static_cast<int>(b);
        return -1;
    }

    // Keeps the last block whose span holds s; in text order that is the innermost one. It returns
    // -1 outside any SELECT, for example in an UPDATE's SET, and resolve then finds nothing.
    int blockAt(int s) const
    {
        int found = -1;
        for (std::size_t b = 0; b < blocks.size(); ++b)
            if (blocks[b].select <= s && s <= blocks[b].end)
                found = static_cast<int>(b);
        return found;
    }

    // Splits [from, to] at the commas of its own depth.
    std::vector<std::pair<int, int>> split(int from, int to) const
    {
        // Commas inside deeper parentheses are skipped, so "a, f(b, c)" gives two parts. An empty
        // range gives no parts, and a trailing comma gives one empty part with first > second.
        std::vector<std::pair<int, int>> parts;
        if (from > to)
            return parts;
        const int base = d(from);
        int start = from;
        for (int s = from; s <= to; ++s)
            if (d(s) == base && m_st.is(s, ",")) {
                parts.push_back({start, s - 1});
                start = s + 1;
            }
        parts.push_back({start, to});
        return parts;
    }

    ValueKind kindOf(int from, int to);

    const Block& outputs(int b);

    std::vector<int> depth;
    std::vector<Block> blocks;

private:
    // Expression reads m_dateParameters and the block structure directly.
    friend class Expression;

    // A block ends before the first token shallower than its SELECT, such as a subquery's ")", or
    // before a set operator or ";" at its depth. The select list ends before the first FROM or
    // INTO at that depth, or covers the whole block when there is neither.
    void addBlock(int s)
    {
        Block b;
        b.select = s;
        const int base = d(s);
        b.end = m_st.count() - 1;
        b.listEnd = -1;
        for (int k = s + 1; k < m_st.count(); ++k) {
            if (d(k) < base || (d(k) == base && isWord(m_st, k, {"UNION", "INTERSECT", "MINUS", "EXCEPT", ";"}))) {
                b.end = k - 1;
                break;
            }
            if (b.listEnd < 0 && d(k) == base && isWord(m_st, k, {"FROM", "INTO"}))
                b.listEnd = k - 1;
        }
        if (b.listEnd < 0)
            b.listEnd = b.end;
        blocks.push_back(b);
    }

    // Finds FROM at the block's depth after the select list. The FROM list ends at the first
    // clause word at that depth.
    void readFrom(Block& b)
    {
        const int base = d(b.select);
        int k = b.listEnd + 1;
        while (k <= b.end && !(d(k) == base && m_st.is(k, "FROM")))
            ++k;
        if (k > b.end)
            return;
        ++k;
        int end = b.end;
        for (int j = k; j <= b.end; ++j)
            if (d(j) == base && isWord(m_st, j, {"WHERE", "GROUP", "ORDER", "HAVING", "CONNECT", "START", "WINDOW", "LIMIT"})) {
                end = j - 1;
                break;
            }
        while (k <= end) {
            // Commas, join words and tokens at other depths are passed over.
            if (d(k) != base || m_st.is(k, ",") || isWord(m_st, k, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL"})) {
                ++k;
                continue;
            }
            // An ON or USING condition is skipped up to the next comma or JOIN at the block's
            // depth.
            if (isWord(m_st, k, {"ON", "USING"})) {   // a join condition: up to the next item
                ++k;
                while (k <= end && !(d(k) == base && (m_st.is(k, ",") || m_st.is(k, "JOIN"))))
                    ++k;
                continue;
            }
            FromItem item;
            // A parenthesised item is an inline view only when its first token after any extra "("
            // is SELECT. Otherwise it has neither table nor block, and its columns never resolve.
            if (m_st.is(k, "(")) {
                const int close = m_st.matchForward(k);
                if (close < 0)
                    return;
                int inner = k + 1;
                while (m_st.is(inner, "("))
                    ++inner;
                if (m_st.is(inner, "SELECT"))
                    item.block = blockOfSelect(inner);
                k = close + 1;
            } else if (isNamePart(m_st.at(k))) {
                // For schema.table, only the last part is kept as the table name.
                while (m_st.is(k + 1, ".") && k + 2 <= end && isNamePart(m_st.at(k + 2)))
                    k += 2;
                item.table = bareName(m_st.at(k));
                item.alias = item.table;
                ++k;
            } else {
                ++k;
                continue;
            }
            if (m_st.is(k, "AS"))
                ++k;
            // An optional AS, then an alias, unless the next token is a keyword or a join word.
            // "FROM emp e, (SELECT ...) v" gives {E, EMP} and {V, inline view}.
            if (k <= end && isNamePart(m_st.at(k)) && !isKeyword(m_st.at(k)) && !isJoinWord(m_st, k)) {
                item.alias = bareName(m_st.at(k));
                ++k;
            }
            b.from.push_back(item);
        }
    }

    // For an inline view, the column is looked up among the view's outputs, which are computed on
    // demand. For a table, it is looked up in the catalog. `found` is false when there is no
    // catalog or the table is unknown. The match is exact against bareName's upper-cased text.
    ValueKind columnOf(const FromItem& item, const QString& column, bool* found)
    {
        if (item.block >= 0) {
            const Block& o = outputs(item.block);
            const qsizetype i = o.names.indexOf(column);
            *found = i >= 0;
            return i >= 0 ? o.kinds[static_cast<std::size_t>(i)] : ValueKind::Unknown;
        }
        const Catalog::Table* t = m_catalog ? m_catalog->table(item.table) : nullptr;
        const qsizetype i = t ? t->columns.indexOf(column) : -1;
        *found = i >= 0;
        return i >= 0 ? t->kinds[static_cast<std::size_t>(i)] : ValueKind::Unknown;
    }

    // Walks outward through parent blocks, so a correlated column resolves in an outer query. With
    // a qualifier, the first item with that alias decides, even if the column is not found there.
    // Without one, the first item that has the column wins.
    ValueKind resolve(int block, const QString& qualifier, const QString& column)
    {
        for (int b = block; b >= 0; b = blocks[static_cast<std::size_t>(b)].parent) {
            // Copied: reading an inline view's outputs may grow nothing here, but
            // keeps the loop independent of it.
            const std::vector<FromItem> from = blocks[static_cast<std::size_t>(b)].from;
            for (const FromItem& item : from) {
                if (!qualifier.isEmpty() && item.alias != qualifier)
                    continue;
                bool found = false;
                const ValueKind k = columnOf(item, column, &found);
                if (found || !qualifier.isEmpty())
                    return k;
            }
        }
        return ValueKind::Unknown;
    }

    // Used for "*". It appends the view's outputs or the table's catalog columns. An unknown table
    // adds nothing.
    void expand(const FromItem& item, Block& into)
    {
        if (item.block >= 0) {
            const Block o = outputs(item.block);
            into.names << o.names;
            into.kinds.insert(into.kinds.end(), o.kinds.begin(), o.kinds.end());
        } else if (const Catalog::Table* t = m_catalog ? m_catalog->table(item.table) : nullptr) {
            into.names << t->columns;
            into.kinds.insert(into.kinds.end(), t->kinds.begin(), t->kinds.end());
        }
    }

    const Statement& m_st;
    const Catalog* m_catalog;
    const QStringList& m_dateParameters;
    // The current depth of kindOf recursion. It is checked against a limit in kindOf.
    int m_nesting = 0;
};

// A recursive-descent reading of one expression span, for its kind only.
class Expression {
public:
    // Parsing stops at m_end. Names resolve from m_block outwards.
    Expression(Typer& t, const Statement& st, int end, int block) : m_t(t), m_st(st), m_end(end), m_block(block) {}

    // +, - and || share one precedence and combine left to right, as in Oracle.
    ValueKind additive(int& s)
    {
        ValueKind k = term(s);
        while (s <= m_end && (m_st.is(s, "+") || m_st.is(s, "-") || m_st.is(s, "||"))) {
            const bool concat = m_st.is(s, "||");
            const bool minus = m_st.is(s, "-");
            ++s;
            const ValueKind r = term(s);
            k = combine(concat, minus, k, r);
        }
        return k;
    }

    // Any || gives Text. date - date gives Number, and date + date gives Unknown. A date plus or
    // minus a number, or a number plus a date, stays Date. Otherwise an Unknown side gives
    // Unknown.
    static ValueKind combine(bool concat, bool minus, ValueKind l, ValueKind r)
    {
        if (concat)
            return ValueKind::Text;
        if (l == ValueKind::Date && r == ValueKind::Date)
            return minus ? ValueKind::Number : ValueKind::Unknown;
        if (l == ValueKind::Date || (r == ValueKind::Date && !minus))
            return ValueKind::Date;
        if (l == ValueKind::Unknown || r == ValueKind::Unknown)
            return ValueKind::Unknown;
        return ValueKind::Number;
    }

private:
    // * and / always give Number. The right operand is parsed only to move s past it.
    ValueKind term(int& s)
    {
        ValueKind k = unary(s);
        while (s <= m_end && (m_st.is(s, "*") || m_st.is(s, "/"))) {
            ++s;
            unary(s);
            k = ValueKind::Number;
        }
        return k;
    }

    // A date under a leading sign is Unknown.
    ValueKind unary(int& s)
    {
        bool signed_ = false;
        while (s <= m_end && (m_st.is(s, "-") || m_st.is(s, "+"))) {
            ++s;
            signed_ = true;
        }
        const ValueKind k = primary(s);
        return signed_ && k == ValueKind::Date ? ValueKind::Unknown : k;
    }

    // Skips a leading DISTINCT, ALL or UNIQUE, as in COUNT(DISTINCT x) or MAX(DISTINCT d).
    ValueKind argument(std::pair<int, int> span)
    {
        int from = span.first;
        if (isWord(m_st, from, {"DISTINCT", "ALL", "UNIQUE"}))
            ++from;
        return m_t.kindOf(from, span.second);
    }

    ValueKind function(const QString& name, const std::vector<std::pair<int, int>>& args)
    {
        static const QStringList text = {"TO_CHAR", "ORA_TO_CHAR_DATE", "ORA_TEXT", "UPPER", "LOWER", "CHR", "SUBSTR",
                                         "TRIM", "LTRIM", "RTRIM", "LPAD", "RPAD", "REPLACE", "INITCAP", "USER",
                                         "CONCAT", "PKG_PARAMETROS_FORMATA_COD_RASTREABILIDADE",
                                         "FORMATA_COD_RASTREABILIDADE"};
        static const QStringList number = {"COUNT", "SUM", "AVG", "LENGTH", "INSTR", "ABS", "MOD", "SIGN", "FLOOR",
                                           "CEIL", "POWER", "SQRT", "TO_NUMBER", "PERMISSAO_EMPRESA",
                                           "PKG_KAVRO_GET_EMPRESA", "ROW_NUMBER", "RANK", "DENSE_RANK"};
        // JULIANDAY: SQLite's way of writing a date value (fixtures, ad-hoc queries).
        static const QStringList date = {"SYSDATE", "TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "JULIANDAY"};
        static const QStringList first = {"MIN", "MAX", "COALESCE", "GREATEST", "LEAST", "NULLIF", "FIRST_VALUE",
                                          "LAST_VALUE", "LAG", "LEAD", "ROUND", "TRUNC"};
        // The fixed lists decide by name alone. Other functions then need at least one argument to
        // be typed.
        if (text.contains(name))
            return ValueKind::Text;
        if (number.contains(name))
            return ValueKind::Number;
        if (date.contains(name))
            return ValueKind::Date;
        if (args.empty())
            return ValueKind::Unknown;
        if (first.contains(name)) {
            const ValueKind k = argument(args[0]);
            // These take their first argument's kind, except ROUND or TRUNC of a non-date, which
            // is Number; TRUNC(SYSDATE()) stays Date.
            return (name == u"ROUND" || name == u"TRUNC") && k != ValueKind::Date ? ValueKind::Number : k;
        }
        if (name == u"NVL") {
            const ValueKind k = argument(args[0]);
            // NVL takes its first argument's kind, or the second's when the first is Unknown.
            return k != ValueKind::Unknown || args.size() < 2 ? k : argument(args[1]);
        }
        if (name == u"DECODE" && args.size() >= 3) {
            // The first result's type; a NULL first result makes a text.
            const auto [a, b] = args[2];
            // A NULL first result, as in DECODE(x, 1, NULL, d), gives Text.
            if (a == b && m_st.is(a, "NULL"))
                return ValueKind::Text;
            return argument(args[2]);
        }
        return ValueKind::Unknown;
    }

    ValueKind primary(int& s)
    {
        if (s > m_end)
            return ValueKind::Unknown;
        const Token& t = m_st.at(s);
        switch (t.kind) {
        case TokenKind::Number:
            ++s;
            return ValueKind::Number;
        case TokenKind::String:
            ++s;
            return ValueKind::Text;
        case TokenKind::Parameter:
            ++s;
            // The parameter's name, after its first character and upper-cased, is looked up in the
            // date parameters. For example, ":dt" is checked as "DT".
            return m_t.m_dateParameters.contains(t.text.mid(1).toUpper()) ? ValueKind::Date : ValueKind::Unknown;
        default:
            break;
        }
        // A scalar subquery takes its first output's kind; any other parenthesised span takes its
        // inner expression's kind. An unmatched "(" consumes the rest of the span.
        if (m_st.is(s, "(")) {
            const int close = m_st.matchForward(s);
            if (close < 0) {
                s = m_end + 1;
                return ValueKind::Unknown;
            }
            ValueKind k = ValueKind::Unknown;
            if (m_st.is(s + 1, "SELECT")) {
                const int b = m_t.blockOfSelect(s + 1);
                if (b >= 0) {
                    const Block& o = m_t.outputs(b);
                    if (!o.kinds.empty())
                        k = o.kinds.front();
                }
            } else {
                k = m_t.kindOf(s + 1, close - 1);
            }
            s = close + 1;
            return k;
        }
        // CASE takes the kind of its first THEN branch at the CASE's depth, skipping nested CASEs.
        // The branch ends at the next WHEN or ELSE. An unmatched CASE consumes the rest of the
        // span as Unknown.
        if (m_st.is(s, "CASE")) {
            const int end = m_st.caseForward(s);
            ValueKind k = ValueKind::Unknown;
            int nest = 0;
            for (int j = s + 1; end > 0 && j < end; ++j) {
                if (m_st.is(j, "CASE"))
                    ++nest;
                else if (m_st.is(j, "END"))
                    --nest;
                else if (nest == 0 && m_t.d(j) == m_t.d(s) && m_st.is(j, "THEN")) {
                    int stop = j + 1;
                    int inner = 0;
                    while (stop < end) {
                        if (m_st.is(stop, "CASE"))
                            ++inner;
                        else if (m_st.is(stop, "END"))
                            --inner;
                        else if (inner == 0 && m_t.d(stop) == m_t.d(s) && isWord(m_st, stop, {"WHEN", "ELSE"}))
                            break;
                        ++stop;
                    }
                    k = m_t.kindOf(j + 1, stop - 1);
                    break;
                }
            }
            s = end < 0 ? m_end + 1 : end + 1;
            return k;
        }
        // Any other token, such as a symbol, is consumed alone as Unknown.
        if (!isNamePart(t)) {
            ++s;
            return ValueKind::Unknown;
        }
        const int nameStart = s;
        int k = s;
        while (m_st.is(k + 1, ".") && k + 2 <= m_end && isNamePart(m_st.at(k + 2)))
            k += 2;
        // A call is typed by its last name part. A following OVER (...) window is skipped as part
        // of the primary.
        if (m_st.is(k + 1, "(")) {
            const int close = m_st.matchForward(k + 1);
            if (close < 0) {
                s = m_end + 1;
                return ValueKind::Unknown;
            }
            const ValueKind kind = function(bareName(m_st.at(k)), m_t.split(k + 2, close - 1));
            s = close + 1;
            if (m_st.is(s, "OVER") && m_st.is(s + 1, "(")) {
                const int w = m_st.matchForward(s + 1);
                s = w < 0 ? m_end + 1 : w + 1;
            }
            return kind;
        }
        s = k + 1;
        // A single keyword or NULL is Unknown rather than a column lookup.
        if (k == nameStart && t.kind == TokenKind::Word && (isKeyword(t) || t.is(QLatin1StringView("NULL"))))
            return ValueKind::Unknown;
        const QString column = bareName(m_st.at(k));
        // The qualifier is the part before the column, so s.t.col resolves col in the item aliased
        // T.
        const QString qualifier = k > nameStart ? bareName(m_st.at(k - 2)) : QString();
        return m_t.resolve(m_block, qualifier, column);
    }

    Typer& m_t;
    const Statement& m_st;
    int m_end;
    int m_block;
};

ValueKind Typer::kindOf(int from, int to)
{
    // Nesting deeper than any statement of the module's is not worth a type
    // (and must not exhaust the stack on hostile text).
    if (from > to || from < 0 || m_nesting > 64)
        return ValueKind::Unknown;
    ++m_nesting;
    // Parsing starts in the innermost block holding `from` and stops at the first token it cannot
    // continue with. For "a = b", only a is typed.
    Expression e(*this, m_st, to, blockAt(from));
    int s = from;
    const ValueKind k = e.additive(s);
    --m_nesting;
    return k;
}

const Block& Typer::outputs(int b)
{
    Block& block = blocks[static_cast<std::size_t>(b)];
    if (block.state != 0)
        return block;
    // Marks the block as being read, so a re-entry returns its still-empty lists instead of
    // recursing.
    block.state = 1;
    Block out;
    int start = block.select + 1;
    if (isWord(m_st, start, {"DISTINCT", "ALL", "UNIQUE"}))
        ++start;
    for (const auto& [a, z] : split(start, block.listEnd)) {
        if (a > z)
            continue;
        // A bare "*" expands every FROM item; "t.*" expands only the item aliased T.
        if (m_st.is(z, "*")) {
            const std::vector<FromItem> from = block.from;
            for (const FromItem& item : from)
                if (z == a || (z == a + 2 && item.alias == bareName(m_st.at(a))))
                    expand(item, out);
            continue;
        }
        int exprEnd = z;
        QString name;
        // The alias is read from "expr AS name", or "expr name" when the token before it ends an
        // operand and is not ".". "e.HIREDATE h" gives H, while "e.HIREDATE" gives HIREDATE.
        if (z > a && isNamePart(m_st.at(z)) && !(m_st.at(z).kind == TokenKind::Word && isKeyword(m_st.at(z)))) {
            if (m_st.is(z - 1, "AS")) {
                name = bareName(m_st.at(z));
                exprEnd = z - 2;
            } else if (endsOperand(m_st.at(z - 1)) && !m_st.is(z - 1, ".")) {
                name = bareName(m_st.at(z));
                exprEnd = z - 1;
            }
        }
        if (name.isEmpty())
            name = isNamePart(m_st.at(z)) ? bareName(m_st.at(z)) : QString();
        out.names << name;
        out.kinds.push_back(kindOf(a, exprEnd));
    }
    Block& again = blocks[static_cast<std::size_t>(b)];
    again.names = out.names;
    again.kinds = out.kinds;
    // Later calls return these cached lists at once.
    again.state = 2;
    return again;
}

struct Wrap {
    int from;
    int to;
    QString open;
    QString close;
    // ORDER BY wraps use -1 and arithmetic wraps use 1, so NULLS goes outside an operator wrap
    // over the same span.
    int level;   // for equal spans: lower is outer
};

// Start of the term (a primary and the * and / before it) that ends at s.
int termStart(const Statement& st, int s)
{
    // Extends left over * and /, so for "a * b" ending at b the term starts at a.
    int start = primaryStart(st, s);
    while (start >= 2 && (st.is(start - 1, "*") || st.is(start - 1, "/"))) {
        const int before = primaryStart(st, start - 2);
        if (before < 0)
            break;
        start = before;
    }
    return start;
}

bool isAdditive(const Statement& st, int s)
{
    // + - || is a binary operator only after a token that ends an operand, so the "-" in "(-1" is
    // a sign.
    return s >= 1 && s < st.count() && (st.is(s, "+") || st.is(s, "-") || st.is(s, "||"))
        && endsOperand(st.at(s - 1));
}

} // namespace

QString typedRewrite(const Tokens& toks, const Catalog* catalog, const QStringList& dateParameters,
                     std::vector<ValueKind>* columns)
{
    const Statement st(toks);
    Typer typer(st, catalog, dateParameters);
    std::vector<Wrap> wraps;
    std::map<int, QString> replace;
    // Marks operators already taken into a chain, so a later operator is not the start of a new
    // chain.
    std::vector<bool> inChain(static_cast<std::size_t>(st.count()), false);

    for (int s = 0; s < st.count(); ++s) {
        const Token& t = st.at(s);
        if (t.kind == TokenKind::String && t.text == QLatin1String("''")) {
            // Oracle keeps the empty string as NULL.
            replace[s] = QStringLiteral("NULL");
        } else if (st.is(s, "TO_CHAR") && st.is(s + 1, "(")) {
            const int close = st.matchForward(s + 1);
            if (close > s + 2) {
                const auto args = typer.split(s + 2, close - 1);
                // Only a TO_CHAR whose first argument types as Date is renamed. TO_CHAR(SYSDATE(),
                // 'DD') becomes ORA_TO_CHAR_DATE(SYSDATE(), 'DD').
                if (typer.kindOf(args[0].first, args[0].second) == ValueKind::Date)
                    replace[s] = QStringLiteral("ORA_TO_CHAR_DATE");
            }
        } else if (st.is(s, "ORDER") && st.is(s + 1, "BY")) {
            const int base = typer.d(s);
            int k = s + 2;
            int itemStart = k;
            // Each item without its own NULLS gets NULLS FIRST after DESC and NULLS LAST
            // otherwise. "ORDER BY a DESC, b" becomes "a DESC NULLS FIRST, b NULLS LAST".
            auto finish = [&](int last) {
                if (last < itemStart)
                    return;
                for (int j = itemStart; j <= last; ++j)
                    if (typer.d(j) == base && st.is(j, "NULLS"))
                        return;
                wraps.push_back({itemStart, last, QString(),
                                 st.is(last, "DESC") ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"), -1});
            };
            // Scanning stops at a shallower depth, such as a subquery's ")", or at a listed clause
            // word. Tokens inside deeper parentheses are skipped.
            for (; k < st.count() && typer.d(k) >= base; ++k) {
                if (typer.d(k) != base)
                    continue;
                if (st.is(k, ",")) {
                    finish(k - 1);
                    itemStart = k + 1;
                } else if (isWord(st, k, {"LIMIT", "OFFSET", "FETCH", "ROWS", "RANGE", "GROUPS", "UNION", "INTERSECT",
                                          "MINUS", "EXCEPT", ";", "FOR"})) {
                    break;
                }
            }
            finish(k - 1);
        } else if (isAdditive(st, s) && !inChain[static_cast<std::size_t>(s)]) {
            // One chain of + - || (one precedence in Oracle, left to right).
            const int first = termStart(st, s - 1);
            if (first < 0)
                continue;
            std::vector<std::pair<int, int>> terms{{first, s - 1}};
            std::vector<int> ops;
            int k = s;
            while (isAdditive(st, k)) {
                const int end = rightOperand(st, k + 1);
                if (end < 0)
                    break;
                ops.push_back(k);
                terms.push_back({k + 1, end});
                inChain[static_cast<std::size_t>(k)] = true;
                k = end + 1;
            }
            ValueKind acc = typer.kindOf(terms[0].first, terms[0].second);
            for (std::size_t i = 0; i < ops.size(); ++i) {
                const int op = ops[i];
                const ValueKind right = typer.kindOf(terms[i + 1].first, terms[i + 1].second);
                QString function;
                // || always becomes ORA_CONCAT, with a suffix when a side is a date: a Date
                // accumulator followed by Text gives ORA_CONCAT_DN. + and - are wrapped only when
                // neither side is a date; date arithmetic stays as written.
                if (st.is(op, "||")) {
                    function = QStringLiteral("ORA_CONCAT");
                    if (acc == ValueKind::Date || right == ValueKind::Date)
                        function += QStringLiteral("_") + QLatin1Char(acc == ValueKind::Date ? 'D' : 'N')
                            + QLatin1Char(right == ValueKind::Date ? 'D' : 'N');
                } else if (acc != ValueKind::Date && right != ValueKind::Date) {
                    function = st.is(op, "+") ? QStringLiteral("ORA_ADD") : QStringLiteral("ORA_SUB");
                }
                if (!function.isEmpty()) {
                    // Each wrap runs from the chain's start to this operand, and the operator
                    // becomes ",". "a + b || c" becomes "ORA_CONCAT(ORA_ADD(a , b) , c)".
                    wraps.push_back({first, terms[i + 1].second, function + u'(', QStringLiteral(")"), 1});
                    replace[op] = QStringLiteral(",");
                }
                acc = Expression::combine(st.is(op, "||"), st.is(op, "-"), acc, right);
            }
        }
    }

    if (columns) {
        columns->clear();
        int first = 0;
        while (st.is(first, "("))
            ++first;
        // The statement's main query is the first SELECT after any leading "(". Otherwise the
        // column kinds stay empty.
        if (st.is(first, "SELECT")) {
            const int b = typer.blockOfSelect(first);
            if (b >= 0)
                *columns = typer.outputs(b).kinds;
        }
    }

    if (wraps.empty() && replace.empty()) {
        QString out;
        for (const Token& t : toks)
            out += t.text;
        return out;
    }
    std::vector<QString> prefix(toks.size()), suffix(toks.size());
    std::vector<Wrap> ordered = wraps;
    // Openings are ordered by start, with the wider span first at the same start. Equal spans go
    // by level, lower first, so the outer text opens first.
    std::sort(ordered.begin(), ordered.end(), [](const Wrap& a, const Wrap& b) {
        if (a.from != b.from)
            return a.from < b.from;
        if (a.to != b.to)
            return a.to > b.to;
        return a.level < b.level;
    });
    for (const Wrap& w : ordered)
        prefix[static_cast<std::size_t>(st.sig[static_cast<std::size_t>(w.from)])] += w.open;
    // Closings mirror that order, so "a + b" under ORDER BY gives "ORA_ADD(a , b) NULLS LAST".
    std::sort(ordered.begin(), ordered.end(), [](const Wrap& a, const Wrap& b) {
        if (a.to != b.to)
            return a.to < b.to;
        if (a.from != b.from)
            return a.from > b.from;
        return a.level > b.level;
    });
    for (const Wrap& w : ordered)
        suffix[static_cast<std::size_t>(st.sig[static_cast<std::size_t>(w.to)])] += w.close;
    QString out;
    std::vector<QString> texts(toks.size());
    for (std::size_t i = 0; i < toks.size(); ++i)
        texts[i] = toks[i].text;
    // Replacement text substitutes for the token's own text. Prefixes and suffixes still surround
    // it.
    for (const auto& [s, text] : replace)
        texts[static_cast<std::size_t>(st.sig[static_cast<std::size_t>(s)])] = text;
    for (std::size_t i = 0; i < toks.size(); ++i)
        out += prefix[i] + texts[i] + suffix[i];
    return out;
}

} // namespace kavro::data::dialect::detail

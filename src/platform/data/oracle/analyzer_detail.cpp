/*
 * Structural helpers for the analyzer's expression trees: equality, deep copying, splitting and
 * rebuilding AND chains, and detecting aggregates and outer-join (+) marks. Each walker descends
 * through args, operand and otherwise, and three of them (sameExpr, clone, hasAggregate) also
 * enter window partition and order lists. splitAnd takes ownership and flattens nested ANDs, while
 * joinAnd rebuilds a left-deep chain from such a list. handedOn and columnValues together list the
 * expressions whose values can flow out as a given expression's value, following set-operation
 * branches and subquery columns.
 */
#include "platform/data/oracle/analyzer_detail.h"

#include "platform/data/oracle/front_end.h"

#include <algorithm>
#include <functional>

namespace kavro::data::oracle::detail {

// Two trees match only if every compared field and child matches in order. A node holding a query
// makes the result false, even against itself, so subqueries never compare equal. Offset is not
// compared, so the same expression at two positions still matches.
bool sameExpr(const Expr& a, const Expr& b)
{
    if (a.kind != b.kind || a.op != b.op || a.function != b.function || a.conversion != b.conversion
        || a.negated != b.negated || a.distinct != b.distinct || a.star != b.star || a.text != b.text
        || a.name != b.name || a.source != b.source || a.column != b.column || a.args.size() != b.args.size()
        || a.field != b.field || bool(a.operand) != bool(b.operand) || bool(a.otherwise) != bool(b.otherwise)
        || bool(a.window) != bool(b.window) || a.query || b.query)
        return false;
    // Only literals compare their types, and then only by kind.
    if (a.kind == ExprKind::Literal && a.type.kind != b.type.kind)
        return false;
    for (size_t i = 0; i < a.args.size(); ++i)
        if (bool(a.args[i]) != bool(b.args[i]) || (a.args[i] && !sameExpr(*a.args[i], *b.args[i])))
            return false;
    if (a.operand && !sameExpr(*a.operand, *b.operand))
        return false;
    if (a.otherwise && !sameExpr(*a.otherwise, *b.otherwise))
        return false;
    if (a.window) {
        const Window& x = *a.window;
        const Window& y = *b.window;
        // Window lists are compared pairwise in order, so PARTITION BY a, b differs from PARTITION
        // BY b, a.
        if (x.partitionBy.size() != y.partitionBy.size() || x.orderBy.size() != y.orderBy.size())
            return false;
        for (size_t i = 0; i < x.partitionBy.size(); ++i)
            if (!sameExpr(*x.partitionBy[i], *y.partitionBy[i]))
                return false;
        for (size_t i = 0; i < x.orderBy.size(); ++i)
            if (x.orderBy[i].descending != y.orderBy[i].descending || x.orderBy[i].nullsFirst != y.orderBy[i].nullsFirst
                || !sameExpr(*x.orderBy[i].expr, *y.orderBy[i].expr))
                return false;
    }
    return true;
}

// Deep copy that returns null when a subquery appears anywhere in the tree, because query is never
// copied. Callers must read null as "cannot copy", not as an empty expression. A null argument
// slot stays null in the copy, so argument positions stay aligned.
ExprPtr clone(const Expr& e)
{
    if (e.query)
        return nullptr;
    auto c = std::make_unique<Expr>();
    c->kind = e.kind;
    c->type = e.type;
    c->op = e.op;
    c->comparison = e.comparison;
    c->conversion = e.conversion;
    c->function = e.function;
    c->field = e.field;
    c->negated = e.negated;
    c->distinct = e.distinct;
    c->star = e.star;
    c->text = e.text;
    c->name = e.name;
    c->source = e.source;
    c->column = e.column;
    c->offset = e.offset;
    c->path = e.path;
    for (const ExprPtr& a : e.args) {
        c->args.push_back(a ? clone(*a) : nullptr);
        // A null copy of a non-null source means a subquery lies below, so the partial copy is
        // discarded.
        if (a && !c->args.back())
            return nullptr;
    }
    if (e.operand && !(c->operand = clone(*e.operand)))
        return nullptr;
    if (e.otherwise && !(c->otherwise = clone(*e.otherwise)))
        return nullptr;
    if (e.window) {
        c->window = std::make_unique<Window>();
        for (const ExprPtr& p : e.window->partitionBy) {
            c->window->partitionBy.push_back(clone(*p));
            if (!c->window->partitionBy.back())
                return nullptr;
        }
        for (const OrderItem& o : e.window->orderBy) {
            OrderItem k;
            k.position = o.position;
            k.descending = o.descending;
            k.nullsFirst = o.nullsFirst;
            k.tieBreak = o.tieBreak;
            if (o.expr && !(k.expr = clone(*o.expr)))
                return nullptr;
            c->window->orderBy.push_back(std::move(k));
        }
    }
    return c;
}

// Flattens nested ANDs into their leaves in left-to-right order; for example, (a AND b) AND c
// gives a, b, c. The AND nodes themselves are freed, and a null input adds nothing.
void splitAnd(ExprPtr e, std::vector<ExprPtr>& out)
{
    if (!e)
        return;
    if (e->kind == ExprKind::Binary && e->op == Op::And) {
        splitAnd(std::move(e->args[0]), out);
        splitAnd(std::move(e->args[1]), out);
        return;
    }
    out.push_back(std::move(e));
}

// Builds a left-deep chain, so a, b, c becomes (a AND b) AND c, and each new node takes the
// leftmost conjunct's offset. An empty list gives null, and a single conjunct is returned
// unchanged.
ExprPtr joinAnd(std::vector<ExprPtr> conjuncts)
{
    ExprPtr out;
    for (ExprPtr& c : conjuncts) {
        if (!out) {
            out = std::move(c);
            continue;
        }
        auto a = std::make_unique<Expr>();
        a->kind = ExprKind::Binary;
        a->op = Op::And;
        a->type = {TypeKind::Boolean};
        a->offset = out->offset;
        a->args.push_back(std::move(out));
        a->args.push_back(std::move(c));
        out = std::move(a);
    }
    return out;
}

bool hasAggregate(const Expr& e)
{
    // A windowed aggregate call is analytic and does not count, but its arguments are still
    // searched. Subqueries are not entered, so an aggregate inside one is not found.
    if (e.kind == ExprKind::Call && !e.window && functionInfo(e.function).kind == FunctionClass::Aggregate)
        return true;
    bool found = false;
    auto look = [&](const ExprPtr& x) { found = found || (x && hasAggregate(*x)); };
    for (const ExprPtr& a : e.args)
        look(a);
    look(e.operand);
    look(e.otherwise);
    if (e.window) {
        for (const ExprPtr& p : e.window->partitionBy)
            look(p);
        for (const OrderItem& o : e.window->orderBy)
            look(o.expr);
    }
    return found;
}

bool hasOuterJoinMark(const Expr& e)
{
    bool found = false;
    visit(e, [&](const Expr& x) { found = found || x.outerJoinMark; });
    return found;
}

// Sorts the FROM items referenced by columns into two sets: marked for columns carrying (+) and
// plain for columns without it. An item can land in both. For a.x(+) = b.y, marked gets a and
// plain gets b. Items not in the items list are ignored, and window lists are not walked.
void outerJoinItems(const Expr& e, const std::vector<FromItem*>& items, std::set<const FromItem*>& marked,
                    std::set<const FromItem*>& plain)
{
    auto own = [&](const FromItem* item) { return std::find(items.begin(), items.end(), item) != items.end(); };
    std::function<void(const Expr&, bool)> walk = [&](const Expr& x, bool underOr) {
        if (x.kind == ExprKind::Column && own(x.source)) {
            if (x.outerJoinMark) {
                if (underOr)
                    throw Error(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"),
                                x.offset);
                marked.insert(x.source);
            } else {
                plain.insert(x.source);
            }
        }
        // Once under an OR, the flag stays set for the whole subtree, so a (+) at any depth below
        // an OR throws ORA-01719.
        const bool orHere = underOr || (x.kind == ExprKind::Binary && x.op == Op::Or);
        for (const ExprPtr& a : x.args)
            if (a)
                walk(*a, orHere);
        if (x.operand)
            walk(*x.operand, orHere);
        if (x.otherwise)
            walk(*x.otherwise, orHere);
    };
    walk(e, false);
}

// Clears the mark on this node and on its args, operand and otherwise, but not inside window
// lists.
void clearOuterJoinMarks(Expr& e)
{
    e.outerJoinMark = false;
    for (ExprPtr& a : e.args)
        if (a)
            clearOuterJoinMarks(*a);
    if (e.operand)
        clearOuterJoinMarks(*e.operand);
    if (e.otherwise)
        clearOuterJoinMarks(*e.otherwise);
}

// For a set operation, gathers the expression at position column from every branch's select list,
// left branch first; a UNION of three selects yields three expressions. A position outside a
// branch's select list adds nothing for that branch.
void columnValues(const Query& q, int column, std::vector<const Expr*>& out)
{
    if (q.kind != Query::Kind::Select) {
        columnValues(*q.left, column, out);
        columnValues(*q.right, column, out);
        return;
    }
    const auto& items = q.select->items;
    if (column >= 0 && size_t(column) < items.size())
        out.push_back(items[size_t(column)].expr.get());
}

// Appends the subexpressions whose value can become e's value, and returns false when e's kind
// passes no such value through. A true result may still add nothing, as for a column whose
// position lies outside its subquery's select lists.
bool handedOn(const Expr& e, std::vector<const Expr*>& out)
{
    auto from = [&](size_t first, size_t step) {
        for (size_t i = first; i < e.args.size(); i += step)
            if (e.args[i])
                out.push_back(e.args[i].get());
        return true;
    };
    switch (e.kind) {
    case ExprKind::Unary:
        // Only negation passes its operand through.
        return e.op == Op::Negate && from(0, 1);
    case ExprKind::Case:
        if (e.otherwise)
            out.push_back(e.otherwise.get());
        // Takes the arguments at odd positions, which follow each condition, besides the ELSE
        // value.
        return from(1, 2);
    case ExprKind::Column:
        // Only a column of an inline query passes values on, taken from that column in each
        // branch.
        if (e.source->kind != FromItem::Kind::Query)
            return false;
        columnValues(*e.source->query, e.column, out);
        return true;
    case ExprKind::Subquery:
        // A scalar subquery yields its first column.
        columnValues(*e.query, 0, out);
        return true;
    case ExprKind::Call:
        switch (e.function) {
        case FunctionId::Nvl:
        case FunctionId::Coalesce:
        case FunctionId::Greatest:
        case FunctionId::Least:
            return from(0, 1);
        case FunctionId::Nvl2:
            // NVL2 skips its first argument, the tested value, and takes both results.
            return from(1, 1);
        case FunctionId::Nullif:
            // NULLIF yields either its first argument or null, so only the first is handed on.
            out.push_back(e.args[0].get());
            return true;
        case FunctionId::Decode:
            // The results: every second argument from the third, and the
            // default, the last one where the count is even.
            if (e.args.size() % 2 == 0)
                out.push_back(e.args.back().get());
            return from(2, 2);
        default:
            return false;
        }
    default:
        return false;
    }
}

} // namespace kavro::data::oracle::detail

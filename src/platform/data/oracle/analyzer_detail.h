#pragma once
// Tree helpers of the analysis, shared with the printers' tree rewrites.

#include "platform/data/oracle/tree.h"

#include <set>
#include <vector>

namespace kavro::data::oracle::detail {

// A deep copy of an expression without subqueries (null when it holds one).
ExprPtr clone(const Expr& e);

// Structurally equal expressions (same columns, literals, operators, calls).
bool sameExpr(const Expr& a, const Expr& b);

// The conjuncts of an AND tree, and back (null for none).
void splitAnd(ExprPtr e, std::vector<ExprPtr>& out);
ExprPtr joinAnd(std::vector<ExprPtr> conjuncts);

// A group function outside any window (so the query block is aggregated).
bool hasAggregate(const Expr& e);

bool hasOuterJoinMark(const Expr& e);
// The items of `items` whose columns the condition uses with (+) and without;
// throws ORA-01719 for a (+) under OR.
void outerJoinItems(const Expr& e, const std::vector<FromItem*>& items, std::set<const FromItem*>& marked,
                    std::set<const FromItem*>& plain);
void clearOuterJoinMarks(Expr& e);

// The expressions a query computes for one of its columns: one for a SELECT,
// one for each SELECT of a compound query.
void columnValues(const Query& q, int column, std::vector<const Expr*>& out);

// The values `e` hands on as they are, up to a sign: the results of a CASE or
// DECODE (its default too), the arguments of NVL, COALESCE, GREATEST and
// LEAST, NVL2's second and third, NULLIF's first, a minus sign's operand,
// and what an inline view computes for a column of it or a scalar subquery
// for its value. False, and nothing added, where `e` computes a value of its
// own.
bool handedOn(const Expr& e, std::vector<const Expr*>& out);

// Calls f on every expression of the tree below e (e included), not entering subqueries.
template <typename F>
void visit(const Expr& e, F&& f)
{
    f(e);
    for (const ExprPtr& a : e.args)
        if (a)
            visit(*a, f);
    if (e.operand)
        visit(*e.operand, f);
    if (e.otherwise)
        visit(*e.otherwise, f);
    if (e.window) {
        for (const ExprPtr& p : e.window->partitionBy)
            visit(*p, f);
        for (const OrderItem& o : e.window->orderBy)
            if (o.expr)
                visit(*o.expr, f);
    }
}

} // namespace kavro::data::oracle::detail

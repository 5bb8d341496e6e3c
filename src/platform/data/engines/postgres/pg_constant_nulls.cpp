// Operands the server's planner must not see as constants.
//
// While it plans a statement the server computes every part made of constants
// and immutable functions alone, and an operator or a function that meets a
// NULL constant becomes NULL without its other operands: an error that Oracle
// raises in one of those (DATE '9999-12-31' + 1 + LENGTH(SUBSTR('a', 5))) is
// lost with them. Such a part is printed as an uncorrelated scalar subquery,
// which the server computes once, when the statement first needs it.

#include "platform/data/engines/postgres/pg_printer_detail.h"
#include "platform/data/oracle/functions.h"

namespace kavro::data::pg::detail {

using namespace oracle;

namespace {

// Nothing in `e` reads a row, a parameter, the session or the clock: the
// planner may compute it all (or it holds a function it leaves to run time,
// which does no harm).
bool constantOnly(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Literal:
        return true;
    case ExprKind::Unary:
    case ExprKind::Binary:
    case ExprKind::IsNull:
    case ExprKind::Between:
    case ExprKind::Like:
    case ExprKind::InList:
    case ExprKind::Case:
    case ExprKind::Convert:
        break;
    case ExprKind::Call: {
        if (e.window || functionInfo(e.function).kind != FunctionClass::Scalar)
            return false;
        switch (e.function) {
        case FunctionId::Sysdate:
        case FunctionId::User:
        case FunctionId::PermissaoEmpresa:
        case FunctionId::GetEmpresa:
        case FunctionId::FormataCodRastreabilidade:
            return false;
        default:
            break;
        }
        break;
    }
    default:
        // Columns, parameters, ROWNUM, ROWID, and subqueries (already computed
        // at run time).
        return false;
    }
    for (const ExprPtr& a : e.args)
        if (a && !constantOnly(*a))
            return false;
    return (!e.operand || constantOnly(*e.operand)) && (!e.otherwise || constantOnly(*e.otherwise));
}

// Whether `e` can be NULL when none of its operands is: a function such as
// SUBSTR, REPLACE, TRIM or NULLIF, or a choice. Arithmetic, conversions and
// the functions below give NULL only for a NULL operand.
bool makesNull(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Literal:
    case ExprKind::Unary:
        return false;
    case ExprKind::Binary:
        return e.op == Op::Concat;   // '' || ''
    case ExprKind::Convert:
        return e.conversion == Conversion::TextToNumber || e.conversion == Conversion::TextToDate;
    case ExprKind::Call:
        switch (e.function) {
        case FunctionId::Upper:
        case FunctionId::Lower:
        case FunctionId::Initcap:
        case FunctionId::Length:
        case FunctionId::Instr:
        case FunctionId::Ascii:
        case FunctionId::Abs:
        case FunctionId::Ceil:
        case FunctionId::Floor:
        case FunctionId::RoundNumber:
        case FunctionId::TruncNumber:
        case FunctionId::Mod:
        case FunctionId::Power:
        case FunctionId::Sqrt:
        case FunctionId::Sign:
        case FunctionId::AddMonths:
        case FunctionId::LastDay:
        case FunctionId::MonthsBetween:
        case FunctionId::NextDay:
        case FunctionId::RoundDate:
        case FunctionId::TruncDate:
        case FunctionId::Extract:
            return false;
        default:
            return true;
        }
    default:
        return true;
    }
}

bool canBeNull(const Expr& e)
{
    if (isNullLiteral(e) || makesNull(e))
        return true;
    for (const ExprPtr& a : e.args)
        if (a && canBeNull(*a))
            return true;
    return false;
}

} // namespace

// A value the server reads as it is: it raises nothing of its own.
bool plain(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Literal:
    case ExprKind::Parameter:
    case ExprKind::Rownum:
    case ExprKind::Rowid:
        return true;
    case ExprKind::Column:
        // A column of an inline view is its query's expression once the
        // planner merges the view.
        return e.source && e.source->kind != FromItem::Kind::Query;
    default:
        return false;
    }
}

void Printer::hideConstantNulls(const Expr& e)
{
    // The operands the server evaluates together, where a NULL in one drops
    // the others. ||, AND, OR and the choices of CASE take a NULL as it comes.
    std::vector<const Expr*> operands;
    switch (e.kind) {
    case ExprKind::Binary:
        if (e.op == Op::Concat || e.op == Op::And || e.op == Op::Or)
            return;
        [[fallthrough]];
    case ExprKind::Between:
    case ExprKind::Like:
    case ExprKind::InList:
        for (const ExprPtr& a : e.args)
            operands.push_back(a.get());
        break;
    case ExprKind::Call:
        if (e.window || functionInfo(e.function).kind != FunctionClass::Scalar)
            return;
        for (const ExprPtr& a : e.args)
            operands.push_back(a.get());
        break;
    case ExprKind::Case:
        // CASE x WHEN y: x is compared with each y in turn.
        if (!e.operand)
            return;
        operands.push_back(e.operand.get());
        for (size_t i = 0; i < e.args.size(); i += 2)
            operands.push_back(e.args[i].get());
        break;
    default:
        return;
    }
    if (operands.size() < 2)
        return;
    size_t risky = 0;
    for (const Expr* o : operands)
        risky += plain(*o) ? 0 : 1;
    if (risky == 0)
        return;
    for (const Expr* o : operands) {
        // A NULL literal is printed as a subquery already; the others only
        // where another operand can raise.
        if (o->kind == ExprKind::Literal || risky == (plain(*o) ? 0 : 1))
            continue;
        if (constantOnly(*o) && canBeNull(*o))
            m_hidden.insert(o);
    }
}

} // namespace kavro::data::pg::detail

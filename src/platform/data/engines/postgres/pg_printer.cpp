// Statements, queries and expressions of the typed tree as the server's SQL.
// Calls and conversions are pg_calls.cpp's.

#include "platform/data/engines/postgres/pg_printer_detail.h"
#include "platform/data/engines/postgres/pg_calendar.h"
#include "platform/data/oracle/analyzer_detail.h"

#include <QRegularExpression>

#include <algorithm>

namespace kavro::data::pg {

namespace detail {

using namespace oracle;

// Doubles each single quote and wraps the result in single quotes, so O'Brien prints as
// 'O''Brien'.
QString quoteLiteral(const QString& s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// Tells binary() whether a sum, difference or product can carry more digits than a NUMBER keeps,
// so that it is wrapped in kavro.ora_number. Where handedOn fills the list of values the
// expression passes on, the answer is theirs. Every kind or call not named below counts as long.
bool mayBeLong(const Expr& e)
{
    std::vector<const Expr*> values;
    if (oracle::detail::handedOn(e, values))
        return std::any_of(values.begin(), values.end(), [](const Expr* v) { return mayBeLong(*v); });
    switch (e.kind) {
    case ExprKind::Literal:
    case ExprKind::Parameter:
    case ExprKind::Rownum:
        return false;
    case ExprKind::Column:
        // Only a table column declared as NUMBER without a precision (precision 0) can be long;
        // columns of views and DUAL are not.
        return e.source->kind == FromItem::Kind::Table && e.type.isNumber() && e.type.precision == 0;
    case ExprKind::Unary:
        return false;
    case ExprKind::Binary:
        switch (e.op) {
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply: return mayBeLong(*e.args[0]) || mayBeLong(*e.args[1]);
        case Op::Divide:
        // A quotient or a day difference can have endless digits (1/3), so both are always long.
        case Op::DaysBetween: return true;
        default: return false;
        }
    case ExprKind::Convert:
        // A text read as a number is never long; another conversion is long only when it takes a
        // number that is.
        return e.conversion != Conversion::TextToNumber && e.args[0] && e.args[0]->type.isNumber() && mayBeLong(*e.args[0]);
    case ExprKind::Call:
        switch (e.function) {
        case FunctionId::Abs: case FunctionId::Ceil: case FunctionId::Floor: case FunctionId::RoundNumber:
        case FunctionId::TruncNumber: case FunctionId::Mod: case FunctionId::Sum: case FunctionId::Min:
        case FunctionId::Max:
            // These keep the digits of their arguments, so they are long only where an argument
            // is; a missing argument is skipped.
            return std::any_of(e.args.begin(), e.args.end(), [](const ExprPtr& a) { return a && mayBeLong(*a); });
        case FunctionId::Sign: case FunctionId::Length: case FunctionId::Instr: case FunctionId::Ascii:
        case FunctionId::Extract: case FunctionId::Count: case FunctionId::ToNumber: case FunctionId::RowNumber:
        case FunctionId::Rank: case FunctionId::DenseRank: case FunctionId::PermissaoEmpresa: case FunctionId::GetEmpresa:
            // These calls are taken to give short values, whatever their arguments.
            return false;
        default:
            return true;
        }
    default:
        return true;
    }
}

namespace {

// A literal under any number of signs: what the engine's parser folds into one
// constant (-(-0.5) too).
bool isSignedLiteral(const Expr& e)
{
    // Any unary operator but NOT is a sign, so the check recurses through it; -(-0.5) reaches the
    // literal after two steps.
    if (e.kind == ExprKind::Unary && e.op != Op::Not)
        return isSignedLiteral(*e.args[0]);
    return e.kind == ExprKind::Literal;
}

QString join(const QStringList& parts, const char* separator)
{
    return parts.join(QLatin1String(separator));
}

bool isIntegerText(const QString& t)
{
    // Built once. At most 18 digits, with an optional leading minus, always fits a bigint: "-123"
    // matches, while "1.5" and a 19-digit number do not.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,18}$"));
    return re.match(t).hasMatch();
}

PgType pgTypeOf(const Type& t)
{
    switch (t.kind) {
    // NUMBER(10) becomes Int; NUMBER(10,2), NUMBER(19) and a NUMBER without precision (precision
    // 0) become Numeric.
    case TypeKind::Number: return t.scale == 0 && t.precision > 0 && t.precision <= 18 ? PgType::Int : PgType::Numeric;
    case TypeKind::Varchar2:
    case TypeKind::Char:
    case TypeKind::Rowid: return PgType::Text;
    case TypeKind::Date: return PgType::Timestamp;
    case TypeKind::Boolean: return PgType::Bool;
    case TypeKind::Null: break;
    }
    return PgType::Unknown;
}

// The cast name of a type, used for typed NULLs and untyped CASE branches; the Null type gives
// nullptr, which callers check before using it.
const char* castOf(const Type& t)
{
    switch (t.kind) {
    case TypeKind::Number: return "numeric";
    case TypeKind::Varchar2:
    case TypeKind::Char:
    case TypeKind::Rowid: return "text";
    case TypeKind::Date: return "timestamp";
    case TypeKind::Boolean: return "boolean";
    case TypeKind::Null: break;
    }
    return nullptr;
}

const char* opText(Op op)
{
    switch (op) {
    case Op::Add: return "+";
    case Op::Subtract: return "-";
    case Op::Multiply: return "*";
    case Op::Eq: return "=";
    case Op::Ne: return "<>";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::And: return "AND";
    case Op::Or: return "OR";
    // Operators printed some other way (division, concatenation, day arithmetic, NOT) have no
    // infix text here.
    default: return "?";
    }
}

bool isOrdering(Op op)
{
    return op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
}

} // namespace

// ---- statements ------------------------------------------------------------

PgTranslation Printer::print(const Script& script)
{
    // The script's block and secret flags carry over; a SET ROLE statement below can only turn
    // secret on.
    PgTranslation out;
    out.block = script.block;
    out.secret = script.secret;
    for (const Statement& s : script.statements) {
        if (s.kind == Statement::Kind::SetRole) {
            // The role check proves the password without sending it; the
            // engine runs it (pg_role.h).
            out.secret = true;
            out.role = RoleRequest{s.role, s.password, s.hasPassword};
            continue;
        }
        // The caller learns that this script changes the session's NLS settings.
        if (s.kind == Statement::Kind::Call && s.call && s.call->function == FunctionId::SetNlsParameters)
            out.setsNls = true;
        out.statements.push_back(statement(s));
    }
    return out;
}

PgStatement Printer::statement(const Statement& s)
{
    // Each statement starts from empty state: parameters are numbered from $1, aliases from t1,
    // and no view types, column overrides or hidden expressions are carried over from the previous
    // statement.
    m_params.clear();
    m_aliases.clear();
    m_viewTypes.clear();
    m_columnOverrides.clear();
    m_hidden.clear();
    m_nextAlias = 0;
    PgStatement out;
    switch (s.kind) {
    case Statement::Kind::Query:
        out.sql = query(*s.query, true);
        for (const OutputColumn& c : s.query->columns)
            out.columns.push_back(c.type);
        break;
    case Statement::Kind::Insert: {
        const FromItem& t = *s.target;
        QStringList columns;
        // Column positions are turned into the catalog's column names; with no column list, INSERT
        // takes the table's columns in order.
        for (int c : s.insertColumns)
            columns << quoteIdentifier(m_catalog.columnName(*t.table, c));
        QString sql = QStringLiteral("INSERT INTO ") + t.table->name;
        if (!columns.isEmpty())
            sql += QStringLiteral(" (") + join(columns, ", ") + u')';
        if (s.query) {
            // The source query gets positional names (c1, c2, ...), since INSERT maps its columns
            // by position.
            sql += u' ' + query(*s.query, false);
        } else {
            QStringList values;
            for (const ExprPtr& v : s.values)
                values << expr(*v).text;
            sql += QStringLiteral(" VALUES (") + join(values, ", ") + u')';
        }
        out.sql = sql;
        break;
    }
    case Statement::Kind::Update: {
        const FromItem& t = *s.target;
        QStringList sets;
        // The alias is assigned before SET and WHERE are printed, so that their column references
        // resolve to it.
        const QString target = t.table->name + u' ' + alias(t);
        for (const Assignment& a : s.assignments)
            sets << quoteIdentifier(m_catalog.columnName(*t.table, a.column)) + QStringLiteral(" = ") + expr(*a.value).text;
        out.sql = QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") + join(sets, ", ");
        if (s.where)
            out.sql += QStringLiteral(" WHERE ") + condition(*s.where);
        break;
    }
    case Statement::Kind::Delete: {
        const FromItem& t = *s.target;
        out.sql = QStringLiteral("DELETE FROM ") + t.table->name + u' ' + alias(t);
        if (s.where)
            out.sql += QStringLiteral(" WHERE ") + condition(*s.where);
        break;
    }
    case Statement::Kind::Call:
        // A procedure or function call runs as a SELECT of its expression.
        out.sql = QStringLiteral("SELECT ") + call(*s.call).text;
        break;
    case Statement::Kind::SetRole:
        break;   // print() hands it to the role check
    }
    // The parameters that parameter() collected while this statement was printed, in $n order.
    out.params = m_params;
    return out;
}

// ---- queries ---------------------------------------------------------------

QString Printer::outputName(const OutputColumn& c, int index, bool oracleNames) const
{
    // Only the outermost query shows Oracle's names; an inner query names its columns c1, c2, ...,
    // which column() relies on when it reads a subquery in FROM.
    return oracleNames ? quoteIdentifier(c.name) : QStringLiteral("c%1").arg(index + 1);
}

QString Printer::query(const Query& q, bool oracleNames)
{
    if (q.kind == Query::Kind::Select)
        return select(*q.select, q.orderBy, q.columns, oracleNames);
    const char* op = q.kind == Query::Kind::Union      ? " UNION "
                     : q.kind == Query::Kind::UnionAll ? " UNION ALL "
                     : q.kind == Query::Kind::Intersect ? " INTERSECT "
                                                        : " EXCEPT ";
    // The right arm never needs the Oracle names: the server names a set operation's columns after
    // its left arm.
    QString sql = u'(' + query(*q.left, oracleNames) + u')' + QLatin1String(op) + u'(' + query(*q.right, false) + u')';
    if (!q.orderBy.empty()) {
        QStringList items;
        for (const OrderItem& o : q.orderBy)
            items << orderItem(o, [](int position) { return QString::number(position); });
        sql += QStringLiteral(" ORDER BY ") + join(items, ", ");
    }
    return sql;
}

// The position callback decides how a positional sort key prints: a bare number, or q.cN when the
// sort sits outside an inner query.
QString Printer::orderItem(const OrderItem& o, const std::function<QString(int)>& position)
{
    QString item;
    if (o.expr) {
        const Sql e = expr(*o.expr);
        item = e.text;
        // Oracle sorts text by its bytes (BINARY), whatever the server's collation.
        if (e.type == PgType::Text)
            item = u'(' + item + QStringLiteral(") COLLATE \"C\"");
    } else {
        item = position(o.position);
    }
    if (o.descending)
        item += QStringLiteral(" DESC");
    // NULLS FIRST or LAST is always spelled out, so the tree's choice holds in either direction.
    item += o.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    return item;
}

QString Printer::select(const Select& s, const std::vector<OrderItem>& orderBy, const std::vector<OutputColumn>& columns,
                        bool oracleNames)
{
    // FROM is printed first because fromItem assigns the aliases and records the view types that
    // the select list, WHERE and ORDER BY then read through column().
    const QString fromText = from(s.from);
    const QString where = s.where ? condition(*s.where) : QString();

    // WHERE ROWNUM <= n: Oracle numbers the rows as the FROM clause gives them,
    // before grouping, DISTINCT, analytic functions and this block's ORDER BY.
    // A block that groups or runs an analytic function reads its rows from an
    // inner query that limits them.
    bool grouped = s.distinct || !s.groupBy.empty() || s.having;
    // Marks the block as grouped when any call in the expression carries a window.
    auto analytic = [&](const Expr& root) {
        oracle::detail::visit(root, [&](const Expr& x) { grouped = grouped || (x.kind == ExprKind::Call && x.window); });
    };
    for (const SelectItem& item : s.items) {
        grouped = grouped || oracle::detail::hasAggregate(*item.expr);
        analytic(*item.expr);
    }
    for (const OrderItem& o : orderBy)
        if (o.expr)
            analytic(*o.expr);
    // ROWNUM <= n becomes the floor of n, at least 0, as a bigint: 2.7 gives LIMIT 2, and -1 gives
    // LIMIT 0.
    const QString limit = s.rowLimit ? QStringLiteral(" LIMIT greatest(floor(%1), 0)::bigint").arg(numeric(*s.rowLimit))
                                     : QString();
    QString source = fromText.isEmpty() ? QString() : QStringLiteral(" FROM ") + fromText;
    QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    // The inner query selects each column of this block's own FROM items once, as k1, k2, ...,
    // under the WHERE and LIMIT. An override makes every later print of that column read q.kN.
    // Columns of outer queries are left as they are.
    if (s.rowLimit && grouped) {
        QHash<const FromItem*, bool> own;
        for (const Join& j : s.from)
            own.insert(j.item.get(), true);
        QStringList inner;
        auto take = [&](const Expr& root) {
            oracle::detail::visit(root, [&](const Expr& x) {
                if (x.kind != ExprKind::Column || !own.contains(x.source))
                    return;
                const auto key = std::make_pair(x.source, x.column);
                if (m_columnOverrides.contains(key))
                    return;
                const QString name = QStringLiteral("k%1").arg(inner.size() + 1);
                // The raw column is printed here; the outer read through the override still gets
                // the CHAR padding from column().
                inner << column(x, true).text + QStringLiteral(" AS ") + name;
                m_columnOverrides.insert(key, QStringLiteral("q.") + name);
            });
        };
        for (const SelectItem& item : s.items)
            take(*item.expr);
        for (const ExprPtr& g : s.groupBy)
            take(*g);
        if (s.having)
            take(*s.having);
        for (const OrderItem& o : orderBy)
            if (o.expr)
                take(*o.expr);
        // A block that reads no column (SELECT COUNT(*) ...) still needs one item in the inner
        // SELECT list.
        if (inner.isEmpty())
            inner << QStringLiteral("1 AS k0");
        // WHERE and LIMIT now sit inside q, so they are cleared from the outer query to keep it
        // from filtering twice.
        source = QStringLiteral(" FROM (SELECT ") + join(inner, ", ") + source + filter + limit + QStringLiteral(") q");
        filter.clear();
    }

    QStringList values;
    // Printed after the overrides are in place, so the items read the inner query's q.kN columns.
    for (const SelectItem& item : s.items)
        values << expr(*item.expr).text;
    auto named = [&](bool oracle) {
        QStringList list;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // A select item past the query's column list takes its own name and type.
            const OutputColumn c = size_t(i) < columns.size() ? columns[size_t(i)]
                                                              : OutputColumn{s.items[size_t(i)].name, s.items[size_t(i)].expr->type};
            list << values[i] + QStringLiteral(" AS ") + outputName(c, int(i), oracle);
        }
        return list;
    };
    QStringList groupBy;
    for (const ExprPtr& g : s.groupBy) {
        // Oracle groups by a constant like by any value; PostgreSQL reads a
        // bare integer here as a select-list position and refuses other bare
        // constants, so a cast makes it an expression.
        const Sql item = expr(*g);
        // Any value but a bare or signed literal with a known type is grouped as printed.
        if (!isSignedLiteral(*g) && item.type != PgType::Unknown) {
            groupBy << item.text;
            continue;
        }
        // A NULL or another untyped constant is cast to text; GROUP BY 1 becomes CAST(1 AS
        // numeric).
        const char* type = g->type.isNumber() ? "numeric" : g->type.isDate() ? "timestamp" : "text";
        groupBy << QStringLiteral("CAST(%1 AS %2)").arg(item.text, QLatin1String(type));
    }
    const QString having = s.having ? condition(*s.having) : QString();

    auto body = [&](const QStringList& list) {
        QString sql = QStringLiteral("SELECT ");
        if (s.distinct)
            sql += QStringLiteral("DISTINCT ");
        sql += join(list, ", ") + source + filter;
        if (!groupBy.isEmpty())
            sql += QStringLiteral(" GROUP BY ") + join(groupBy, ", ");
        if (!having.isEmpty())
            sql += QStringLiteral(" HAVING ") + having;
        return sql;
    };
    auto ordered = [&](QString sql) {
        if (!orderBy.empty()) {
            QStringList order;
            for (const OrderItem& o : orderBy)
                order << orderItem(o, [](int position) { return QString::number(position); });
            sql += QStringLiteral(" ORDER BY ") + join(order, ", ");
        }
        return sql;
    };

    // Without a limit, or with the limit already applied inside q, the block is printed as it
    // stands and then sorted.
    if (!s.rowLimit || grouped)
        return ordered(body(named(oracleNames)));
    // Without a sort, LIMIT can simply follow the block.
    if (orderBy.empty())
        return body(named(oracleNames)) + limit;
    // The limit first, in an inner query that also carries the sort keys; the
    // sort outside it.
    QStringList inner = named(false);
    QStringList order;
    for (size_t k = 0; k < orderBy.size(); ++k) {
        const OrderItem& o = orderBy[k];
        if (o.expr) {
            const Sql e = expr(*o.expr);
            inner << e.text + QStringLiteral(" AS o%1").arg(k + 1);
            QString item = QStringLiteral("q.o%1").arg(k + 1);
            if (e.type == PgType::Text)
                item += QStringLiteral(" COLLATE \"C\"");
            item += o.descending ? QStringLiteral(" DESC") : QString();
            item += o.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            order << item;
        } else {
            // A positional key k refers to select item k, which the inner query named ck.
            order << orderItem(o, [](int position) { return QStringLiteral("q.c%1").arg(position); });
        }
    }
    QStringList outer;
    for (size_t i = 0; i < s.items.size(); ++i)
        outer << QStringLiteral("q.c%1 AS ").arg(i + 1)
                     + outputName(i < columns.size() ? columns[i] : OutputColumn{s.items[i].name, s.items[i].expr->type},
                                  int(i), oracleNames);
    return QStringLiteral("SELECT ") + join(outer, ", ") + QStringLiteral(" FROM (") + body(inner) + limit
           + QStringLiteral(") q ORDER BY ") + join(order, ", ");
}

// One alias for each FROM item within a statement, numbered t1, t2, ... in the order the items are
// first met; a repeated call gives the same alias.
QString Printer::alias(const FromItem& item)
{
    auto it = m_aliases.constFind(&item);
    if (it != m_aliases.constEnd())
        return *it;
    return *m_aliases.insert(&item, QStringLiteral("t%1").arg(++m_nextAlias));
}

QString Printer::fromItem(const FromItem& item)
{
    const QString name = alias(item);
    switch (item.kind) {
    case FromItem::Kind::Table:
        return item.table->name + u' ' + name;
    case FromItem::Kind::Dual:
        // DUAL is a single row with one text column, c1, holding 'X'.
        return QStringLiteral("(VALUES ('X'::text)) %1(c1)").arg(name);
    case FromItem::Kind::Query: {
        // Printed with positional names, which column() reads as alias.cN.
        const QString sql = query(*item.query, false);
        std::vector<PgType> types;
        for (const OutputColumn& c : item.columns)
            types.push_back(pgTypeOf(c.type));
        // Records the server type of each of the view's columns; column() prefers these over the
        // declared types.
        m_viewTypes.insert(&item, types);
        return u'(' + sql + QStringLiteral(") ") + name;
    }
    }
    return {};
}

QString Printer::from(const std::vector<Join>& joins)
{
    if (joins.empty())
        return {};
    // firstJoin is the index of the first explicit JOIN after the first item, or joins.size() when
    // there is none; for A, B JOIN C it is 2.
    size_t firstJoin = joins.size();
    for (size_t i = 1; i < joins.size(); ++i)
        if (joins[i].kind != JoinKind::Comma) {
            firstJoin = i;
            break;
        }
    // Oracle's comma list stays a comma list, so the planner orders those
    // joins freely; a comma list followed by a JOIN becomes one item first.
    QString sql;
    for (size_t i = 0; i < joins.size(); ++i) {
        const Join& j = joins[i];
        const QString item = fromItem(*j.item);
        if (i == 0) {
            sql = item;
            continue;
        }
        switch (j.kind) {
        case JoinKind::First:
        case JoinKind::Comma:
            // Comma items stay commas only when the whole list has no explicit JOIN. Otherwise
            // they become CROSS JOINs, because the server binds a comma more loosely than JOIN,
            // and an ON that follows could then not see the earlier items.
            sql += joinKeyword(i < firstJoin && firstJoin == joins.size() ? JoinKind::Comma : JoinKind::Cross) + item;
            break;
        case JoinKind::Cross:
            sql += joinKeyword(JoinKind::Cross) + item;
            break;
        case JoinKind::Inner:
        case JoinKind::Left:
        case JoinKind::Right:
        case JoinKind::Full: {
            // For A, B JOIN C ON ..., the items before the first JOIN are grouped: (A CROSS JOIN
            // B) JOIN C ON ....
            if (i == firstJoin && firstJoin >= 2)
                sql = u'(' + sql + u')';
            sql += joinKeyword(j.kind) + item;
            if (j.on) {
                sql += QStringLiteral(" ON ") + condition(*j.on);
            } else if (!j.usingColumns.isEmpty()) {
                QStringList names;
                for (const QString& c : j.usingColumns)
                    names << quoteIdentifier(c == c.toUpper() ? c.toLower() : c);
                sql += QStringLiteral(" USING (") + join(names, ", ") + u')';
            } else {
                // Neither ON nor USING: the server's JOIN syntax needs a condition, and ON TRUE
                // joins every pair.
                sql += QStringLiteral(" ON TRUE");
            }
            break;
        }
        }
    }
    return sql;
}

// ---- expressions -----------------------------------------------------------

QString Printer::numeric(const Sql& s)
{
    // Int, Number and Unknown are cast to numeric. Numeric and the other types are returned
    // unchanged.
    switch (s.type) {
    case PgType::Numeric: return s.text;
    case PgType::Int:
    case PgType::Number:
    case PgType::Unknown: return u'(' + s.text + QStringLiteral(")::numeric");
    default: return s.text;
    }
}

QString Printer::text(const Sql& s)
{
    if (s.type == PgType::Text)
        return s.text;
    return u'(' + s.text + QStringLiteral(")::text");
}

QString Printer::numeric(const Expr& e)
{
    return numeric(expr(e));
}

QString Printer::text(const Expr& e)
{
    return text(expr(e));
}

QString Printer::timestamp(const Expr& e)
{
    const Sql s = expr(e);
    return s.type == PgType::Timestamp ? s.text : u'(' + s.text + QStringLiteral(")::timestamp");
}

QString Printer::condition(const Expr& e)
{
    const Sql s = expr(e);
    // Unknown is left bare, as an untyped NULL can serve as a condition.
    return s.type == PgType::Bool || s.type == PgType::Unknown ? s.text : u'(' + s.text + QStringLiteral(")::boolean");
}

Sql Printer::literal(const Expr& e)
{
    // The null case is handled before the type switch, so a NULL that has a type prints as a typed
    // subquery.
    if (isNullLiteral(e)) {
        // A typed NULL as a value the planner does not know: it drops every
        // other operand of a function or operator that meets a constant NULL,
        // and with it an error Oracle raises there (DATE '9999-12-31' + 1 - NULL).
        const char* cast = castOf(e.type);
        // The cast gives numeric, so a column type that would map to Int is reported as Numeric.
        return cast ? Sql{QStringLiteral("(SELECT NULL::") + QLatin1String(cast) + u')',
                          pgTypeOf(e.type) == PgType::Int ? PgType::Numeric : pgTypeOf(e.type)}
                    : Sql{QStringLiteral("NULL"), PgType::Unknown};
    }
    switch (e.type.kind) {
    case TypeKind::Null:
        return {QStringLiteral("NULL"), PgType::Unknown};
    case TypeKind::Number:
        // A negative literal is parenthesized so that it stays one operand next to an operator.
        // Whole numbers of up to 18 digits are Int; 1.5 and longer numbers are Numeric.
        return {e.text.startsWith(u'-') ? u'(' + e.text + u')' : e.text,
                isIntegerText(e.text) ? PgType::Int : PgType::Numeric};
    case TypeKind::Date: {
        // The literal's Oracle calendar fields (yyyy-MM-dd); the server gets
        // the day itself, which differs before 15 October 1582 (pg_calendar.h).
        // The front end refuses a day Oracle's calendar does not have.
        const auto text = serverTimestampText(QDate::fromString(e.text, QStringLiteral("yyyy-MM-dd")), 0, false);
        // serverTimestampText gives nothing for a day it cannot print, and that stops the
        // statement here.
        if (!text)
            throw Error(QStringLiteral("a DATE literal the front end left unchecked"), e.offset);
        return {QStringLiteral("TIMESTAMP ") + quoteLiteral(*text), PgType::Timestamp};
    }
    case TypeKind::Varchar2:
    case TypeKind::Char:
        // Text literals carry an explicit text cast, so the server never has to infer their type.
        return {quoteLiteral(e.text) + QStringLiteral("::text"), PgType::Text};
    default:
        return {quoteLiteral(e.text), PgType::Unknown};
    }
}

Sql Printer::parameter(const Expr& e)
{
    qsizetype index = -1;
    // Each name gets one slot for the statement: :a, :b, :a print as $1, $2, $1. The value is
    // empty here and filled by the caller.
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i].name == e.name)
            index = qsizetype(i);
    if (index < 0) {
        m_params.push_back({e.name, {}});
        index = qsizetype(m_params.size()) - 1;
    }
    const QString n = u'$' + QString::number(index + 1);
    // A parameter is bound in the type of its value (a whole number as bigint,
    // so that comparisons with the schema's bigint columns use their indexes).
    const Type bound = m_parameterTypes.value(e.name);
    if (bound.isNull()) {
        // Bound to NULL: a NULL of the type its place gives it, as a written
        // NULL there is (the parameter is declared text and left unread).
        Expr null;
        null.kind = ExprKind::Literal;
        null.type = e.type;
        return literal(null);
    }
    switch (e.type.kind) {
    case TypeKind::Number:
        // A number bound as a number is used as it is, keeping its bound type for index use; any
        // other bound value is cast to numeric.
        return bound.isNumber() ? Sql{n, PgType::Number} : Sql{n + QStringLiteral("::numeric"), PgType::Numeric};
    case TypeKind::Date: return {n + QStringLiteral("::timestamp"), PgType::Timestamp};
    case TypeKind::Varchar2:
    // The empty text becomes NULL, since Oracle has no empty VARCHAR2.
    case TypeKind::Char: return {QStringLiteral("NULLIF(%1::text, '')").arg(n), PgType::Text};   // '' is NULL
    default: break;
    }
    // Where the place gives no type, the bound value's type decides the cast.
    if (bound.isNumber())
        return {n, PgType::Number};
    if (bound.isDate())
        return {n + QStringLiteral("::timestamp"), PgType::Timestamp};
    return {QStringLiteral("NULLIF(%1::text, '')").arg(n), PgType::Text};
}

Sql Printer::column(const Expr& e, bool rawChar)
{
    const FromItem& item = *e.source;
    const QString a = alias(item);
    // at() throws on a column index that the item does not have.
    const OutputColumn& c = item.columns.at(size_t(e.column));
    switch (item.kind) {
    case FromItem::Kind::Table: {
        // An override exists only while a grouped block with ROWNUM reads its columns from the
        // inner query q.
        const auto over = m_columnOverrides.constFind(std::make_pair(e.source, e.column));
        const QString name = over != m_columnOverrides.constEnd()
                                 ? *over
                                 : a + u'.' + quoteIdentifier(m_catalog.columnName(*item.table, e.column));
        if (c.type.kind == TypeKind::Char && !rawChar) {
            // CHAR(n) is blank-padded to n bytes, as Oracle keeps it; the
            // server's char(n) drops the blanks as soon as it becomes text.
            return {QStringLiteral("kavro.ora_char(%1::text, %2)").arg(name).arg(c.type.length), PgType::Text};
        }
        return {name, pgTypeOf(c.type)};
    }
    case FromItem::Kind::Dual:
        return {a + QStringLiteral(".c1"), PgType::Text};
    case FromItem::Kind::Query: {
        const auto it = m_viewTypes.constFind(&item);
        PgType type = pgTypeOf(c.type);
        // The view's recorded server type wins when fromItem stored one for this column; otherwise
        // it comes from the declared type.
        if (it != m_viewTypes.constEnd() && size_t(e.column) < it->size())
            type = (*it)[size_t(e.column)];
        return {a + QStringLiteral(".c%1").arg(e.column + 1), type};
    }
    }
    return {};
}

QString Printer::comparisonOperand(Comparison how, const Expr& e)
{
    switch (how) {
    case Comparison::Number: {
        const Sql s = expr(e);
        // Any numeric kind is compared as printed; anything else is cast to numeric.
        return s.type == PgType::Int || s.type == PgType::Number || s.type == PgType::Numeric ? s.text : numeric(s);
    }
    case Comparison::Date: return timestamp(e);
    case Comparison::PaddedText: {
        // A CHAR column compares as the server's char(n), which ignores
        // trailing blanks as Oracle's blank-padded comparison does, and keeps
        // its index.
        if (e.kind == ExprKind::Column && e.source && e.source->kind == FromItem::Kind::Table)
            return column(e, true).text;
        // Any other operand is cast to bpchar, so it compares with trailing blanks ignored.
        return u'(' + text(e) + QStringLiteral(")::bpchar");
    }
    default: return text(e);
    }
}

QString Printer::comparison(Op op, Comparison how, const Expr& a, const Expr& b)
{
    const QString o = QLatin1String(opText(op));
    if (how == Comparison::PaddedText && isOrdering(op)) {
        // The shorter side padded with blanks to the longer's length, then
        // compared byte by byte.
        const QString x = text(a), y = text(b);
        // Each side is padded against the other, then compared under the C collation; 'a' < 'a '
        // becomes a comparison of 'a ' with 'a '.
        return QStringLiteral("(kavro.ora_pad_to(%1, %2) %3 kavro.ora_pad_to(%2, %1) COLLATE \"C\")").arg(x, y, o);
    }
    const QString x = comparisonOperand(how, a), y = comparisonOperand(how, b);
    // Ordering of text uses the C collation, byte by byte; equality is printed without a
    // collation.
    if (how == Comparison::Text && isOrdering(op))
        return u'(' + x + u' ' + o + u' ' + y + QStringLiteral(" COLLATE \"C\")");
    return u'(' + x + u' ' + o + u' ' + y + u')';
}

Sql Printer::binary(const Expr& e)
{
    const Expr& a = *e.args[0];
    const Expr& b = *e.args[1];
    switch (e.op) {
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply: {
        const Sql x = expr(a), y = expr(b);
        // Whole numbers as numeric: Oracle's NUMBER does not overflow where bigint would.
        const QString left = x.type == PgType::Numeric ? x.text : numeric(x);
        QString sql = u'(' + left + u' ' + QLatin1String(opText(e.op)) + u' '
                      + (y.type == PgType::Int ? y.text : numeric(y)) + u')';
        // The server's numeric keeps every digit of a sum or a product; a
        // NUMBER keeps 40 where an operand can be that long (40 - 1/30).
        if (mayBeLong(a) || mayBeLong(b))
            sql = QStringLiteral("kavro.ora_number%1").arg(sql);
        // A product is where NUMBER's range (below 1E126) ends in practice.
        return {e.op == Op::Multiply ? QStringLiteral("kavro.ora_range(%1)").arg(sql) : sql, PgType::Numeric};
    }
    case Op::Divide:
        // Both sides are made numeric and handed to kavro.ora_div.
        return {QStringLiteral("kavro.ora_div(%1, %2)").arg(numeric(a), numeric(b)), PgType::Numeric};
    case Op::AddDays:
        return {QStringLiteral("kavro.ora_add_days(%1, %2)").arg(timestamp(a), numeric(b)), PgType::Timestamp};
    case Op::SubtractDays:
        // Subtracting days is adding their negation.
        return {QStringLiteral("kavro.ora_add_days(%1, -(%2))").arg(timestamp(a), numeric(b)), PgType::Timestamp};
    case Op::DaysBetween:
        return {QStringLiteral("kavro.ora_days_between(%1, %2)").arg(timestamp(a), timestamp(b)), PgType::Numeric};
    case Op::Concat: {
        // Oracle's || takes NULL as the empty text and gives NULL for an empty
        // result; a chain a || b || c is one concat() over its operands.
        QStringList operands;
        // Flattens nested concatenations on both sides, so (a || b) || c and a || (b || c) both
        // become concat(a, b, c). concat skips NULL operands, and NULLIF turns an empty result
        // into NULL.
        std::function<void(const Expr&)> collect = [&](const Expr& x) {
            if (x.kind == ExprKind::Binary && x.op == Op::Concat) {
                collect(*x.args[0]);
                collect(*x.args[1]);
            } else {
                operands << text(x);
            }
        };
        collect(e);
        return {QStringLiteral("NULLIF(concat(%1), '')").arg(join(operands, ", ")), PgType::Text};
    }
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return {comparison(e.op, e.comparison, a, b), PgType::Bool};
    case Op::And:
    case Op::Or:
        // Both sides are printed as conditions; non-boolean operands are cast to boolean.
        return {u'(' + condition(a) + u' ' + QLatin1String(opText(e.op)) + u' ' + condition(b) + u')', PgType::Bool};
    default:
        break;
    }
    throw Error(QStringLiteral("an operator the server printer does not know"), e.offset);
}

Sql Printer::caseExpr(const Expr& e)
{
    QString sql = QStringLiteral("CASE");
    // A simple CASE compares its operand with each WHEN value; a searched CASE tests each WHEN as
    // a condition.
    if (e.operand)
        sql += u' ' + expr(*e.operand).text;
    const char* cast = castOf(e.type);
    auto value = [&](const Expr& v) {
        const Sql s = expr(v);
        // An untyped branch value, such as NULL, takes the CASE's own type, so the server can
        // settle the result type.
        if (s.type == PgType::Unknown && cast)
            return s.text + QStringLiteral("::") + QLatin1String(cast);
        // Numeric branches are all made numeric, so Int and numeric branches agree.
        if (e.type.isNumber())
            return numeric(s);
        return s.text;
    };
    // args hold WHEN and THEN pairs in order; an unpaired last entry is not printed.
    for (size_t i = 0; i + 1 < e.args.size(); i += 2)
        sql += QStringLiteral(" WHEN ") + (e.operand ? expr(*e.args[i]).text : condition(*e.args[i]))
               + QStringLiteral(" THEN ") + value(*e.args[i + 1]);
    if (e.otherwise)
        sql += QStringLiteral(" ELSE ") + value(*e.otherwise);
    sql += QStringLiteral(" END");
    // Numeric branches print as numeric, so an Int result type is reported as Numeric.
    return {sql, pgTypeOf(e.type) == PgType::Int ? PgType::Numeric : pgTypeOf(e.type)};
}

Sql Printer::expr(const Expr& e)
{
    // An expression listed in m_hidden prints as a scalar subquery. m_hiding marks the expression
    // being printed, so that the recursive call prints its body instead of wrapping it again; the
    // outer mark is restored afterwards.
    if (m_hiding != &e && m_hidden.contains(&e)) {
        const Expr* outer = m_hiding;
        m_hiding = &e;
        const Sql inner = expr(e);
        m_hiding = outer;
        return {QStringLiteral("(SELECT ") + inner.text + u')', inner.type};
    }
    // Runs before every expression is printed, so the hidden set is current for its operands.
    hideConstantNulls(e);
    switch (e.kind) {
    case ExprKind::Literal:
        return literal(e);
    case ExprKind::Parameter:
        return parameter(e);
    case ExprKind::Column:
        return column(e, false);
    case ExprKind::Rowid:
        // The server's row address, as text, stands for the ROWID.
        return {alias(*e.source) + QStringLiteral(".ctid::text"), PgType::Text};
    case ExprKind::Rownum:
        // Numbers the rows in the order the query produces them.
        return {QStringLiteral("row_number() OVER ()"), PgType::Int};
    case ExprKind::Unary:
        if (e.op == Op::Not)
            return {QStringLiteral("(NOT %1)").arg(condition(*e.args[0])), PgType::Bool};
        // Unary minus works on numeric; "+" shares this path.
        return {QStringLiteral("(- %1)").arg(numeric(*e.args[0])), PgType::Numeric};
    case ExprKind::Binary:
        return binary(e);
    case ExprKind::IsNull:
        return {QStringLiteral("(%1 IS %2NULL)").arg(expr(*e.args[0]).text, e.negated ? QStringLiteral("NOT ") : QString()),
                PgType::Bool};
    case ExprKind::Between: {
        const Expr& x = *e.args[0];
        QString sql;
        // Text bounds need the padded or collated forms that comparison() prints, so the test
        // becomes two comparisons joined by AND.
        if (e.comparison == Comparison::PaddedText || e.comparison == Comparison::Text)
            sql = QStringLiteral("(%1 AND %2)").arg(comparison(Op::Ge, e.comparison, x, *e.args[1]),
                                                    comparison(Op::Le, e.comparison, x, *e.args[2]));
        else
            sql = QStringLiteral("(%1 BETWEEN %2 AND %3)")
                      .arg(comparisonOperand(e.comparison, x), comparisonOperand(e.comparison, *e.args[1]),
                           comparisonOperand(e.comparison, *e.args[2]));
        // When either bound is not plain, the lower test runs first. The upper test (and its
        // error) is reached only when the lower one is not false: x BETWEEN 1 AND 1/0 raises only
        // where x >= 1 is not false.
        if (!plain(*e.args[1]) || !plain(*e.args[2])) {
            // A bound that can raise: the lower one first, the upper one only
            // where the lower leaves the answer open, as the file does. The
            // server would otherwise test the cheaper side first and skip an
            // error in the other.
            const QString low = comparison(Op::Ge, e.comparison, x, *e.args[1]);
            sql = QStringLiteral("(CASE WHEN NOT %1 THEN false ELSE %2 END)").arg(low, sql);
        }
        // NOT BETWEEN wraps the whole test, guards included.
        return {e.negated ? QStringLiteral("(NOT %1)").arg(sql) : sql, PgType::Bool};
    }
    case ExprKind::Like: {
        // Oracle has no escape character unless one is given; the server's
        // default is the backslash.
        const QString escape = e.args.size() > 2 ? text(*e.args[2]) : QStringLiteral("''");
        return {QStringLiteral("(%1 %2LIKE %3 ESCAPE %4)")
                    .arg(text(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), text(*e.args[1]), escape),
                PgType::Bool};
    }
    case ExprKind::InList: {
        QStringList values;
        // args[0] is the tested value; the rest are the list.
        for (size_t i = 1; i < e.args.size(); ++i)
            values << comparisonOperand(e.comparison, *e.args[i]);
        // One value as = or <>, as the server reads it anyway: IN ((SELECT ...))
        // would be IN over a subquery, which skips the left operand when the
        // subquery gives NULL (and with it an error Oracle raises there).
        if (values.size() == 1)
            return {QStringLiteral("(%1 %2 %3)")
                        .arg(comparisonOperand(e.comparison, *e.args[0]),
                             e.negated ? QStringLiteral("<>") : QStringLiteral("="), values.first()),
                    PgType::Bool};
        return {QStringLiteral("(%1 %2IN (%3))")
                    .arg(comparisonOperand(e.comparison, *e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(),
                         join(values, ", ")),
                PgType::Bool};
    }
    case ExprKind::InQuery: {
        // A single padded value compares with the subquery's c1, both stripped of trailing blanks.
        if (e.comparison == Comparison::PaddedText && e.args.size() == 1) {
            // Blank-padded equality is equality without the trailing blanks.
            return {QStringLiteral("(rtrim(%1, ' ') %2IN (SELECT rtrim(q.c1::text, ' ') FROM (%3) q))")
                        .arg(text(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), query(*e.query, false)),
                    PgType::Bool};
        }
        QStringList values;
        for (const ExprPtr& a : e.args)
            values << expr(*a).text;
        // Several values on the left form a row constructor, (a, b) IN (SELECT ...).
        const QString left = values.size() == 1 ? values.first() : u'(' + join(values, ", ") + u')';
        return {QStringLiteral("(%1 %2IN (%3))").arg(left, e.negated ? QStringLiteral("NOT ") : QString(), query(*e.query, false)),
                PgType::Bool};
    }
    case ExprKind::Exists:
        return {QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), query(*e.query, false)),
                PgType::Bool};
    case ExprKind::Subquery: {
        const PgType type = e.query->columns.empty() ? PgType::Unknown : pgTypeOf(e.query->columns.front().type);
        // The subquery's first column gives the type, and an Int is reported as Numeric.
        return {u'(' + query(*e.query, false) + u')', type == PgType::Int ? PgType::Numeric : type};
    }
    case ExprKind::Case:
        return caseExpr(e);
    case ExprKind::Call:
        return call(e);
    case ExprKind::Convert:
        return convert(e);
    case ExprKind::Name:
    // Names and rows should have been resolved by the front end before printing; they fall to the
    // error below.
    case ExprKind::Row:
        break;
    }
    throw Error(QStringLiteral("an expression the front end left unresolved"), e.offset);
}

} // namespace detail

PgTranslation printPostgres(const oracle::Script& script, const oracle::ParameterTypes& parameters,
                            const PgCatalog& catalog, const PgNls& nls)
{
    // A fresh Printer for each script; print() resets its state before each statement.
    detail::Printer p(parameters, catalog, nls);
    return p.print(script);
}

} // namespace kavro::data::pg

/*
 * Renders the typed tree as one line of text: dump(Script) joins its statements, dump(Statement)
 * prints each statement kind, dump(Query) prints a SELECT or a compound query with its ORDER BY,
 * and dump(Expr) recurses through every ExprKind. The helpers in the anonymous namespace turn
 * operators, comparison kinds, function ids, order items and FROM items into text, and they call
 * back into dump for nested expressions and inline views, so the whole tree is walked by mutual
 * recursion. Comparisons carry a suffix naming how they compare, and implicit conversions appear
 * as calls, so what the analysis decided is visible in the output.
 */
#include "platform/data/oracle/dump.h"

#include <QStringList>

namespace kavro::data::oracle {
namespace {

// Negate and Subtract share "-". Op::None and any value outside the switch fall through to "?".
QString opText(Op op)
{
    switch (op) {
    case Op::Add: return QStringLiteral("+");
    case Op::Subtract: return QStringLiteral("-");
    case Op::Multiply: return QStringLiteral("*");
    case Op::Divide: return QStringLiteral("/");
    case Op::Negate: return QStringLiteral("-");
    case Op::AddDays: return QStringLiteral("+days");
    case Op::SubtractDays: return QStringLiteral("-days");
    case Op::DaysBetween: return QStringLiteral("days-between");
    case Op::Concat: return QStringLiteral("||");
    case Op::Eq: return QStringLiteral("=");
    case Op::Ne: return QStringLiteral("<>");
    case Op::Lt: return QStringLiteral("<");
    case Op::Le: return QStringLiteral("<=");
    case Op::Gt: return QStringLiteral(">");
    case Op::Ge: return QStringLiteral(">=");
    case Op::And: return QStringLiteral("AND");
    case Op::Or: return QStringLiteral("OR");
    case Op::Not: return QStringLiteral("NOT");
    case Op::None: break;
    }
    return QStringLiteral("?");
}

// The suffix is glued to the operator with no space, so a number comparison prints "=n" and a
// blank-padded one "=pad". Comparison::None gives an empty suffix, and the operator stands alone.
QString comparisonSuffix(Comparison c)
{
    switch (c) {
    case Comparison::Number: return QStringLiteral("n");
    case Comparison::Text: return QStringLiteral("t");
    case Comparison::PaddedText: return QStringLiteral("pad");
    case Comparison::Date: return QStringLiteral("d");
    case Comparison::Rowid: return QStringLiteral("r");
    case Comparison::None: break;
    }
    return QString();
}

// In the function table the date forms of ROUND, TRUNC and TO_CHAR share their names with the
// numeric forms, so they get distinct names here. The suite's routines print without their schema
// and package prefix. Every other id prints its table name, so ToCharNumber shows as "TO_CHAR".
QString functionName(const Expr& e)
{
    switch (e.function) {
    case FunctionId::RoundDate: return QStringLiteral("ROUND_DATE");
    case FunctionId::TruncDate: return QStringLiteral("TRUNC_DATE");
    case FunctionId::ToCharDate: return QStringLiteral("TO_CHAR_DATE");
    case FunctionId::PermissaoEmpresa: return QStringLiteral("PERMISSAO_EMPRESA");
    case FunctionId::GetEmpresa: return QStringLiteral("GET_EMPRESA");
    case FunctionId::SetEmpresa: return QStringLiteral("SET_EMPRESA");
    case FunctionId::SetNlsParameters: return QStringLiteral("SET_NLS_PARAMETERS");
    case FunctionId::FormataCodRastreabilidade: return QStringLiteral("FORMATA_COD_RASTREABILIDADE");
    default: return QLatin1String(functionInfo(e.function).name);
    }
}

QString orderText(const OrderItem& o)
{
    // An item without an expression orders by a select-list position, which is printed as its
    // number.
    QString s = o.expr ? dump(*o.expr) : QString::number(o.position);
    if (o.descending)
        s += QStringLiteral(" DESC");
    // NULLS is printed only where it departs from what the direction implies, which is nulls last
    // when ascending and nulls first when descending. An ascending item with nullsFirst set prints
    // " NULLS FIRST", while a descending one with it set prints only " DESC".
    if (o.nullsFirst != o.descending)
        s += o.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    if (o.tieBreak)
        s += QStringLiteral(" tie");
    return s;
}

// `from` skips leading entries: InList passes 1, so its tested value at index 0 stays out of the
// list. A null entry prints "-" and is not dereferenced.
QString joinList(const std::vector<ExprPtr>& list, int from = 0)
{
    QStringList parts;
    for (size_t i = size_t(from); i < list.size(); ++i)
        parts << (list[i] ? dump(*list[i]) : QStringLiteral("-"));
    return parts.join(QStringLiteral(", "));
}

QString itemText(const FromItem& item)
{
    switch (item.kind) {
    case FromItem::Kind::Dual:
        return QStringLiteral("DUAL");
    case FromItem::Kind::Query:
        // An inline view prints its whole query in parentheses, always followed by its name.
        return QStringLiteral("(%1) %2").arg(dump(*item.query), item.name);
    case FromItem::Kind::Table:
        break;
    }
    // A resolved table prints its catalog name upper-cased, and an unresolved one prints the name
    // as written. The item's name is added only when it differs, so "T" stays "T" and an alias X
    // gives "T X".
    const QString table = item.table ? item.table->name.toUpper() : item.tableName;
    return table == item.name ? table : table + u' ' + item.name;
}

// Each select item prints as name:type=expression. The clauses come in a fixed order that differs
// from the SQL text: the row limit follows WHERE as "ROWS n", before GROUP BY and HAVING.
QString selectText(const Select& s)
{
    QString out = QStringLiteral("SELECT ");
    if (s.distinct)
        out += QStringLiteral("DISTINCT ");
    QStringList items;
    for (const SelectItem& i : s.items)
        items << QStringLiteral("%1:%2=%3").arg(i.name, typeName(i.expr->type), dump(*i.expr));
    out += items.join(QStringLiteral(", "));
    out += QStringLiteral(" FROM ");
    for (const Join& j : s.from) {
        // Each join prints joinKeyword's text for its kind just before its item, followed by its
        // ON condition or USING list.
        out += joinKeyword(j.kind);
        out += itemText(*j.item);
        if (j.on)
            out += QStringLiteral(" ON ") + dump(*j.on);
        if (!j.usingColumns.isEmpty())
            out += QStringLiteral(" USING (%1)").arg(j.usingColumns.join(QStringLiteral(", ")));
    }
    if (s.where)
        out += QStringLiteral(" WHERE ") + dump(*s.where);
    if (s.rowLimit)
        out += QStringLiteral(" ROWS ") + dump(*s.rowLimit);
    if (!s.groupBy.empty())
        out += QStringLiteral(" GROUP BY ") + joinList(s.groupBy);
    if (s.having)
        out += QStringLiteral(" HAVING ") + dump(*s.having);
    return out;
}

} // namespace

QString dump(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Literal:
        // The NULL literal is tested before the type, so it prints NULL whatever type the analysis
        // gave it.
        if (e.isNullLiteral())
            return QStringLiteral("NULL");
        if (e.type.isNumber())
            return e.text;
        if (e.type.isDate())
            return QStringLiteral("DATE '%1'").arg(e.text);
        // Any other literal is text, and its single quotes are doubled, so O'Brien prints as
        // 'O''Brien'.
        return u'\'' + QString(e.text).replace(u'\'', QStringLiteral("''")) + u'\'';
    case ExprKind::Parameter:
        return u':' + e.name;
    case ExprKind::Column:
        // Column and Rowid nodes dereference their source, so they must be resolved. They print
        // qualified by the source's name, as in T.A.
        return e.source->name + u'.' + e.name;
    case ExprKind::Rowid:
        return e.source->name + QStringLiteral(".ROWID");
    case ExprKind::Rownum:
        return QStringLiteral("ROWNUM");
    case ExprKind::Unary:
        // Only NOT is followed by a space. Any other unary node prints as a minus glued to its
        // operand, without parentheses.
        return e.op == Op::Not ? QStringLiteral("NOT ") + dump(*e.args[0]) : u'-' + dump(*e.args[0]);
    case ExprKind::Binary:
        // Every binary node is wrapped in parentheses, so nesting shows without precedence rules:
        // T.A + T.B * 2 prints as (T.A + (T.B * 2)).
        return QStringLiteral("(%1 %2%3 %4)")
            .arg(dump(*e.args[0]), opText(e.op), comparisonSuffix(e.comparison), dump(*e.args[1]));
    case ExprKind::IsNull:
        return dump(*e.args[0]) + (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    case ExprKind::Between:
        // The comparison suffix follows BETWEEN directly, giving BETWEENn for a numeric range.
        return QStringLiteral("(%1 %2BETWEEN%3 %4 AND %5)")
            .arg(dump(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), comparisonSuffix(e.comparison),
                 dump(*e.args[1]), dump(*e.args[2]));
    case ExprKind::Like:
        // A third argument is the ESCAPE character. With only two arguments, that part is empty.
        return QStringLiteral("(%1 %2LIKE %3%4)")
            .arg(dump(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), dump(*e.args[1]),
                 e.args.size() > 2 ? QStringLiteral(" ESCAPE ") + dump(*e.args[2]) : QString());
    case ExprKind::InList:
        // args[0] is the tested value and the rest form the list, so joinList starts at 1, giving
        // for example (T.A INn (1, 2)).
        return QStringLiteral("(%1 %2IN%3 (%4))")
            .arg(dump(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), comparisonSuffix(e.comparison),
                 joinList(e.args, 1));
    case ExprKind::InQuery:
        // The left side lists every argument, so a row comparison prints as ((T.A, T.B) IN (SELECT
        // ...)).
        return QStringLiteral("((%1) %2IN (%3))")
            .arg(joinList(e.args), e.negated ? QStringLiteral("NOT ") : QString(), dump(*e.query));
    case ExprKind::Exists:
        return QStringLiteral("%1EXISTS (%2)").arg(e.negated ? QStringLiteral("NOT ") : QString(), dump(*e.query));
    case ExprKind::Subquery:
        return QStringLiteral("(%1)").arg(dump(*e.query));
    case ExprKind::Case: {
        QString s = QStringLiteral("CASE");
        if (e.operand)
            s += u' ' + dump(*e.operand);
        // The arguments come in WHEN/THEN pairs, and the i + 1 bound stops before a lone trailing
        // argument. A simple CASE prints its operand after the keyword, and the default comes from
        // `otherwise`, not from args.
        for (size_t i = 0; i + 1 < e.args.size(); i += 2)
            s += QStringLiteral(" WHEN %1 THEN %2").arg(dump(*e.args[i]), dump(*e.args[i + 1]));
        if (e.otherwise)
            s += QStringLiteral(" ELSE ") + dump(*e.otherwise);
        return s + QStringLiteral(" END");
    }
    case ExprKind::Call: {
        // `star` prints as "*", as in COUNT(*), and DISTINCT goes before the arguments.
        QString args = e.star ? QStringLiteral("*") : joinList(e.args);
        if (e.distinct)
            args = QStringLiteral("DISTINCT ") + args;
        // TRIM's text holds its specification, so LEADING or TRAILING is printed before the
        // arguments. An empty text or BOTH prints nothing.
        if (e.function == FunctionId::Trim && !e.text.isEmpty() && e.text != u"BOTH")
            args = e.text + u' ' + args;
        QString s = functionName(e) + u'(' + args + u')';
        // Each window part is printed only when it has entries, so a window with neither part
        // prints OVER ().
        if (e.window) {
            QStringList w;
            if (!e.window->partitionBy.empty())
                w << QStringLiteral("PARTITION BY ") + joinList(e.window->partitionBy);
            if (!e.window->orderBy.empty()) {
                QStringList o;
                for (const OrderItem& i : e.window->orderBy)
                    o << orderText(i);
                w << QStringLiteral("ORDER BY ") + o.join(QStringLiteral(", "));
            }
            s += QStringLiteral(" OVER (%1)").arg(w.join(u' '));
        }
        return s;
    }
    case ExprKind::Convert:
        // Implicit conversions show as text(), num() and date(). Store conversions show their
        // target type from typeName, and Conversion::None prints just the operand.
        switch (e.conversion) {
        case Conversion::NumberToText:
        case Conversion::DateToText: return QStringLiteral("text(%1)").arg(dump(*e.args[0]));
        case Conversion::TextToNumber: return QStringLiteral("num(%1)").arg(dump(*e.args[0]));
        case Conversion::TextToDate: return QStringLiteral("date(%1)").arg(dump(*e.args[0]));
        case Conversion::StoreChar:
        case Conversion::StoreVarchar2:
        case Conversion::StoreNumber: return QStringLiteral("store-%1(%2)").arg(typeName(e.type), dump(*e.args[0]));
        case Conversion::None: break;
        }
        return dump(*e.args[0]);
    case ExprKind::Name:
        // An unresolved name prints its path behind "?", as in ?T.A, so names the analysis left
        // unresolved stand out.
        return u'?' + e.path.join(u'.');
    case ExprKind::Row:
        return u'(' + joinList(e.args) + u')';
    }
    return QStringLiteral("?");
}

QString dump(const Query& q)
{
    QString out;
    // A compound query prints both sides without parentheses around either. The ORDER BY that
    // follows belongs to the compound as a whole.
    switch (q.kind) {
    case Query::Kind::Select: out = selectText(*q.select); break;
    case Query::Kind::Union: out = QStringLiteral("%1 UNION %2").arg(dump(*q.left), dump(*q.right)); break;
    case Query::Kind::UnionAll: out = QStringLiteral("%1 UNION ALL %2").arg(dump(*q.left), dump(*q.right)); break;
    case Query::Kind::Intersect: out = QStringLiteral("%1 INTERSECT %2").arg(dump(*q.left), dump(*q.right)); break;
    case Query::Kind::Minus: out = QStringLiteral("%1 MINUS %2").arg(dump(*q.left), dump(*q.right)); break;
    }
    if (!q.orderBy.empty()) {
        QStringList o;
        for (const OrderItem& i : q.orderBy)
            o << orderText(i);
        out += QStringLiteral(" ORDER BY ") + o.join(QStringLiteral(", "));
    }
    return out;
}

QString dump(const Statement& st)
{
    switch (st.kind) {
    case Statement::Kind::Query:
        return dump(*st.query);
    case Statement::Kind::Insert: {
        QStringList cols;
        // insertColumns holds indices into the target's columns, and each one is printed by name.
        for (int c : st.insertColumns)
            cols << st.target->columns[size_t(c)].name;
        return QStringLiteral("INSERT %1 (%2) %3")
            .arg(itemText(*st.target), cols.join(QStringLiteral(", ")),
                 st.query ? dump(*st.query) : QStringLiteral("VALUES (%1)").arg(joinList(st.values)));
    }
    case Statement::Kind::Update: {
        QStringList sets;
        for (const Assignment& a : st.assignments)
            sets << st.target->columns[size_t(a.column)].name + QStringLiteral(" = ") + dump(*a.value);
        return QStringLiteral("UPDATE %1 SET %2%3")
            .arg(itemText(*st.target), sets.join(QStringLiteral(", ")),
                 st.where ? QStringLiteral(" WHERE ") + dump(*st.where) : QString());
    }
    case Statement::Kind::Delete:
        return QStringLiteral("DELETE %1%2")
            .arg(itemText(*st.target), st.where ? QStringLiteral(" WHERE ") + dump(*st.where) : QString());
    case Statement::Kind::Call:
        return QStringLiteral("CALL ") + dump(*st.call);
    case Statement::Kind::SetRole:
        // Only whether a password was given is shown, as ***. Its text is never printed.
        return QStringLiteral("SET ROLE %1%2").arg(st.role, st.hasPassword ? QStringLiteral(" IDENTIFIED BY ***") : QString());
    }
    return {};
}

QString dump(const Script& script)
{
    QStringList parts;
    for (const Statement& st : script.statements)
        parts << dump(st);
    // A script that was a block is wrapped as BEGIN ...; END. Either way, statements are separated
    // by "; ".
    return script.block ? QStringLiteral("BEGIN %1; END").arg(parts.join(QStringLiteral("; "))) : parts.join(QStringLiteral("; "));
}

} // namespace kavro::data::oracle

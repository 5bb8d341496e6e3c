// Prints SQLite SQL from the typed tree. Dates are REAL Julian day numbers
// (SQLite's julianday()), numbers INTEGER or REAL, text UTF-8; the Oracle
// semantics SQLite lacks are the ORA_* primitives of sqlite_functions.cpp.

#include "platform/data/engines/sqlite/sqlite_printer.h"

#include "platform/data/oracle/analyzer_detail.h"
#include "platform/data/oracle/front_end.h"
#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/number.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <set>

namespace kavro::data::sqlite {
namespace {

using namespace oracle;

// A literal under any number of signs: what the engine's parser folds into one
// constant (-(-0.5) too).
bool isSignedLiteral(const Expr& e)
{
    if (e.kind == ExprKind::Unary && e.op != Op::Not)
        return isSignedLiteral(*e.args[0]);
    return e.kind == ExprKind::Literal;
}

// A number literal of more significant digits than a REAL keeps: one of the
// module's functions reads it exactly from its text.
bool longNumber(const QString& text)
{
    int digits = 0;
    bool leading = true;
    for (const QChar c : text) {
        if (c == u'e' || c == u'E')
            break;
        if (!c.isDigit())
            continue;
        leading = leading && c == u'0';
        digits += leading ? 0 : 1;
    }
    return digits > 15 && kavro::oracle::Number::fromText(text.toStdString());
}

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString literal(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Whether every column the expression reads belongs to `items` (inner) or to
// none of them (outer); subqueries inside count as both.
struct ColumnUse {
    bool inner = false;
    bool outer = false;
    bool subquery = false;
};

void columnUse(const Expr& e, const std::set<const FromItem*>& items, ColumnUse& use)
{
    if (e.kind == ExprKind::Column || e.kind == ExprKind::Rowid)
        (items.count(e.source) ? use.inner : use.outer) = true;
    if (e.query)
        use.subquery = true;
    for (const ExprPtr& a : e.args)
        if (a)
            columnUse(*a, items, use);
    if (e.operand)
        columnUse(*e.operand, items, use);
    if (e.otherwise)
        columnUse(*e.otherwise, items, use);
    if (e.window) {
        for (const ExprPtr& p : e.window->partitionBy)
            columnUse(*p, items, use);
        for (const OrderItem& o : e.window->orderBy)
            if (o.expr)
                columnUse(*o.expr, items, use);
    }
}

void conjuncts(const Expr& e, std::vector<const Expr*>& out)
{
    if (e.kind == ExprKind::Binary && e.op == Op::And) {
        conjuncts(*e.args[0], out);
        conjuncts(*e.args[1], out);
        return;
    }
    out.push_back(&e);
}

class Printer {
public:
    QString statement(const Statement& st, PrintedScript& out)
    {
        m_result = st.kind == Statement::Kind::Query ? st.query.get() : nullptr;
        switch (st.kind) {
        case Statement::Kind::Query:
            return query(*st.query);
        case Statement::Kind::Insert:
            return insert(st);
        case Statement::Kind::Update:
            return update(st);
        case Statement::Kind::Delete:
            return remove(st);
        case Statement::Kind::Call:
            return QStringLiteral("SELECT ") + expr(*st.call);
        case Statement::Kind::SetRole:
            out.secret = true;
            if (st.hasPassword) {
                out.password = st.password;
                return QStringLiteral("SELECT SET_ROLE(%1, %2)").arg(literal(st.role), QLatin1String(kRolePasswordParameter));
            }
            return QStringLiteral("SELECT SET_ROLE(%1)").arg(literal(st.role));
        }
        return {};
    }

    QString query(const Query& q)
    {
        if (q.kind == Query::Kind::Select)
            exactViewColumns(*q.select);
        // ROWNUM numbers the rows as FROM and WHERE give them, before the
        // block's ORDER BY sorts them; SQLite would number a window with no
        // order of its own in the sorted order, so it gets the tables' order.
        const bool sortsTables = q.kind == Query::Kind::Select && !q.orderBy.empty() && rowsInOrder(*q.select);
        if (sortsTables && (q.select->rowLimit || numbersRows(*q.select)))
            keyViews(*q.select);
        m_blocks.push_back(sortsTables ? q.select.get() : nullptr);
        const struct Pop {
            std::vector<const Select*>& v;
            ~Pop() { v.pop_back(); }
        } pop{m_blocks};
        QString out;
        if (q.kind != Query::Kind::Select && !m_inKeyedCompound) {
            const std::vector<int> keyed = compoundKeys(q);
            if (!keyed.empty())
                return keyedCompound(q, keyed);
        }
        if (q.kind == Query::Kind::Select) {
            const Select& s = *q.select;
            if (s.rowLimit && (limitsBeforeGrouping(s) || sortsTables))
                return limitedBlock(s, q.orderBy);
            out = select(s);
        } else {
            out = compoundBranch(*q.left, false);
            switch (q.kind) {
            case Query::Kind::Union: out += QStringLiteral(" UNION "); break;
            case Query::Kind::UnionAll: out += QStringLiteral(" UNION ALL "); break;
            case Query::Kind::Intersect: out += QStringLiteral(" INTERSECT "); break;
            case Query::Kind::Minus: out += QStringLiteral(" EXCEPT "); break;
            case Query::Kind::Select: break;
            }
            out += compoundBranch(*q.right, true);
        }
        if (!q.orderBy.empty() && &q != m_unsorted)
            out += QStringLiteral(" ORDER BY ")
                + orderItems(q.orderBy, q.kind == Query::Kind::Select ? q.select.get() : nullptr);
        if (q.kind == Query::Kind::Select && q.select->rowLimit)
            out += QStringLiteral(" LIMIT ORA_ROW_LIMIT(%1)").arg(expr(*q.select->rowLimit));
        return out;
    }

    QString expr(const Expr& e);

private:
    // The result columns of a UNION, INTERSECT or MINUS (or of a UNION ALL
    // sorted by them) whose values can differ only past 15 digits: quotients
    // and the like, not sums or differences of short values. None where a
    // name repeats or the ORDER BY is not by position.
    static void leaves(const Query& q, std::vector<const Select*>& out)
    {
        if (q.kind == Query::Kind::Select) {
            out.push_back(q.select.get());
            return;
        }
        leaves(*q.left, out);
        leaves(*q.right, out);
    }
    static std::vector<int> compoundKeys(const Query& q)
    {
        std::vector<int> keyed;
        std::vector<const Select*> blocks;
        leaves(q, blocks);
        const Select& first = *blocks.front();
        for (size_t i = 0; i < q.columns.size() && i < first.items.size(); ++i) {
            std::vector<const Expr*> values;
            oracle::detail::columnValues(q, int(i), values);
            if (q.columns[i].type.isNumber()
                && std::any_of(values.begin(), values.end(), [](const Expr* v) { return endlessDigits(*v, true); }))
                keyed.push_back(int(i));
        }
        for (const OrderItem& o : q.orderBy)
            if (o.expr)
                return {};
        std::set<QString> names;
        for (const SelectItem& item : first.items)
            if (!names.insert(item.name.toUpper()).second)
                return {};
        if (q.kind == Query::Kind::UnionAll) {
            const bool sorted = std::any_of(keyed.begin(), keyed.end(), [&](int c) { return sortedBy(q, c); });
            if (!sorted)
                return {};
        }
        return keyed;
    }
    // Such a query with the order key of each of those columns as a further
    // column of every branch, so that SQLite removes duplicates, intersects,
    // subtracts and sorts by the keys; the block around it returns the
    // query's own columns.
    QString keyedCompound(const Query& q, const std::vector<int>& keyed)
    {
        std::vector<const Select*> blocks;
        leaves(q, blocks);
        for (const Select* b : blocks)
            m_compoundKeys[b] = keyed;
        m_inKeyedCompound = true;
        m_unsorted = &q;
        const QString body = query(q);   // without its ORDER BY, printed around it below
        m_unsorted = nullptr;
        m_inKeyedCompound = false;
        for (const Select* b : blocks)
            m_compoundKeys.erase(b);
        QStringList columns;
        for (const SelectItem& item : blocks.front()->items)
            columns << quoted(item.name) + QStringLiteral(" AS ") + quoted(item.name);
        QString out = QStringLiteral("SELECT %1 FROM (%2) AS %3")
                          .arg(columns.join(QStringLiteral(", ")), body, quoted(QStringLiteral("KEYED$%1").arg(++m_lifts)));
        if (q.orderBy.empty())
            return out;
        QStringList parts;
        for (const OrderItem& o : q.orderBy) {
            const bool key = std::find(keyed.begin(), keyed.end(), o.position - 1) != keyed.end();
            QString part = key ? quoted(QStringLiteral("KEY$%1").arg(o.position - 1)) : QString::number(o.position);
            if (o.descending)
                part += QStringLiteral(" DESC");
            part += o.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            parts << part;
        }
        return out + QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    }
    bool m_inKeyedCompound = false;
    const Query* m_unsorted = nullptr;   // the keyed query whose ORDER BY goes around it
    std::map<const Select*, std::vector<int>> m_compoundKeys;   // the key columns each branch adds

    // ROWNUM limits the rows of the FROM and WHERE before they are grouped,
    // made DISTINCT or seen by an analytic function; a LIMIT on such a block
    // would limit its result instead.
    static bool limitsBeforeGrouping(const Select& s)
    {
        bool grouped = s.distinct || !s.groupBy.empty() || s.having;
        for (const SelectItem& item : s.items) {
            grouped = grouped || oracle::detail::hasAggregate(*item.expr);
            oracle::detail::visit(*item.expr,
                                  [&](const Expr& x) { grouped = grouped || (x.kind == ExprKind::Call && x.window); });
        }
        return grouped;
    }

    // ROWNUM also numbers the rows before the block's own ORDER BY sorts them:
    // the limit goes first, on the rows in the order FROM gives them. That
    // order is known over tables (the order they hold their rows in, as the
    // server reads them), over inline views that only filter and compute
    // from such FROM items (their tables' order), and over one inline view
    // with an ORDER BY of its own (that order). The views hand out the keys
    // of their order as hidden columns.
    static bool rowsInOrder(const Select& s)
    {
        if (soleOrderedView(s))
            return true;
        return !s.from.empty() && keyCount(s) > 0
               && std::all_of(s.from.begin(), s.from.end(), [](const Join& j) { return keyed(*j.item); });
    }

    static const Query* soleOrderedView(const Select& s)
    {
        if (s.from.size() != 1 || s.from.front().item->kind != FromItem::Kind::Query)
            return nullptr;
        const Query* view = s.from.front().item->query.get();
        return view->kind == Query::Kind::Select && !view->orderBy.empty() ? view : nullptr;
    }

    // A FROM item whose rows have the order of its tables: a table, DUAL, or
    // an inline view that neither sorts, groups, limits nor combines them.
    static bool keyed(const FromItem& item)
    {
        if (item.kind != FromItem::Kind::Query)
            return true;
        const Query& q = *item.query;
        if (q.kind != Query::Kind::Select || !q.orderBy.empty() || q.select->rowLimit || limitsBeforeGrouping(*q.select)
            || q.select->from.empty())
            return false;
        return std::all_of(q.select->from.begin(), q.select->from.end(), [](const Join& j) { return keyed(*j.item); });
    }

    // How many keys give the order of a keyed FROM item's rows: a table's
    // rowid, none for DUAL, those of an inline view's own FROM items.
    static int keyCount(const FromItem& item)
    {
        switch (item.kind) {
        case FromItem::Kind::Table: return 1;
        case FromItem::Kind::Dual: return 0;
        case FromItem::Kind::Query: return keyCount(*item.query->select);
        }
        return 0;
    }

    // The keys of a block's rows: its sole ordered view's order items, or
    // those of its keyed FROM items.
    static int keyCount(const Select& s)
    {
        if (const Query* view = soleOrderedView(s))
            return int(view->orderBy.size());
        int n = 0;
        for (const Join& j : s.from)
            n += keyed(*j.item) ? keyCount(*j.item) : 0;
        return n;
    }

    static bool numbersRows(const Select& s)
    {
        bool rownum = false;
        for (const SelectItem& item : s.items)
            oracle::detail::visit(*item.expr, [&](const Expr& x) { rownum = rownum || x.kind == ExprKind::Rownum; });
        return rownum;
    }

    // The inline views of a block whose rows are read in order hand out
    // their keys (selectList prints them).
    void keyViews(const Select& s)
    {
        if (const Query* view = soleOrderedView(s))
            m_keyed.emplace(view->select.get(), view);
        for (const Join& j : s.from)
            if (j.item->kind == FromItem::Kind::Query && keyed(*j.item))
                m_keyed.emplace(j.item->query->select.get(), j.item->query.get());
    }

    // The hidden key columns of a view that hands out its keys.
    void viewKeys(const Select& s, const Query& view, QStringList& items)
    {
        int k = 0;
        for (const OrderItem& o : view.orderBy) {
            const Expr& key = o.expr ? *o.expr : *s.items[size_t(o.position - 1)].expr;
            items << expr(key) + QStringLiteral(" AS ") + quoted(keyName(k++));
        }
        if (k > 0)
            return;
        keyViews(s);
        for (const Join& j : s.from)
            for (int n = 0; n < keyCount(*j.item); ++n)
                items << rowKey(*j.item, n) + QStringLiteral(" AS ") + quoted(keyName(k++));
    }

    static QString keyName(int k) { return QStringLiteral("ROWNUM$KEY%1").arg(k + 1); }

    // The FROM items of a block whose rows are read from an inner query
    // (limitedBlock): each of their columns the block reads outside FROM and
    // WHERE becomes a column of that query, named as it is first printed.
    struct Lifted {
        std::set<const FromItem*> items;
        QString alias;
        std::map<std::pair<const FromItem*, int>, QString> names;   // column -1 is the rowid
        QStringList columns;                                        // the inner query's select list
    };

    // Such a block as an inner query with the rows of its FROM and WHERE,
    // limited, and the grouping, the select list and the order outside it.
    QString limitedBlock(const Select& s, const std::vector<OrderItem>& orderBy)
    {
        Lifted lifted;
        lifted.alias = QStringLiteral("ROWNUM$%1").arg(++m_lifts);
        for (const Join& j : s.from)
            lifted.items.insert(j.item.get());
        // FROM and WHERE are printed before the block's columns move into
        // the inner query; whatever follows reads them from it.
        const bool inOrder = rowsInOrder(s);
        if (inOrder)
            keyViews(s);
        QString rows = from(s, true);
        if (s.where)
            rows += QStringLiteral(" WHERE ") + where(*s.where);
        // The rows in the order the tables hold them, as the server reads
        // them: SQLite could otherwise scan an index backwards to suit the
        // order the block wants afterwards and so limit other rows.
        if (inOrder && keyCount(s) > 0)
            rows += QStringLiteral(" ORDER BY ") + storedOrder(s);
        rows += QStringLiteral(" LIMIT ORA_ROW_LIMIT(%1)").arg(expr(*s.rowLimit));
        m_lifted.push_back(&lifted);
        const QString head = selectList(s);
        QString tail = grouping(s);
        if (!orderBy.empty())
            tail += QStringLiteral(" ORDER BY ") + orderItems(orderBy, &s);
        m_lifted.pop_back();
        if (lifted.columns.isEmpty())
            lifted.columns << QStringLiteral("1 AS \"k0\"");
        return head + QStringLiteral(" FROM (SELECT ") + lifted.columns.join(QStringLiteral(", ")) + rows
               + QStringLiteral(") AS ") + quoted(lifted.alias) + tail;
    }

    // The keys of the block's FROM items, in FROM order: the rowids of its
    // tables and the key columns of its inline views, the order the tables
    // hold their rows in (read through an inner query when one gives them).
    // A view's key k is the rowid expression of that view with column k.
    QString storedOrder(const Select& s)
    {
        QStringList order;
        const auto key = [&](const FromItem& item, int k) {
            Expr rowid{};
            rowid.kind = ExprKind::Rowid;
            rowid.source = &item;
            rowid.column = k;
            return expr(rowid);
        };
        if (const Query* view = soleOrderedView(s)) {
            for (size_t k = 0; k < view->orderBy.size(); ++k) {
                const OrderItem& o = view->orderBy[k];
                order << key(*s.from.front().item, int(k)) + (o.descending ? QStringLiteral(" DESC") : QString())
                             + (o.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
            }
            return order.join(QStringLiteral(", "));
        }
        for (const Join& j : s.from)
            for (int k = 0, keys = keyed(*j.item) ? keyCount(*j.item) : 0; k < keys; ++k)
                order << key(*j.item, k);
        return order.join(QStringLiteral(", "));
    }

    // A FROM item's key k as its block reads it.
    static QString rowKey(const FromItem& item, int k)
    {
        if (item.kind == FromItem::Kind::Query)
            return quoted(item.name) + u'.' + quoted(keyName(k));
        return quoted(item.name) + QStringLiteral(".rowid");
    }

    // A column of a FROM item whose rows an inner query now gives, or an
    // empty text.
    QString liftedColumn(const Expr& e)
    {
        // Keys are columns -1, -2, ... of the lifted item.
        const int column = e.kind == ExprKind::Rowid ? -1 - std::max(e.column, 0) : e.column;
        for (auto it = m_lifted.rbegin(); it != m_lifted.rend(); ++it) {
            Lifted& l = **it;
            if (!l.items.count(e.source))
                continue;
            const auto key = std::make_pair(e.source, column);
            auto found = l.names.find(key);
            if (found == l.names.end()) {
                const QString name = QStringLiteral("k%1").arg(l.columns.size() + 1);
                const QString source = column < 0 ? rowKey(*e.source, -1 - column)
                                                  : quoted(e.source->name) + u'.' + quoted(e.source->columns[size_t(column)].name);
                l.columns << source + QStringLiteral(" AS ") + quoted(name);
                found = l.names.emplace(key, quoted(l.alias) + u'.' + quoted(name)).first;
            }
            return found->second;
        }
        return {};
    }

    // A member of a compound SELECT: SQLite takes no parentheses, ORDER BY or
    // LIMIT there, so such a member becomes a subquery.
    QString compoundBranch(const Query& q, bool right)
    {
        const bool plain = q.orderBy.empty() && (q.kind != Query::Kind::Select || !q.select->rowLimit)
            && (q.kind == Query::Kind::Select || !right);
        if (plain)
            return query(q);
        return QStringLiteral("SELECT * FROM (%1)").arg(query(q));
    }

    QString select(const Select& s)
    {
        // The select list first: it marks the views that hand out keys.
        QString out = selectList(s);
        out += from(s, false);
        if (s.where)
            out += QStringLiteral(" WHERE ") + where(*s.where);
        return out + grouping(s);
    }

    QString selectList(const Select& s)
    {
        QString out = QStringLiteral("SELECT ");
        if (s.distinct && !distinctByKeys(s))
            out += QStringLiteral("DISTINCT ");
        QStringList items;
        for (size_t i = 0; i < s.items.size(); ++i) {
            const Expr& item = *s.items[i].expr;
            // A column returned as it is by the statement's result, which
            // reads decimal text in a NUMBER column as the number.
            const bool exact = (!m_exactItems.empty() && m_exactItems.count({&s, int(i)}))
                || (item.kind == ExprKind::Column && returnedAsItIs(s, int(i)));
            items << (exact ? exactArg(item) : expr(item)) + QStringLiteral(" AS ") + quoted(s.items[i].name);
        }
        if (const auto view = m_keyed.find(&s); view != m_keyed.end())
            viewKeys(s, *view->second, items);
        if (const auto keys = m_compoundKeys.find(&s); keys != m_compoundKeys.end())
            for (int c : keys->second)
                items << QStringLiteral("ORA_NUM_KEY(%1) AS %2")
                             .arg(exactArg(*s.items[size_t(c)].expr), quoted(QStringLiteral("KEY$%1").arg(c)));
        return out + items.join(QStringLiteral(", "));
    }

    bool returnedAsItIs(const Select& s, int column) const
    {
        return m_result && m_result->kind == Query::Kind::Select && m_result->select.get() == &s && !s.distinct
            && !sortedBy(*m_result, column);
    }

    // The FROM clause; SELECT * FROM DUAL reads its one column, then DUAL is a
    // row of its own, otherwise it is left out unless `always`.
    QString from(const Select& s, bool always)
    {
        bool onlyDual = !always && s.from.size() == 1 && s.from.front().item->kind == FromItem::Kind::Dual;
        for (const SelectItem& i : s.items)
            oracle::detail::visit(*i.expr, [&](const Expr& x) { onlyDual = onlyDual && x.kind != ExprKind::Column; });
        if (onlyDual || s.from.empty())
            return {};
        QString out = QStringLiteral(" FROM ");
        for (const Join& j : s.from) {
            out += joinKeyword(j.kind);
            out += fromItem(*j.item);
            if (j.on)
                out += QStringLiteral(" ON ") + expr(*j.on);
            if (!j.usingColumns.isEmpty()) {
                QStringList cols;
                for (const QString& c : j.usingColumns)
                    cols << quoted(c);
                out += QStringLiteral(" USING (%1)").arg(cols.join(QStringLiteral(", ")));
            }
        }
        return out;
    }

    // A DISTINCT block whose rows hold a NUMBER that can need more digits
    // than a REAL (and no group function, window or ROWNUM) is grouped by
    // every item instead, such numbers by their order keys: SQLite's
    // DISTINCT would take values that differ only past 15 digits as one.
    static bool distinctByKeys(const Select& s)
    {
        if (!s.distinct || !s.groupBy.empty() || s.having)
            return false;
        bool digits = false;
        for (const SelectItem& i : s.items) {
            bool plain = !oracle::detail::hasAggregate(*i.expr);
            oracle::detail::visit(*i.expr, [&](const Expr& x) {
                plain = plain && !(x.kind == ExprKind::Call && x.window) && x.kind != ExprKind::Rownum;
            });
            if (!plain)
                return false;
            digits = digits || (i.expr->type.isNumber() && needsDigits(*i.expr));
        }
        return digits;
    }

    QString grouping(const Select& s)
    {
        QString out;
        std::vector<const Expr*> groups;
        for (const ExprPtr& e : s.groupBy)
            groups.push_back(e.get());
        if (distinctByKeys(s))
            for (const SelectItem& i : s.items)
                groups.push_back(i.expr.get());
        if (!groups.empty()) {
            QStringList g;
            for (const Expr* e : groups) {
                // Oracle groups by a constant like by any value; SQLite would
                // read a bare integer here as a select-list position.
                const bool constant = isSignedLiteral(*e);
                g << (constant && e->type.isNumber() ? QStringLiteral("CAST(%1 AS NUMERIC)").arg(expr(*e)) : sortKey(*e));
            }
            out += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
        }
        if (s.having)
            out += QStringLiteral(" HAVING ") + expr(*s.having);
        return out;
    }

    QString fromItem(const FromItem& item)
    {
        switch (item.kind) {
        case FromItem::Kind::Dual:
            return QStringLiteral("(SELECT 'X' AS \"DUMMY\") AS ") + quoted(item.name);
        case FromItem::Kind::Query:
            return QStringLiteral("(%1) AS %2").arg(query(*item.query), quoted(item.name));
        case FromItem::Kind::Table:
            break;
        }
        // The SQLite file holds the suite's tables under their bare names.
        const QString table = quoted(item.table->name);
        if (item.table->name.compare(item.name, Qt::CaseInsensitive) == 0)
            return table;
        return table + QStringLiteral(" AS ") + quoted(item.name);
    }

    // A NUMBER SQLite itself sorts, groups or partitions by: its order key
    // where it can need more digits than a REAL (values that differ only
    // past 15 digits stay apart), else the value as SQLite compares it.
    QString sortKey(const Expr& e)
    {
        if (e.type.isNumber() && needsDigits(e))
            return QStringLiteral("ORA_NUM_KEY(%1)").arg(exactArg(e));
        return expr(e);
    }

    // The items of an ORDER BY; a position of `block`'s select list sorts by
    // the item's key where it needs one (a compound query's positions stay).
    QString orderItems(const std::vector<OrderItem>& items, const Select* block = nullptr)
    {
        QStringList parts;
        for (const OrderItem& o : items) {
            const Expr* item = o.expr ? o.expr.get()
                : block && o.position >= 1 && size_t(o.position) <= block->items.size()
                    ? block->items[size_t(o.position - 1)].expr.get()
                    : nullptr;
            const bool keyed = item && item->type.isNumber() && needsDigits(*item);
            QString s = keyed ? sortKey(*item) : o.expr ? expr(*o.expr) : QString::number(o.position);
            if (o.descending)
                s += QStringLiteral(" DESC");
            s += o.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            parts << s;
        }
        return parts.join(QStringLiteral(", "));
    }

    // A WHERE clause: its conjuncts, with the semi-join of a key table written
    // as IN so that SQLite can drive the join from the few keys.
    QString where(const Expr& e)
    {
        std::vector<const Expr*> list;
        conjuncts(e, list);
        QStringList parts;
        for (const Expr* c : list)
            parts << (c->kind == ExprKind::Exists && !c->negated ? existsAsIn(*c) : expr(*c));
        return parts.join(QStringLiteral(" AND "));
    }

    // EXISTS (SELECT .. FROM t WHERE t.k = outer.x AND <conditions on t only>)
    // as a conjunct keeps the same rows as outer.x IN (SELECT t.k FROM t WHERE
    // <conditions>): a NULL outer.x passes neither.
    QString existsAsIn(const Expr& e)
    {
        const Query& q = *e.query;
        if (q.kind != Query::Kind::Select || !q.orderBy.empty())
            return expr(e);
        const Select& s = *q.select;
        if (s.from.size() != 1 || s.from.front().item->kind != FromItem::Kind::Table || !s.groupBy.empty()
            || s.having || s.distinct || s.rowLimit || !s.where)
            return expr(e);
        const std::set<const FromItem*> inner{s.from.front().item.get()};
        std::vector<const Expr*> list;
        conjuncts(*s.where, list);
        const Expr* correlated = nullptr;
        const Expr* innerSide = nullptr;
        const Expr* outerSide = nullptr;
        QStringList local;
        for (const Expr* c : list) {
            ColumnUse use;
            columnUse(*c, inner, use);
            if (use.subquery)
                return expr(e);
            if (!use.outer) {
                local << expr(*c);
                continue;
            }
            if (correlated || c->kind != ExprKind::Binary || c->op != Op::Eq || c->comparison == Comparison::PaddedText)
                return expr(e);
            ColumnUse left, right;
            columnUse(*c->args[0], inner, left);
            columnUse(*c->args[1], inner, right);
            if (c->args[0]->kind == ExprKind::Column && left.inner && !left.outer && right.outer && !right.inner) {
                innerSide = c->args[0].get();
                outerSide = c->args[1].get();
            } else if (c->args[1]->kind == ExprKind::Column && right.inner && !right.outer && left.outer && !left.inner) {
                innerSide = c->args[1].get();
                outerSide = c->args[0].get();
            } else {
                return expr(e);
            }
            correlated = c;
        }
        if (!correlated)
            return expr(e);
        QString sub = QStringLiteral("SELECT %1 FROM %2").arg(expr(*innerSide), fromItem(*s.from.front().item));
        if (!local.isEmpty())
            sub += QStringLiteral(" WHERE ") + local.join(QStringLiteral(" AND "));
        return QStringLiteral("%1 IN (%2)").arg(expr(*outerSide), sub);
    }

    QString insert(const Statement& st)
    {
        const FromItem& t = *st.target;
        QStringList cols;
        for (int c : st.insertColumns)
            cols << quoted(t.columns[size_t(c)].name);
        QString out = QStringLiteral("INSERT INTO %1 (%2) ").arg(quoted(t.table->name), cols.join(QStringLiteral(", ")));
        if (st.query)
            return out + query(*st.query);
        QStringList values;
        for (const ExprPtr& v : st.values)
            values << expr(*v);
        return out + QStringLiteral("VALUES (%1)").arg(values.join(QStringLiteral(", ")));
    }

    QString target(const FromItem& t)
    {
        QString out = quoted(t.table->name);
        if (t.table->name.compare(t.name, Qt::CaseInsensitive) != 0)
            out += QStringLiteral(" AS ") + quoted(t.name);
        return out;
    }

    QString update(const Statement& st)
    {
        QStringList sets;
        for (const Assignment& a : st.assignments)
            sets << quoted(st.target->columns[size_t(a.column)].name) + QStringLiteral(" = ") + expr(*a.value);
        QString out = QStringLiteral("UPDATE %1 SET %2").arg(target(*st.target), sets.join(QStringLiteral(", ")));
        if (st.where)
            out += QStringLiteral(" WHERE ") + where(*st.where);
        return out;
    }

    QString remove(const Statement& st)
    {
        QString out = QStringLiteral("DELETE FROM ") + target(*st.target);
        if (st.where)
            out += QStringLiteral(" WHERE ") + where(*st.where);
        return out;
    }

    QString args(const Expr& e, size_t from = 0)
    {
        QStringList parts;
        for (size_t i = from; i < e.args.size(); ++i)
            parts << expr(*e.args[i]);
        return parts.join(QStringLiteral(", "));
    }

    // Two CHAR values compared blank-padded: -1, 0 or 1 (NULL with a NULL).
    QString comparePadded(const Expr& a, const Expr& b)
    {
        return QStringLiteral("ORA_COMPARE_PADDED(%1, %2)").arg(expr(a), expr(b));
    }
    QString withoutTrailingBlanks(const Expr& e) { return QStringLiteral("rtrim(%1, ' ')").arg(expr(e)); }

    // The arguments of one of the module's own functions, which read a
    // NUMBER exactly from the decimal text the _X forms of the NUMBER
    // functions hand on when a REAL would keep only 15 digits of it.
    QString exactArgs(const Expr& e)
    {
        QStringList parts;
        for (const ExprPtr& a : e.args)
            parts << exactArg(*a);
        return parts.join(QStringLiteral(", "));
    }
    QString exactArg(const Expr& a)
    {
        m_exactArg = true;
        return expr(a);
    }
    // A NUMBER function's name: its _X form where the value goes straight
    // into another of the module's functions (never where SQLite itself
    // compares, sorts, groups or returns it).
    QString numberFunction(const char* name, bool exact) const
    {
        return exact ? QLatin1String(name) + QStringLiteral("_X") : QString(QLatin1String(name));
    }
    QString numberCall(const char* name, bool exact, const Expr& e)
    {
        return QStringLiteral("%1(%2)").arg(numberFunction(name, exact), exactArgs(e));
    }

    // A NUMBER the module's functions compute, which can need more digits
    // than a REAL keeps (1/3*3 is not 1): compared exactly, by ORA_NUM_CMP.
    static bool computedNumber(const Expr& a)
    {
        if (a.kind == ExprKind::Binary)
            return a.op == Op::Add || a.op == Op::Subtract || a.op == Op::Multiply || a.op == Op::Divide
                || a.op == Op::DaysBetween;
        if (a.kind == ExprKind::Convert)
            return a.conversion == Conversion::TextToNumber;
        if (a.kind != ExprKind::Call)
            return false;
        switch (a.function) {
        case FunctionId::Abs:
        case FunctionId::Mod:
        case FunctionId::Power:
        case FunctionId::Sqrt:
        case FunctionId::MonthsBetween:
        case FunctionId::ToNumber:
        case FunctionId::RoundNumber:
        case FunctionId::TruncNumber:
            return true;
        default:
            return false;
        }
    }

    // A NUMBER that can hold more digits than a REAL keeps: one the module's
    // functions compute, an average, a total of such values, or one that
    // CASE, DECODE, NVL, COALESCE, GREATEST, LEAST, a sign or (with `views`)
    // an inline view's column or a scalar subquery hands on from such a value.
    static bool needsDigits(const Expr& a, bool views = true)
    {
        if (computedNumber(a))
            return true;
        if (a.kind == ExprKind::Call && (a.function == FunctionId::Sum || a.function == FunctionId::Avg))
            return exactTotal(a, views);
        if (a.kind == ExprKind::Call && (a.function == FunctionId::Min || a.function == FunctionId::Max))
            return a.type.isNumber() && needsDigits(*a.args[0], views);
        if ((a.kind == ExprKind::Column || a.kind == ExprKind::Subquery) && !views)
            return false;
        if (a.kind == ExprKind::Subquery && !a.type.isNumber())
            return false;
        std::vector<const Expr*> values;
        return oracle::detail::handedOn(a, values)
               && std::any_of(values.begin(), values.end(), [views](const Expr* v) { return needsDigits(*v, views); });
    }

    // A NUMBER whose digits can run on without end from values a REAL holds:
    // a quotient, an average, a root or power, the months or days between
    // two dates, a text read as a number, a literal longer than a REAL, or
    // what arithmetic, a numeric function or CASE ... makes of one. A sum,
    // difference or product of short values can outgrow a REAL too, but only
    // with values some 15 digits apart.
    static bool endlessDigits(const Expr& a, bool views)
    {
        switch (a.kind) {
        case ExprKind::Literal:
            return a.type.isNumber() && longNumber(a.text);
        case ExprKind::Binary:
            if (a.op == Op::Divide || a.op == Op::DaysBetween)
                return true;
            if (a.op != Op::Add && a.op != Op::Subtract && a.op != Op::Multiply)
                return false;
            return endlessDigits(*a.args[0], views) || endlessDigits(*a.args[1], views);
        case ExprKind::Convert:
            return a.conversion == Conversion::TextToNumber;
        case ExprKind::Call:
            switch (a.function) {
            case FunctionId::Avg:
            case FunctionId::Power:
            case FunctionId::Sqrt:
            case FunctionId::MonthsBetween:
            case FunctionId::ToNumber:
                return true;
            case FunctionId::Sum:
            case FunctionId::Min:
            case FunctionId::Max:
            case FunctionId::Abs:
            case FunctionId::Mod:
            case FunctionId::RoundNumber:
            case FunctionId::TruncNumber:
                return endlessDigits(*a.args[0], views) || (a.args.size() > 1 && endlessDigits(*a.args[1], views));
            default:
                break;
            }
            break;
        case ExprKind::Column:
        case ExprKind::Subquery:
            if (!views || !a.type.isNumber())
                return false;
            break;
        default:
            break;
        }
        std::vector<const Expr*> values;
        return oracle::detail::handedOn(a, values)
               && std::any_of(values.begin(), values.end(), [views](const Expr* v) { return endlessDigits(*v, views); });
    }
    // A SUM or AVG whose result can need more digits than a REAL: every
    // average, a total only of values with endless digits (totals of weights
    // and counts keep the SQL SQLite plans and runs fastest).
    static bool exactTotal(const Expr& e, bool views = true)
    {
        return e.function == FunctionId::Avg || endlessDigits(*e.args[0], views);
    }

    static bool columnNeedsDigits(const Query& q, int column)
    {
        std::vector<const Expr*> values;
        oracle::detail::columnValues(q, column, values);
        return std::any_of(values.begin(), values.end(), [](const Expr* v) { return needsDigits(*v); });
    }

    // The SELECTs whose rows a view hands on as they are: its own, or each
    // branch of a UNION ALL; none where SQLite itself compares the rows
    // (DISTINCT, UNION, INTERSECT, MINUS).
    static bool passingBlocks(const Query& q, std::vector<const Select*>& out)
    {
        if (q.kind == Query::Kind::Select) {
            out.push_back(q.select.get());
            return !q.select->distinct;
        }
        return q.kind == Query::Kind::UnionAll && passingBlocks(*q.left, out) && passingBlocks(*q.right, out);
    }
    // Whether an ORDER BY of the query or of one of its branches sorts by the column.
    static bool sortedBy(const Query& q, int column)
    {
        for (const OrderItem& o : q.orderBy)
            if (!o.expr && o.position == column + 1)
                return true;
        return q.kind != Query::Kind::Select && (sortedBy(*q.left, column) || sortedBy(*q.right, column));
    }

    // Two NUMBERs compared exactly where either can hold more digits than a
    // REAL. A table's column compared with what an inline view or a scalar
    // subquery computed is compared as SQLite compares, so that its index
    // serves (a join, col = (SELECT ...)).
    static bool comparedExactly(const Expr& a, const Expr& b)
    {
        if (needsDigits(a, false) || needsDigits(b, false))
            return true;
        auto tableColumn = [](const Expr& x) {
            return x.kind == ExprKind::Column && x.source->kind == FromItem::Kind::Table;
        };
        return (needsDigits(a) || needsDigits(b)) && !tableColumn(a) && !tableColumn(b);
    }
    // x IN (subquery) of NUMBERs compared by their order keys where either
    // side can need more digits than a REAL, except a table's column (its
    // index serves the IN).
    static bool keyedIn(const Expr& left, const Query& q)
    {
        if (needsDigits(left, false))
            return true;
        const bool tableColumn = left.kind == ExprKind::Column && left.source->kind == FromItem::Kind::Table;
        return !tableColumn && (needsDigits(left) || columnNeedsDigits(q, 0));
    }
    // A subquery whose first column hands on its exact decimals (when `exact`)
    // where SQLite passes its rows on as they are.
    QString queryHandingExactFirstColumn(const Query& q, bool exact)
    {
        std::vector<const Select*> passing;
        const bool exactItem = exact && passingBlocks(q, passing) && !sortedBy(q, 0);
        if (exactItem)
            for (const Select* b : passing)
                m_exactItems.insert({b, 0});
        const QString sub = query(q);
        if (exactItem)
            for (const Select* b : passing)
                m_exactItems.erase({b, 0});
        return sub;
    }
    QString numberComparison(const Expr& a, const Expr& b, const QString& op)
    {
        const QString left = exactArg(a);
        return QStringLiteral("(ORA_NUM_CMP(%1, %2) %3 0)").arg(left, exactArg(b), op);
    }

    // The columns of the block's inline views that carry their exact decimal
    // text: each NUMBER column that can need more digits than a REAL, of a
    // view whose rows SQLite hands on as they are (not DISTINCT, UNION ...)
    // and whose own ORDER BY does not sort by it. The module's functions read
    // the text; where SQLite itself reads the column (sorts, groups, compares
    // or returns it in a block that does) it reads the number (ORA_NUM). A
    // JOIN ... USING compares its columns unseen here: none in such a block.
    void exactViewColumns(const Select& s)
    {
        for (const Join& j : s.from)
            if (!j.usingColumns.isEmpty())
                return;
        for (const Join& j : s.from) {
            const FromItem& item = *j.item;
            std::vector<const Select*> passing;
            if (item.kind != FromItem::Kind::Query || !passingBlocks(*item.query, passing))
                continue;
            for (int i = 0; i < int(item.columns.size()); ++i)
                if (item.columns[size_t(i)].type.isNumber() && columnNeedsDigits(*item.query, i) && !sortedBy(*item.query, i)) {
                    m_exactColumns.insert({&item, i});
                    for (const Select* b : passing)
                        m_exactItems.insert({b, i});
                }
        }
    }

    bool m_exactArg = false;
    const Query* m_result = nullptr;   // the statement's result (its rows are what the engine reads)
    std::set<std::pair<const FromItem*, int>> m_exactColumns;   // the views' columns that hold exact decimals
    std::set<std::pair<const Select*, int>> m_exactItems;        // the select items that give them

    QString call(const Expr& e);
    QString window(const Window& w);
    QString comparisonOperator(Op op);

    std::vector<Lifted*> m_lifted;   // innermost last
    std::vector<const Select*> m_blocks;   // the blocks being printed whose ROWNUM takes the tables' order (or null), innermost last
    int m_lifts = 0;
    std::map<const Select*, const Query*> m_keyed;   // inline views that hand out the keys of their order
};

QString Printer::comparisonOperator(Op op)
{
    switch (op) {
    case Op::Eq: return QStringLiteral("=");
    case Op::Ne: return QStringLiteral("<>");
    case Op::Lt: return QStringLiteral("<");
    case Op::Le: return QStringLiteral("<=");
    case Op::Gt: return QStringLiteral(">");
    case Op::Ge: return QStringLiteral(">=");
    default: return QStringLiteral("=");
    }
}

QString Printer::window(const Window& w)
{
    QStringList parts;
    if (!w.partitionBy.empty()) {
        QStringList p;
        for (const ExprPtr& e : w.partitionBy)
            p << sortKey(*e);
        parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
    }
    if (!w.orderBy.empty())
        parts << QStringLiteral("ORDER BY ") + orderItems(w.orderBy);
    return QStringLiteral(" OVER (%1)").arg(parts.join(u' '));
}

QString Printer::expr(const Expr& e)
{
    const bool exact = std::exchange(m_exactArg, false);
    switch (e.kind) {
    case ExprKind::Literal:
        if (e.isNullLiteral())
            return QStringLiteral("NULL");
        if (e.type.isNumber())
            return exact && longNumber(e.text) ? literal(e.text) : e.text;
        if (e.type.isDate()) {
            const auto d = kavro::oracle::Date::fromQDate(QDate::fromString(e.text, QStringLiteral("yyyy-MM-dd")));
            return d ? QString::number(d->toSqliteJulianDay(), 'g', 17) : QStringLiteral("NULL");
        }
        return literal(e.text);
    case ExprKind::Parameter:
        return u':' + e.name;
    case ExprKind::Column: {
        QString column;
        if (!m_lifted.empty())
            column = liftedColumn(e);
        if (column.isEmpty())
            column = quoted(e.source->name) + u'.' + quoted(e.source->columns[size_t(e.column)].name);
        if (!exact && !m_exactColumns.empty() && m_exactColumns.count({e.source, e.column}))
            return QStringLiteral("ORA_NUM(%1)").arg(column);
        return column;
    }
    case ExprKind::Rowid:
        if (!m_lifted.empty())
            if (QString lifted = liftedColumn(e); !lifted.isEmpty())
                return lifted;
        return rowKey(*e.source, std::max(e.column, 0));
    case ExprKind::Rownum:
        if (!m_blocks.empty() && m_blocks.back() && keyCount(*m_blocks.back()) > 0)
            return QStringLiteral("row_number() OVER (ORDER BY %1)").arg(storedOrder(*m_blocks.back()));
        return QStringLiteral("row_number() OVER ()");
    case ExprKind::Unary:
        if (e.op == Op::Not)
            return QStringLiteral("(NOT %1)").arg(expr(*e.args[0]));
        // A value with more digits than a REAL is negated exactly.
        if (needsDigits(*e.args[0]))
            return QStringLiteral("%1(0, %2)").arg(numberFunction("ORA_SUB", exact), exactArg(*e.args[0]));
        return QStringLiteral("(- %1)").arg(expr(*e.args[0]));
    case ExprKind::Binary:
        switch (e.op) {
        case Op::And: return QStringLiteral("(%1 AND %2)").arg(expr(*e.args[0]), expr(*e.args[1]));
        case Op::Or: return QStringLiteral("(%1 OR %2)").arg(expr(*e.args[0]), expr(*e.args[1]));
        case Op::Add: return numberCall("ORA_ADD", exact, e);
        case Op::Subtract: return numberCall("ORA_SUB", exact, e);
        case Op::Multiply: return numberCall("ORA_MUL", exact, e);
        case Op::Divide: return numberCall("ORA_DIV", exact, e);
        case Op::AddDays: return QStringLiteral("ORA_ADD_DAYS(%1)").arg(exactArgs(e));
        case Op::SubtractDays: return QStringLiteral("ORA_SUB_DAYS(%1)").arg(exactArgs(e));
        case Op::DaysBetween:
            return QStringLiteral("%1(%2, %3)").arg(numberFunction("ORA_DAYS_BETWEEN", exact), expr(*e.args[0]), expr(*e.args[1]));
        case Op::Concat: {
            // Oracle's ||: NULL as the empty text, and an empty result is NULL.
            std::vector<const Expr*> parts;
            std::function<void(const Expr&)> flatten = [&](const Expr& x) {
                if (x.kind == ExprKind::Binary && x.op == Op::Concat) {
                    flatten(*x.args[0]);
                    flatten(*x.args[1]);
                } else {
                    parts.push_back(&x);
                }
            };
            flatten(e);
            QStringList texts;
            for (const Expr* p : parts)
                if (!p->isNullLiteral())
                    texts << (p->kind == ExprKind::Literal ? expr(*p) : QStringLiteral("COALESCE(%1, '')").arg(expr(*p)));
            if (texts.isEmpty())
                return QStringLiteral("NULL");
            return QStringLiteral("NULLIF(%1, '')").arg(texts.join(QStringLiteral(" || ")));
        }
        default:
            if (e.comparison == Comparison::Number && comparedExactly(*e.args[0], *e.args[1]))
                return numberComparison(*e.args[0], *e.args[1], comparisonOperator(e.op));
            if (e.comparison == Comparison::PaddedText)
                return QStringLiteral("(%1 %2 0)").arg(comparePadded(*e.args[0], *e.args[1]), comparisonOperator(e.op));
            return QStringLiteral("(%1 %2 %3)").arg(expr(*e.args[0]), comparisonOperator(e.op), expr(*e.args[1]));
        }
    case ExprKind::IsNull:
        return QStringLiteral("(%1 IS %2NULL)").arg(expr(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString());
    case ExprKind::Between:
        if (e.comparison == Comparison::PaddedText)
            return QStringLiteral("(%1(%2 >= 0 AND %3 <= 0))")
                .arg(e.negated ? QStringLiteral("NOT ") : QString(), comparePadded(*e.args[0], *e.args[1]),
                     comparePadded(*e.args[0], *e.args[2]));
        if (e.comparison == Comparison::Number
            && (comparedExactly(*e.args[0], *e.args[1]) || comparedExactly(*e.args[0], *e.args[2])))
            return QStringLiteral("(%1(%2 AND %3))")
                .arg(e.negated ? QStringLiteral("NOT ") : QString(), numberComparison(*e.args[0], *e.args[1], QStringLiteral(">=")),
                     numberComparison(*e.args[0], *e.args[2], QStringLiteral("<=")));
        return QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
            .arg(expr(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), expr(*e.args[1]), expr(*e.args[2]));
    case ExprKind::Like:
        return QStringLiteral("(%1 %2LIKE %3%4)")
            .arg(expr(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), expr(*e.args[1]),
                 e.args.size() > 2 ? QStringLiteral(" ESCAPE ") + expr(*e.args[2]) : QString());
    case ExprKind::InList:
        if (e.comparison == Comparison::PaddedText) {
            // Blank-padded equality is equality without the trailing blanks.
            QStringList list;
            for (size_t i = 1; i < e.args.size(); ++i)
                list << withoutTrailingBlanks(*e.args[i]);
            return QStringLiteral("(%1 %2IN (%3))")
                .arg(withoutTrailingBlanks(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(),
                     list.join(QStringLiteral(", ")));
        }
        if (e.comparison == Comparison::Number) {
            bool exactly = false;
            for (size_t i = 1; i < e.args.size() && !exactly; ++i)
                exactly = comparedExactly(*e.args[0], *e.args[i]);
            if (exactly) {
                // Equal to any of them: NULL where none is and a comparison is NULL, as IN.
                QStringList any;
                for (size_t i = 1; i < e.args.size(); ++i)
                    any << numberComparison(*e.args[0], *e.args[i], QStringLiteral("="));
                return QStringLiteral("(%1(%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), any.join(QStringLiteral(" OR ")));
            }
        }
        return QStringLiteral("(%1 %2IN (%3))")
            .arg(expr(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(), args(e, 1));
    case ExprKind::InQuery: {
        if (e.comparison == Comparison::PaddedText && e.args.size() == 1)
            return QStringLiteral("(%1 %2IN (SELECT rtrim(%3, ' ') FROM (%4)))")
                .arg(withoutTrailingBlanks(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(),
                     quoted(e.query->columns.front().name), query(*e.query));
        if (e.comparison == Comparison::Number && e.args.size() == 1 && keyedIn(*e.args[0], *e.query)) {
            // By the order keys of both sides: a NULL is a NULL key, so NOT IN
            // keeps IN's NULL rules. The subquery hands its exact decimals
            // where SQLite passes its rows on as they are.
            const QString sub = queryHandingExactFirstColumn(*e.query, true);
            return QStringLiteral("(ORA_NUM_KEY(%1) %2IN (SELECT ORA_NUM_KEY(%3) FROM (%4)))")
                .arg(exactArg(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString(),
                     quoted(e.query->columns.front().name), sub);
        }
        const QString left = e.args.size() == 1 ? expr(*e.args[0]) : QStringLiteral("(%1)").arg(args(e));
        return QStringLiteral("(%1 %2IN (%3))").arg(left, e.negated ? QStringLiteral("NOT ") : QString(), query(*e.query));
    }
    case ExprKind::Exists:
        return QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), query(*e.query));
    case ExprKind::Subquery: {
        // One row at most, as Oracle's scalar subquery (ORA-01427 otherwise).
        // max() of one row hands its value on as it is: the exact decimals
        // where the subquery's value goes to one of the module's functions.
        const QString sub = queryHandingExactFirstColumn(*e.query, exact && e.type.isNumber());
        return QStringLiteral("(SELECT CASE WHEN count(*) > 1 THEN ORA_RAISE('ORA-01427: single-row subquery returns "
                              "more than one row') ELSE max(%1) END FROM (SELECT * FROM (%2) LIMIT 2))")
            .arg(quoted(e.query->columns.front().name), sub);
    }
    case ExprKind::Case: {
        // A NUMBER operand that can need more digits than a REAL is compared
        // exactly with each value; the results hand on the exact decimals
        // where the CASE's value goes to one of the module's functions.
        bool exactOperand = false;
        if (e.operand && e.operand->type.isNumber())
            for (size_t i = 0; i + 1 < e.args.size() && !exactOperand; i += 2)
                exactOperand = comparedExactly(*e.operand, *e.args[i]);
        QString s = QStringLiteral("CASE");
        if (e.operand && !exactOperand)
            s += u' ' + expr(*e.operand);
        for (size_t i = 0; i + 1 < e.args.size(); i += 2) {
            const QString when = exactOperand ? numberComparison(*e.operand, *e.args[i], QStringLiteral("=")) : expr(*e.args[i]);
            m_exactArg = exact;
            s += QStringLiteral(" WHEN %1 THEN %2").arg(when, expr(*e.args[i + 1]));
        }
        if (e.otherwise) {
            m_exactArg = exact;
            s += QStringLiteral(" ELSE ") + expr(*e.otherwise);
        }
        return s + QStringLiteral(" END");
    }
    case ExprKind::Call:
        m_exactArg = exact;
        return call(e);
    case ExprKind::Convert:
        switch (e.conversion) {
        case Conversion::NumberToText: return QStringLiteral("ORA_NUM_TEXT(%1)").arg(exactArg(*e.args[0]));
        case Conversion::DateToText: return QStringLiteral("ORA_DATE_TEXT(%1)").arg(expr(*e.args[0]));
        case Conversion::TextToNumber:
            return QStringLiteral("%1(%2)").arg(numberFunction("ORA_TEXT_NUM", exact), expr(*e.args[0]));
        case Conversion::TextToDate: return QStringLiteral("ORA_TEXT_DATE(%1)").arg(expr(*e.args[0]));
        case Conversion::StoreChar:
            return QStringLiteral("ORA_STORE_CHAR(%1, %2)").arg(expr(*e.args[0])).arg(e.type.length);
        case Conversion::StoreVarchar2:
            return QStringLiteral("ORA_STORE_VARCHAR2(%1, %2)").arg(expr(*e.args[0])).arg(e.type.length);
        case Conversion::StoreNumber:
            return QStringLiteral("ORA_STORE_NUMBER(%1, %2, %3)").arg(exactArg(*e.args[0])).arg(e.type.precision).arg(e.type.scale);
        case Conversion::None: break;
        }
        return expr(*e.args[0]);
    case ExprKind::Name:
    case ExprKind::Row:
        break;
    }
    return QStringLiteral("NULL");
}

QString Printer::call(const Expr& e)
{
    const bool exact = std::exchange(m_exactArg, false);
    auto named = [&](const char* name) { return QStringLiteral("%1(%2)").arg(QLatin1String(name), exactArgs(e)); };
    auto number = [&](const char* name) { return numberCall(name, exact, e); };
    QString out;
    switch (e.function) {
    case FunctionId::Upper: return named("ORA_UPPER");
    case FunctionId::Lower: return named("ORA_LOWER");
    case FunctionId::Initcap: return named("ORA_INITCAP");
    case FunctionId::Substr: return named("ORA_SUBSTR");
    case FunctionId::Instr: return named("ORA_INSTR");
    case FunctionId::Length: return named("ORA_LENGTH");
    case FunctionId::Trim: {
        const int side = e.text == u"LEADING" ? 0 : e.text == u"TRAILING" ? 1 : 2;
        return QStringLiteral("ORA_TRIM(%1, %2%3)")
            .arg(expr(*e.args[0]))
            .arg(side)
            .arg(e.args.size() > 1 ? QStringLiteral(", ") + expr(*e.args[1]) : QString());
    }
    case FunctionId::Ltrim: return named("ORA_LTRIM");
    case FunctionId::Rtrim: return named("ORA_RTRIM");
    case FunctionId::Lpad: return named("ORA_LPAD");
    case FunctionId::Rpad: return named("ORA_RPAD");
    case FunctionId::Replace: return named("ORA_REPLACE");
    case FunctionId::Translate: return named("ORA_TRANSLATE");
    case FunctionId::Concat: return named("ORA_CONCAT");
    case FunctionId::Chr: return named("ORA_CHR");
    case FunctionId::Ascii: return named("ORA_ASCII");
    case FunctionId::Abs: return number("ORA_ABS");
    case FunctionId::Ceil: return number("ORA_CEIL");
    case FunctionId::Floor: return number("ORA_FLOOR");
    case FunctionId::RoundNumber: return number("ORA_ROUND_NUM");
    case FunctionId::TruncNumber: return number("ORA_TRUNC_NUM");
    case FunctionId::Mod: return number("ORA_MOD");
    case FunctionId::Power: return number("ORA_POWER");
    case FunctionId::Sqrt: return number("ORA_SQRT");
    case FunctionId::Sign: return named("ORA_SIGN");
    case FunctionId::Sysdate: return QStringLiteral("ORA_SYSDATE()");
    case FunctionId::AddMonths: return named("ORA_ADD_MONTHS");
    case FunctionId::LastDay: return named("ORA_LAST_DAY");
    case FunctionId::MonthsBetween: return number("ORA_MONTHS_BETWEEN");
    case FunctionId::NextDay: return named("ORA_NEXT_DAY");
    case FunctionId::RoundDate: return named("ORA_ROUND_DATE");
    case FunctionId::TruncDate: return named("ORA_TRUNC_DATE");
    case FunctionId::Extract: {
        static const char* const fields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        return QStringLiteral("ORA_EXTRACT('%1', %2)").arg(QLatin1String(fields[int(e.field)]), expr(*e.args[0]));
    }
    case FunctionId::ToCharNumber: return named("ORA_TO_CHAR_NUM");
    case FunctionId::ToCharDate: return named("ORA_TO_CHAR_DATE");
    case FunctionId::ToNumber: return number("ORA_TO_NUMBER");
    case FunctionId::ToDate: return named("ORA_TO_DATE");
    case FunctionId::Nvl:
        // NVL evaluates both arguments (a second one that cannot convert fails
        // even when the first is not NULL); COALESCE stops at the first value.
        // It hands one of its arguments on as it is: to whatever reads it,
        // so exact decimals where that is one of the module's functions.
        return QStringLiteral("ORA_NVL(%1)").arg(exact ? exactArgs(e) : args(e));
    case FunctionId::Coalesce:
        if (e.args.size() == 1) {
            m_exactArg = exact;
            return expr(*e.args[0]);
        }
        return QStringLiteral("COALESCE(%1)").arg(exact ? exactArgs(e) : args(e));
    case FunctionId::Nvl2: {
        const QString test = expr(*e.args[0]);
        m_exactArg = exact;
        const QString value = expr(*e.args[1]);
        m_exactArg = exact;
        return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(test, value, expr(*e.args[2]));
    }
    case FunctionId::Nullif:
        if (e.type.isNumber() && comparedExactly(*e.args[0], *e.args[1])) {
            const QString equal = numberComparison(*e.args[0], *e.args[1], QStringLiteral("="));
            m_exactArg = exact;
            return QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END").arg(equal, expr(*e.args[0]));
        }
        return QStringLiteral("NULLIF(%1)").arg(args(e));
    case FunctionId::Decode: {
        // NULL matches NULL: SQLite's IS compares null-safe. A NUMBER that
        // can need more digits than a REAL is compared exactly.
        const Expr& subject = *e.args[0];
        bool exactly = false;
        if (subject.type.isNumber())
            for (size_t i = 1; i + 1 < e.args.size() && !exactly; i += 2)
                exactly = comparedExactly(subject, *e.args[i]);
        const QString subjectText = exactly ? QString() : expr(subject);
        out = QStringLiteral("CASE");
        size_t i = 1;
        for (; i + 1 < e.args.size(); i += 2) {
            const QString when = exactly ? QStringLiteral("(%1 OR (%2 IS NULL AND %3 IS NULL))")
                                               .arg(numberComparison(subject, *e.args[i], QStringLiteral("=")), expr(subject),
                                                    expr(*e.args[i]))
                                         : QStringLiteral("%1 IS %2").arg(subjectText, expr(*e.args[i]));
            m_exactArg = exact;
            out += QStringLiteral(" WHEN %1 THEN %2").arg(when, expr(*e.args[i + 1]));
        }
        if (i < e.args.size()) {
            m_exactArg = exact;
            out += QStringLiteral(" ELSE ") + expr(*e.args[i]);
        }
        return out + QStringLiteral(" END");
    }
    case FunctionId::Greatest:
    case FunctionId::Least:
        // SQLite's scalar max() and min() are NULL when any argument is, as
        // Oracle's; NUMBERs that can need more digits than a REAL are
        // compared exactly by the module's own.
        if (e.args.size() == 1) {
            m_exactArg = exact;
            return expr(*e.args[0]);
        }
        if (e.type.isNumber() && std::any_of(e.args.begin(), e.args.end(), [](const ExprPtr& a) { return needsDigits(*a); }))
            return number(e.function == FunctionId::Greatest ? "ORA_GREATEST" : "ORA_LEAST");
        return QStringLiteral("%1(%2)").arg(e.function == FunctionId::Greatest ? QStringLiteral("max") : QStringLiteral("min"),
                                            args(e));
    case FunctionId::User: return QStringLiteral("ORA_USER()");
    case FunctionId::Count:
        // COUNT(DISTINCT) of such NUMBERs counts their order keys.
        out = e.star ? QStringLiteral("count(*)")
                     : QStringLiteral("count(%1%2)")
                           .arg(e.distinct ? QStringLiteral("DISTINCT ") : QString(), e.distinct ? sortKey(*e.args[0]) : args(e));
        break;
    case FunctionId::Sum:
    case FunctionId::Avg:
    case FunctionId::Min:
    case FunctionId::Max: {
        // A total or average that can need more digits than a REAL goes
        // exactly into another of the module's functions (SUM(v / 3) * 3).
        static const char* const names[] = {"ORA_SUM", "ORA_AVG", "min", "max"};
        const bool own = e.function == FunctionId::Sum || e.function == FunctionId::Avg;
        const char* name = names[int(e.function) - int(FunctionId::Sum)];
        // MIN and MAX of such NUMBERs compare them exactly (as aggregates;
        // over a window SQLite's own compare the REALs).
        if (!own && !e.window && e.type.isNumber() && needsDigits(*e.args[0]))
            return QStringLiteral("%1(%2%3)")
                .arg(numberFunction(e.function == FunctionId::Min ? "ORA_MIN" : "ORA_MAX", exact),
                     e.distinct ? QStringLiteral("DISTINCT ") : QString(), exactArgs(e));
        out = QStringLiteral("%1(%2%3)")
                  .arg(own ? numberFunction(name, exact && exactTotal(e)) : QString(QLatin1String(name)),
                       e.distinct ? QStringLiteral("DISTINCT ") : QString(), own ? exactArgs(e) : args(e));
        break;
    }
    case FunctionId::RowNumber: out = QStringLiteral("row_number()"); break;
    case FunctionId::Rank: out = QStringLiteral("rank()"); break;
    case FunctionId::DenseRank: out = QStringLiteral("dense_rank()"); break;
    case FunctionId::PermissaoEmpresa: return named("PERMISSAO_EMPRESA");
    case FunctionId::GetEmpresa: return QStringLiteral("PKG_KAVRO_GET_EMPRESA()");
    case FunctionId::SetEmpresa: return named("PKG_KAVRO_SET_EMPRESA");
    case FunctionId::SetNlsParameters: return QStringLiteral("SET_NLS_PARAMETERS()");
    case FunctionId::FormataCodRastreabilidade: return named("PKG_PARAMETROS_FORMATA_COD_RASTREABILIDADE");
    }
    if (e.window)
        out += window(*e.window);
    return out;
}

} // namespace

PrintedScript print(const Script& script)
{
    PrintedScript out;
    out.block = script.block;
    out.secret = script.secret;
    Printer p;
    for (const Statement& st : script.statements)
        out.statements << p.statement(st, out);
    return out;
}

QString printQuery(const Query& query)
{
    Printer p;
    return p.query(query);
}

} // namespace kavro::data::sqlite

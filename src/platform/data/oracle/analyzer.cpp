// Analysis: names resolved against the catalog, every expression typed, and
// Oracle's rules decided once on the tree (conversions, operators by type,
// '' as NULL, outer joins, NULL order, deterministic ties).

#include "platform/data/oracle/analyzer_detail.h"
#include "platform/data/oracle/front_end.h"
#include "platform/data/oracle/lib/date.h"
#include "platform/data/oracle/lib/date_format.h"
#include "platform/data/oracle/lib/error.h"
#include "platform/data/oracle/lib/number_format.h"
#include "platform/data/oracle/names.h"

#include <QDate>
#include <QSet>

#include <initializer_list>
#include <optional>
#include <set>

#include <algorithm>
#include <functional>
#include <map>

namespace kavro::data::oracle {

// Keeps the message both as the runtime_error text and as a QString, together with the source
// offset it refers to; callers pass -1 where no position is known.
Error::Error(const QString& message, int offset)
    : std::runtime_error(message.toStdString()), m_message(message), m_offset(offset)
{
}

namespace {

using detail::sameExpr;

QString groupName(TypeKind k)
{
    // Names a type group for ORA-00932 messages. CHAR and VARCHAR2 share the name CHAR, and the
    // Null kind is named NULL.
    switch (k) {
    case TypeKind::Number: return QStringLiteral("NUMBER");
    case TypeKind::Char:
    case TypeKind::Varchar2: return QStringLiteral("CHAR");
    case TypeKind::Date: return QStringLiteral("DATE");
    case TypeKind::Rowid: return QStringLiteral("ROWID");
    case TypeKind::Boolean: return QStringLiteral("BOOLEAN");
    case TypeKind::Null: break;
    }
    return QStringLiteral("NULL");
}

// The datatype group Oracle requires to agree (CASE results, UNION columns ...).
int group(TypeKind k)
{
    // Only equality of these numbers matters. The two text kinds share 1, and Null maps to 0,
    // which matches no real group.
    switch (k) {
    case TypeKind::Char:
    case TypeKind::Varchar2: return 1;
    case TypeKind::Number: return 2;
    case TypeKind::Date: return 3;
    case TypeKind::Rowid: return 4;
    case TypeKind::Boolean: return 5;
    case TypeKind::Null: break;
    }
    return 0;
}

[[noreturn]] void inconsistent(TypeKind expected, TypeKind got, int offset)
{
    // Always throws; callers use it as the last step of a failed type check.
    throw Error(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2")
                    .arg(groupName(expected), groupName(got)),
                offset);
}

// The suite's routines by the names a statement may call them by.
struct Routine {
    // The function id that the analysis and the rest of the tree use for the routine.
    FunctionId id;
    const char* schema;
    const char* package;   // empty: a schema-level routine
    const char* name;
};
// Each entry is matched by findRoutine in a qualified and an unqualified spelling. The names are
// upper case and are compared exactly.
constexpr Routine kRoutines[] = {
    {FunctionId::PermissaoEmpresa, "KAVRO", "", "PERMISSAO_EMPRESA"},
    {FunctionId::GetEmpresa, "KAVRO", "PKG_KAVRO", "GET_EMPRESA"},
    {FunctionId::SetEmpresa, "KAVRO", "PKG_KAVRO", "SET_EMPRESA"},
    {FunctionId::SetNlsParameters, "KAVRO", "", "SET_NLS_PARAMETERS"},
    {FunctionId::FormataCodRastreabilidade, "KAVRO_PCP", "PKG_PARAMETROS", "FORMATA_COD_RASTREABILIDADE"},
};

const Routine* findRoutine(const QStringList& path)
{
    // Builds the accepted spellings of each routine and compares whole paths. A schema-level
    // routine matches SCHEMA.NAME or NAME. A package member matches SCHEMA.PACKAGE.NAME or
    // PACKAGE.NAME, never its bare NAME. Returns null when no spelling matches.
    for (const Routine& r : kRoutines) {
        const QString schema = QLatin1String(r.schema), package = QLatin1String(r.package), name = QLatin1String(r.name);
        QList<QStringList> spellings;
        if (package.isEmpty())
            spellings = {{schema, name}, {name}};
        else
            spellings = {{schema, package, name}, {package, name}};
        for (const QStringList& s : spellings)
            if (s == path)
                return &r;
    }
    return nullptr;
}

// Built-in functions by their one-part names.
std::optional<FunctionId> findBuiltin(const QString& name)
{
    // Built once, on first use, from the function ids 0 through DenseRank. An id numbered after
    // DenseRank is therefore never found by its name.
    static const std::map<QString, FunctionId> names = [] {
        std::map<QString, FunctionId> m;
        for (int i = 0; i <= int(FunctionId::DenseRank); ++i) {
            const FunctionInfo& f = functionInfo(FunctionId(i));
            m.emplace(QLatin1String(f.name), f.id);   // first wins: ROUND -> RoundNumber, TO_CHAR -> ToCharNumber
        }
        return m;
    }();
    const auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// Where an expression stands: what it may contain.
struct Place {
    bool aggregates = false;   // group functions allowed (select list, HAVING, ORDER BY)
    bool windows = false;      // analytic functions allowed (select list, ORDER BY)
    bool outerJoin = false;    // the (+) mark allowed (WHERE of a query block)
    bool rownum = false;       // ROWNUM allowed as a value (select list)
    // Names the clause in error messages; it never changes what is allowed.
    const char* clause = "";
};

// One query block's visible names. parent links to the enclosing block so a correlated subquery
// can see outer columns; it is null for a top-level query and for an inline view.
struct Scope {
    Scope* parent = nullptr;
    std::vector<FromItem*> items;        // visible FROM items of this query block, left to right
    std::vector<QStringList> usingNames; // per item: columns joined with USING (by name, once)
};

// Walks a parsed script once and rewrites its nodes in place. Names become Column, Rowid or Call
// nodes, implicit conversions become Convert nodes, ROWNUM limits and (+) joins are lifted out of
// WHERE, and ORDER BY items become select-list positions. Every check throws Error at the first
// violation, so a script is either fully analysed or rejected.
class Analyzer {
public:
    Analyzer(const Catalog& catalog, const ParameterTypes& parameters)
        : m_catalog(catalog), m_parameters(parameters)
    {
    }

    void script(Script& s)
    {
        // Each statement is analysed in order with the same Analyzer, so generated view names and
        // the parameter order run across the whole script.
        for (Statement& st : s.statements)
            statement(st, s.block);
        // m_parameterOrder keeps every occurrence. Here repeats are dropped, keeping the first:
        // parameters seen as A, B, A give A, B.
        QStringList names;
        for (const QString& n : m_parameterOrder)
            if (!names.contains(n))
                names << n;
        s.parameters = names;
    }

private:
    // --- statements ---------------------------------------------------------
    void statement(Statement& st, bool inBlock)
    {
        switch (st.kind) {
        case Statement::Kind::Query:
            query(*st.query, nullptr);
            return;
        case Statement::Kind::Insert:
            insert(st);
            return;
        case Statement::Kind::Update:
            update(st);
            return;
        case Statement::Kind::Delete: {
            // DELETE's WHERE sees only the target table, and its place forbids (+), aggregates,
            // windows and ROWNUM.
            tableItem(*st.target);
            Scope scope;
            scope.items.push_back(st.target.get());
            scope.usingNames.emplace_back();
            if (st.where)
                condition(st.where, scope, Place{false, false, false, false, "WHERE"});
            return;
        }
        case Statement::Kind::Call:
            procedureCall(st, inBlock);
            return;
        // SET ROLE carries nothing to resolve or type.
        case Statement::Kind::SetRole:
            return;
        }
    }

    void procedureCall(Statement& st, bool inBlock)
    {
        Expr& call = *st.call;
        const Routine* r = findRoutine(call.path);
        // An unknown path that names a built-in function is reported as not a procedure
        // (PLS-00221); any other unknown path is undeclared (PLS-00201).
        if (!r) {
            if (findBuiltin(call.path.join(u'.')))
                throw Error(QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(call.path.join(u'.')),
                            call.offset);
            throw Error(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(call.path.join(u'.')),
                        call.offset);
        }
        const FunctionInfo& info = functionInfo(r->id);
        // A known routine that is a function rather than a procedure is refused the same way as a
        // built-in.
        if (info.kind != FunctionClass::Procedure)
            throw Error(QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(call.path.join(u'.')),
                        call.offset);
        (void)inBlock;
        call.function = r->id;
        call.type = Type::null();
        checkArgCount(call, info);
        Scope none;
        // The arguments see no FROM item, so a column name among them ends in ORA-00904.
        for (ExprPtr& a : call.args)
            value(a, none, Place{});
        // typeCall never runs for a procedure, so SET_EMPRESA's first argument is converted to
        // NUMBER here.
        if (r->id == FunctionId::SetEmpresa)
            toNumber(call.args[0]);
    }

    void insert(Statement& st)
    {
        tableItem(*st.target);
        const FromItem& t = *st.target;
        // Without a column list, every table column is filled, in the table's order.
        if (st.insertColumnNames.isEmpty()) {
            for (int i = 0; i < int(t.columns.size()); ++i)
                st.insertColumns.push_back(i);
        } else {
            // Named columns map to indexes. An unknown name raises ORA-00904, and a name given
            // twice raises ORA-00957.
            for (const QString& n : st.insertColumnNames) {
                const int i = columnIndex(t, n, -1);
                if (i < 0)
                    throw Error(QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedForMessage({n})));
                if (std::find(st.insertColumns.begin(), st.insertColumns.end(), i) != st.insertColumns.end())
                    throw Error(QStringLiteral("ORA-00957: duplicate column name %1").arg(quotedForMessage({n})));
                st.insertColumns.push_back(i);
            }
        }
        // The count of target columns fixes the count of values. Example: INSERT INTO t (a, b)
        // VALUES (1) gives ORA-00947, and VALUES (1, 2, 3) gives ORA-00913.
        const size_t want = st.insertColumns.size();
        if (st.query) {
            query(*st.query, nullptr);
            if (st.query->columns.size() < want)
                throw Error(QStringLiteral("ORA-00947: not enough values"));
            if (st.query->columns.size() > want)
                throw Error(QStringLiteral("ORA-00913: too many values"));
            // Only DATE against NUMBER is refused before conversion; text headed for a NUMBER or
            // DATE column is converted at run time by the nodes convertTo adds.
            for (size_t i = 0; i < want; ++i)
                assignable(t.columns[size_t(st.insertColumns[i])].type, st.query->columns[i].type, -1);
            convertQueryOutputs(*st.query, t, st.insertColumns);
            return;
        }
        if (st.values.size() < want)
            throw Error(QStringLiteral("ORA-00947: not enough values"));
        if (st.values.size() > want)
            throw Error(QStringLiteral("ORA-00913: too many values"));
        Scope none;
        for (size_t i = 0; i < want; ++i) {
            // VALUES expressions see no columns. Each one is converted to its target column's
            // type, in place in st.values.
            value(st.values[i], none, Place{false, false, false, false, "VALUES"});
            st.values[i] = convertTo(std::move(st.values[i]), t.columns[size_t(st.insertColumns[i])].type);
        }
    }

    // An INSERT ... SELECT converts each selected value to its column's type.
    void convertQueryOutputs(Query& q, const FromItem& t, const std::vector<int>& columns)
    {
        // For a set operation, both branches are converted column by column, so each SELECT block
        // stores typed values.
        if (q.kind != Query::Kind::Select) {
            convertQueryOutputs(*q.left, t, columns);
            convertQueryOutputs(*q.right, t, columns);
            return;
        }
        for (size_t i = 0; i < q.select->items.size() && i < columns.size(); ++i) {
            ExprPtr& e = q.select->items[i].expr;
            e = convertTo(std::move(e), t.columns[size_t(columns[i])].type);
        }
    }

    void update(Statement& st)
    {
        tableItem(*st.target);
        Scope scope;
        scope.items.push_back(st.target.get());
        scope.usingNames.emplace_back();
        // Each SET value sees the target's columns, so SET a = a + 1 reads the old row. It is then
        // converted to the assigned column's type.
        for (Assignment& a : st.assignments) {
            a.column = columnIndex(*st.target, a.columnName, -1);
            if (a.column < 0)
                throw Error(QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedForMessage({a.columnName})));
            value(a.value, scope, Place{false, false, false, false, "SET"});
            a.value = convertTo(std::move(a.value), st.target->columns[size_t(a.column)].type);
        }
        if (st.where)
            condition(st.where, scope, Place{false, false, false, false, "WHERE"});
    }

    // A value stored into a column of type `to`: Oracle converts it, or refuses.
    void assignable(const Type& to, const Type& from, int offset)
    {
        // A NULL on either side always passes. Text into DATE or NUMBER is not refused here; its
        // conversion happens at run time.
        if (from.isNull() || to.isNull())
            return;
        if (to.isDate() && from.isNumber())
            inconsistent(TypeKind::Date, TypeKind::Number, offset);
        if (to.isNumber() && from.isDate())
            inconsistent(TypeKind::Number, TypeKind::Date, offset);
    }

    // A value stored into a column: converted to its type, then to what the
    // column holds (CHAR padded, NUMBER(p,s) rounded, lengths checked). A
    // column whose declared type always fits the target needs none of it (the
    // report copies keys and codes between columns of one kind).
    ExprPtr convertTo(ExprPtr e, const Type& to)
    {
        // The source type is kept before conversion, because the fit tests below compare the
        // original column's declared type.
        const Type from = e->type;
        const bool column = e->kind == ExprKind::Column;
        switch (to.kind) {
        case TypeKind::Number: {
            e = toNumberPtr(std::move(e));
            // Example: a NUMBER(5,2) column stored into NUMBER(8,3) fits (scale 2 <= 3, integer
            // digits 3 <= 5) and is left bare. Into NUMBER(4,2) it does not fit (3 > 2) and gets
            // StoreNumber. A target without precision never gets StoreNumber.
            const bool fits = column && from.isNumber() && from.precision > 0 && from.scale >= 0
                              && from.scale <= to.scale && from.precision - from.scale <= to.precision - to.scale;
            return to.precision > 0 && !fits ? conversion(std::move(e), Conversion::StoreNumber, to) : std::move(e);
        }
        case TypeKind::Date:
            // DATE targets need no store step beyond the text-to-date conversion.
            return toDatePtr(std::move(e));
        case TypeKind::Char: {
            e = toTextPtr(std::move(e));
            // A CHAR target is satisfied without padding only by a CHAR column of exactly the same
            // length.
            const bool fits = column && from.kind == TypeKind::Char && from.length == to.length;
            return to.length > 0 && !fits ? conversion(std::move(e), Conversion::StoreChar, to) : std::move(e);
        }
        case TypeKind::Varchar2: {
            e = toTextPtr(std::move(e));
            // A VARCHAR2 target is satisfied by any text column with a known length no longer than
            // the target's, such as VARCHAR2(10) into VARCHAR2(20).
            const bool fits = column && from.isText() && from.length > 0 && from.length <= to.length;
            return to.length > 0 && !fits ? conversion(std::move(e), Conversion::StoreVarchar2, to) : std::move(e);
        }
        default:
            // ROWID, BOOLEAN and NULL targets get no conversion.
            return e;
        }
    }

    // --- FROM items ---------------------------------------------------------
    void tableItem(FromItem& item)
    {
        const QString& name = item.tableName;
        // DUAL, unqualified or qualified by SYS or PUBLIC, is built in with one DUMMY VARCHAR2(1)
        // column and is never looked up in the catalog.
        if (name == u"DUAL" && (item.schema.isEmpty() || item.schema == u"SYS" || item.schema == u"PUBLIC")) {
            item.kind = FromItem::Kind::Dual;
            item.columns = {{QStringLiteral("DUMMY"), Type::varchar2(1)}};
            return;
        }
        const CatalogTable* t = m_catalog.table(item.schema, name);
        if (!t) {
            // The message shows the name as written, with its schema when one was given.
            const QString shown = item.schema.isEmpty() ? quotedForMessage({name}) : quotedForMessage({item.schema, name});
            throw Error(QStringLiteral("ORA-00942: table or view does not exist: %1").arg(shown));
        }
        item.table = t;
        // The catalog's columns are copied onto the item, so every later step reads tables and
        // inline views through item.columns alike.
        item.columns.clear();
        for (const CatalogColumn& c : t->columns)
            item.columns.push_back({c.name, c.type});
    }

    // The index of column `name` in an item, -1 when absent; ORA-00918 when the
    // item offers it twice.
    static int columnIndex(const FromItem& item, const QString& name, int offset)
    {
        // Every column is scanned rather than stopping at the first match, so a name an inline
        // view offers twice is caught as ambiguous.
        int found = -1;
        for (int i = 0; i < int(item.columns.size()); ++i)
            if (item.columns[size_t(i)].name == name) {
                if (found >= 0)
                    throw Error(QStringLiteral("ORA-00918: column ambiguously defined: %1").arg(quotedForMessage({name})),
                                offset);
                found = i;
            }
        return found;
    }

    // --- queries ------------------------------------------------------------
    void query(Query& q, Scope* outer)
    {
        // A set operation analyses both branches against the same outer scope and then merges
        // their column types. ORDER BY is handled last, once the result columns are known.
        if (q.kind == Query::Kind::Select) {
            select(q, outer);
        } else {
            query(*q.left, outer);
            query(*q.right, outer);
            setOperation(q);
        }
        orderBy(q);
    }

    void setOperation(Query& q)
    {
        const auto& l = q.left->columns;
        const auto& r = q.right->columns;
        // Both branches must yield the same number of columns; the result takes the left branch's
        // column names.
        if (l.size() != r.size())
            throw Error(QStringLiteral("ORA-01789: query block has incorrect number of result columns"));
        q.columns = l;
        for (size_t i = 0; i < l.size(); ++i) {
            const Type& a = l[i].type;
            const Type& b = r[i].type;
            Type out = a;
            // A NULL column takes the other side's type; NULL with NULL stays NULL.
            if (a.isNull()) {
                out = b;
            } else if (!b.isNull()) {
                if (group(a.kind) != group(b.kind))
                    throw Error(QStringLiteral("ORA-01790: expression must have same datatype as corresponding "
                                               "expression (column %1: %2 and %3)")
                                    .arg(i + 1)
                                    .arg(groupName(a.kind), groupName(b.kind)));
                // Text results stay CHAR only when both sides are CHAR of one length. Otherwise
                // they become VARCHAR2 of the larger length, or unbounded (0) when either length
                // is unknown. Example: CHAR(3) with VARCHAR2(5) gives VARCHAR2(5).
                if (a.isText())
                    out = (a.kind == TypeKind::Char && b.kind == TypeKind::Char && a.length == b.length)
                        ? a
                        : Type::varchar2(a.length && b.length ? std::max(a.length, b.length) : 0);
                else if (a.isNumber() && (a.precision != b.precision || a.scale != b.scale))
                    out = Type::number();
            }
            q.columns[i].type = out;
        }
    }

    void select(Query& q, Scope* outer)
    {
        Select& s = *q.select;
        Scope scope;
        scope.parent = outer;
        // FROM comes first, so WHERE, GROUP BY, the select list and ORDER BY can see its items.
        fromClause(s, scope, outer);

        Place wherePlace{false, false, true, false, "WHERE"};
        // ROWNUM conjuncts are taken out before the WHERE is typed, because the WHERE place does
        // not allow ROWNUM as a value. Removing them may leave no WHERE at all, hence the second
        // test.
        if (s.where) {
            takeRowLimit(s);
        }
        if (s.where) {
            condition(s.where, scope, wherePlace);
            // The (+) rewrite runs after typing, once the marked names have been resolved to their
            // FROM items.
            outerJoins(s, scope);
        }
        for (ExprPtr& g : s.groupBy)
            value(g, scope, Place{false, false, false, false, "GROUP BY"});

        // Select list: stars expanded in place.
        std::vector<SelectItem> items;
        for (SelectItem& item : s.items) {
            if (item.star) {
                expandStar(item, scope, items);
                continue;
            }
            // Only an unaliased plain name gets the resolved column's name (or ROWID) as its
            // result name: t.CODE is shown as CODE. Other items keep the name they already carry.
            const bool bareName = item.expr->kind == ExprKind::Name && !item.aliased;
            value(item.expr, scope, Place{true, true, false, true, "select list"});
            if (bareName && item.expr->kind == ExprKind::Column)
                item.name = item.expr->source->columns[size_t(item.expr->column)].name;
            else if (bareName && item.expr->kind == ExprKind::Rowid)
                item.name = QStringLiteral("ROWID");
            items.push_back(std::move(item));
        }
        s.items = std::move(items);
        // HAVING allows group functions but not windows or ROWNUM.
        if (s.having)
            condition(s.having, scope, Place{true, false, false, false, "HAVING"});

        // The result columns follow the expanded select list, names and types, and setOperation
        // and enclosing views read them.
        q.columns.clear();
        for (const SelectItem& item : s.items)
            q.columns.push_back({item.name, item.expr->type});

        // ORDER BY of a query block sees its FROM items and its select list.
        for (OrderItem& o : q.orderBy)
            resolveOrderItem(q, o, scope);

        // Grouping is checked after ORDER BY has been resolved, so ORDER BY expressions that did
        // not become positions are checked as well.
        grouping(q, scope);
        rowLimitOrder(q);
    }

    // SELECT ... FROM (SELECT ... ORDER BY ...) WHERE ROWNUM <= n: ROWNUM
    // counts the view's rows in the view's order, so the first n of that order
    // are the answer; the block sorts by the view's keys before it limits.
    void rowLimitOrder(Query& q)
    {
        Select& s = *q.select;
        // The keys are lifted only when nothing else in the block decides which rows come first:
        // no ORDER BY of its own, a single FROM item, no WHERE left beside the limit, and no
        // grouping or DISTINCT.
        if (!s.rowLimit || !q.orderBy.empty() || s.from.size() != 1 || s.where || !s.groupBy.empty() || s.having
            || s.distinct)
            return;
        FromItem* view = s.from.front().item.get();
        if (view->kind != FromItem::Kind::Query || view->query->orderBy.empty())
            return;
        // Every view key must already be a position. A key left as an expression is not a column
        // of the view and cannot be named from outside.
        for (const OrderItem& o : view->query->orderBy)
            if (o.position <= 0)
                return;
        for (const OrderItem& o : view->query->orderBy) {
            OrderItem lifted;
            // Each position becomes a reference to the view's column, keeping direction, NULL
            // placement and the tie-break flag. Example: FROM (SELECT a, b ... ORDER BY 2 DESC)
            // WHERE ROWNUM <= 5 sorts the outer block by the view's b descending, then by its tie
            // breaks.
            lifted.expr = columnRef(view, o.position - 1, -1);
            lifted.descending = o.descending;
            lifted.nullsFirst = o.nullsFirst;
            lifted.tieBreak = o.tieBreak;
            q.orderBy.push_back(std::move(lifted));
        }
    }

    void fromClause(Select& s, Scope& scope, Scope* outer)
    {
        (void)outer;
        for (Join& j : s.from) {
            FromItem& item = *j.item;
            if (item.kind == FromItem::Kind::Query) {
                // An inline view sees no other FROM item and no enclosing query.
                query(*item.query, nullptr);
                item.columns = item.query->columns;
                // Unaliased views get generated names V$1, V$2, ..., counted across the whole
                // script by m_views.
                if (!item.aliased)
                    item.name = QStringLiteral("V$%1").arg(++m_views);
            } else {
                tableItem(item);
            }
            scope.items.push_back(&item);
            scope.usingNames.emplace_back();
            if (!j.usingColumns.isEmpty()) {
                // A USING column must exist in the new item and in some earlier item; the search
                // stops at the leftmost earlier item that has it. It is recorded for the new item
                // so that resolveColumn accepts the shared name unqualified.
                for (const QString& c : j.usingColumns) {
                    const int right = columnIndex(item, c, -1);
                    int left = -1;
                    for (size_t k = 0; k + 1 < scope.items.size() && left < 0; ++k)
                        left = columnIndex(*scope.items[k], c, -1);
                    if (right < 0 || left < 0)
                        throw Error(QStringLiteral("ORA-00904: %1: invalid identifier (USING)").arg(quotedForMessage({c})));
                    scope.usingNames.back() << c;
                }
            }
            // ON is typed when its item is added, so it sees this item and those before it but not
            // later ones.
            if (j.on)
                condition(j.on, scope, Place{false, false, false, false, "ON"});
        }
    }

    // WHERE ROWNUM <= n (or < n, = 1) as a conjunct of the WHERE clause: the
    // block returns at most that many rows; ROWNUM > k, >= k, = k against a
    // number written in the statement return all rows or none. Any other use of
    // ROWNUM in WHERE is refused (its meaning depends on the order rows are
    // produced in).
    void takeRowLimit(Select& s)
    {
        std::vector<ExprPtr> conjuncts;
        // The WHERE is split into its AND conjuncts. Each ROWNUM conjunct is consumed, and the
        // rest are joined back at the end.
        detail::splitAnd(std::move(s.where), conjuncts);
        std::vector<ExprPtr> kept;
        for (ExprPtr& c : conjuncts) {
            auto isRownum = [](const ExprPtr& e) {
                return e->kind == ExprKind::Name && e->path.size() == 1 && e->path.front() == u"ROWNUM";
            };
            if (c->kind == ExprKind::Binary && (isRownum(c->args[0]) || isRownum(c->args[1]))) {
                Op op = c->op;
                const bool rownumLeft = isRownum(c->args[0]);
                ExprPtr bound = rownumLeft ? std::move(c->args[1]) : std::move(c->args[0]);
                // With ROWNUM on the right, the operator is mirrored, so the code below only ever
                // reads ROWNUM op bound.
                if (!rownumLeft) {
                    // n >= ROWNUM is ROWNUM <= n
                    switch (op) {
                    case Op::Ge: op = Op::Le; break;
                    case Op::Gt: op = Op::Lt; break;
                    case Op::Le: op = Op::Ge; break;
                    case Op::Lt: op = Op::Gt; break;
                    default: break;
                    }
                }
                // A second ROWNUM conjunct in the same block is refused, whatever its operator.
                if (s.rowLimit)
                    throw Error(QStringLiteral("ORA-00904: \"ROWNUM\": one ROWNUM limit per query block"), c->offset);
                Scope none;
                if (op == Op::Le || op == Op::Lt) {
                    // The bound is typed with no scope, so it must be a constant, a parameter or
                    // an expression of these; a column name raises ORA-00904.
                    value(bound, none, Place{});
                    bound = toNumberPtr(std::move(bound));
                    // Example: ROWNUM < 10 becomes a limit of 10 - 1, that is, nine rows.
                    if (op == Op::Lt) {
                        auto minusOne = std::make_unique<Expr>();
                        minusOne->kind = ExprKind::Literal;
                        minusOne->type = Type::number();
                        minusOne->text = QStringLiteral("1");
                        auto e = std::make_unique<Expr>();
                        e->kind = ExprKind::Binary;
                        e->op = Op::Subtract;
                        e->type = Type::number();
                        e->args.push_back(std::move(bound));
                        e->args.push_back(std::move(minusOne));
                        bound = std::move(e);
                    }
                    s.rowLimit = std::move(bound);
                    continue;
                }
                // Only a literal written exactly as 1 is taken here. ROWNUM = 2 falls through to
                // the all-or-none test below.
                if (op == Op::Eq && bound->kind == ExprKind::Literal && bound->text == u"1") {
                    bound->type = Type::number();
                    s.rowLimit = std::move(bound);
                    continue;
                }
                // ROWNUM counts only the rows that pass: the first row is number 1,
                // so ROWNUM > k, ROWNUM >= k and ROWNUM = k hold for every row when
                // row 1 passes, and for none when it does not.
                bool ok = false;
                // k is read only from a number literal. For a parameter or an expression ok stays
                // false, and the ROWNUM conjunct is refused at the end.
                const double k = bound->kind == ExprKind::Literal && bound->type.kind == TypeKind::Number
                                     ? bound->text.toDouble(&ok)
                                     : 0;
                if (ok && (op == Op::Gt || op == Op::Ge || op == Op::Eq)) {
                    // Example: ROWNUM > 0 lets row 1 pass, so the conjunct is dropped and every
                    // row returns. ROWNUM >= 2 does not let row 1 pass, so the limit becomes 0 and
                    // no row returns. ROWNUM = 3 also gives 0, while ROWNUM = 1.0 gives a limit of
                    // 1.
                    const bool firstPasses = op == Op::Gt ? 1 > k : op == Op::Ge ? 1 >= k : k == 1;
                    if (op == Op::Eq || !firstPasses) {
                        // ROWNUM = 1 is one row; the others none.
                        bound->text = firstPasses ? QStringLiteral("1") : QStringLiteral("0");
                        s.rowLimit = std::move(bound);
                    }
                    continue;
                }
                throw Error(QStringLiteral("ORA-00904: \"ROWNUM\": only ROWNUM <= n, ROWNUM < n and ROWNUM = 1 "
                                           "limit the rows of a query block"),
                            c->offset);
            }
            kept.push_back(std::move(c));
        }
        s.where = detail::joinAnd(std::move(kept));
    }

    void expandStar(SelectItem& star, Scope& scope, std::vector<SelectItem>& out)
    {
        // Duplicate names inside one item are refused while it is expanded; the same name in two
        // different items is allowed.
        auto add = [&](FromItem* item) {
            for (int i = 0; i < int(item->columns.size()); ++i) {
                const QString& n = item->columns[size_t(i)].name;
                for (int k = 0; k < i; ++k)
                    if (item->columns[size_t(k)].name == n)
                        throw Error(QStringLiteral("ORA-00918: column ambiguously defined: %1").arg(quotedForMessage({n})));
                SelectItem s;
                s.expr = columnRef(item, i, -1);
                s.name = n;
                out.push_back(std::move(s));
            }
        };
        // A bare * expands every visible item of this block, left to right. A qualified star
        // expands only its item, searched in this block alone.
        if (star.starPath.isEmpty()) {
            for (FromItem* item : scope.items)
                add(item);
            return;
        }
        FromItem* item = findItem(scope, star.starPath, false);
        if (!item)
            throw Error(QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedForMessage(star.starPath)));
        add(item);
    }

    // The FROM item a qualifier names in this scope only (`onlyHere`) or in
    // the enclosing ones too.
    FromItem* findItem(Scope& scope, const QStringList& qualifier, bool searchOuter, Scope** where = nullptr)
    {
        // A one-part qualifier matches an item's name, whether alias or table name. A two-part
        // SCHEMA.TABLE qualifier matches only unaliased tables. Two matches in one scope are
        // ambiguous. The search stops at the innermost scope with a match, and that scope is
        // reported through where.
        for (Scope* s = &scope; s; s = searchOuter ? s->parent : nullptr) {
            FromItem* found = nullptr;
            for (FromItem* item : s->items) {
                bool match = false;
                if (qualifier.size() == 1)
                    match = item->name == qualifier[0];
                else if (qualifier.size() == 2)
                    match = !item->aliased && item->kind != FromItem::Kind::Query && item->schema == qualifier[0]
                        && item->tableName == qualifier[1];
                if (match) {
                    if (found)
                        throw Error(QStringLiteral("ORA-00918: column ambiguously defined: %1")
                                        .arg(quotedForMessage(qualifier)));
                    found = item;
                }
            }
            if (found) {
                if (where)
                    *where = s;
                return found;
            }
        }
        return nullptr;
    }

    ExprPtr columnRef(FromItem* item, int column, int offset)
    {
        // The column's name and type are copied onto the node, so later steps need not look back
        // into the item.
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Column;
        e->source = item;
        e->column = column;
        e->name = item->columns[size_t(column)].name;
        e->type = item->columns[size_t(column)].type;
        e->offset = offset;
        return e;
    }

    // --- ORDER BY -----------------------------------------------------------
    void resolveOrderItem(Query& q, OrderItem& o, Scope& scope)
    {
        Expr& e = *o.expr;
        // A number literal is a 1-based select-list position. Example: ORDER BY 3 over two columns
        // gives ORA-01785, and so does ORDER BY 1.5, which toInt rejects.
        if (e.kind == ExprKind::Literal && e.type.isNumber()) {
            bool ok = false;
            const int n = e.text.toInt(&ok);
            if (!ok || n < 1 || n > int(q.columns.size()))
                throw Error(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"),
                            e.offset);
            o.position = n;
            o.expr.reset();
            return;
        }
        // A single name equal to an alias in the select list sorts by that item. Only aliased
        // items count, and two items with the alias raise ORA-00960.
        if (e.kind == ExprKind::Name && e.path.size() == 1) {
            int found = -1;
            for (int i = 0; i < int(q.select->items.size()); ++i)
                if (q.select->items[size_t(i)].aliased && q.select->items[size_t(i)].name == e.path[0]) {
                    if (found >= 0)
                        throw Error(QStringLiteral("ORA-00960: ambiguous column naming in select list: %1")
                                        .arg(quotedForMessage(e.path)),
                                    e.offset);
                    found = i;
                }
            if (found >= 0) {
                o.position = found + 1;
                o.expr.reset();
                return;
            }
        }
        // Resolving may replace the item's node: the error below points at
        // where the item was written, kept before.
        const int offset = e.offset;
        // Any other key is typed in the block's scope with aggregates and windows allowed but not
        // ROWNUM.
        value(o.expr, scope, Place{true, true, false, false, "ORDER BY"});
        // An expression that is a select-list item sorts by that item.
        for (int i = 0; i < int(q.select->items.size()); ++i)
            if (sameExpr(*o.expr, *q.select->items[size_t(i)].expr)) {
                o.position = i + 1;
                o.expr.reset();
                return;
            }
        // Under DISTINCT a sort key must be a selected item. Without DISTINCT it stays an
        // expression key.
        if (q.select->distinct)
            throw Error(QStringLiteral("ORA-01791: not a SELECTed expression"), offset);
    }

    void orderBy(Query& q)
    {
        if (q.orderBy.empty())
            return;
        // A set operation's keys are matched only against its result columns: a number literal is
        // a position, and a name is compared by its last part with the first column of that name.
        // Example: ORDER BY t.CODE matches column CODE.
        if (q.kind != Query::Kind::Select) {
            for (OrderItem& o : q.orderBy) {
                if (o.position > 0)
                    continue;
                Expr& e = *o.expr;
                int position = 0;
                if (e.kind == ExprKind::Literal && e.type.isNumber()) {
                    bool ok = false;
                    position = e.text.toInt(&ok);
                    if (!ok || position < 1 || position > int(q.columns.size()))
                        position = 0;
                } else if (e.kind == ExprKind::Name) {
                    for (int i = 0; i < int(q.columns.size()) && position == 0; ++i)
                        if (q.columns[size_t(i)].name == e.path.back())
                            position = i + 1;
                }
                if (position == 0)
                    throw Error(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"),
                                e.offset);
                o.position = position;
                o.expr.reset();
            }
        }
        // Tie breaks are added for every query with an ORDER BY, including views and set
        // operations.
        addTieBreaks(q);
    }

    // Rows that tie on the ORDER BY sort by the remaining select-list items,
    // left to right, ascending with NULLs last, so every engine gives the same
    // order (identical rows tie on everything and print alike).
    static void addTieBreaks(Query& q)
    {
        // A result column is used when a key names its position or, for a select block, when an
        // expression key equals its select item.
        std::vector<bool> used(q.columns.size(), false);
        for (const OrderItem& o : q.orderBy) {
            if (o.position > 0)
                used[size_t(o.position - 1)] = true;
            else if (q.kind == Query::Kind::Select)
                for (size_t i = 0; i < q.select->items.size(); ++i)
                    if (sameExpr(*o.expr, *q.select->items[i].expr))
                        used[i] = true;
        }
        for (size_t i = 0; i < q.columns.size(); ++i) {
            // ROWID columns are never used to break ties.
            if (used[i] || q.columns[i].type.kind == TypeKind::Rowid)
                continue;
            // ROWNUM follows the order; it cannot also break its ties.
            if (q.kind == Query::Kind::Select) {
                bool rownum = false;
                detail::visit(*q.select->items[i].expr,
                              [&](const Expr& x) { rownum = rownum || x.kind == ExprKind::Rownum; });
                if (rownum)
                    continue;
            }
            // Example: SELECT a, b, c ... ORDER BY b ends with the keys b, a, c, the last two
            // marked tieBreak.
            OrderItem t;
            t.position = int(i) + 1;
            t.tieBreak = true;
            q.orderBy.push_back(std::move(t));
        }
    }

    // --- grouping -----------------------------------------------------------
    void grouping(Query& q, Scope& scope)
    {
        Select& s = *q.select;
        // A block is grouped when it has GROUP BY or HAVING, or when an aggregate appears in the
        // select list or in an ORDER BY expression. Only then is every expression checked.
        bool aggregated = !s.groupBy.empty() || s.having != nullptr;
        for (const SelectItem& item : s.items)
            aggregated = aggregated || detail::hasAggregate(*item.expr);
        for (const OrderItem& o : q.orderBy)
            aggregated = aggregated || (o.expr && detail::hasAggregate(*o.expr));
        if (!aggregated)
            return;
        // With no GROUP BY, a stray column means the whole block is one group, so it raises
        // ORA-00937 rather than ORA-00979.
        auto check = [&](const Expr& e) { groupedOnly(e, s, scope, s.groupBy.empty()); };
        for (const SelectItem& item : s.items)
            check(*item.expr);
        if (s.having)
            check(*s.having);
        for (const OrderItem& o : q.orderBy)
            if (o.expr)
                check(*o.expr);
    }

    void groupedOnly(const Expr& e, const Select& s, Scope& scope, bool noGroupBy)
    {
        // A node equal to a GROUP BY expression is accepted whole, without looking inside it.
        // Example: GROUP BY a accepts a + 1 but refuses b.
        for (const ExprPtr& g : s.groupBy)
            if (sameExpr(e, *g))
                return;
        // A plain aggregate call is accepted with its arguments, which are evaluated per row. A
        // windowed aggregate is walked instead.
        if (e.kind == ExprKind::Call && !e.window
            && functionInfo(e.function).kind == FunctionClass::Aggregate)
            return;
        // Only columns and ROWIDs of this block's own items are refused. A column of an enclosing
        // block is fixed for the whole block and passes.
        if ((e.kind == ExprKind::Column || e.kind == ExprKind::Rowid) && isOwnItem(scope, e.source))
            throw Error(noGroupBy ? QStringLiteral("ORA-00937: not a single-group group function (%1)").arg(e.name)
                                  : QStringLiteral("ORA-00979: not a GROUP BY expression (%1)").arg(e.name),
                        e.offset);
        for (const ExprPtr& a : e.args)
            if (a)
                groupedOnly(*a, s, scope, noGroupBy);
        if (e.operand)
            groupedOnly(*e.operand, s, scope, noGroupBy);
        if (e.otherwise)
            groupedOnly(*e.otherwise, s, scope, noGroupBy);
        if (e.window) {
            for (const ExprPtr& p : e.window->partitionBy)
                groupedOnly(*p, s, scope, noGroupBy);
            for (const OrderItem& o : e.window->orderBy)
                if (o.expr)
                    groupedOnly(*o.expr, s, scope, noGroupBy);
        }
    }

    static bool isOwnItem(const Scope& scope, const FromItem* item)
    {
        return std::find(scope.items.begin(), scope.items.end(), item) != scope.items.end();
    }

    // --- Oracle's (+) outer joins -------------------------------------------
    void outerJoins(Select& s, Scope& scope)
    {
        // Each (+) conjunct is moved into the ON of the one item it marks, that item joins as
        // LEFT, and the FROM list is reordered so that every optional item follows all the items
        // its conditions name.
        if (!detail::hasOuterJoinMark(*s.where))
            return;
        // (+) is allowed only when every join is a comma join.
        for (const Join& j : s.from)
            if (j.kind != JoinKind::First && j.kind != JoinKind::Comma)
                throw Error(QStringLiteral("ORA-25156: old style outer join (+) cannot be used with ANSI joins"));
        std::vector<ExprPtr> conjuncts;
        detail::splitAnd(std::move(s.where), conjuncts);
        std::vector<ExprPtr> kept;
        std::map<const FromItem*, std::vector<ExprPtr>> onOf;          // optional item -> its join conditions
        std::map<const FromItem*, std::set<const FromItem*>> preserved; // optional item -> items it joins to
        for (ExprPtr& c : conjuncts) {
            std::set<const FromItem*> marked, plain;
            // outerJoinItems sorts the items a conjunct references into those marked with (+) and
            // those not marked.
            detail::outerJoinItems(*c, scope.items, marked, plain);
            if (marked.empty()) {
                kept.push_back(std::move(c));
                continue;
            }
            if (marked.size() > 1)
                throw Error(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"), c->offset);
            const FromItem* optional = *marked.begin();
            // An optional item never depends on itself, even when the conjunct also names its
            // unmarked columns.
            plain.erase(optional);
            preserved[optional].insert(plain.begin(), plain.end());
            detail::clearOuterJoinMarks(*c);
            onOf[optional].push_back(std::move(c));
        }
        // Order: the preserved items first (as written), then each optional
        // item after every item it joins to.
        std::vector<Join> steps;
        std::vector<Join> optional;
        // Items with no (+) conditions stay in their written order and lead the list.
        for (Join& j : s.from) {
            if (onOf.count(j.item.get()))
                optional.push_back(std::move(j));
            else
                steps.push_back(std::move(j));
        }
        // When every item is optional, nothing can be preserved, and ORA-01416 is raised.
        if (steps.empty())
            throw Error(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
        auto placed = [&](const FromItem* item) {
            for (const Join& j : steps)
                if (j.item.get() == item)
                    return true;
            return false;
        };
        // Each pass places the first optional item whose dependencies are all placed. A pass that
        // places none means a cycle such as a.x(+) = b.x AND b.y(+) = a.y. Example: FROM a, b, c
        // WHERE a.x = b.x(+) AND b.y = c.y(+) gives a, then b LEFT, then c LEFT.
        while (!optional.empty()) {
            bool progress = false;
            for (auto it = optional.begin(); it != optional.end(); ++it) {
                const auto& needs = preserved[it->item.get()];
                if (!std::all_of(needs.begin(), needs.end(), placed))
                    continue;
                Join j = std::move(*it);
                optional.erase(it);
                j.kind = JoinKind::Left;
                j.on = detail::joinAnd(std::move(onOf[j.item.get()]));
                steps.push_back(std::move(j));
                progress = true;
                break;
            }
            if (!progress)
                throw Error(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
        }
        // The new first step becomes First, and a former First moved later becomes a Comma join.
        steps.front().kind = JoinKind::First;
        for (size_t i = 1; i < steps.size(); ++i)
            if (steps[i].kind == JoinKind::First)
                steps[i].kind = JoinKind::Comma;
        s.from = std::move(steps);
        // The scope follows the new order, so star expansion, which runs after this, lists the
        // columns in the reordered sequence.
        scope.items.clear();
        for (Join& j : s.from)
            scope.items.push_back(j.item.get());
        s.where = detail::joinAnd(std::move(kept));
    }

    // --- expressions --------------------------------------------------------
    void condition(ExprPtr& e, Scope& scope, const Place& place)
    {
        // Types the expression first, then requires a Boolean. The message names the clause from
        // the place.
        expr(e, scope, place);
        if (e->type.kind != TypeKind::Boolean)
            throw Error(QStringLiteral("ORA-00920: invalid relational operator (a value stands where a condition "
                                       "is expected in %1)")
                            .arg(QLatin1String(place.clause)),
                        e->offset);
    }

    void value(ExprPtr& e, Scope& scope, const Place& place)
    {
        // The mirror of condition: a Boolean where a value belongs raises ORA-00907.
        expr(e, scope, place);
        if (e->type.kind == TypeKind::Boolean)
            throw Error(QStringLiteral("ORA-00907: missing right parenthesis (a condition stands where a value is "
                                       "expected in %1)")
                            .arg(QLatin1String(place.clause)),
                        e->offset);
    }

    void expr(ExprPtr& e, Scope& scope, const Place& place)
    {
        Expr& x = *e;
        switch (x.kind) {
        case ExprKind::Literal:
            return;
        case ExprKind::Parameter:
            // A parameter without a known type is typed NULL and takes its type later from what it
            // meets. Every occurrence is recorded, in order.
            x.type = m_parameters.value(x.name, Type::null());
            m_parameterOrder << x.name;
            return;
        case ExprKind::Name:
            name(e, scope, place);
            return;
        case ExprKind::Unary:
            if (x.op == Op::Not) {
                condition(x.args[0], scope, place);
                x.type = {TypeKind::Boolean};
            } else {
                // Unary minus and plus refuse a DATE and convert text operands to NUMBER.
                value(x.args[0], scope, place);
                if (x.args[0]->type.isDate())
                    inconsistent(TypeKind::Number, TypeKind::Date, x.offset);
                toNumber(x.args[0]);
                x.type = Type::number();
            }
            return;
        case ExprKind::Binary:
            binary(x, scope, place);
            return;
        case ExprKind::IsNull:
            value(x.args[0], scope, place);
            x.type = {TypeKind::Boolean};
            return;
        case ExprKind::Between:
            for (ExprPtr& a : x.args)
                value(a, scope, place);
            // BETWEEN converts the operand against each bound the same way as a two-sided
            // comparison.
            x.comparison = compare(x.args[0], x.args[1], x.offset);
            if (compare(x.args[0], x.args[2], x.offset) != x.comparison)
                x.comparison = compare(x.args[0], x.args[1], x.offset);
            x.type = {TypeKind::Boolean};
            return;
        case ExprKind::Like:
            // Every LIKE operand, the pattern included, becomes text.
            for (ExprPtr& a : x.args) {
                value(a, scope, place);
                toText(a);
            }
            x.type = {TypeKind::Boolean};
            return;
        case ExprKind::InList: {
            value(x.args[0], scope, place);
            Comparison c = Comparison::None;
            for (size_t i = 1; i < x.args.size(); ++i) {
                value(x.args[i], scope, place);
                const Comparison ci = compare(x.args[0], x.args[i], x.offset);
                // The first kind other than PaddedText sticks. PaddedText survives only when every
                // element compares padded: a CHAR(3) column IN (CHAR(5) a, CHAR(4) b) stays
                // PaddedText.
                c = c == Comparison::None || c == Comparison::PaddedText ? ci : c;
            }
            x.comparison = c;
            x.type = {TypeKind::Boolean};
            return;
        }
        case ExprKind::InQuery: {
            for (ExprPtr& a : x.args)
                value(a, scope, place);
            query(*x.query, &scope);
            // The number of left-hand values must equal the subquery's column count.
            if (x.query->columns.size() != x.args.size())
                throw Error(x.query->columns.size() > x.args.size() ? QStringLiteral("ORA-00913: too many values")
                                                                    : QStringLiteral("ORA-00947: not enough values"),
                            x.offset);
            // Each left value is converted against its subquery column; x.comparison ends with the
            // last column's kind.
            for (size_t i = 0; i < x.args.size(); ++i)
                x.comparison = compareWithQuery(x.args[i], *x.query, int(i), x.offset);
            x.type = {TypeKind::Boolean};
            return;
        }
        case ExprKind::Exists:
            query(*x.query, &scope);
            x.type = {TypeKind::Boolean};
            return;
        case ExprKind::Subquery:
            query(*x.query, &scope);
            if (x.query->columns.size() != 1)
                throw Error(QStringLiteral("ORA-00913: too many values (a scalar subquery returns one column)"), x.offset);
            x.type = x.query->columns.front().type;
            return;
        case ExprKind::Case:
            caseExpression(x, scope, place);
            return;
        case ExprKind::Call:
            call(e, scope, place);
            return;
        case ExprKind::Row:
            // A parenthesised list of values reaching here is not before IN (subquery), where it
            // would be held as args.
            throw Error(QStringLiteral("ORA-00920: a list of values stands only before IN (subquery)"), x.offset);
        case ExprKind::Column:
        case ExprKind::Rowid:
        case ExprKind::Rownum:
        case ExprKind::Convert:
            return;   // already analysed (a star's expansion, a conversion)
        }
    }

    void name(ExprPtr& e, Scope& scope, const Place& place)
    {
        const QStringList path = e->path;
        const int at = e->offset;
        const bool mark = e->outerJoinMark;
        // The (+) mark is checked first, outside WHERE, whatever the name turns out to be.
        if (mark && !place.outerJoin)
            throw Error(QStringLiteral("ORA-01719: outer join operator (+) not allowed here (%1)").arg(QLatin1String(place.clause)), at);
        // A column: name, item.name, schema.table.name.
        if (ExprPtr c = resolveColumn(path, scope, at)) {
            c->outerJoinMark = mark;
            e = std::move(c);
            return;
        }
        // A (+) marks only columns; on any other name it is an invalid identifier.
        if (mark)
            throw Error(QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedForMessage(path)), at);
        if (path.size() == 1) {
            const QString& n = path[0];
            if (n == u"SYSDATE" || n == u"USER") {
                e->kind = ExprKind::Call;
                e->function = n == u"SYSDATE" ? FunctionId::Sysdate : FunctionId::User;
                e->type = n == u"SYSDATE" ? Type::date() : Type::varchar2(128);
                e->path.clear();
                return;
            }
            if (n == u"ROWNUM") {
                if (!place.rownum)
                    throw Error(QStringLiteral("ORA-00904: \"ROWNUM\": ROWNUM stands in a select list or as a WHERE "
                                               "limit (ROWNUM <= n)"),
                                at);
                e->kind = ExprKind::Rownum;
                e->type = Type::number();
                e->path.clear();
                return;
            }
            if (n == u"ROWID") {
                // A bare ROWID needs exactly one FROM item, and that item must be a table.
                if (scope.items.size() != 1 || scope.items.front()->kind != FromItem::Kind::Table)
                    throw Error(QStringLiteral("ORA-00918: column ambiguously defined: \"ROWID\" (name its table)"), at);
                e->kind = ExprKind::Rowid;
                e->source = scope.items.front();
                e->type = {TypeKind::Rowid};
                e->path.clear();
                return;
            }
            if (n == u"LEVEL" || n == u"UID")
                throw Error(QStringLiteral("ORA-00904: \"%1\": invalid identifier (not supported)").arg(n), at);
        }
        // qualifier.ROWID searches enclosing blocks too, and only a table item has one; otherwise
        // the path falls through to the routines and then to ORA-00904.
        if (path.size() == 2 && path[1] == u"ROWID") {
            FromItem* item = findItem(scope, {path[0]}, true);
            if (item && item->kind == FromItem::Kind::Table) {
                e->kind = ExprKind::Rowid;
                e->source = item;
                e->type = {TypeKind::Rowid};
                e->path.clear();
                return;
            }
        }
        // A function without parentheses: a package member or schema function.
        if (const Routine* r = findRoutine(path)) {
            e->kind = ExprKind::Call;
            call(e, scope, place);
            (void)r;
            return;
        }
        throw Error(QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedForMessage(path)), at);
    }

    ExprPtr resolveColumn(const QStringList& path, Scope& scope, int at)
    {
        // A one-part name searches scopes outward and stops at the first scope that has it. Within
        // a scope a second match is ambiguous, unless the name is a USING column of the later
        // item.
        if (path.size() == 1) {
            for (Scope* s = &scope; s; s = s->parent) {
                FromItem* found = nullptr;
                int column = -1;
                for (size_t k = 0; k < s->items.size(); ++k) {
                    FromItem* item = s->items[k];
                    const int i = columnIndex(*item, path[0], at);
                    if (i < 0)
                        continue;
                    if (found) {
                        // A USING column is one column, whichever side names it.
                        if (s->usingNames[k].contains(path[0]))
                            continue;
                        throw Error(QStringLiteral("ORA-00918: column ambiguously defined: %1").arg(quotedForMessage(path)), at);
                    }
                    found = item;
                    column = i;
                }
                if (found)
                    return columnRef(found, column, at);
            }
            return nullptr;
        }
        // Two- and three-part names split into the qualifier and the column; the qualifier is
        // found in this or an enclosing scope.
        if (path.size() == 2 || path.size() == 3) {
            const QStringList qualifier = path.mid(0, path.size() - 1);
            if (FromItem* item = findItem(scope, qualifier, true)) {
                const int i = columnIndex(*item, path.back(), at);
                if (i < 0) {
                    // t.ROWID with no ROWID column returns null, so name() treats it as the
                    // pseudocolumn.
                    if (path.back() == u"ROWID")
                        return nullptr;
                    // A found item without the column is an error at once; no other item is tried.
                    throw Error(QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedForMessage(path)), at);
                }
                return columnRef(item, i, at);
            }
        }
        // Null means no column matched, and name() goes on to pseudocolumns and routines.
        return nullptr;
    }

    // --- operators ----------------------------------------------------------
    void binary(Expr& x, Scope& scope, const Place& place)
    {
        switch (x.op) {
        // AND and OR need conditions on both sides; comparisons take values and record how they
        // compare.
        case Op::And:
        case Op::Or:
            condition(x.args[0], scope, place);
            condition(x.args[1], scope, place);
            x.type = {TypeKind::Boolean};
            return;
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge:
            value(x.args[0], scope, place);
            value(x.args[1], scope, place);
            x.comparison = compare(x.args[0], x.args[1], x.offset);
            x.type = {TypeKind::Boolean};
            return;
        case Op::Concat:
            value(x.args[0], scope, place);
            value(x.args[1], scope, place);
            concat(x);
            return;
        // Every other operator is arithmetic.
        default:
            value(x.args[0], scope, place);
            value(x.args[1], scope, place);
            arithmetic(x);
            return;
        }
    }

    void concat(Expr& x)
    {
        // Both sides become text first. Example: NUMBER || CHAR(3) is VARCHAR2(40) || CHAR(3),
        // which gives VARCHAR2(43), while CHAR(2) || CHAR(3) stays CHAR(5). An unknown length (0)
        // on either side makes the result unbounded.
        toText(x.args[0]);
        toText(x.args[1]);
        const Type& a = x.args[0]->type;
        const Type& b = x.args[1]->type;
        if (a.kind == TypeKind::Char && b.kind == TypeKind::Char)
            x.type = Type::character(a.length + b.length);
        else
            x.type = Type::varchar2(a.length && b.length ? a.length + b.length : 0);
    }

    void arithmetic(Expr& x)
    {
        ExprPtr& a = x.args[0];
        ExprPtr& b = x.args[1];
        const bool aDate = a->type.isDate();
        const bool bDate = b->type.isDate();
        switch (x.op) {
        case Op::Add:
            if (aDate && bDate)
                throw Error(QStringLiteral("ORA-00975: date + date not allowed"), x.offset);
            if (aDate || bDate) {
                // number + date is swapped, so AddDays always has the date as its first operand.
                if (bDate)
                    std::swap(a, b);
                toNumber(b);
                x.op = Op::AddDays;
                x.type = Type::date();
                return;
            }
            break;
        case Op::Subtract:
            // date - date is a NUMBER of days. number - date is refused. date - number moves the
            // date back by days.
            if (aDate && bDate) {
                x.op = Op::DaysBetween;
                x.type = Type::number();
                return;
            }
            if (bDate)
                inconsistent(TypeKind::Number, TypeKind::Date, x.offset);
            if (aDate) {
                toNumber(b);
                x.op = Op::SubtractDays;
                x.type = Type::date();
                return;
            }
            break;
        default:
            // Multiplication, division and the other operators refuse dates on either side.
            if (aDate || bDate)
                inconsistent(TypeKind::Number, TypeKind::Date, x.offset);
            break;
        }
        // Text operands get a TextToNumber conversion; a NULL operand is typed NUMBER.
        toNumber(a);
        toNumber(b);
        x.type = Type::number();
    }

    // Converts the operands of a comparison to one type as Oracle does and
    // says how they compare.
    Comparison compare(ExprPtr& a, ExprPtr& b, int offset)
    {
        TypeKind ka = a->type.kind;
        TypeKind kb = b->type.kind;
        // NULL compared with NULL counts as text.
        if (ka == TypeKind::Null && kb == TypeKind::Null)
            return Comparison::Text;
        // A NULL side takes the other side's type before the kinds are compared.
        if (ka == TypeKind::Null) {
            retypeNull(*a, b->type);
            ka = kb;
        } else if (kb == TypeKind::Null) {
            retypeNull(*b, a->type);
            kb = ka;
        }
        if (ka == TypeKind::Rowid || kb == TypeKind::Rowid) {
            // ROWID compares with ROWID or with text; against a NUMBER or DATE it is refused.
            if (group(ka) != group(kb) && !(a->type.isText() || b->type.isText()))
                inconsistent(ka, kb, offset);
            return Comparison::Rowid;
        }
        // NUMBER wins over text, so '10' = n converts '10' to a number. NUMBER against DATE is
        // refused.
        if (ka == TypeKind::Number || kb == TypeKind::Number) {
            if (ka == TypeKind::Date || kb == TypeKind::Date)
                inconsistent(ka == TypeKind::Date ? TypeKind::Date : TypeKind::Number,
                             ka == TypeKind::Date ? TypeKind::Number : TypeKind::Date, offset);
            toNumber(a);
            toNumber(b);
            return Comparison::Number;
        }
        // DATE wins over text, and the text side gets a TextToDate conversion.
        if (ka == TypeKind::Date || kb == TypeKind::Date) {
            toDate(a);
            toDate(b);
            return Comparison::Date;
        }
        // Text with text.
        if (ka == TypeKind::Char && kb == TypeKind::Char)
            return paddedComparison(*a, *b);
        return Comparison::Text;
    }

    // Two CHAR values compare blank-padded. Against a CHAR(n) column a literal
    // that fits n is padded to n here, so the comparison is a plain one the
    // engines can answer from an index (CHAR(n) columns hold n characters).
    static Comparison paddedComparison(Expr& a, Expr& b)
    {
        // Only a CHAR(n) column with a known length against a literal qualifies. Example: a
        // CHAR(5) column = 'AB ' trims to 'AB' and pads to 'AB   ' typed CHAR(5). A literal longer
        // than 5 after trimming is left as it is and compares padded.
        auto fit = [](const Expr& column, Expr& literal) {
            if (column.kind != ExprKind::Column || column.type.length <= 0 || literal.kind != ExprKind::Literal)
                return false;
            QString v = literal.text;
            while (v.endsWith(u' '))
                v.chop(1);
            if (v.size() > column.type.length)
                return false;
            literal.text = v.leftJustified(column.type.length, u' ');
            literal.type = Type::character(column.type.length);
            return true;
        };
        if (fit(a, b) || fit(b, a))
            return Comparison::Text;
        // Two CHARs of equal known length already hold the same number of characters and compare
        // plainly.
        if (a.type.length > 0 && a.type.length == b.type.length)
            return Comparison::Text;
        return Comparison::PaddedText;
    }

    Comparison compareWithQuery(ExprPtr& a, Query& q, int column, int offset)
    {
        const Type t = q.columns[size_t(column)].type;
        // A NULL left value takes the subquery column's type; a NULL column compares as text.
        if (a->type.isNull())
            retypeNull(*a, t);
        if (t.isNull())
            return Comparison::Text;
        if (group(a->type.kind) != group(t.kind)) {
            // Text against a NUMBER or DATE column of the subquery converts the outer value. Any
            // other group mismatch is refused.
            if (t.isNumber() && a->type.isText()) {
                toNumber(a);
                return Comparison::Number;
            }
            if (t.isDate() && a->type.isText()) {
                toDate(a);
                return Comparison::Date;
            }
            inconsistent(a->type.kind, t.kind, offset);
        }
        switch (t.kind) {
        case TypeKind::Number: return Comparison::Number;
        case TypeKind::Date: return Comparison::Date;
        case TypeKind::Rowid: return Comparison::Rowid;
        default:
            return a->type.kind == TypeKind::Char && t.kind == TypeKind::Char && a->type.length != t.length
                ? Comparison::PaddedText
                : Comparison::Text;
        }
    }

    // --- conversions --------------------------------------------------------
    static void retypeNull(Expr& e, const Type& t)
    {
        // Never takes BOOLEAN. A CHAR target gives VARCHAR2 of the same length. Non-NULL
        // expressions are left alone.
        if (e.type.isNull() && t.kind != TypeKind::Boolean)
            e.type = t.kind == TypeKind::Char ? Type::varchar2(t.length) : t;
    }

    static ExprPtr conversion(ExprPtr e, Conversion c, Type to)
    {
        // The wrapper keeps the child's offset, so conversion errors point where the value was
        // written.
        auto x = std::make_unique<Expr>();
        x->kind = ExprKind::Convert;
        x->conversion = c;
        x->type = to;
        x->offset = e->offset;
        x->args.push_back(std::move(e));
        return x;
    }

    static ExprPtr toNumberPtr(ExprPtr e)
    {
        // A NULL is retyped in place without a wrapper, text gets TextToNumber, and anything else
        // raises ORA-00932.
        switch (e->type.kind) {
        case TypeKind::Number:
            return e;
        case TypeKind::Null:
            e->type = Type::number();
            return e;
        case TypeKind::Char:
        case TypeKind::Varchar2:
            return conversion(std::move(e), Conversion::TextToNumber, Type::number());
        default:
            inconsistent(TypeKind::Number, e->type.kind, e->offset);
        }
    }

    static ExprPtr toDatePtr(ExprPtr e)
    {
        // Same shape as toNumberPtr, with TextToDate for text.
        switch (e->type.kind) {
        case TypeKind::Date:
            return e;
        case TypeKind::Null:
            e->type = Type::date();
            return e;
        case TypeKind::Char:
        case TypeKind::Varchar2:
            return conversion(std::move(e), Conversion::TextToDate, Type::date());
        default:
            inconsistent(TypeKind::Date, e->type.kind, e->offset);
        }
    }

    static ExprPtr toTextPtr(ExprPtr e)
    {
        // NUMBER becomes VARCHAR2(40) and DATE VARCHAR2(75) through conversion nodes; ROWID passes
        // unchanged; BOOLEAN is refused.
        switch (e->type.kind) {
        case TypeKind::Char:
        case TypeKind::Varchar2:
            return e;
        case TypeKind::Null:
            e->type = Type::varchar2();
            return e;
        case TypeKind::Number:
            return conversion(std::move(e), Conversion::NumberToText, Type::varchar2(40));
        case TypeKind::Date:
            return conversion(std::move(e), Conversion::DateToText, Type::varchar2(75));
        case TypeKind::Rowid:
            return e;
        default:
            inconsistent(TypeKind::Char, e->type.kind, e->offset);
        }
    }

    static void toNumber(ExprPtr& e) { e = toNumberPtr(std::move(e)); }
    static void toDate(ExprPtr& e) { e = toDatePtr(std::move(e)); }
    static void toText(ExprPtr& e) { e = toTextPtr(std::move(e)); }

    // Converts to the type group of `t` (CHAR becomes VARCHAR2).
    static void toGroupOf(ExprPtr& e, const Type& t)
    {
        // A ROWID, BOOLEAN or NULL target leaves the expression as it is.
        switch (t.kind) {
        case TypeKind::Number: toNumber(e); break;
        case TypeKind::Date: toDate(e); break;
        case TypeKind::Char:
        case TypeKind::Varchar2: toText(e); break;
        default: break;
        }
    }

    // --- CASE ---------------------------------------------------------------
    void caseExpression(Expr& x, Scope& scope, const Place& place)
    {
        // In a simple CASE, args alternate WHEN value and THEN result. Each WHEN value must share
        // the operand's group, and a NULL WHEN takes the operand's type. In a searched CASE, each
        // WHEN is a condition.
        if (x.operand)
            value(x.operand, scope, place);
        for (size_t i = 0; i < x.args.size(); i += 2) {
            if (x.operand) {
                value(x.args[i], scope, place);
                if (!x.args[i]->type.isNull() && !x.operand->type.isNull()
                    && group(x.args[i]->type.kind) != group(x.operand->type.kind))
                    inconsistent(x.operand->type.kind, x.args[i]->type.kind, x.args[i]->offset);
                if (x.args[i]->type.isNull())
                    retypeNull(*x.args[i], x.operand->type);
                // The comparison kind follows the operand's type: NUMBER, DATE, ROWID, or text for
                // anything else.
                x.comparison = comparisonOf(x.operand->type);
            } else {
                condition(x.args[i], scope, place);
            }
            value(x.args[i + 1], scope, place);
        }
        if (x.otherwise)
            value(x.otherwise, scope, place);
        std::vector<ExprPtr*> results;
        for (size_t i = 1; i < x.args.size(); i += 2)
            results.push_back(&x.args[i]);
        if (x.otherwise)
            results.push_back(&x.otherwise);
        // The THEN results and ELSE must share a group, and they decide the CASE's type.
        x.type = sameGroup(results, x.offset);
    }

    static Comparison comparisonOf(const Type& t)
    {
        switch (t.kind) {
        case TypeKind::Number: return Comparison::Number;
        case TypeKind::Date: return Comparison::Date;
        case TypeKind::Rowid: return Comparison::Rowid;
        default: return Comparison::Text;
        }
    }

    // Values that must share a type group (CASE results, COALESCE, NULLIF):
    // the first typed one decides; NULLs take its type; CHAR of different
    // lengths or mixed with VARCHAR2 gives VARCHAR2.
    static Type sameGroup(const std::vector<ExprPtr*>& values, int offset)
    {
        // Example: CHAR(2), NULL, VARCHAR2(5) gives VARCHAR2(5), and the NULL is retyped
        // VARCHAR2(5). NUMBER(5) with NUMBER(5,2) gives NUMBER. When every value is NULL, the
        // result stays NULL.
        Type t = Type::null();
        for (ExprPtr* v : values) {
            const Type& vt = (*v)->type;
            if (vt.isNull())
                continue;
            if (t.isNull()) {
                t = vt;
                continue;
            }
            if (group(vt.kind) != group(t.kind))
                inconsistent(t.kind, vt.kind, offset);
            if (t.isText() && !(t.kind == TypeKind::Char && vt.kind == TypeKind::Char && t.length == vt.length))
                t = Type::varchar2(t.length && vt.length ? std::max(t.length, vt.length) : 0);
            if (t.isNumber() && (t.precision != vt.precision || t.scale != vt.scale))
                t = Type::number();
        }
        for (ExprPtr* v : values)
            retypeNull(**v, t);
        return t;
    }

    // A NUMBER result taken from one of several values keeps a precision
    // and scale only where they all have the same (NVL(g, 1234.5) is no
    // whole number).
    static Type numberOfAll(Type t, std::initializer_list<const Expr*> values)
    {
        // Example: NUMBER(5,0) with NUMBER(7,2) gives plain NUMBER. Values that are not numbers
        // are ignored, and a non-number t comes back unchanged.
        if (t.isNumber())
            for (const Expr* v : values)
                if (v->type.isNumber() && (v->type.precision != t.precision || v->type.scale != t.scale))
                    return Type::number();
        return t;
    }

    // --- calls --------------------------------------------------------------
    static void checkArgCount(const Expr& x, const FunctionInfo& f)
    {
        const int n = int(x.args.size());
        if (n < f.minArgs)
            throw Error(QStringLiteral("ORA-00938: not enough arguments for function %1").arg(QLatin1String(f.name)), x.offset);
        // A negative maxArgs means no upper limit.
        if (f.maxArgs >= 0 && n > f.maxArgs)
            throw Error(QStringLiteral("ORA-00939: too many arguments for function %1").arg(QLatin1String(f.name)), x.offset);
    }

    void call(ExprPtr& e, Scope& scope, const Place& place)
    {
        Expr& x = *e;
        const QStringList path = x.path;
        FunctionId id;
        // A DATE literal arrives as a call to $DATE_LITERAL and is folded into a DATE literal,
        // skipping every function rule below.
        if (path.size() == 1 && path[0] == u"$DATE_LITERAL") {
            dateLiteral(x);
            return;
        }
        // Suite routines are matched first, then built-ins by their one-part name only; a
        // qualified built-in is an invalid identifier.
        if (const Routine* r = findRoutine(path)) {
            id = r->id;
        } else if (path.size() == 1 && findBuiltin(path[0])) {
            id = *findBuiltin(path[0]);
        } else {
            throw Error(QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedForMessage(path)), x.offset);
        }
        const FunctionInfo& info = functionInfo(id);
        if (info.kind == FunctionClass::Procedure)
            throw Error(QStringLiteral("ORA-00904: %1: invalid identifier (a procedure, not a function)")
                            .arg(quotedForMessage(path)),
                        x.offset);
        // Only COUNT takes *, and a star call skips the argument count.
        if (x.star && id != FunctionId::Count)
            throw Error(QStringLiteral("ORA-00936: missing expression (%1(*))").arg(QLatin1String(info.name)), x.offset);
        if (!x.star)
            checkArgCount(x, info);
        const bool aggregate = info.kind == FunctionClass::Aggregate;
        const bool analytic = info.kind == FunctionClass::Analytic;
        if (x.distinct && !aggregate)
            throw Error(QStringLiteral("ORA-30482: DISTINCT option not allowed for this function (%1)")
                            .arg(QLatin1String(info.name)),
                        x.offset);
        if (analytic && !x.window)
            throw Error(QStringLiteral("ORA-30484: missing window (OVER clause) for this function (%1)")
                            .arg(QLatin1String(info.name)),
                        x.offset);
        // OVER is allowed only on aggregate and analytic functions.
        if (x.window && !aggregate && !analytic)
            throw Error(QStringLiteral("ORA-00904: %1 is no analytic function (OVER)").arg(QLatin1String(info.name)), x.offset);
        if (x.window && !place.windows)
            throw Error(QStringLiteral("ORA-30483: window functions are not allowed here (%1)").arg(QLatin1String(place.clause)),
                        x.offset);
        // An aggregate with OVER is a window function and follows the window rule above instead.
        if (aggregate && !x.window && !place.aggregates)
            throw Error(QStringLiteral("ORA-00934: group function is not allowed here (%1 in %2)")
                            .arg(QLatin1String(info.name), QLatin1String(place.clause)),
                        x.offset);
        if (analytic && x.window->orderBy.empty())
            throw Error(QStringLiteral("ORA-30485: missing ORDER BY expression in the window (OVER clause) (%1)")
                            .arg(QLatin1String(info.name)),
                        x.offset);

        // Arguments: an aggregate's are evaluated per row (no nested group
        // function unless this is a window over a grouped query).
        Place argPlace = place;
        // Arguments never hold windows or ROWNUM. A plain aggregate's arguments hold no other
        // aggregate, but a windowed one keeps the place's permission, so SUM(SUM(x)) OVER () is
        // accepted in a grouped select list.
        argPlace.windows = false;
        argPlace.rownum = false;
        if (aggregate && !x.window)
            argPlace.aggregates = false;
        for (ExprPtr& a : x.args)
            value(a, scope, argPlace);
        if (x.window) {
            Place windowPlace = place;
            windowPlace.windows = false;
            windowPlace.rownum = false;
            for (ExprPtr& p : x.window->partitionBy)
                value(p, scope, windowPlace);
            for (OrderItem& o : x.window->orderBy)
                value(o.expr, scope, windowPlace);
        }
        x.function = id;
        x.path.clear();
        // typeCall may turn the node into something else: CONCAT becomes ||, and TO_CHAR of text
        // or TO_NUMBER of a number becomes its argument. The literal check runs only when it is
        // still a call.
        typeCall(x);
        if (x.kind == ExprKind::Call)
            checkLiteralModels(x);
    }

    // A format model, a date unit or a day name written as a literal is
    // checked here, once, so an unknown element is an error whatever the rows.
    static void checkLiteralModels(const Expr& x)
    {
        // Only text literals that are not NULL are checked; parameters and columns are left to run
        // time.
        auto literalArg = [&](size_t i) -> const Expr* {
            if (i >= x.args.size())
                return nullptr;
            const Expr* a = x.args[i].get();
            return a->kind == ExprKind::Literal && !a->isNullLiteral() && a->type.isText() ? a : nullptr;
        };
        try {
            switch (x.function) {
            case FunctionId::ToCharDate:
            case FunctionId::ToDate:
                if (const Expr* m = literalArg(1))
                    kavro::oracle::DateFormat::parse(m->text.toStdString());
                break;
            case FunctionId::ToCharNumber:
            case FunctionId::ToNumber:
                if (const Expr* m = literalArg(1))
                    kavro::oracle::NumberFormat::parse(m->text.toStdString());
                break;
            case FunctionId::TruncDate:
            case FunctionId::RoundDate:
                // The unit is applied to a default Date only to make the library validate it; the
                // result is discarded.
                if (const Expr* m = literalArg(1))
                    (void)kavro::oracle::trunc(kavro::oracle::Date(), m->text.toStdString());
                break;
            case FunctionId::NextDay:
                if (const Expr* m = literalArg(1))
                    (void)kavro::oracle::nextDay(kavro::oracle::Date::fromFields(2000, 1, 1), m->text.toStdString());
                break;
            default:
                break;
            }
        } catch (const kavro::oracle::Error& e) {
            // The library's message is kept, extended with the function and the literal, and
            // placed at the literal's offset.
            throw Error(QStringLiteral("%1 (%2 '%3')")
                            .arg(QString::fromUtf8(e.what()), QLatin1String(functionInfo(x.function).name),
                                 literalArg(1)->text),
                        literalArg(1)->offset);
        }
    }

    void dateLiteral(Expr& x)
    {
        // Only yyyy-MM-dd is accepted after trimming. QDate rejects impossible days such as month
        // 13 or day 31 of a 30-day month.
        const QString text = x.args[0]->text.trimmed();
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            throw Error(QStringLiteral("ORA-01861: literal does not match format string (DATE '%1')").arg(text), x.offset);
        // 5 to 14 October 1582 are not days of Oracle's calendar.
        if (!kavro::oracle::Date::tryFromFields(d.year(), d.month(), d.day(), 0, 0, 0))
            throw Error(QStringLiteral("ORA-01839: date not valid for month specified (DATE '%1')").arg(text), x.offset);
        // The node becomes a DATE literal whose text is rewritten from the parsed date, with its
        // arguments and path dropped.
        x.kind = ExprKind::Literal;
        x.text = d.toString(QStringLiteral("yyyy-MM-dd"));
        x.type = Type::date();
        x.args.clear();
        x.path.clear();
    }

    // The result type of a call and the conversions of its arguments.
    void typeCall(Expr& x)
    {
        auto& a = x.args;
        // A length of 0 means an unbounded VARCHAR2.
        auto textResult = [&](int length = 0) { x.type = Type::varchar2(length); };
        switch (x.function) {
        case FunctionId::Upper:
        case FunctionId::Lower:
        case FunctionId::Initcap:
            toText(a[0]);
            // UPPER, LOWER and INITCAP keep a CHAR type; other text becomes VARCHAR2 of the
            // argument's length.
            x.type = a[0]->type.kind == TypeKind::Char ? a[0]->type : Type::varchar2(a[0]->type.length);
            return;
        case FunctionId::Substr:
            toText(a[0]);
            for (size_t i = 1; i < a.size(); ++i)
                toNumber(a[i]);
            // SUBSTR's result is bounded by its source's length.
            textResult(a[0]->type.length);
            return;
        case FunctionId::Instr:
            toText(a[0]);
            toText(a[1]);
            for (size_t i = 2; i < a.size(); ++i)
                toNumber(a[i]);
            x.type = Type::number();
            return;
        case FunctionId::Length:
            toText(a[0]);
            x.type = Type::number();
            return;
        case FunctionId::Trim:
        case FunctionId::Ltrim:
        case FunctionId::Rtrim:
            for (ExprPtr& arg : a)
                toText(arg);
            // A literal trim set must have exactly one character. Sets given as columns or
            // parameters are not checked here.
            if (x.function == FunctionId::Trim && a.size() == 2 && a[1]->kind == ExprKind::Literal
                && a[1]->text.size() != 1)
                throw Error(QStringLiteral("ORA-30001: trim set should have only one character"), a[1]->offset);
            // TRIM with no side given trims BOTH; x.text carries the side.
            if (x.function == FunctionId::Trim && x.text.isEmpty())
                x.text = QStringLiteral("BOTH");
            textResult(a[0]->type.length);
            return;
        case FunctionId::Lpad:
        case FunctionId::Rpad:
            toText(a[0]);
            toNumber(a[1]);
            if (a.size() > 2)
                toText(a[2]);
            // LPAD and RPAD results have no known length, since the target length is a run-time
            // value.
            textResult();
            return;
        case FunctionId::Replace:
        case FunctionId::Translate:
            for (ExprPtr& arg : a)
                toText(arg);
            textResult();
            return;
        case FunctionId::Concat:
            // CONCAT(a, b) is rewritten as a || b and typed like it.
            x.kind = ExprKind::Binary;
            x.op = Op::Concat;
            concat(x);
            return;
        case FunctionId::Chr:
            toNumber(a[0]);
            textResult(1);
            return;
        case FunctionId::Ascii:
            toText(a[0]);
            x.type = Type::number();
            return;
        case FunctionId::RoundNumber:
        case FunctionId::TruncNumber:
            // ROUND and TRUNC of a DATE switch to their date forms, with a text unit.
            if (a[0]->type.isDate()) {
                x.function = x.function == FunctionId::RoundNumber ? FunctionId::RoundDate : FunctionId::TruncDate;
                if (a.size() > 1)
                    toText(a[1]);
                x.type = Type::date();
                return;
            }
            [[fallthrough]];
        case FunctionId::Abs:
        case FunctionId::Ceil:
        case FunctionId::Floor:
        case FunctionId::Mod:
        case FunctionId::Power:
        case FunctionId::Sqrt:
        case FunctionId::Sign:
            for (ExprPtr& arg : a) {
                // Numeric functions refuse dates and convert text arguments.
                if (arg->type.isDate())
                    inconsistent(TypeKind::Number, TypeKind::Date, arg->offset);
                toNumber(arg);
            }
            x.type = Type::number();
            return;
        case FunctionId::AddMonths:
            toDate(a[0]);
            toNumber(a[1]);
            x.type = Type::date();
            return;
        case FunctionId::LastDay:
            toDate(a[0]);
            x.type = Type::date();
            return;
        case FunctionId::MonthsBetween:
            toDate(a[0]);
            toDate(a[1]);
            x.type = Type::number();
            return;
        case FunctionId::NextDay:
            toDate(a[0]);
            toText(a[1]);
            x.type = Type::date();
            return;
        case FunctionId::Extract:
            // EXTRACT takes a DATE or NULL source, and only YEAR, MONTH or DAY.
            if (!a[0]->type.isDate() && !a[0]->type.isNull())
                throw Error(QStringLiteral("ORA-30076: invalid extract field for extract source (EXTRACT takes a DATE)"),
                            x.offset);
            if (x.field != ExtractField::Year && x.field != ExtractField::Month && x.field != ExtractField::Day)
                throw Error(QStringLiteral("ORA-30076: invalid extract field for extract source (a DATE has YEAR, "
                                           "MONTH and DAY)"),
                            x.offset);
            toDate(a[0]);
            x.type = Type::number();
            return;
        case FunctionId::ToCharNumber:
            if (a.size() > 1)
                toText(a[1]);
            // TO_CHAR is typed as the number form until its argument is seen. A DATE switches it
            // to the date form, and any format argument is text.
            if (a[0]->type.isDate()) {
                x.function = FunctionId::ToCharDate;
            } else if (a[0]->type.isText() && a.size() == 1) {
                // TO_CHAR of a text is the text.
                ExprPtr arg = std::move(a[0]);
                const int length = arg->type.length;
                // TO_CHAR of text without a format is its argument, typed VARCHAR2 of the same
                // length.
                x = std::move(*arg);
                x.type = Type::varchar2(length);
                return;
            } else {
                toNumber(a[0]);
            }
            textResult();
            return;
        case FunctionId::ToNumber:
            // TO_NUMBER of a number without a format is its argument, unchanged.
            if (a.size() == 1 && a[0]->type.isNumber()) {
                ExprPtr arg = std::move(a[0]);
                x = std::move(*arg);
                return;
            }
            if (a[0]->type.isDate())
                inconsistent(TypeKind::Number, TypeKind::Date, a[0]->offset);
            for (ExprPtr& arg : a)
                toText(arg);
            x.type = Type::number();
            return;
        case FunctionId::ToDate:
            // TO_DATE refuses a NUMBER. Every argument, the format included, becomes text.
            if (a[0]->type.isNumber())
                inconsistent(TypeKind::Date, TypeKind::Number, a[0]->offset);
            for (ExprPtr& arg : a)
                toText(arg);
            x.type = Type::date();
            return;
        case FunctionId::Nvl: {
            // The type comes from the first argument that is not NULL. Example: NVL(NULL, a
            // CHAR(3) column) is VARCHAR2(3).
            const Type t = a[0]->type.isNull() ? a[1]->type : a[0]->type;
            if (!t.isNull()) {
                toGroupOf(a[0], t);
                toGroupOf(a[1], t);
            }
            x.type = t.kind == TypeKind::Char ? Type::varchar2(t.length) : numberOfAll(t, {a[0].get(), a[1].get()});
            return;
        }
        case FunctionId::Nvl2: {
            // NVL2's type comes from its second and third arguments; the first is only tested for
            // NULL.
            const Type t = a[1]->type.isNull() ? a[2]->type : a[1]->type;
            if (!t.isNull()) {
                toGroupOf(a[1], t);
                toGroupOf(a[2], t);
            }
            x.type = t.kind == TypeKind::Char ? Type::varchar2(t.length) : numberOfAll(t, {a[1].get(), a[2].get()});
            return;
        }
        case FunctionId::Nullif: {
            if (a[0]->isNullLiteral())
                throw Error(QStringLiteral("ORA-00932: inconsistent datatypes: NULLIF's first argument cannot be "
                                           "the literal NULL"),
                            x.offset);
            // Both arguments are brought to one group; the result follows the first, with CHAR as
            // VARCHAR2.
            std::vector<ExprPtr*> both{&a[0], &a[1]};
            sameGroup(both, x.offset);
            x.comparison = comparisonOf(a[0]->type);
            x.type = a[0]->type.kind == TypeKind::Char ? Type::varchar2(a[0]->type.length) : a[0]->type;
            return;
        }
        case FunctionId::Coalesce: {
            std::vector<ExprPtr*> all;
            for (ExprPtr& arg : a)
                all.push_back(&arg);
            // Every COALESCE argument shares one group, with NULLs retyped, and a CHAR result is
            // given as VARCHAR2.
            const Type t = sameGroup(all, x.offset);
            x.type = t.kind == TypeKind::Char ? Type::varchar2(t.length) : t;
            return;
        }
        case FunctionId::Decode:
            decode(x);
            return;
        case FunctionId::Greatest:
        case FunctionId::Least: {
            // The first argument's type decides, and the others are converted to its group. When
            // it is NULL, every argument becomes VARCHAR2.
            Type t = a[0]->type;
            if (t.kind == TypeKind::Char)
                t = Type::varchar2(t.length);
            for (ExprPtr& arg : a) {
                if (!t.isNull())
                    toGroupOf(arg, t);
                else
                    retypeNull(*arg, Type::varchar2());
            }
            if (t.isNull())
                t = Type::varchar2();
            x.comparison = comparisonOf(t);
            for (const ExprPtr& arg : a)
                t = numberOfAll(t, {arg.get()});
            x.type = t;
            return;
        }
        // COUNT(*) and COUNT(x) leave their arguments untyped-converted and return NUMBER.
        case FunctionId::Count:
            x.type = Type::number();
            return;
        case FunctionId::Sum:
        case FunctionId::Avg:
            if (a[0]->type.isDate())
                inconsistent(TypeKind::Number, TypeKind::Date, a[0]->offset);
            toNumber(a[0]);
            x.type = Type::number();
            return;
        case FunctionId::Min:
        case FunctionId::Max:
            // MIN and MAX keep the argument's type, with CHAR given as VARCHAR2 of the same
            // length.
            x.type = a[0]->type.kind == TypeKind::Char ? Type::varchar2(a[0]->type.length) : a[0]->type;
            return;
        case FunctionId::RowNumber:
        case FunctionId::Rank:
        case FunctionId::DenseRank:
            x.type = Type::number();
            return;
        case FunctionId::PermissaoEmpresa:
        case FunctionId::GetEmpresa:
            for (ExprPtr& arg : a)
                toNumber(arg);
            x.type = Type::number();
            return;
        case FunctionId::FormataCodRastreabilidade:
            // The routine takes two numbers and a date and returns VARCHAR2(80).
            toNumber(a[0]);
            toNumber(a[1]);
            toDate(a[2]);
            textResult(80);
            return;
        case FunctionId::Sysdate:
            x.type = Type::date();
            return;
        case FunctionId::User:
            textResult(128);
            return;
        case FunctionId::RoundDate:
        case FunctionId::TruncDate:
        case FunctionId::ToCharDate:
        case FunctionId::SetEmpresa:
        case FunctionId::SetNlsParameters:
            return;
        }
    }

    // DECODE(expr, search, result, ..., [default]): expr and the searches take
    // the type of the first search, the results that of the first result
    // (VARCHAR2 when it is text or NULL); NULL matches NULL.
    void decode(Expr& x)
    {
        auto& a = x.args;
        // Example: DECODE(code, 'A', 1, 'B', 2, 0) has six args, so the last is the default. code
        // and the searches become text, from 'A', and the results and default become NUMBER, from
        // 1. A NULL or text first result makes the results VARCHAR2.
        Type searchType = a[1]->type;
        if (searchType.isNull())
            searchType = a[0]->type.isNull() ? Type::varchar2() : a[0]->type;
        if (searchType.kind == TypeKind::Char)
            searchType = Type::varchar2(searchType.length);
        toGroupOf(a[0], searchType);
        // The searches sit at odd indexes; the bound i + 1 < size keeps a trailing default out of
        // them.
        for (size_t i = 1; i + 1 < a.size(); i += 2)
            toGroupOf(a[i], searchType);
        Type resultType = a[2]->type;
        if (resultType.isNull() || resultType.isText())
            resultType = Type::varchar2();
        for (size_t i = 2; i < a.size(); i += 2)
            toGroupOf(a[i], resultType);
        // An even argument count means a default is present, and it is converted like a result.
        if (a.size() % 2 == 0)
            toGroupOf(a.back(), resultType);
        for (size_t i = 2; i < a.size(); i += 2)
            resultType = numberOfAll(resultType, {a[i].get()});
        if (a.size() % 2 == 0)
            resultType = numberOfAll(resultType, {a.back().get()});
        // The comparison kind follows the search type and is used to match the expression against
        // each search.
        x.comparison = comparisonOf(searchType);
        x.type = resultType;
    }

    const Catalog& m_catalog;
    const ParameterTypes& m_parameters;
    // Every parameter occurrence, in the order met; script() removes the repeats.
    QStringList m_parameterOrder;
    // Counter for the names of unaliased inline views, shared by every statement of the script.
    int m_views = 0;
};

} // namespace

void analyze(Script& script, const Catalog& catalog, const ParameterTypes& parameters)
{
    // A fresh Analyzer for each script, so view numbering and the parameter order start anew.
    Analyzer a(catalog, parameters);
    a.script(script);
}

std::shared_ptr<const Script> compile(QStringView sql, const Catalog& catalog, const ParameterTypes& parameters)
{
    // The script is parsed, analysed in place and then shared as const, so users read the analysed
    // tree only.
    auto script = std::make_shared<Script>(parse(sql));
    analyze(*script, catalog, parameters);
    return script;
}

} // namespace kavro::data::oracle

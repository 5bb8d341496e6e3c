// The parser: Oracle text into the unresolved tree (names as written). A
// recursive descent over the significant tokens with Oracle's operator
// precedence; what it does not know is an error naming it, never skipped.

#include "platform/data/oracle/front_end.h"
#include "platform/data/oracle/lexer.h"
#include "platform/data/oracle/names.h"

#include <QSet>

#include <utility>

namespace kavro::data::oracle {
namespace {

// Words that cannot name a column, table or alias without quotes (Oracle's
// reserved words), plus the clause words that end an item without being its alias.
bool isReserved(const QString& upper)
{
    static const QSet<QString> words = {
        "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
        "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL", "DEFAULT",
        "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM",
        "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT",
        "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL",
        "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON",
        "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE",
        "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START",
        "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE",
        "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH"};
    return words.contains(upper);
}

bool endsFromItem(const QString& upper)
{
    static const QSet<QString> words = {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL",
                                        "USING", "PARTITION", "FETCH", "OFFSET", "WINDOW", "RETURNING", "LIMIT",
                                        "EXCEPT", "MODEL", "PIVOT", "UNPIVOT", "SAMPLE", "SEARCH", "CYCLE"};
    return words.contains(upper);
}

bool endsSelectItem(const QString& upper)
{
    static const QSet<QString> words = {"FETCH", "OFFSET", "EXCEPT", "LIMIT", "BULK", "RETURNING"};
    return words.contains(upper);
}

class Parser {
public:
    explicit Parser(QStringView sql) : m_sql(sql)
    {
        for (Token& t : tokenize(sql))
            if (t.significant())
                m_toks.push_back(std::move(t));
    }

    // An unterminated string or name (checked after SET ROLE, whose password
    // is raw text).
    void checkTerminated() const
    {
        for (const Token& t : m_toks) {
            if (t.terminated)
                continue;
            if (t.kind == TokenKind::String)
                throw Error(QStringLiteral("ORA-01756: quoted string not properly terminated"), t.offset);
            if (t.kind == TokenKind::QuotedName)
                throw Error(QStringLiteral("ORA-01740: missing double quote in identifier"), t.offset);
        }
    }

    Script script()
    {
        Script out;
        if (m_toks.empty())
            throw Error(QStringLiteral("ORA-00900: invalid SQL statement (the text is empty)"), 0);
        if (is("SET") && is("ROLE", 1)) {
            out.statements.push_back(setRole());
            out.secret = true;
            return out;
        }
        checkTerminated();
        if (is("BEGIN") || is("DECLARE")) {
            if (is("DECLARE"))
                fail(QStringLiteral("PLS-00103: DECLARE sections are not supported; a block holds statements and procedure calls"));
            take();
            out.block = true;
            while (!is("END")) {
                if (atEnd())
                    fail(QStringLiteral("PLS-00103: END expected at the end of the block"));
                if (is(";")) {
                    take();
                    continue;
                }
                if (is("NULL") && is(";", 1)) {
                    take();
                    continue;
                }
                out.statements.push_back(blockStatement());
                expect(";", "PLS-00103: ';' expected after a statement of the block");
            }
            take();
            if (!atEnd() && !is(";"))
                fail(QStringLiteral("PLS-00103: END of the block expected, found %1").arg(shown()));
            while (is(";") || is("/"))
                take();
            if (!atEnd())
                fail(QStringLiteral("PLS-00103: text after the end of the block: %1").arg(shown()));
            return out;
        }
        out.statements.push_back(statement(false));
        while (is(";"))
            take();
        if (!atEnd())
            fail(QStringLiteral("ORA-00933: SQL command not properly ended at %1").arg(shown()));
        return out;
    }

private:
    // A WITH name in scope: where its query's text starts, how many names
    // were in scope before it (all its query may see) and at which nesting.
    struct Factored {
        QString name;
        QStringList columns;
        int start = 0;   // the first token of its query
        int end = 0;     // the token after it
        int offset = 0;
        size_t scope = 0;
        int depth = 0;
    };

    // --- tokens -------------------------------------------------------------
    bool atEnd(int ahead = 0) const { return m_pos + ahead >= int(m_toks.size()); }
    const Token& peek(int ahead = 0) const
    {
        static const Token none{TokenKind::Symbol, QString(), -1, true};
        return atEnd(ahead) ? none : m_toks[size_t(m_pos + ahead)];
    }
    bool is(const char* text, int ahead = 0) const { return !atEnd(ahead) && peek(ahead).is(QLatin1StringView(text)); }
    bool isKind(TokenKind k, int ahead = 0) const { return !atEnd(ahead) && peek(ahead).kind == k; }
    const Token& take() { return m_toks[size_t(m_pos++)]; }
    bool accept(const char* text)
    {
        if (!is(text))
            return false;
        ++m_pos;
        return true;
    }
    int offset() const { return atEnd() ? int(m_sql.size()) : peek().offset; }
    QString shown() const
    {
        if (atEnd())
            return QStringLiteral("the end of the text");
        return QStringLiteral("\"%1\"").arg(peek().text.left(40));
    }
    [[noreturn]] void fail(const QString& message) const { throw Error(message, offset()); }
    void expect(const char* text, const char* message)
    {
        if (!accept(text))
            fail(QStringLiteral("%1 (found %2)").arg(QLatin1String(message), shown()));
    }
    void expectClose() { expect(")", "ORA-00907: missing right parenthesis"); }

    // An unquoted word that may name something: not reserved.
    bool isName(int ahead = 0) const
    {
        if (isKind(TokenKind::QuotedName, ahead))
            return true;
        return isKind(TokenKind::Word, ahead) && !isReserved(peek(ahead).text.toUpper());
    }
    QString name()
    {
        if (isKind(TokenKind::QuotedName)) {
            const Token& t = take();
            const QString v = quotedNameValue(t);
            if (v.isEmpty())
                throw Error(QStringLiteral("ORA-01741: illegal zero-length identifier"), t.offset);
            return v;
        }
        if (!isName())
            fail(QStringLiteral("ORA-00904: invalid identifier: %1").arg(shown()));
        return take().text.toUpper();
    }

    // --- statements ---------------------------------------------------------
    Statement statement(bool inBlock)
    {
        Statement s;
        if (is("SELECT") || is("(") || is("WITH")) {
            if (inBlock)
                fail(QStringLiteral("PLS-00428: an INTO clause is expected in this SELECT statement"));
            s.kind = Statement::Kind::Query;
            s.query = query();
            return s;
        }
        if (is("INSERT"))
            return insert();
        if (is("UPDATE"))
            return update();
        if (is("DELETE"))
            return remove();
        if (atEnd())
            fail(QStringLiteral("ORA-00900: invalid SQL statement"));
        fail(QStringLiteral("ORA-00900: invalid SQL statement: %1").arg(shown()));
    }

    // Inside BEGIN ... END: a DML statement or a procedure call.
    Statement blockStatement()
    {
        if (is("SELECT") || is("INSERT") || is("UPDATE") || is("DELETE") || is("(") || is("WITH"))
            return statement(true);
        static const char* const unsupported[] = {"IF", "LOOP", "FOR", "WHILE", "DECLARE", "BEGIN", "COMMIT",
                                                  "ROLLBACK", "SAVEPOINT", "RAISE", "RETURN", "EXIT", "GOTO",
                                                  "EXECUTE", "MERGE", "CASE", "OPEN", "FETCH", "CLOSE"};
        for (const char* w : unsupported)
            if (is(w))
                fail(QStringLiteral("PLS-00103: %1 is not supported inside a block; a block holds statements and "
                                    "procedure calls").arg(peek().text.toUpper()));
        if (!isName())
            fail(QStringLiteral("PLS-00103: a statement or a procedure call expected, found %1").arg(shown()));
        Statement s;
        s.kind = Statement::Kind::Call;
        const int at = offset();
        auto call = std::make_unique<Expr>();
        call->kind = ExprKind::Call;
        call->offset = at;
        call->path << name();
        while (accept("."))
            call->path << name();
        if (accept("(")) {
            if (!is(")")) {
                do
                    call->args.push_back(expression());
                while (accept(","));
            }
            expectClose();
        }
        s.call = std::move(call);
        return s;
    }

    // SET ROLE role [IDENTIFIED BY password]: the password is the raw rest of
    // the text (so "--" or "/*" inside it are no comment), never shown.
    Statement setRole()
    {
        take();
        take();
        Statement s;
        s.kind = Statement::Kind::SetRole;
        if (is("ALL") || is("NONE") || !isName())
            fail(QStringLiteral("ORA-01919: SET ROLE names one role (found %1)").arg(shown()));
        s.role = name();
        if (atEnd() || (is(";") && atEnd(1)))
            return s;
        if (is(","))
            fail(QStringLiteral("ORA-00933: SET ROLE sets one role here"));
        if (!is("IDENTIFIED") || !is("BY", 1))
            fail(QStringLiteral("ORA-00933: SQL command not properly ended after the role (IDENTIFIED BY expected)"));
        take();
        const Token& by = take();
        QString password = m_sql.mid(by.offset + by.text.size()).toString().trimmed();
        if (password.endsWith(u';'))
            password.chop(1);
        password = password.trimmed();
        if (password.size() >= 2 && password.startsWith(u'"') && password.endsWith(u'"'))
            password = password.mid(1, password.size() - 2);
        else if (password.isEmpty() || std::any_of(password.begin(), password.end(), [](QChar c) { return c.isSpace(); }))
            throw Error(QStringLiteral("ORA-00933: SQL command not properly ended (the password after IDENTIFIED BY "
                                       "is one word or a quoted text)"),
                        by.offset);
        s.password = password;
        s.hasPassword = true;
        m_pos = int(m_toks.size());
        return s;
    }

    std::unique_ptr<FromItem> tableTarget(bool allowAlias)
    {
        auto item = std::make_unique<FromItem>();
        item->kind = FromItem::Kind::Table;
        QString first = name();
        if (accept(".")) {
            item->schema = first;
            item->tableName = name();
        } else {
            item->tableName = first;
        }
        if (is("."))
            fail(QStringLiteral("ORA-00933: a table is named as schema.table (found %1)").arg(shown()));
        item->name = item->tableName;
        if (allowAlias && isName() && !endsFromItem(peek().text.toUpper())) {
            item->name = name();
            item->aliased = true;
        }
        return item;
    }

    Statement insert()
    {
        take();
        expect("INTO", "ORA-00925: missing INTO keyword");
        Statement s;
        s.kind = Statement::Kind::Insert;
        s.target = tableTarget(true);
        if (is("(") && !is("SELECT", 1) && !is("(", 1)) {
            take();
            do
                s.insertColumnNames << name();
            while (accept(","));
            expectClose();
        }
        if (accept("VALUES")) {
            expect("(", "ORA-00906: missing left parenthesis");
            do
                s.values.push_back(expression());
            while (accept(","));
            expectClose();
        } else if (is("SELECT") || is("(") || is("WITH")) {
            s.query = query();
        } else {
            fail(QStringLiteral("ORA-00926: missing VALUES keyword (found %1)").arg(shown()));
        }
        return s;
    }

    Statement update()
    {
        take();
        Statement s;
        s.kind = Statement::Kind::Update;
        s.target = tableTarget(!is("SET", 1) || isKind(TokenKind::QuotedName, 1));
        expect("SET", "ORA-00971: missing SET keyword");
        do {
            if (is("("))
                fail(QStringLiteral("ORA-00927: SET (columns) = (subquery) is not supported; set each column"));
            Assignment a;
            a.columnName = name();
            if (accept(".")) {
                if (a.columnName != s.target->name)
                    fail(QStringLiteral("ORA-00904: \"%1\".\"%2\": invalid identifier").arg(a.columnName, peek().text));
                a.columnName = name();
            }
            expect("=", "ORA-00927: missing equal sign");
            a.value = expression();
            s.assignments.push_back(std::move(a));
        } while (accept(","));
        if (accept("WHERE"))
            s.where = condition();
        return s;
    }

    // DELETE [FROM] table [alias] [WHERE ...]: Oracle's FROM is optional.
    Statement remove()
    {
        take();
        accept("FROM");
        Statement s;
        s.kind = Statement::Kind::Delete;
        s.target = tableTarget(!is("WHERE", 1));
        if (accept("WHERE"))
            s.where = condition();
        return s;
    }

    // --- queries ------------------------------------------------------------
    QueryPtr query()
    {
        const Nesting nesting(*this);
        const size_t scope = m_factored.size();
        if (accept("WITH"))
            factoredSubqueries();
        QueryPtr q = queryTerm();
        for (;;) {
            Query::Kind kind;
            if (is("UNION") && is("ALL", 1)) {
                kind = Query::Kind::UnionAll;
                take();
            } else if (is("UNION")) {
                kind = Query::Kind::Union;
            } else if (is("MINUS") || is("EXCEPT")) {
                kind = Query::Kind::Minus;
            } else if (is("INTERSECT")) {
                kind = Query::Kind::Intersect;
            } else {
                break;
            }
            take();
            auto set = std::make_unique<Query>();
            set->kind = kind;
            set->left = std::move(q);
            set->right = queryTerm();
            q = std::move(set);
        }
        if (is("ORDER") && is("BY", 1)) {
            take();
            take();
            q->orderBy = orderItems();
        }
        if (is("FOR") && is("UPDATE", 1))
            fail(QStringLiteral("ORA-00933: FOR UPDATE is not supported"));
        if (is("FETCH") || is("OFFSET"))
            fail(QStringLiteral("ORA-00933: %1 is not supported; use ROWNUM").arg(peek().text.toUpper()));
        m_factored.resize(scope);
        return q;
    }

    // WITH name [(columns)] AS (query) [, ...]: each name stands for its query
    // in the FROM clauses that follow, down to the end of the query the WITH
    // starts. The text of each is kept and parsed again wherever the name is
    // used, so every use is an inline view of its own and no engine needs to
    // know WITH.
    void factoredSubqueries()
    {
        do {
            Factored f;
            f.offset = offset();
            f.name = name();
            if (accept("(")) {
                do
                    f.columns << name();
                while (accept(","));
                expectClose();
            }
            if (is("SEARCH") || is("CYCLE"))
                fail(QStringLiteral("ORA-32034: recursive WITH (SEARCH, CYCLE) is not supported"));
            expect("AS", "ORA-00905: missing keyword (AS after the WITH name)");
            expect("(", "ORA-00906: missing left parenthesis");
            for (const Factored& other : m_factored)
                if (other.depth == m_depth && other.name == f.name)
                    fail(QStringLiteral("ORA-32033: the WITH name %1 is used twice").arg(f.name));
            f.start = m_pos;
            f.scope = m_factored.size();
            f.depth = m_depth;
            // Parsed here once for its errors; a use parses it again. The
            // name is not yet visible inside its own query: a use there is a
            // recursive WITH, which is refused when the name is looked up.
            const QString outer = std::exchange(m_defining, f.name);
            (void)query();
            m_defining = outer;
            f.end = m_pos;
            expectClose();
            m_factored.push_back(std::move(f));
        } while (accept(","));
    }

    // The inline view a WITH name stands for, parsed anew from its text.
    QueryPtr factoredQuery(const Factored f)
    {
        m_expanded += f.end - f.start;
        if (m_expanded > kMaxExpanded)
            fail(QStringLiteral("ORA-00936: the WITH names expand past %1 tokens").arg(kMaxExpanded));
        const int back = m_pos;
        std::vector<Factored> later(m_factored.begin() + std::ptrdiff_t(f.scope), m_factored.end());
        m_factored.resize(f.scope);
        m_pos = f.start;
        const QString outer = std::exchange(m_defining, QString());
        QueryPtr q = query();
        m_defining = outer;
        m_factored.insert(m_factored.end(), later.begin(), later.end());
        m_pos = back;
        if (!f.columns.isEmpty())
            nameColumns(*q, f);
        return q;
    }

    // WITH x (a, b) AS (...): the names go on the query's select list (the
    // first branch's, for a set operation, whose names the result takes).
    void nameColumns(Query& q, const Factored& f) const
    {
        Query* first = &q;
        while (first->kind != Query::Kind::Select)
            first = first->left.get();
        auto& items = first->select->items;
        for (const SelectItem& item : items)
            if (item.star)
                throw Error(QStringLiteral("ORA-32038: the WITH name %1 lists its columns over a *; name the columns in its query").arg(f.name), f.offset);
        if (items.size() != size_t(f.columns.size()))
            throw Error(QStringLiteral("ORA-32038: number of WITH clause column names does not match number of elements in select list (%1)").arg(f.name), f.offset);
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].name = f.columns[qsizetype(i)];
            items[i].aliased = true;
        }
    }

    const Factored* factoredNamed(const QString& name) const
    {
        if (name == m_defining)
            fail(QStringLiteral("ORA-32039: recursive WITH is not supported (%1 is used inside its own query)").arg(name));
        for (auto it = m_factored.rbegin(); it != m_factored.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }

    QueryPtr queryTerm()
    {
        if (accept("(")) {
            QueryPtr q = query();
            expectClose();
            return q;
        }
        if (!is("SELECT"))
            fail(QStringLiteral("ORA-00928: missing SELECT keyword (found %1)").arg(shown()));
        auto q = std::make_unique<Query>();
        q->kind = Query::Kind::Select;
        q->select = select();
        return q;
    }

    std::unique_ptr<Select> select()
    {
        take();
        auto s = std::make_unique<Select>();
        if (accept("DISTINCT") || accept("UNIQUE"))
            s->distinct = true;
        else
            accept("ALL");
        do
            s->items.push_back(selectItem());
        while (accept(","));
        if (is("INTO"))
            fail(QStringLiteral("ORA-00905: SELECT ... INTO is not supported"));
        if (!accept("FROM"))
            fail(QStringLiteral("ORA-00923: FROM keyword not found where expected (found %1)").arg(shown()));
        fromClause(*s);
        for (;;) {
            if (accept("WHERE")) {
                if (s->where)
                    fail(QStringLiteral("ORA-00933: a second WHERE"));
                s->where = condition();
            } else if (is("GROUP") && is("BY", 1)) {
                take();
                take();
                if (!s->groupBy.empty())
                    fail(QStringLiteral("ORA-00933: a second GROUP BY"));
                if (is("ROLLUP") || is("CUBE") || is("GROUPING"))
                    fail(QStringLiteral("ORA-00933: GROUP BY %1 is not supported").arg(peek().text.toUpper()));
                do
                    s->groupBy.push_back(expression());
                while (accept(","));
            } else if (accept("HAVING")) {
                if (s->having)
                    fail(QStringLiteral("ORA-00933: a second HAVING"));
                s->having = condition();
            } else if (is("CONNECT") || is("START")) {
                fail(QStringLiteral("ORA-00933: hierarchical queries (CONNECT BY / START WITH) are not supported"));
            } else {
                break;
            }
        }
        return s;
    }

    SelectItem selectItem()
    {
        SelectItem item;
        const int start = offset();
        if (accept("*")) {
            item.star = true;
            return item;
        }
        // t.* and schema.t.*
        {
            int k = 0;
            while (isName(k) && is(".", k + 1))
                k += 2;
            if (k > 0 && is("*", k)) {
                item.star = true;
                while (!is("*"))
                    item.starPath << name(), accept(".");
                take();
                return item;
            }
        }
        item.expr = expression();
        const int end = m_pos > 0 ? m_toks[size_t(m_pos - 1)].offset + int(m_toks[size_t(m_pos - 1)].text.size()) : start;
        if (accept("AS")) {
            item.name = name();
            item.aliased = true;
        } else if (isName() && !endsSelectItem(peek().text.toUpper())) {
            item.name = name();
            item.aliased = true;
        } else {
            // A column keeps its own name; analysis decides once it is resolved.
            item.name = expressionName(m_sql.mid(start, end - start));
        }
        return item;
    }

    void fromClause(Select& s)
    {
        fromGroup(s, JoinKind::First);
        while (accept(","))
            fromGroup(s, JoinKind::Comma);
    }

    // One comma-separated FROM entry: an item and the ANSI joins that follow it.
    void fromGroup(Select& s, JoinKind kind)
    {
        if (is("(") && !is("SELECT", 1) && !is("WITH", 1) && !nestedQueryAhead()) {
            // A parenthesised join: binds the same as written flat when it only
            // holds inner and left joins (or starts the FROM clause).
            take();
            const size_t first = s.from.size();
            fromGroup(s, kind);
            expectClose();
            if (kind != JoinKind::First)
                for (size_t i = first + 1; i < s.from.size(); ++i)
                    if (s.from[i].kind == JoinKind::Right || s.from[i].kind == JoinKind::Full)
                        fail(QStringLiteral("ORA-00933: a parenthesised RIGHT or FULL join after other tables is "
                                            "not supported; write it first"));
            if (isName() && !endsFromItem(peek().text.toUpper()))
                fail(QStringLiteral("ORA-00933: a parenthesised join takes no alias"));
        } else {
            Join j;
            j.kind = kind;
            j.item = fromItem();
            s.from.push_back(std::move(j));
        }
        for (;;) {
            JoinKind jk;
            if (accept("JOIN") || (is("INNER") && is("JOIN", 1) && (take(), take(), true))) {
                jk = JoinKind::Inner;
            } else if (is("LEFT") || is("RIGHT") || is("FULL")) {
                jk = is("LEFT") ? JoinKind::Left : is("RIGHT") ? JoinKind::Right : JoinKind::Full;
                take();
                accept("OUTER");
                expect("JOIN", "ORA-00905: missing keyword (JOIN)");
            } else if (is("CROSS")) {
                take();
                expect("JOIN", "ORA-00905: missing keyword (JOIN)");
                jk = JoinKind::Cross;
            } else if (is("NATURAL")) {
                fail(QStringLiteral("ORA-00933: NATURAL JOIN is not supported; name the join columns (USING)"));
            } else {
                break;
            }
            Join j;
            j.kind = jk;
            if (is("(") && !is("SELECT", 1) && !nestedQueryAhead())
                fail(QStringLiteral("ORA-00933: a parenthesised join on the right of JOIN is not supported"));
            j.item = fromItem();
            if (jk != JoinKind::Cross) {
                if (accept("ON")) {
                    j.on = condition();
                } else if (accept("USING")) {
                    expect("(", "ORA-00906: missing left parenthesis");
                    do
                        j.usingColumns << name();
                    while (accept(","));
                    expectClose();
                } else {
                    fail(QStringLiteral("ORA-00905: missing keyword (ON or USING after JOIN)"));
                }
            }
            s.from.push_back(std::move(j));
        }
    }

    // "((select ..." : a parenthesised query, not a parenthesised join.
    bool nestedQueryAhead() const
    {
        int k = 0;
        while (is("(", k))
            ++k;
        return is("SELECT", k) || is("WITH", k);
    }

    std::unique_ptr<FromItem> fromItem()
    {
        auto item = std::make_unique<FromItem>();
        if (accept("(")) {
            item->kind = FromItem::Kind::Query;
            item->query = query();
            expectClose();
        } else if (is("TABLE") || is("LATERAL")) {
            fail(QStringLiteral("ORA-00933: %1 (...) in FROM is not supported").arg(peek().text.toUpper()));
        } else {
            item->kind = FromItem::Kind::Table;
            const QString first = name();
            if (accept(".")) {
                item->schema = first;
                item->tableName = name();
            } else if (const Factored* f = factoredNamed(first)) {
                // A WITH name: its query as an inline view named after it.
                item->kind = FromItem::Kind::Query;
                item->name = first;
                item->aliased = true;
                item->query = factoredQuery(*f);
            } else {
                item->tableName = first;
            }
            if (is("."))
                fail(QStringLiteral("ORA-00933: a table is named as schema.table (found %1)").arg(shown()));
            if (is("@"))
                fail(QStringLiteral("ORA-00933: database links are not supported"));
            if (item->kind == FromItem::Kind::Table)
                item->name = item->tableName;
        }
        if (is("AS"))
            fail(QStringLiteral("ORA-00933: SQL command not properly ended (a table alias is written without AS)"));
        if (isName() && !endsFromItem(peek().text.toUpper())) {
            item->name = name();
            item->aliased = true;
        }
        return item;
    }

    std::vector<OrderItem> orderItems()
    {
        if (is("SIBLINGS"))
            fail(QStringLiteral("ORA-00933: ORDER SIBLINGS BY is not supported"));
        std::vector<OrderItem> items;
        do {
            OrderItem o;
            o.expr = expression();
            if (accept("DESC"))
                o.descending = true;
            else
                accept("ASC");
            o.nullsFirst = o.descending;
            if (accept("NULLS")) {
                if (accept("FIRST"))
                    o.nullsFirst = true;
                else if (accept("LAST"))
                    o.nullsFirst = false;
                else
                    fail(QStringLiteral("ORA-00905: missing keyword (FIRST or LAST after NULLS)"));
            }
            items.push_back(std::move(o));
        } while (accept(","));
        return items;
    }

    // --- expressions --------------------------------------------------------
    static ExprPtr node(ExprKind kind, int at)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->offset = at;
        return e;
    }
    static ExprPtr binary(Op op, ExprPtr a, ExprPtr b)
    {
        auto e = node(ExprKind::Binary, a->offset);
        e->op = op;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // Conditions and expressions share one grammar; analysis tells them apart.
    ExprPtr condition() { return orCondition(); }
    ExprPtr expression() { return orCondition(); }

    ExprPtr orCondition()
    {
        const Nesting nesting(*this);
        int links = 0;
        ExprPtr e = andCondition();
        while (accept("OR")) {
            chainLink(links);
            e = binary(Op::Or, std::move(e), andCondition());
        }
        return e;
    }

    ExprPtr andCondition()
    {
        int links = 0;
        ExprPtr e = notCondition();
        while (accept("AND")) {
            chainLink(links);
            e = binary(Op::And, std::move(e), notCondition());
        }
        return e;
    }

    ExprPtr notCondition()
    {
        if (is("NOT")) {
            const Nesting nesting(*this);
            const int at = take().offset;
            auto e = node(ExprKind::Unary, at);
            e->op = Op::Not;
            e->args.push_back(notCondition());
            return e;
        }
        return predicate();
    }

    ExprPtr predicate()
    {
        if (is("EXISTS")) {
            const int at = take().offset;
            expect("(", "ORA-00906: missing left parenthesis");
            auto e = node(ExprKind::Exists, at);
            e->query = query();
            expectClose();
            return e;
        }
        ExprPtr left = additive();
        static const struct {
            const char* symbol;
            Op op;
        } comparisons[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne}, {"^=", Op::Ne}, {"~=", Op::Ne},
                           {"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
        for (const auto& c : comparisons)
            if (is(c.symbol)) {
                take();
                if (is("ANY") || is("SOME") || is("ALL"))
                    fail(QStringLiteral("ORA-00936: comparisons with %1 (...) are not supported; use IN or EXISTS")
                             .arg(peek().text.toUpper()));
                ExprPtr right = additive();
                ExprPtr e = binary(c.op, std::move(left), std::move(right));
                noSecondComparison();
                return e;
            }
        if (is("IS")) {
            take();
            auto e = node(ExprKind::IsNull, left->offset);
            e->negated = accept("NOT");
            if (!accept("NULL"))
                fail(QStringLiteral("ORA-00908: missing NULL keyword (found %1)").arg(shown()));
            e->args.push_back(std::move(left));
            return e;
        }
        const bool negated = is("NOT") && (is("BETWEEN", 1) || is("LIKE", 1) || is("IN", 1));
        if (negated)
            take();
        if (accept("BETWEEN")) {
            auto e = node(ExprKind::Between, left->offset);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            expect("AND", "ORA-00905: missing keyword (AND of BETWEEN)");
            e->args.push_back(additive());
            return e;
        }
        if (accept("LIKE")) {
            auto e = node(ExprKind::Like, left->offset);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            if (accept("ESCAPE"))
                e->args.push_back(additive());
            return e;
        }
        if (is("LIKEC") || is("LIKE2") || is("LIKE4") || is("REGEXP_LIKE"))
            fail(QStringLiteral("ORA-00920: %1 is not supported").arg(peek().text.toUpper()));
        if (accept("IN")) {
            expect("(", "ORA-00906: missing left parenthesis");
            ExprPtr e;
            if (is("SELECT") || is("WITH") || nestedQueryAhead()) {
                e = node(ExprKind::InQuery, left->offset);
                if (left->kind == ExprKind::Row)
                    e->args = std::move(left->args);
                else
                    e->args.push_back(std::move(left));
                e->query = query();
            } else {
                if (left->kind == ExprKind::Row)
                    fail(QStringLiteral("ORA-00920: a list of values IN a list of rows is not supported"));
                e = node(ExprKind::InList, left->offset);
                e->args.push_back(std::move(left));
                do
                    e->args.push_back(additive());
                while (accept(","));
            }
            e->negated = negated;
            expectClose();
            return e;
        }
        if (negated)
            fail(QStringLiteral("ORA-00920: invalid relational operator"));
        return left;
    }

    void noSecondComparison() const
    {
        static const char* const ops[] = {"=", "<>", "!=", "^=", "~=", "<", "<=", ">", ">="};
        for (const char* op : ops)
            if (is(op))
                fail(QStringLiteral("ORA-00933: SQL command not properly ended (a second comparison %1)").arg(shown()));
    }

    ExprPtr additive()
    {
        int links = 0;
        ExprPtr e = term();
        for (;;) {
            chainLink(links);
            Op op;
            if (is("+"))
                op = Op::Add;
            else if (is("-"))
                op = Op::Subtract;
            else if (is("||"))
                op = Op::Concat;
            else
                return e;
            take();
            e = binary(op, std::move(e), term());
        }
    }

    ExprPtr term()
    {
        int links = 0;
        ExprPtr e = unary();
        for (;;) {
            chainLink(links);
            Op op;
            if (is("*"))
                op = Op::Multiply;
            else if (is("/"))
                op = Op::Divide;
            else
                return e;
            take();
            e = binary(op, std::move(e), unary());
        }
    }

    ExprPtr unary()
    {
        if (is("-") || is("+")) {
            const Nesting nesting(*this);
            const Token& t = take();
            ExprPtr operand = unary();
            if (t.text == u"+")
                return operand;
            auto e = node(ExprKind::Unary, t.offset);
            e->op = Op::Negate;
            e->args.push_back(std::move(operand));
            return e;
        }
        if (is("PRIOR") || is("CONNECT_BY_ROOT"))
            fail(QStringLiteral("ORA-00936: %1 is not supported (hierarchical queries)").arg(peek().text.toUpper()));
        return primary();
    }

    ExprPtr literal(ExprKind kind, Type type, QString text, int at)
    {
        auto e = node(kind, at);
        e->type = type;
        e->text = std::move(text);
        return e;
    }

    ExprPtr primary()
    {
        if (atEnd())
            fail(QStringLiteral("ORA-00936: missing expression"));
        const Token& t = peek();
        const int at = t.offset;
        switch (t.kind) {
        case TokenKind::Number:
            take();
            return literal(ExprKind::Literal, Type::number(), t.text, at);
        case TokenKind::String: {
            take();
            QString v = stringValue(t);
            if (v.isEmpty())   // Oracle's '' is NULL
                return literal(ExprKind::Literal, Type::null(), QString(), at);
            const int n = int(v.size());
            return literal(ExprKind::Literal, Type::character(n), std::move(v), at);
        }
        case TokenKind::Parameter: {
            take();
            auto e = node(ExprKind::Parameter, at);
            e->name = t.text.mid(1).toUpper();
            e->text = t.text.mid(1);
            return e;
        }
        default:
            break;
        }
        if (accept("(")) {
            if (is("SELECT") || is("WITH")) {
                auto e = node(ExprKind::Subquery, at);
                e->query = query();
                expectClose();
                return e;
            }
            if (nestedQueryAhead()) {
                // "((SELECT ...))" is a parenthesised query; "((SELECT ...) = 1)"
                // a condition whose operand is one: read as the first, else the second.
                const int start = m_pos;
                try {
                    auto e = node(ExprKind::Subquery, at);
                    e->query = query();
                    expectClose();
                    return e;
                } catch (const Error&) {
                    m_pos = start;
                }
            }
            ExprPtr inner = expression();
            if (is(",")) {
                // A row value: only before IN (select ...) or IN (list of rows).
                auto row = node(ExprKind::Row, at);
                row->args.push_back(std::move(inner));
                while (accept(","))
                    row->args.push_back(expression());
                expectClose();
                if (!is("IN") && !(is("NOT") && is("IN", 1)))
                    fail(QStringLiteral("ORA-00907: missing right parenthesis (a list of values stands only before IN)"));
                return row;
            }
            expectClose();
            return inner;
        }
        if (t.is(QLatin1StringView("NULL"))) {
            take();
            return literal(ExprKind::Literal, Type::null(), QString(), at);
        }
        if (t.is(QLatin1StringView("CASE")))
            return caseExpression();
        if (t.is(QLatin1StringView("DATE")) && isKind(TokenKind::String, 1)) {
            take();
            const Token& s = take();
            auto e = node(ExprKind::Call, at);
            e->path << QStringLiteral("$DATE_LITERAL");
            e->args.push_back(literal(ExprKind::Literal, Type::character(int(stringValue(s).size())), stringValue(s), s.offset));
            return e;
        }
        if ((t.is(QLatin1StringView("TIMESTAMP")) || t.is(QLatin1StringView("INTERVAL"))) && isKind(TokenKind::String, 1))
            fail(QStringLiteral("ORA-00932: %1 literals are not supported (DATE '...' is)").arg(t.text.toUpper()));
        // Pseudo-columns and session values that are reserved words.
        static const char* const pseudo[] = {"SYSDATE", "USER", "ROWNUM", "ROWID", "LEVEL", "UID"};
        for (const char* p : pseudo)
            if (t.is(QLatin1StringView(p))) {
                take();
                auto e = node(ExprKind::Name, at);
                e->path << QString::fromLatin1(p);
                if (is("(") && (e->path.front() == u"SYSDATE" || e->path.front() == u"USER"))
                    fail(QStringLiteral("ORA-00923: %1 takes no parentheses").arg(e->path.front()));
                return e;
            }
        if (t.is(QLatin1StringView("EXTRACT")) && is("(", 1))
            return extract();
        if (t.is(QLatin1StringView("TRIM")) && is("(", 1))
            return trim();
        if ((t.is(QLatin1StringView("CAST")) || t.is(QLatin1StringView("TREAT"))) && is("(", 1))
            fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier (not supported; use TO_CHAR, TO_NUMBER or TO_DATE)")
                     .arg(t.text.toUpper()));
        if (!isName())
            fail(QStringLiteral("ORA-00936: missing expression (found %1)").arg(shown()));

        auto e = node(ExprKind::Name, at);
        e->path << name();
        while (is(".") && (isName(1) || isKind(TokenKind::QuotedName, 1) || is("NEXTVAL", 1) || is("CURRVAL", 1))) {
            take();
            if (is("NEXTVAL") || is("CURRVAL"))
                fail(QStringLiteral("ORA-02287: sequences (%1) are not supported here").arg(peek().text.toUpper()));
            e->path << name();
        }
        if (is(".") && is("*", 1))
            fail(QStringLiteral("ORA-00936: missing expression (%1.* stands only in a select list)").arg(e->path.join(u'.')));
        if (is("(") && is("+", 1) && is(")", 2)) {
            m_pos += 3;
            e->outerJoinMark = true;
            return e;
        }
        if (accept("(")) {
            e->kind = ExprKind::Call;
            if (accept("*")) {
                e->star = true;
            } else if (!is(")")) {
                if (accept("DISTINCT") || accept("UNIQUE"))
                    e->distinct = true;
                else
                    accept("ALL");
                do
                    e->args.push_back(expression());
                while (accept(","));
            }
            expectClose();
            if (is("KEEP") || is("WITHIN"))
                fail(QStringLiteral("ORA-00923: %1 after a function is not supported").arg(peek().text.toUpper()));
            if (accept("OVER"))
                e->window = window();
        }
        return e;
    }

    std::unique_ptr<Window> window()
    {
        expect("(", "ORA-00906: missing left parenthesis");
        auto w = std::make_unique<Window>();
        if (is("PARTITION") && is("BY", 1)) {
            take();
            take();
            do
                w->partitionBy.push_back(expression());
            while (accept(","));
        }
        if (is("ORDER") && is("BY", 1)) {
            take();
            take();
            w->orderBy = orderItems();
        }
        if (is("ROWS") || is("RANGE"))
            fail(QStringLiteral("ORA-00907: window frames (%1 ...) are not supported").arg(peek().text.toUpper()));
        expectClose();
        return w;
    }

    ExprPtr caseExpression()
    {
        auto e = node(ExprKind::Case, take().offset);
        if (!is("WHEN"))
            e->operand = additive();
        if (!is("WHEN"))
            fail(QStringLiteral("ORA-00905: missing keyword (WHEN)"));
        while (accept("WHEN")) {
            e->args.push_back(e->operand ? additive() : condition());
            expect("THEN", "ORA-00905: missing keyword (THEN)");
            e->args.push_back(expression());
        }
        if (accept("ELSE"))
            e->otherwise = expression();
        expect("END", "ORA-00905: missing keyword (END of CASE)");
        return e;
    }

    // EXTRACT(field FROM date)
    ExprPtr extract()
    {
        auto e = node(ExprKind::Call, take().offset);
        e->path << QStringLiteral("EXTRACT");
        take();
        static const struct {
            const char* word;
            ExtractField field;
        } fields[] = {{"YEAR", ExtractField::Year},   {"MONTH", ExtractField::Month},   {"DAY", ExtractField::Day},
                      {"HOUR", ExtractField::Hour},   {"MINUTE", ExtractField::Minute}, {"SECOND", ExtractField::Second}};
        bool found = false;
        for (const auto& f : fields)
            if (accept(f.word)) {
                e->field = f.field;
                found = true;
                break;
            }
        if (!found)
            fail(QStringLiteral("ORA-00907: EXTRACT takes YEAR, MONTH, DAY, HOUR, MINUTE or SECOND (found %1)").arg(shown()));
        expect("FROM", "ORA-00923: FROM keyword not found where expected");
        e->args.push_back(expression());
        expectClose();
        return e;
    }

    // TRIM([[LEADING|TRAILING|BOTH] [c] FROM] s): args = s, c; `text` the side.
    ExprPtr trim()
    {
        auto e = node(ExprKind::Call, take().offset);
        e->path << QStringLiteral("TRIM");
        take();
        QString side = QStringLiteral("BOTH");
        bool named = false;
        if (is("LEADING") || is("TRAILING") || is("BOTH")) {
            side = take().text.toUpper();
            named = true;
        }
        ExprPtr first;
        if (!is("FROM"))
            first = expression();
        if (accept("FROM")) {
            e->args.push_back(expression());
            if (first)
                e->args.push_back(std::move(first));
        } else {
            if (named || !first)
                fail(QStringLiteral("ORA-00923: FROM keyword not found where expected (TRIM)"));
            e->args.push_back(std::move(first));
        }
        e->text = side;
        expectClose();
        return e;
    }

    // Statements nest subqueries and parentheses; past this depth (and past
    // this many operands in one chain) a text is refused, so no input can
    // exhaust the stack of the parser, the analysis or a printer.
    static constexpr int kMaxDepth = 100;
    static constexpr int kMaxChain = 1000;
    struct Nesting {
        Parser& p;
        explicit Nesting(Parser& parser) : p(parser)
        {
            if (++p.m_depth > kMaxDepth)
                p.fail(QStringLiteral("ORA-00936: the statement nests more than %1 levels deep").arg(kMaxDepth));
        }
        ~Nesting() { --p.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };
    void chainLink(int& links) const
    {
        if (++links > kMaxChain)
            fail(QStringLiteral("ORA-00936: an expression of more than %1 operands").arg(kMaxChain));
    }

    // Uses of WITH names parse their text again; a chain of names each used
    // twice by the next would double it each time, so the re-read text is capped.
    static constexpr int kMaxExpanded = 200000;

    QStringView m_sql;
    std::vector<Token> m_toks;
    int m_pos = 0;
    int m_depth = 0;
    std::vector<Factored> m_factored;
    QString m_defining;
    long long m_expanded = 0;
};

} // namespace

Script parse(QStringView sql)
{
    Parser p(sql);
    return p.script();
}

} // namespace kavro::data::oracle

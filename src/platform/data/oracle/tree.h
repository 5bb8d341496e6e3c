#pragma once
// The typed syntax tree of one Oracle statement or PL/SQL block, as the front
// end leaves it for an engine to print.
//
// By the time a printer sees the tree, every Oracle rule is decided:
//   - names are resolved: a column is (its FROM item, its index there); `*` and
//     `t.*` are expanded into columns; aliases, positions and Oracle's (+)
//     outer joins are gone (joins are ANSI, in Join steps);
//   - every expression has its Oracle type; implicit conversions are explicit
//     Convert nodes; arithmetic is resolved by operand types (Op::AddDays is
//     date + number, Op::DaysBetween is date - date ...); a comparison says how
//     it compares (Comparison::PaddedText for two CHAR values ...);
//   - calls name one FunctionId with their arguments converted;
//   - the literal '' is a NULL literal; every ORDER BY item says where NULLs go,
//     and the items the front end added to break ties are marked.
//
// How a printer walks it: Script -> Statement (switch on kind) -> Query ->
// (Select | set operation) -> Join steps, Expr nodes (switch on ExprKind, then
// on Op / FunctionId / Conversion). Every name it prints comes from the tree:
// a FROM item's `name` is its correlation name (the alias, or the table's name,
// or a generated one for an inline view without alias); a column of a table is
// `table->columns[i].name`'s catalog spelling, a column of an inline view is the
// view's output name, which the printer gives that output with AS. Nothing in
// the tree is engine-specific: which primitive implements a FunctionId, how a
// date is stored, how DUAL or ROWNUM is spelt is the printer's business.
//
// The tree is built once per statement text and parameter types and is then
// read-only; nodes point at each other (a column at its FROM item), so a tree
// is never copied, only shared.

#include "platform/data/oracle/catalog.h"
#include "platform/data/oracle/functions.h"
#include "platform/data/oracle/types.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kavro::data::oracle {

struct Expr;
struct Query;
struct FromItem;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

enum class ExprKind : unsigned char {
    Literal,    // `text`: a number as written (type Number) or a string's value (type Char); NULL: type Null
    Parameter,  // `name`: the parameter's name, upper-case (as bound)
    Column,     // `source`, `column`: a column of a FROM item (maybe of an enclosing query)
    Rowid,      // ROWID of `source`
    Rownum,     // ROWNUM in a select list (a WHERE limit is Select::rowLimit)
    Unary,      // `op` Negate or Not, args[0]
    Binary,     // `op`: arithmetic, Concat, comparison (see `comparison`), And, Or; args[0], args[1]
    IsNull,     // args[0] IS [NOT] NULL (`negated`)
    Between,    // args[0] [NOT] BETWEEN args[1] AND args[2] (`comparison` as for args[0] >= args[1])
    Like,       // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]; all text
    InList,     // args[0] [NOT] IN (args[1] ...) (`comparison` as for args[0] = args[i])
    InQuery,    // (args...) [NOT] IN (query); args.size() == query's column count
    Exists,     // [NOT] EXISTS (query)
    Subquery,   // a scalar subquery: one column, at most one row (ORA-01427 otherwise)
    Case,       // CASE [operand] WHEN args[0] THEN args[1] ... [ELSE otherwise] END
    Call,       // `function` with args; `distinct`, `star` (COUNT(*)), `window` (OVER ...)
    Convert,    // `conversion` of args[0], inserted where Oracle converts implicitly
    Name,       // the parser's: a name not yet resolved (`path`); gone after analysis
    Row,        // the parser's: (a, b) before IN (subquery); gone after analysis
};

enum class Op : unsigned char {
    None,
    // Numbers, exact decimal
    Add, Subtract, Multiply, Divide, Negate,
    // Dates
    AddDays,        // date + number (or number + date: args[0] is always the date)
    SubtractDays,   // date - number
    DaysBetween,    // date - date, in days (a NUMBER with a fraction)
    // Text
    Concat,         // Oracle's ||: NULL as the empty text; an empty result is NULL
    // Comparisons (operands of one type; see Comparison)
    Eq, Ne, Lt, Le, Gt, Ge,
    // Conditions
    And, Or, Not,
};

// How a comparison compares its (already converted) operands.
enum class Comparison : unsigned char {
    None,
    Number,      // numerically
    Text,        // nonpadded: byte by byte in UTF-8 (Oracle's BINARY sort), a shorter prefix first
    PaddedText,  // blank-padded: the shorter value padded with blanks first (both sides CHAR)
    Date,        // by date and time
    Rowid,
};

enum class Conversion : unsigned char {
    None,
    NumberToText,  // the number's TM9 text with the session's decimal character
    DateToText,    // TO_CHAR with the session's date format
    TextToNumber,  // with the session's decimal and group characters; ORA-01722 when it is none
    TextToDate,    // with the session's date format; ORA-01861 ... when it does not match
    // A value stored into a column of the node's type (INSERT, UPDATE):
    StoreChar,     // CHAR(n): padded with blanks to n; ORA-12899 when longer
    StoreVarchar2, // VARCHAR2(n): ORA-12899 when longer than n bytes
    StoreNumber,   // NUMBER(p,s): rounded to s decimals; ORA-01438 past p digits
};

struct OrderItem {
    ExprPtr expr;          // null when `position` names a select-list item
    int position = 0;      // 1-based select-list item, or 0
    bool descending = false;
    bool nullsFirst = false;   // decided: Oracle's default is NULLs last ascending, first descending
    bool tieBreak = false;     // added by the front end so that ties sort the same on every engine
};

struct Window {
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
};

struct Expr {
    ExprKind kind;
    Type type;                 // the value's Oracle type (Boolean for conditions)
    Op op = Op::None;
    Comparison comparison = Comparison::None;
    Conversion conversion = Conversion::None;
    FunctionId function = FunctionId::Upper;   // ExprKind::Call only
    ExtractField field = ExtractField::Year;   // FunctionId::Extract only
    bool negated = false;      // IS NOT NULL, NOT BETWEEN, NOT LIKE, NOT IN, NOT EXISTS
    bool distinct = false;     // COUNT(DISTINCT x) ...
    bool star = false;         // COUNT(*)
    QString text;              // Literal: its value
    QString name;              // Parameter: its name; Column: the column's name (as the tree prints it)
    const FromItem* source = nullptr;   // Column, Rowid
    int column = -1;                    // Column: index into source->columns
    std::vector<ExprPtr> args;
    ExprPtr operand;           // Case: the simple CASE's operand
    ExprPtr otherwise;         // Case: ELSE
    QueryPtr query;            // InQuery, Exists, Subquery
    std::unique_ptr<Window> window;   // Call with OVER (...)
    int offset = -1;           // where it starts in the statement's text
    // The parser's, gone after analysis: a dotted name or a called name as
    // written (unquoted parts upper-case), and Oracle's outer-join mark (+).
    QStringList path;
    bool outerJoinMark = false;

    // The literal NULL (and ''), whatever type its context gave it: a literal with no text.
    bool isNullLiteral() const { return kind == ExprKind::Literal && text.isEmpty(); }
};

// A column a FROM item offers or a query returns.
struct OutputColumn {
    QString name;   // Oracle's name: an unquoted one upper-case; a table's column in its catalog spelling upper-cased
    Type type;
};

enum class JoinKind : unsigned char { First, Comma, Inner, Left, Right, Full, Cross };

// How a join step is written between the item before it and its own item.
inline QLatin1String joinKeyword(JoinKind kind)
{
    switch (kind) {
    case JoinKind::First: return QLatin1String("");
    case JoinKind::Comma: return QLatin1String(", ");
    case JoinKind::Inner: return QLatin1String(" JOIN ");
    case JoinKind::Left: return QLatin1String(" LEFT JOIN ");
    case JoinKind::Right: return QLatin1String(" RIGHT JOIN ");
    case JoinKind::Full: return QLatin1String(" FULL JOIN ");
    case JoinKind::Cross: return QLatin1String(" CROSS JOIN ");
    }
    return QLatin1String("");
}

struct FromItem {
    enum class Kind : unsigned char { Table, Query, Dual };
    // The parser's: the table's name as written (unquoted parts upper-case).
    QString tableName;
    Kind kind = Kind::Table;
    QString name;              // correlation name: the alias, the table's name, or a generated one
    bool aliased = false;      // the statement wrote an alias
    QString schema;            // Table: as the statement named it (upper-case), may be empty
    const CatalogTable* table = nullptr;   // Table: the catalog's table (engine spelling of names)
    QueryPtr query;            // Query: the inline view
    std::vector<OutputColumn> columns;   // what the item offers, by position
};

// One step of a FROM clause, left to right: from[0] is JoinKind::First; a
// Comma step is Oracle's comma (a cross join the WHERE clause narrows). Steps
// bind left-deep: ((a , b) LEFT JOIN c ON ...), so every printer can print
// them in order.
struct Join {
    JoinKind kind = JoinKind::First;
    std::unique_ptr<FromItem> item;
    ExprPtr on;                // Inner, Left, Right, Full: the join condition
    QStringList usingColumns;  // JOIN ... USING (...), names as in `columns`
};

struct SelectItem {
    ExprPtr expr;
    QString name;              // the result column's name (the alias, or Oracle's name for the expression)
    bool aliased = false;      // the statement wrote the alias
    // The parser's, gone after analysis: `*` or `t.*` (expanded into columns).
    bool star = false;
    QStringList starPath;
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<Join> from;    // DUAL is a FromItem of Kind::Dual
    ExprPtr where;             // null: none
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    ExprPtr rowLimit;          // WHERE ROWNUM <= n: at most this many rows (a NUMBER expression)
};

struct Query {
    enum class Kind : unsigned char { Select, Union, UnionAll, Intersect, Minus };
    Kind kind = Kind::Select;
    std::unique_ptr<Select> select;   // Kind::Select
    QueryPtr left, right;             // set operations
    std::vector<OrderItem> orderBy;   // positions refer to `columns`
    std::vector<OutputColumn> columns;
};

struct Assignment {
    int column = -1;           // index into the target's columns
    ExprPtr value;             // converted to the column's type
    QString columnName;        // the parser's: the column as written
};

struct Statement {
    enum class Kind : unsigned char { Query, Insert, Update, Delete, Call, SetRole };
    Kind kind = Kind::Query;
    QueryPtr query;                      // Query; Insert ... SELECT
    std::unique_ptr<FromItem> target;    // Insert, Update, Delete (Kind::Table)
    std::vector<int> insertColumns;      // Insert: target columns, in the order of the values (all when none written)
    QStringList insertColumnNames;       // the parser's: the columns as written
    std::vector<ExprPtr> values;         // Insert ... VALUES (one row), converted to the columns' types
    std::vector<Assignment> assignments; // Update
    ExprPtr where;                       // Update, Delete
    ExprPtr call;                        // Call: a Call expression of a procedure
    QString role;                        // SetRole
    QString password;                    // SetRole: secret, never printed into SQL text or messages
    bool hasPassword = false;
};

struct Script {
    std::vector<Statement> statements;
    bool block = false;      // BEGIN ... END: all statements or none
    bool secret = false;     // carries a password: never show the statement's text
    // Parameter names in order of first use (upper-case).
    QStringList parameters;
};

} // namespace kavro::data::oracle

#pragma once
// Oracle's data types as the front end decides them for every value of a
// statement: columns (from an engine's catalog), literals, parameters (from
// their bound values), and every expression built of them.

#include <QString>

namespace kavro::data::oracle {

enum class TypeKind : unsigned char {
    Null,       // the literal NULL (or a parameter bound to null) before its context types it
    Number,     // NUMBER, exact decimal; NUMBER(p,s) when precision is known
    Varchar2,   // variable text: nonpadded comparison
    Char,       // CHAR(n) and text literals: blank-padded comparison
    Date,       // DATE: calendar day and time of day to the second
    Rowid,      // the ROWID pseudo-column
    Boolean     // a condition (WHERE, ON, WHEN ...); never a value
};

struct Type {
    TypeKind kind = TypeKind::Null;
    int length = 0;      // CHAR(n), VARCHAR2(n); 0 when not known
    int precision = 0;   // NUMBER(p,s); 0 when not known (floating)
    int scale = 0;

    static Type number(int precision = 0, int scale = 0) { return {TypeKind::Number, 0, precision, scale}; }
    static Type varchar2(int length = 0) { return {TypeKind::Varchar2, length, 0, 0}; }
    static Type character(int length) { return {TypeKind::Char, length, 0, 0}; }
    static Type date() { return {TypeKind::Date, 0, 0, 0}; }
    static Type null() { return {}; }

    bool isNull() const { return kind == TypeKind::Null; }
    bool isText() const { return kind == TypeKind::Varchar2 || kind == TypeKind::Char; }
    bool isNumber() const { return kind == TypeKind::Number; }
    bool isDate() const { return kind == TypeKind::Date; }
};

// "NUMBER(10)", "VARCHAR2(80)", "CHAR(2)", "DATE": the type as Oracle writes it
// (also what a result column reports as its declared type).
QString typeName(const Type& t);

// The Oracle type of a column declared with this text: DATE and TIMESTAMP are
// dates; NUMBER, INTEGER, NUMERIC, DECIMAL, REAL, FLOAT, DOUBLE numbers;
// CHAR(n) / NCHAR(n) blank-padded text; VARCHAR2, VARCHAR, TEXT, CLOB, LONG
// text. Unknown declarations give a Null type.
Type typeOfDeclaration(const QString& declared);

} // namespace kavro::data::oracle

#pragma once
// The printer's inside, shared by its source files: the server type a printed
// expression has, and the printer itself.

#include "platform/data/engines/postgres/pg_catalog.h"
#include "platform/data/engines/postgres/pg_printer.h"
#include "platform/data/oracle/tree.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace kavro::data::pg::detail {

// What the server makes of a printed expression. Int: an integer type (a
// bigint column, an integer literal, a parameter bound as a whole number),
// which compares with the schema's bigint columns through their indexes;
// arithmetic turns it into numeric first, so nothing overflows. Number: a
// parameter bound in the type of its value (bigint for a whole number,
// numeric for any other).
enum class PgType { Unknown, Int, Number, Numeric, Text, Timestamp, Bool };

struct Sql {
    QString text;
    PgType type = PgType::Unknown;
};

// A text as an SQL string literal.
QString quoteLiteral(const QString& s);

// The literal NULL, also once its context has typed it.
// A value the server reads as it is: it raises nothing of its own.
bool plain(const oracle::Expr& e);

inline bool isNullLiteral(const oracle::Expr& e)
{
    return e.kind == oracle::ExprKind::Literal && (e.type.isNull() || e.text.isEmpty());
}

// A NUMBER that can carry more than the 40 significant digits Oracle keeps:
// a quotient and what is computed from one, a function of several digits
// more, and what hands such a value on. Table columns, literals and
// parameters are short, and so are sums and products of short values.
bool mayBeLong(const oracle::Expr& e);

class Printer {
public:
    Printer(const oracle::ParameterTypes& parameters, const PgCatalog& catalog, const PgNls& nls)
        : m_parameterTypes(parameters), m_catalog(catalog), m_nls(nls)
    {
    }

    PgTranslation print(const oracle::Script& script);

    // Expressions (pg_printer.cpp).
    Sql expr(const oracle::Expr& e);
    QString condition(const oracle::Expr& e);
    QString numeric(const oracle::Expr& e);
    QString text(const oracle::Expr& e);
    QString timestamp(const oracle::Expr& e);
    static QString numeric(const Sql& s);
    static QString text(const Sql& s);

    // Calls and conversions (pg_calls.cpp).
    Sql call(const oracle::Expr& e);
    Sql convert(const oracle::Expr& e);
    QString integer(const oracle::Expr& e);   // an argument Oracle truncates to an integer

private:
    PgStatement statement(const oracle::Statement& s);
    // A query; with `oracleNames` its columns carry Oracle's names (the
    // statement's result), otherwise c1, c2 ... (an inline view).
    QString query(const oracle::Query& q, bool oracleNames);
    QString select(const oracle::Select& s, const std::vector<oracle::OrderItem>& orderBy,
                   const std::vector<oracle::OutputColumn>& columns, bool oracleNames);
    QString from(const std::vector<oracle::Join>& joins);
    QString fromItem(const oracle::FromItem& item);
    QString orderItem(const oracle::OrderItem& o, const std::function<QString(int)>& position);
    QString outputName(const oracle::OutputColumn& c, int index, bool oracleNames) const;

    Sql column(const oracle::Expr& e, bool rawChar);
    Sql parameter(const oracle::Expr& e);
    Sql literal(const oracle::Expr& e);
    Sql binary(const oracle::Expr& e);
    QString comparison(oracle::Op op, oracle::Comparison how, const oracle::Expr& a, const oracle::Expr& b);
    QString comparisonOperand(oracle::Comparison how, const oracle::Expr& e);
    Sql caseExpr(const oracle::Expr& e);

    QString alias(const oracle::FromItem& item);

    // Operands of `e` printed as a subquery, so that the planner does not
    // drop an error with them (pg_constant_nulls.cpp).
    void hideConstantNulls(const oracle::Expr& e);

    const oracle::ParameterTypes& m_parameterTypes;
    const PgCatalog& m_catalog;
    const PgNls& m_nls;
    std::vector<PgParam> m_params;
    QHash<const oracle::FromItem*, QString> m_aliases;
    QHash<const oracle::FromItem*, std::vector<PgType>> m_viewTypes;
    // Columns read from an inner query (a grouping block limited by ROWNUM).
    QHash<std::pair<const oracle::FromItem*, int>, QString> m_columnOverrides;
    int m_nextAlias = 0;
    QSet<const oracle::Expr*> m_hidden;
    const oracle::Expr* m_hiding = nullptr;   // the hidden operand being printed inside its subquery
};

} // namespace kavro::data::pg::detail

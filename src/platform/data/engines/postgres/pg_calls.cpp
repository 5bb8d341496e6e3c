// Oracle's functions and the implicit conversions as the server computes them:
// its own functions where they give Oracle's result, orafce's (schema oracle)
// where those do, and the suite's SQL functions (schema/postgres_oracle.sql,
// inlined by the planner) for the rest.

#include "platform/data/engines/postgres/pg_formats.h"
#include "platform/data/engines/postgres/pg_printer_detail.h"

namespace kavro::data::pg::detail {

using namespace oracle;

namespace {

QString args(const QStringList& list)
{
    return list.join(QStringLiteral(", "));
}

// A function's text result: Oracle has no empty text.
Sql textResult(const QString& sql)
{
    return {QStringLiteral("NULLIF(%1, '')").arg(sql), PgType::Text};
}

// UPPER, LOWER and INITCAP map letters by the database's character type
// (kavro.ora_upper & co.): a text that was compared by its bytes (GREATEST,
// LEAST, MIN, MAX) carries the collation "C", under which the server's own
// functions map ASCII letters only.
Sql caseMapped(const char* fn, const QString& arg)
{
    return {QStringLiteral("kavro.ora_%1(%2)").arg(QLatin1String(fn), arg), PgType::Text};
}

const Expr* literalArgument(const Expr& e, size_t i)
{
    return i < e.args.size() && e.args[i]->kind == ExprKind::Literal ? e.args[i].get() : nullptr;
}

} // namespace

QString Printer::integer(const Expr& e)
{
    // A literal of more digits than an int holds is clamped as any other
    // value is (ADD_MONTHS(d, 99999999999) is ORA-01841, not a bigint the
    // function does not take).
    const Sql s = expr(e);
    if (s.type == PgType::Int && e.kind == ExprKind::Literal && s.text.size() <= 9)
        return s.text;
    return QStringLiteral("kavro.ora_int(%1)").arg(numeric(s));
}

Sql Printer::call(const Expr& e)
{
    const auto& a = e.args;
    auto window = [&](const QString& sql) {
        if (!e.window)
            return sql;
        QStringList parts;
        QStringList partition;
        for (const ExprPtr& p : e.window->partitionBy)
            partition << expr(*p).text;
        if (!partition.isEmpty())
            parts << QStringLiteral("PARTITION BY ") + args(partition);
        QStringList order;
        for (const OrderItem& o : e.window->orderBy)
            order << orderItem(o, [](int position) { return QString::number(position); });
        if (!order.isEmpty())
            parts << QStringLiteral("ORDER BY ") + args(order);
        return sql + QStringLiteral(" OVER (") + parts.join(u' ') + u')';
    };
    auto aggregateArgument = [&]() {
        return (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + expr(*a[0]).text;
    };
    switch (e.function) {
    // Text
    case FunctionId::Upper: return caseMapped("upper", text(*a[0]));
    case FunctionId::Lower: return caseMapped("lower", text(*a[0]));
    case FunctionId::Initcap: return caseMapped("initcap", text(*a[0]));
    case FunctionId::Substr:
        return textResult(a.size() > 2 ? QStringLiteral("oracle.substr(%1, %2, %3)").arg(text(*a[0]), integer(*a[1]), integer(*a[2]))
                                       : QStringLiteral("oracle.substr(%1, %2)").arg(text(*a[0]), integer(*a[1])));
    case FunctionId::Instr:
        return {QStringLiteral("kavro.ora_instr(%1, %2, %3, %4)")
                    .arg(text(*a[0]), text(*a[1]), a.size() > 2 ? numeric(*a[2]) : QStringLiteral("1"),
                         a.size() > 3 ? numeric(*a[3]) : QStringLiteral("1")),
                PgType::Int};
    case FunctionId::Length: return {QStringLiteral("length(%1)").arg(text(*a[0])), PgType::Int};
    case FunctionId::Trim: {
        const QString set = a.size() > 1 ? text(*a[1]) : QStringLiteral("' '");
        const char* fn = e.text == u"LEADING" ? "ltrim" : e.text == u"TRAILING" ? "rtrim" : "btrim";
        return textResult(QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn), text(*a[0]), set));
    }
    case FunctionId::Ltrim:
    case FunctionId::Rtrim:
        return textResult(QStringLiteral("%1(%2, %3)")
                              .arg(e.function == FunctionId::Ltrim ? QStringLiteral("ltrim") : QStringLiteral("rtrim"),
                                   text(*a[0]), a.size() > 1 ? text(*a[1]) : QStringLiteral("' '")));
    case FunctionId::Lpad:
    case FunctionId::Rpad:
        return textResult(QStringLiteral("%1(%2, %3, %4)")
                              .arg(e.function == FunctionId::Lpad ? QStringLiteral("lpad") : QStringLiteral("rpad"),
                                   text(*a[0]), integer(*a[1]), a.size() > 2 ? text(*a[2]) : QStringLiteral("' '")));
    case FunctionId::Replace:
        return {QStringLiteral("kavro.ora_replace(%1, %2, %3)")
                    .arg(text(*a[0]), text(*a[1]), a.size() > 2 ? text(*a[2]) : QStringLiteral("NULL::text")),
                PgType::Text};
    case FunctionId::Translate:
        return textResult(QStringLiteral("translate(%1, %2, %3)").arg(text(*a[0]), text(*a[1]), text(*a[2])));
    case FunctionId::Concat:
        return {QStringLiteral("NULLIF(concat(%1, %2), '')").arg(text(*a[0]), text(*a[1])), PgType::Text};
    case FunctionId::Chr: return {QStringLiteral("kavro.ora_chr(%1)").arg(numeric(*a[0])), PgType::Text};
    case FunctionId::Ascii: return {QStringLiteral("kavro.ora_ascii(%1)").arg(text(*a[0])), PgType::Int};

    // Numbers
    case FunctionId::Abs: return {QStringLiteral("abs(%1)").arg(numeric(*a[0])), PgType::Numeric};
    case FunctionId::Ceil: return {QStringLiteral("ceil(%1)").arg(numeric(*a[0])), PgType::Numeric};
    case FunctionId::Floor: return {QStringLiteral("floor(%1)").arg(numeric(*a[0])), PgType::Numeric};
    case FunctionId::Sign: return {QStringLiteral("sign(%1)").arg(numeric(*a[0])), PgType::Numeric};
    case FunctionId::RoundNumber:
    case FunctionId::TruncNumber: {
        const QString fn = e.function == FunctionId::RoundNumber ? QStringLiteral("round") : QStringLiteral("trunc");
        if (a.size() > 1)
            return {QStringLiteral("%1(%2, %3)").arg(fn, numeric(*a[0]), integer(*a[1])), PgType::Numeric};
        return {QStringLiteral("%1(%2)").arg(fn, numeric(*a[0])), PgType::Numeric};
    }
    case FunctionId::Mod: return {QStringLiteral("kavro.ora_mod(%1, %2)").arg(numeric(*a[0]), numeric(*a[1])), PgType::Numeric};
    case FunctionId::Power:
        return {QStringLiteral("kavro.ora_power(%1, %2)").arg(numeric(*a[0]), numeric(*a[1])), PgType::Numeric};
    case FunctionId::Sqrt: return {QStringLiteral("kavro.ora_sqrt(%1)").arg(numeric(*a[0])), PgType::Numeric};

    // Dates
    case FunctionId::Sysdate: return {QStringLiteral("localtimestamp(0)"), PgType::Timestamp};
    case FunctionId::AddMonths:
        return {QStringLiteral("kavro.ora_add_months(%1, %2)").arg(timestamp(*a[0]), integer(*a[1])), PgType::Timestamp};
    case FunctionId::LastDay: return {QStringLiteral("kavro.ora_last_day(%1)").arg(timestamp(*a[0])), PgType::Timestamp};
    case FunctionId::MonthsBetween:
        return {QStringLiteral("kavro.ora_months_between(%1, %2)").arg(timestamp(*a[0]), timestamp(*a[1])), PgType::Numeric};
    case FunctionId::NextDay:
        return {QStringLiteral("kavro.ora_next_day(%1, %2)").arg(timestamp(*a[0]), text(*a[1])), PgType::Timestamp};
    case FunctionId::RoundDate:
    case FunctionId::TruncDate: {
        // ROUND can carry a date of year 9999 into year 10000 (ORA-01841);
        // TRUNC only goes back.
        const bool round = e.function == FunctionId::RoundDate;
        auto result = [&](const QString& sql) {
            return Sql{round ? QStringLiteral("kavro.ora_date_range(%1)").arg(sql) : sql, PgType::Timestamp};
        };
        if (a.size() < 2)
            return result(round ? QStringLiteral("date_trunc('day', %1 + interval '12 hours')").arg(timestamp(*a[0]))
                                : QStringLiteral("date_trunc('day', %1)").arg(timestamp(*a[0])));
        // Weeks by weekday (kavro.ora_*_week: orafce's, rounded to IW from the
        // nearest Monday, and in DATE's first week counted from its first day),
        // days, hours and minutes run alike on both calendars; a century,
        // year, quarter, month or week counted from 1 January or from the 1st
        // is a unit of Oracle's calendar fields, which differ from the
        // server's before 15 October 1582 (kavro.ora_*_date).
        const QString unit = a[1]->kind == ExprKind::Literal ? a[1]->text.trimmed().toUpper() : QString();
        const QString name = round ? QStringLiteral("round") : QStringLiteral("trunc");
        static const QStringList kWeeks = {QStringLiteral("IW"), QStringLiteral("DAY"), QStringLiteral("DY"),
                                           QStringLiteral("D")};
        if (kWeeks.contains(unit))
            return {QStringLiteral("kavro.ora_%1_week(%2, %3)").arg(name, timestamp(*a[0]), text(*a[1])), PgType::Timestamp};
        static const QStringList kDayUnits = {QStringLiteral("DDD"), QStringLiteral("DD"), QStringLiteral("J"),
                                              QStringLiteral("HH"), QStringLiteral("HH12"), QStringLiteral("HH24"),
                                              QStringLiteral("MI")};
        if (kDayUnits.contains(unit))
            return result(QStringLiteral("oracle.%1(%2, %3)").arg(name, timestamp(*a[0]), text(*a[1])));
        return {QStringLiteral("kavro.ora_%1_date(%2, %3)").arg(name, timestamp(*a[0]), text(*a[1])), PgType::Timestamp};
    }
    case FunctionId::Extract: {
        const int field = e.field == ExtractField::Year ? 1 : e.field == ExtractField::Month ? 2 : 3;
        return {QStringLiteral("kavro.ora_extract(%1, %2)").arg(field).arg(timestamp(*a[0])), PgType::Numeric};
    }

    // Conversions
    case FunctionId::ToCharNumber: {
        if (a.size() < 2)
            return numberText(expr(*a[0]), m_nls);
        const Expr* model = literalArgument(e, 1);
        if (!model)
            throw Error(QStringLiteral("TO_CHAR with a number format that is not a literal is not supported on the server"),
                        e.offset);
        return formatNumber(numeric(*a[0]), model->text, m_nls);
    }
    case FunctionId::ToCharDate: {
        if (a.size() < 2)
            return formatDate(timestamp(*a[0]), m_nls.dateFormat);
        const Expr* model = literalArgument(e, 1);
        if (!model)
            throw Error(QStringLiteral("TO_CHAR with a date format that is not a literal is not supported on the server"),
                        e.offset);
        return formatDate(timestamp(*a[0]), model->text);
    }
    case FunctionId::ToNumber: {
        if (a.size() < 2)
            return readNumber(text(*a[0]), m_nls);
        const Expr* model = literalArgument(e, 1);
        if (!model)
            throw Error(QStringLiteral("TO_NUMBER with a format that is not a literal is not supported on the server"),
                        e.offset);
        return readNumber(text(*a[0]), model->text, m_nls);
    }
    case FunctionId::ToDate: {
        if (a.size() < 2)
            return readDate(text(*a[0]), m_nls.dateFormat);
        const Expr* model = literalArgument(e, 1);
        if (!model)
            throw Error(QStringLiteral("TO_DATE with a format that is not a literal is not supported on the server"),
                        e.offset);
        return readDate(text(*a[0]), model->text);
    }

    // NULL handling and choices
    case FunctionId::Nvl:
    case FunctionId::Coalesce: {
        QStringList list;
        for (const ExprPtr& x : a)
            list << (e.type.isNumber() ? numeric(*x) : expr(*x).text);
        const PgType type = e.type.isNumber() ? PgType::Numeric : expr(*a[0]).type;
        // NVL evaluates both arguments, so NVL(1, <something that raises>)
        // raises as in Oracle; COALESCE stops at the first value that is not NULL.
        if (e.function == FunctionId::Nvl && list.size() == 2)
            return {QStringLiteral("CASE WHEN %2 IS NULL THEN %1 ELSE COALESCE(%1, %2) END").arg(list[0], list[1]), type};
        return {QStringLiteral("COALESCE(%1)").arg(args(list)), type};
    }
    case FunctionId::Nvl2: {
        auto value = [&](const Expr& x) { return e.type.isNumber() ? numeric(x) : expr(x).text; };
        return {QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(expr(*a[0]).text, value(*a[1]), value(*a[2])),
                e.type.isNumber() ? PgType::Numeric : expr(*a[1]).type};
    }
    case FunctionId::Nullif: {
        const bool number = a[0]->type.isNumber();
        return {QStringLiteral("NULLIF(%1, %2)").arg(number ? numeric(*a[0]) : expr(*a[0]).text,
                                                    number ? numeric(*a[1]) : expr(*a[1]).text),
                number ? PgType::Numeric : expr(*a[0]).type};
    }
    case FunctionId::Decode: {
        // NULL matches NULL; the results already have the first result's type.
        const Sql subject = expr(*a[0]);
        auto result = [&](const Expr& x) { return e.type.isNumber() ? numeric(x) : expr(x).text; };
        QString sql = QStringLiteral("CASE");
        size_t i = 1;
        for (; i + 1 < a.size(); i += 2) {
            const Expr& search = *a[i];
            if (isNullLiteral(search))
                sql += QStringLiteral(" WHEN %1 IS NULL").arg(subject.text);
            else if (search.kind == ExprKind::Literal)
                sql += QStringLiteral(" WHEN %1 = %2").arg(subject.text, expr(search).text);
            else
                sql += QStringLiteral(" WHEN %1 IS NOT DISTINCT FROM %2").arg(subject.text, expr(search).text);
            sql += QStringLiteral(" THEN ") + result(*a[i + 1]);
        }
        if (i < a.size())
            sql += QStringLiteral(" ELSE ") + result(*a[i]);
        sql += QStringLiteral(" END");
        const char* cast = e.type.isNumber() ? nullptr : e.type.isDate() ? "::timestamp" : e.type.isText() ? "::text" : nullptr;
        if (cast)
            sql = u'(' + sql + u')' + QLatin1String(cast);
        return {sql, e.type.isNumber() ? PgType::Numeric : e.type.isDate() ? PgType::Timestamp : PgType::Text};
    }
    case FunctionId::Greatest:
    case FunctionId::Least: {
        // NULL when any argument is NULL (every argument evaluated, as Oracle
        // does, so one that raises raises after a NULL too); text by its bytes.
        QStringList list, values;
        for (const ExprPtr& x : a) {
            const QString v = e.type.isNumber() ? numeric(*x) : e.type.isDate() ? timestamp(*x) : text(*x);
            list << (e.type.isText() ? v + QStringLiteral(" COLLATE \"C\"") : v);
            values << v;
        }
        return {QStringLiteral("CASE WHEN num_nulls(%1) > 0 THEN NULL ELSE %2(%3) END")
                    .arg(values.join(QStringLiteral(", ")),
                         e.function == FunctionId::Greatest ? QStringLiteral("greatest") : QStringLiteral("least"), args(list)),
                e.type.isNumber() ? PgType::Numeric : e.type.isDate() ? PgType::Timestamp : PgType::Text};
    }

    // Session
    case FunctionId::User: return {QStringLiteral("upper(session_user::text)"), PgType::Text};

    // Aggregates and analytic functions
    case FunctionId::Count:
        return {window(e.star ? QStringLiteral("count(*)") : QStringLiteral("count(%1)").arg(aggregateArgument())), PgType::Int};
    case FunctionId::Sum:
    case FunctionId::Avg: {
        // The server's sum keeps every digit; a total of values that can be
        // 40 digits long is a NUMBER of 40, as the sum of each + would be.
        // Oracle's AVG is SUM / COUNT to NUMBER's precision.
        const QString d = e.distinct ? QStringLiteral("DISTINCT ") : QString();
        const QString x = numeric(*a[0]);
        QString sum = window(QStringLiteral("sum(%1%2)").arg(d, x));
        if (mayBeLong(*a[0]))
            sum = QStringLiteral("kavro.ora_number(%1)").arg(sum);
        if (e.function == FunctionId::Sum)
            return {sum, PgType::Numeric};
        return {QStringLiteral("kavro.ora_div(%1, %2)").arg(sum, window(QStringLiteral("count(%1%2)").arg(d, x))),
                PgType::Numeric};
    }
    case FunctionId::Min:
    case FunctionId::Max: {
        const Sql x = expr(*a[0]);
        const QString fn = e.function == FunctionId::Min ? QStringLiteral("min") : QStringLiteral("max");
        const QString arg = (e.distinct ? QStringLiteral("DISTINCT ") : QString())
                            + (x.type == PgType::Text ? x.text + QStringLiteral(" COLLATE \"C\"") : x.text);
        return {window(QStringLiteral("%1(%2)").arg(fn, arg)), x.type};
    }
    case FunctionId::RowNumber: return {window(QStringLiteral("row_number()")), PgType::Int};
    case FunctionId::Rank: return {window(QStringLiteral("rank()")), PgType::Int};
    case FunctionId::DenseRank: return {window(QStringLiteral("dense_rank()")), PgType::Int};

    // The suite's routines
    case FunctionId::PermissaoEmpresa:
        return {QStringLiteral("kavro.permissao_empresa(%1)").arg(numeric(*a[0])), PgType::Numeric};
    case FunctionId::GetEmpresa: return {QStringLiteral("kavro.pkg_kavro_get_empresa()"), PgType::Numeric};
    case FunctionId::SetEmpresa:
        return {QStringLiteral("kavro.pkg_kavro_set_empresa(%1)").arg(numeric(*a[0])), PgType::Unknown};
    case FunctionId::SetNlsParameters: return {QStringLiteral("kavro.set_nls_parameters()"), PgType::Unknown};
    case FunctionId::FormataCodRastreabilidade:
        return {QStringLiteral("kavro_pcp.pkg_parametros_formata_cod_rastreabilidade(%1, %2, %3)")
                    .arg(numeric(*a[0]), numeric(*a[1]), timestamp(*a[2])),
                PgType::Text};
    }
    throw Error(QStringLiteral("a function the server printer does not know"), e.offset);
}

Sql Printer::convert(const Expr& e)
{
    const Expr& x = *e.args[0];
    switch (e.conversion) {
    case Conversion::NumberToText: return numberText(expr(x), m_nls);
    case Conversion::DateToText: return formatDate(timestamp(x), m_nls.dateFormat);
    case Conversion::TextToNumber: return readNumber(text(x), m_nls);
    case Conversion::TextToDate: return readDate(text(x), m_nls.dateFormat);
    // The server's char(n), varchar(n) and numeric(p,s) columns pad, check
    // and round what they store themselves.
    case Conversion::StoreChar:
    case Conversion::StoreVarchar2:
    case Conversion::StoreNumber:
    case Conversion::None: break;
    }
    return expr(x);
}

} // namespace kavro::data::pg::detail

#include "platform/data/engines/postgres/pg_formats.h"

#include "platform/data/oracle/lib/date_format.h"
#include "platform/data/oracle/lib/error.h"
#include "platform/data/oracle/lib/number_format.h"

#include <QRegularExpression>

namespace kavro::data::pg::detail {

using oracle::Error;

namespace {

[[noreturn]] void notRecognized(const QString& model)
{
    throw Error(QStringLiteral("ORA-01821: date format not recognized ('%1')").arg(model));
}

[[noreturn]] void notOnServer(const QString& what, const QString& model)
{
    throw Error(QStringLiteral("%1 in the format '%2' is not supported on the server").arg(what, model));
}

struct DatePiece {
    QString pattern;     // to_char pattern, or empty when `sql` is set
    QString sql;
    QString date;        // the timestamp the pattern prints
    QString pattern29;   // `pattern` with the day of the month as the text of a 29th
};

} // namespace

Sql numberText(const Sql& number, const PgNls& nls)
{
    if (number.type == PgType::Int && !number.text.startsWith(u'$'))
        return {u'(' + number.text + QStringLiteral(")::text"), PgType::Text};
    return {QStringLiteral("kavro.ora_number_text(%1, %2)").arg(Printer::numeric(number), quoteLiteral(nls.decimal)),
            PgType::Text};
}

Sql formatDate(const QString& ts, const QString& model)
{
    using Format = ::kavro::oracle::DateFormat;
    using K = Format::Kind;
    Format format;
    try {
        format = Format::parse(model.toStdString());
    } catch (const ::kavro::oracle::Error& e) {
        throw Error(QString::fromUtf8(e.what()));
    }

    // The server keeps a DATE as the day itself; before 15 October 1582
    // Oracle's calendar fields are the Julian calendar's (pg_calendar.h).
    // Fields print from `label` (the server's timestamp of the same fields:
    // kavro.ora_to_char for a pattern, with `pattern29` for a 29 February the
    // server's calendar does not have), J, weekdays and times from the day
    // itself; the day of the year, the weeks counted from it and ISO weeks
    // from stamps that print the same (kavro.ora_doy_stamp,
    // kavro.ora_iso_week_stamp), ISO years by kavro.ora_iso_year_text.
    const QString label = QStringLiteral("kavro.ora_label(%1)").arg(ts);
    auto newCalendar = [&](const char* element) {
        return QStringLiteral("kavro.ora_new_calendar(%1, '%2')").arg(ts, QLatin1String(element));
    };
    QString date = label;   // the timestamp the next element prints

    std::vector<DatePiece> pieces;
    auto dayPattern = [&](const QString& p, const QString& on29th) {
        if (pieces.empty() || !pieces.back().sql.isEmpty() || pieces.back().date != date)
            pieces.push_back({{}, {}, date, {}});
        pieces.back().pattern += p;
        pieces.back().pattern29 += on29th;
    };
    auto pattern = [&](const QString& p) { dayPattern(p, p); };
    // Literal text and punctuation go with whatever is printed next to them.
    auto text = [&](const QString& p) {
        if (!pieces.empty() && pieces.back().sql.isEmpty()) {
            pieces.back().pattern += p;
            pieces.back().pattern29 += p;
        } else
            pattern(p);
    };
    auto sql = [&](const QString& s) { pieces.push_back({{}, s, {}, {}}); };
    auto cased = [](const QString& name, Format::LetterCase c) {
        return c == Format::LetterCase::Upper ? name.toUpper()
               : c == Format::LetterCase::Lower ? name.toLower()
                                                 : name.left(1).toUpper() + name.mid(1).toLower();
    };
    // A word PostgreSQL prints in upper and lower case only.
    auto word = [&](const QString& name, Format::LetterCase c) {
        if (c == Format::LetterCase::Capitalised)
            sql(QStringLiteral("initcap(to_char(%1, '%2'))").arg(date, name));
        else
            pattern(cased(name, c));
    };

    bool fill = false;   // FM: no padding
    // Oracle's year (negative before 1 AD), and the sign of SYYYY, SCC and
    // SYEAR: '-' before 1 AD, else a blank (none under FM).
    const QString year = QStringLiteral("kavro.ora_extract(1, %1)").arg(ts);
    auto sign = [&] { sql(QStringLiteral("CASE WHEN %1 < 0 THEN '-' ELSE '%2' END").arg(year, fill ? QString() : QStringLiteral(" "))); };
    for (const Format::Element& e : format.elements()) {
        const QString fm = fill ? QStringLiteral("FM") : QString();
        switch (e.kind) {
        case K::J:
        case K::D:
        case K::DY:
        case K::DAY:
        case K::AM:
        case K::AMDots:
        case K::HH:
        case K::HH12:
        case K::HH24:
        case K::MI:
        case K::SS:
        case K::SSSSS: date = ts; break;
        case K::DDD:
        case K::WW: date = QStringLiteral("kavro.ora_doy_stamp(%1)").arg(ts); break;
        case K::IW: date = QStringLiteral("kavro.ora_iso_week_stamp(%1)").arg(ts); break;
        case K::IYYY:
        case K::IYY:
        case K::IY:
        case K::I:
            if (e.suffix != Format::Suffix::None)
                date = newCalendar("IYYY");
            break;
        case K::Literal:
        case K::Punctuation:
        case K::FillMode:
        case K::Exact: break;
        default: date = label; break;
        }
        // PostgreSQL's name of a numeric element, and the SQL of its value.
        QString pg;
        QString value;
        switch (e.kind) {
        case K::Literal: {
            QString literal = QString::fromUtf8(format.text(e).data(), qsizetype(format.text(e).size()));
            literal.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
            text(u'"' + literal + u'"');
            continue;
        }
        case K::Punctuation: {
            QString p = QString::fromUtf8(format.text(e).data(), qsizetype(format.text(e).size()));
            p.replace(u'\\', QStringLiteral("\\\\"));
            text(p);
            continue;
        }
        case K::FillMode: fill = !fill; continue;
        case K::Exact: continue;
        case K::AD: word(QStringLiteral("AD"), e.letterCase); continue;
        case K::ADDots: word(QStringLiteral("A.D."), e.letterCase); continue;
        case K::AM: word(QStringLiteral("AM"), e.letterCase); continue;
        case K::AMDots: word(QStringLiteral("A.M."), e.letterCase); continue;
        case K::DAY: pattern(fm + cased(QStringLiteral("DAY"), e.letterCase)); continue;
        case K::DY: pattern(fm + cased(QStringLiteral("DY"), e.letterCase)); continue;
        case K::MON: pattern(fm + cased(QStringLiteral("MON"), e.letterCase)); continue;
        case K::MONTH: pattern(fm + cased(QStringLiteral("MONTH"), e.letterCase)); continue;
        case K::RM:
            if (e.letterCase == Format::LetterCase::Capitalised)
                sql(QStringLiteral("initcap(to_char(%1, '%2RM'))").arg(date, fm));
            else
                pattern(fm + cased(QStringLiteral("RM"), e.letterCase));
            continue;
        case K::YEAR:
        case K::SYEAR: {
            // The year in words, as years are spoken (TWENTY TWENTY).
            QString words = QStringLiteral("kavro.ora_spell_year(abs(%1)::int)").arg(year);
            if (e.letterCase == Format::LetterCase::Lower)
                words = QStringLiteral("lower(%1)").arg(words);
            else if (e.letterCase == Format::LetterCase::Capitalised)
                words = QStringLiteral("initcap(%1)").arg(words);
            if (e.kind == K::SYEAR)
                sign();
            sql(words);
            continue;
        }
        case K::SSSSS:
            value = QStringLiteral("to_char(%1, 'SSSS')::int").arg(date);
            if (e.suffix == Format::Suffix::None) {
                const QString seconds = QStringLiteral("to_char(%1, 'SSSS')").arg(date);
                sql(fill ? seconds : QStringLiteral("lpad(%1, 5, '0')").arg(seconds));
                continue;
            }
            break;
        case K::SYYYY:
            sign();
            pg = QStringLiteral("YYYY");
            break;
        case K::SCC:
        case K::CC: {
            // The century of the year's digits (01 for 1 to 100, also BC).
            value = QStringLiteral("((abs(%1)::int + 99) / 100)").arg(year);
            if (e.kind == K::SCC)
                sign();
            if (e.suffix == Format::Suffix::Sp || e.suffix == Format::Suffix::SpTh) {
                pg = QStringLiteral("CC");
                break;
            }
            QString ccModel = fill ? QStringLiteral("FM99") : QStringLiteral("FM00");
            if (e.suffix == Format::Suffix::Th)
                ccModel += e.letterCase == Format::LetterCase::Upper ? QStringLiteral("TH") : QStringLiteral("th");
            sql(QStringLiteral("to_char(%1, '%2')").arg(value, ccModel));
            continue;
        }
        case K::RR: pg = QStringLiteral("YY"); break;
        case K::RRRR: pg = QStringLiteral("YYYY"); break;
        case K::YCommaYYY: pg = QStringLiteral("Y,YYY"); value = QStringLiteral("abs(%1)::int").arg(year); break;
        case K::D: pg = QStringLiteral("D"); break;
        case K::DD: pg = QStringLiteral("DD"); break;
        case K::DDD: pg = QStringLiteral("DDD"); break;
        case K::HH: pg = QStringLiteral("HH"); break;
        case K::HH12: pg = QStringLiteral("HH12"); break;
        case K::HH24: pg = QStringLiteral("HH24"); break;
        case K::IW: pg = QStringLiteral("IW"); break;
        case K::IYYY: pg = QStringLiteral("IYYY"); break;
        case K::IYY: pg = QStringLiteral("IYY"); break;
        case K::IY: pg = QStringLiteral("IY"); break;
        case K::I: pg = QStringLiteral("I"); break;
        case K::J:
            // Seven digits, as J 1 (0000001) prints; the server's has no zeros.
            if (e.suffix == Format::Suffix::None) {
                const QString j = QStringLiteral("to_char(%1, 'J')").arg(date);
                sql(fill ? j : QStringLiteral("lpad(%1, 7, '0')").arg(j));
                continue;
            }
            pg = QStringLiteral("J");
            break;
        case K::MI: pg = QStringLiteral("MI"); break;
        case K::MM: pg = QStringLiteral("MM"); break;
        case K::Q: pg = QStringLiteral("Q"); break;
        case K::SS: pg = QStringLiteral("SS"); break;
        case K::WW: pg = QStringLiteral("WW"); break;
        case K::W: pg = QStringLiteral("W"); break;
        case K::YYYY: pg = QStringLiteral("YYYY"); break;
        case K::YYY: pg = QStringLiteral("YYY"); break;
        case K::YY: pg = QStringLiteral("YY"); break;
        case K::Y: pg = QStringLiteral("Y"); break;
        }
        if ((e.kind == K::IYYY || e.kind == K::IYY || e.kind == K::IY || e.kind == K::I)
            && e.suffix == Format::Suffix::None) {
            sql(QStringLiteral("kavro.ora_iso_year_text(%1, '%2', %3)").arg(ts, fm + pg).arg(pg.size()));
            continue;
        }
        // The day of the month (DD, and W that counts its weeks) as it prints
        // on a 29th.
        QString on29th;
        if (e.kind == K::DD) {
            value = QStringLiteral("kavro.ora_extract(3, %1)::int").arg(ts);
            on29th = QStringLiteral("29");
        } else if (e.kind == K::W) {
            value = QStringLiteral("(kavro.ora_extract(3, %1)::int + 6) / 7").arg(ts);
            on29th = QStringLiteral("5");
        }
        if (value.isEmpty())
            value = QStringLiteral("to_char(%1, '%2')::int").arg(date, pg == u"Y,YYY" ? QStringLiteral("YYYY") : pg);
        const QString th = e.letterCase == Format::LetterCase::Upper ? QStringLiteral("TH") : QStringLiteral("th");
        switch (e.suffix) {
        case Format::Suffix::None:
            if (on29th.isEmpty())
                pattern(fm + pg);
            else
                dayPattern(fm + pg, u'"' + on29th + u'"');
            break;
        case Format::Suffix::Th:
            if (on29th.isEmpty())
                pattern(fm + pg + th);
            else
                dayPattern(fm + pg + th, u'"' + on29th + th + u'"');
            break;
        case Format::Suffix::Sp:
        case Format::Suffix::SpTh: {
            // In words, in the case the element is written in.
            QString words = QStringLiteral("kavro.ora_spell(%1, %2)")
                                .arg(value, e.suffix == Format::Suffix::SpTh ? QStringLiteral("true") : QStringLiteral("false"));
            if (e.letterCase == Format::LetterCase::Lower)
                words = QStringLiteral("lower(%1)").arg(words);
            else if (e.letterCase == Format::LetterCase::Capitalised)
                words = QStringLiteral("initcap(%1)").arg(words);
            sql(words);
            break;
        }
        }
    }

    QStringList parts;
    for (const DatePiece& p : pieces) {
        if (!p.sql.isEmpty())
            parts << p.sql;
        else if (p.date == label)
            parts << QStringLiteral("kavro.ora_to_char(%1, %2, %3)").arg(ts, quoteLiteral(p.pattern), quoteLiteral(p.pattern29));
        else
            parts << QStringLiteral("to_char(%1, %2)").arg(p.date, quoteLiteral(p.pattern));
    }
    if (parts.isEmpty())
        return {QStringLiteral("NULL::text"), PgType::Text};
    return {QStringLiteral("NULLIF(%1, '')").arg(parts.join(QStringLiteral(" || "))), PgType::Text};
}

Sql formatNumber(const QString& number, const QString& model, const PgNls& nls)
{
    QString body = model;
    const bool fill = body.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    if (fill)
        body = body.mid(2);
    const QString upper = body.toUpper();
    if (upper == u"TM" || upper == u"TM9")
        return numberText({number, PgType::Numeric}, nls);
    if (upper.isEmpty())
        return {QStringLiteral("NULL::text"), PgType::Text};

    // Hexadecimal: the integer's digits, as many as the model has places.
    static const QRegularExpression hex(QStringLiteral("^0*X+$"), QRegularExpression::CaseInsensitiveOption);
    if (hex.match(body).hasMatch()) {
        const int places = int(body.size());
        QString digits = QStringLiteral("to_hex(round(%1)::bigint)").arg(number);
        if (body.back().isUpper())
            digits = QStringLiteral("upper(%1)").arg(digits);
        const QString padded = body.startsWith(u'0') ? QStringLiteral("lpad(%1, %2, '0')").arg(digits).arg(places)
                               : fill               ? digits
                                                    : QStringLiteral("lpad(%1, %2)").arg(digits).arg(places + 1);
        return {QStringLiteral("CASE WHEN %1 < 0 OR length(to_hex(round(%1)::bigint)) > %2 THEN repeat('#', %3) ELSE %4 END")
                    .arg(number)
                    .arg(places)
                    .arg(places + 1)
                    .arg(padded),
                PgType::Text};
    }

    // Fixed and scientific models: PostgreSQL's to_char reads them as Oracle
    // does. G and D print as , and . under the session's lc_numeric C and
    // become the session's characters afterwards.
    int positions = 0;
    int signWidth = 1;
    int decimals = 0;
    bool groupOrDecimalLetter = false, literalMarks = false;
    for (qsizetype k = 0; k < upper.size(); ++k) {
        const QChar c = upper[k];
        if (c == u'9' || c == u'0') {
            ++positions;
        } else if (c == u'G' || c == u'D') {
            ++positions;
            decimals += c == u'D';
            groupOrDecimalLetter = true;
        } else if (c == u',' || c == u'.') {
            ++positions;
            decimals += c == u'.';
            literalMarks = true;
        } else if (c == u'V') {
        } else if (c == u'S' && (k == 0 || k == upper.size() - 1)) {
        } else if (upper.mid(k, 2) == u"MI" && k == upper.size() - 2) {
            ++k;
        } else if (upper.mid(k, 2) == u"PR" && k == upper.size() - 2) {
            signWidth = 2;
            ++k;
        } else if (upper.mid(k, 4) == u"EEEE") {
            positions += 4;
            k += 3;
        } else if (upper.mid(k, 2) == u"RN") {
            return {QStringLiteral("%1(to_char(%2, '%3RN'))")
                        .arg(body.mid(k, 2) == u"rn" ? QStringLiteral("lower") : QString(), number,
                             fill ? QStringLiteral("FM") : QString()),
                    PgType::Text};
        } else if (c == u'$' || c == u'L' || c == u'C' || c == u'U' || c == u'B') {
            notOnServer(QStringLiteral("The number format element ") + c, model);
        } else {
            throw Error(QStringLiteral("ORA-01481: invalid number format model ('%1')").arg(model));
        }
    }
    if (decimals > 1)
        throw Error(QStringLiteral("ORA-01481: invalid number format model ('%1')").arg(model));
    if (groupOrDecimalLetter && literalMarks)
        notOnServer(QStringLiteral("G or D together with , or ."), model);
    QString result;
    if (upper.contains(QLatin1String("EEEE"))) {
        // PostgreSQL takes no FM with EEEE; FM only drops the sign's blank there.
        result = QStringLiteral("upper(to_char(%1, %2))").arg(number, quoteLiteral(body));
        if (fill)
            result = QStringLiteral("ltrim(%1)").arg(result);
    } else {
        result = QStringLiteral("to_char(%1, %2)").arg(number, quoteLiteral(model));
        static const QRegularExpression point(QStringLiteral("[D.]"));
        const qsizetype at = upper.indexOf(point);
        static const QRegularExpression digit(QStringLiteral("[09]"));
        if (at >= 0 && at == upper.size() - 1) {
            // A decimal character that ends the model prints (12 with 99D is
            // '12,'); PostgreSQL's to_char leaves it out.
            result = QStringLiteral("(%1 || '.')").arg(result);
        } else if (fill && decimals == 1 && !upper.left(at).contains(u'0') && upper.mid(at + 1).contains(digit)) {
            // With only 9s before the decimal character Oracle prints no zero
            // there (0 is ',', -0,04 rounds to ','); PostgreSQL's to_char prints
            // one in FM mode for a value that rounds to zero.
            result = QStringLiteral("regexp_replace(%1, '^([<+-]?)0\\.', '\\1.')").arg(result);
        }
    }
    if (groupOrDecimalLetter && (nls.group != u',' || nls.decimal != u'.'))
        result = QStringLiteral("translate(%1, ',.', %2)").arg(result, quoteLiteral(QString(nls.group) + nls.decimal));
    // A value too wide for the model: '#' over the model's width and its sign's.
    return {QStringLiteral("kavro.ora_number_overflow(%1, %2)").arg(result).arg(positions + signWidth), PgType::Text};
}

Sql readNumber(const QString& text, const PgNls& nls)
{
    const QString d = QRegularExpression::escape(nls.decimal);
    const QString pattern = QStringLiteral("^\\s*[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([eE][+-]?[0-9]+)?\\s*$").arg(d);
    return {QStringLiteral("kavro.ora_to_number(%1, %2, %3)").arg(text, quoteLiteral(pattern), quoteLiteral(nls.decimal)),
            PgType::Numeric};
}

Sql readNumber(const QString& text, const QString& model, const PgNls& nls)
{
    // The model's group marks may appear in the text; its decimal mark is the
    // session's (D) or the period; digits no more than the model has.
    QString body = model.startsWith(QLatin1String("FM"), Qt::CaseInsensitive) ? model.mid(2) : model;
    const QString upper = body.toUpper();
    int intDigits = 0, fracDigits = 0;
    bool afterDecimal = false;
    QChar decimal = u'.';
    QString groups;
    for (const QChar c : upper) {
        if (c == u'9' || c == u'0')
            (afterDecimal ? fracDigits : intDigits)++;
        else if (c == u'D' || c == u'.') {
            afterDecimal = true;
            decimal = c == u'D' ? nls.decimal : u'.';
        } else if (c == u'G')
            groups += nls.group;
        else if (c == u',')
            groups += u',';
        else if (c != u'S')
            notOnServer(QStringLiteral("The number format element ") + c + QStringLiteral(" in TO_NUMBER"), model);
    }
    const QString g = groups.isEmpty() ? QString() : QRegularExpression::escape(groups.left(1));
    const QString digits = g.isEmpty() ? QStringLiteral("[0-9]") : QStringLiteral("[0-9%1]").arg(g);
    const QString pattern = QStringLiteral("^\\s*[+-]?%1{0,%2}(%3[0-9]{0,%4})?\\s*$")
                                .arg(digits)
                                .arg(intDigits + (intDigits - 1) / 3 + 1)
                                .arg(QRegularExpression::escape(decimal))
                                .arg(fracDigits);
    QString cleaned = text;
    if (!groups.isEmpty())
        cleaned = QStringLiteral("replace(%1, %2, '')").arg(cleaned, quoteLiteral(groups.left(1)));
    return {QStringLiteral("kavro.ora_to_number_model(%1, %2, %3, %4)")
                .arg(text, quoteLiteral(pattern), cleaned, quoteLiteral(decimal)),
            PgType::Numeric};
}

Sql readDate(const QString& text, const QString& model)
{
    // Numbers and punctuation: each number a group of up to its width in
    // digits (exactly its width under FX), any run of punctuation in the text
    // for punctuation in the model, the time of day optional at the end.
    struct Field {
        QString code;
        int width;
    };
    static const QList<Field> numeric = {{"YYYY", 4}, {"RRRR", 4}, {"YY", 4}, {"RR", 4}, {"HH24", 2}, {"HH12", 2},
                                         {"HH", 2},   {"MM", 2},   {"DD", 2}, {"MI", 2}, {"SS", 2},   {"SSSSS", 5},
                                         {"DDD", 3},  {"J", 7}};
    QStringList fields;
    QStringList parts;     // regex of each element, punctuation joined to the element after it
    QList<bool> timeParts;
    QString pending;
    bool exact = false;
    qsizetype i = 0;
    while (i < model.size()) {
        const QChar c = model[i];
        if (c == u'"') {
            const qsizetype end = model.indexOf(u'"', i + 1);
            if (end < 0)
                notRecognized(model);
            for (const QChar l : model.mid(i + 1, end - i - 1))
                pending += l.isLetter() ? QStringLiteral("[%1%2]").arg(l.toLower(), l.toUpper())
                                        : QRegularExpression::escape(l);
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            pending += exact ? QRegularExpression::escape(c) : QStringLiteral("[^[:alnum:]]*");
            ++i;
            continue;
        }
        if (QStringView(model).mid(i, 2).compare(QLatin1String("FX"), Qt::CaseInsensitive) == 0) {
            exact = true;
            i += 2;
            continue;
        }
        if (QStringView(model).mid(i, 2).compare(QLatin1String("FM"), Qt::CaseInsensitive) == 0) {
            i += 2;
            continue;
        }
        bool found = false;
        // Longest element first (SSSSS before SS, DDD before DD, HH24 before HH).
        static const QStringList order = {"SSSSS", "YYYY", "RRRR", "HH24", "HH12", "DDD", "YY", "RR", "HH", "MM",
                                          "DD",    "MI",   "SS",   "J",    "AM",   "PM",  "A.M.", "P.M.", "MONTH", "MON"};
        for (const QString& e : order) {
            if (QStringView(model).mid(i, e.size()).compare(e, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            i += e.size();
            QString group;
            bool time = false;
            if (e == u"AM" || e == u"PM" || e == u"A.M." || e == u"P.M.") {
                group = QStringLiteral("([AaPp])\\.?[Mm]\\.?");
                fields << QStringLiteral("AM");
                time = true;
            } else if (e == u"MONTH" || e == u"MON") {
                group = QStringLiteral("([[:alpha:]]+)");
                fields << QStringLiteral("MON");
            } else {
                int width = 2;
                for (const Field& f : numeric)
                    if (f.code == e)
                        width = f.width;
                // YY and RR read two digits, or four.
                if (e == u"YY" || e == u"RR")
                    group = exact ? QStringLiteral("([0-9]{2})") : QStringLiteral("([0-9]{4}|[0-9]{1,2})");
                else
                    group = exact ? QStringLiteral("([0-9]{%1})").arg(width) : QStringLiteral("([0-9]{1,%1})").arg(width);
                fields << e;
                time = e.startsWith(u'H') || e == u"MI" || e == u"SS" || e == u"SSSSS";
            }
            parts << pending + group;
            timeParts << time;
            pending.clear();
            break;
        }
        if (!found)
            notOnServer(QStringLiteral("This element of TO_DATE"), model);
    }
    // Trailing time elements may be left out: each one from the first time
    // element on is optional, nested.
    qsizetype firstTime = parts.size();
    for (qsizetype k = parts.size() - 1; k >= 0 && timeParts[k]; --k)
        firstTime = k;
    QString tail;
    for (qsizetype k = parts.size() - 1; k >= firstTime; --k)
        tail = QStringLiteral("(?:%1%2)?").arg(parts[k], tail);
    QString head;
    for (qsizetype k = 0; k < firstTime; ++k)
        head += parts[k];
    const QString body = QStringLiteral("^\\s*") + head + tail + pending;
    const QString full = body + QStringLiteral("\\s*$");
    // Without FX, for telling a text of the wrong length (ORA-01862) apart.
    QString loose = full;
    if (exact)
        loose.replace(QRegularExpression(QStringLiteral("\\{(\\d+)\\}")), QStringLiteral("{1,\\1}"));
    const QString fieldArray = QStringLiteral("ARRAY[%1]::text[]").arg([&] {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << quoteLiteral(f);
        return quoted.join(QStringLiteral(", "));
    }());
    return {QStringLiteral("kavro.ora_to_date(%1, %2, %3, %4, %5)")
                .arg(text, quoteLiteral(full), quoteLiteral(body), quoteLiteral(loose), fieldArray),
            PgType::Timestamp};
}

} // namespace kavro::data::pg::detail

#include "platform/data/engines/postgres/pg_formats.h"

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

// The elements of a datetime model, longest first so that a prefix never wins.
const char* const kDateElements[] = {
    "SYYYY", "SYEAR", "SSSSS", "Y,YYY", "MONTH", "A.M.", "P.M.", "A.D.", "B.C.", "YYYY", "RRRR", "IYYY", "YEAR",
    "HH24", "HH12", "YYY", "IYY", "SCC", "MON", "DDD", "DAY", "TZH", "TZM", "TZR", "TZD", "YY", "RR", "IY", "CC",
    "MM", "RM", "WW", "IW", "DD", "DY", "HH", "MI", "SS", "AM", "PM", "AD", "BC", "FM", "FX", "FF", "DS", "DL",
    "TS", "EE", "Y", "I", "Q", "W", "D", "J", "X", "E"};

// Elements printed as numbers: they take FM (no leading zeros) and the TH and SP suffixes.
bool isNumeric(const QString& upper)
{
    static const QStringList numeric = {"SYYYY", "Y,YYY", "YYYY", "RRRR", "IYYY", "YYY", "IYY", "YY", "RR", "IY",
                                        "Y", "I", "SCC", "CC", "Q", "MM", "WW", "IW", "W", "DDD", "DD", "D", "J",
                                        "HH24", "HH12", "HH", "MI", "SS", "SSSSS"};
    return numeric.contains(upper);
}

// The SQL of a date element's number, for the SP suffix.
QString elementNumber(const QString& upper, const QString& ts)
{
    if (upper == u"SSSSS")
        return QStringLiteral("to_char(%1, 'SSSS')::int").arg(ts);
    if (upper == u"RRRR" || upper == u"SYYYY")
        return QStringLiteral("to_char(%1, 'YYYY')::int").arg(ts);
    if (upper == u"RR")
        return QStringLiteral("to_char(%1, 'YY')::int").arg(ts);
    if (upper == u"SCC")
        return QStringLiteral("to_char(%1, 'CC')::int").arg(ts);
    return QStringLiteral("to_char(%1, '%2')::int").arg(ts, upper == u"Y,YYY" ? QStringLiteral("YYYY") : upper);
}

struct DatePiece {
    QString pattern;   // to_char pattern, or empty when `sql` is set
    QString sql;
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
    std::vector<DatePiece> pieces;
    auto pattern = [&](const QString& p) {
        if (pieces.empty() || !pieces.back().sql.isEmpty())
            pieces.push_back({});
        pieces.back().pattern += p;
    };
    auto sql = [&](const QString& s) { pieces.push_back({{}, s}); };

    bool fill = false;
    qsizetype i = 0;
    const qsizetype n = model.size();
    while (i < n) {
        const QChar c = model[i];
        if (c == u'"') {
            const qsizetype end = model.indexOf(u'"', i + 1);
            if (end < 0)
                notRecognized(model);
            QString literal = model.mid(i + 1, end - i - 1);
            literal.replace(u'\\', QStringLiteral("\\\\"));
            pattern(u'"' + literal + u'"');
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            pattern(c == u'\\' ? QStringLiteral("\\\\") : QString(c));
            ++i;
            continue;
        }
        QString element;
        for (const char* e : kDateElements) {
            const QLatin1String name(e);
            if (QStringView(model).mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                element = model.mid(i, name.size());
                break;
            }
        }
        if (element.isEmpty())
            notRecognized(model);
        i += element.size();
        const QString upper = element.toUpper();
        if (upper == u"FM") {
            fill = !fill;
            continue;
        }
        if (upper == u"FX")
            continue;
        if (upper == u"FF" || upper.startsWith(QLatin1String("TZ")) || upper == u"X" || upper == u"E" || upper == u"EE"
            || upper == u"TS" || upper == u"DS" || upper == u"DL")
            notRecognized(model);
        if (upper == u"YEAR" || upper == u"SYEAR")
            notOnServer(QStringLiteral("The spelled year (YEAR)"), model);

        // Suffixes of numeric elements: TH, SP, SPTH, THSP.
        QString suffix;
        if (isNumeric(upper)) {
            for (const char* s : {"SPTH", "THSP", "SP", "TH"}) {
                const QLatin1String name(s);
                if (QStringView(model).mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                    suffix = model.mid(i, name.size());
                    break;
                }
            }
            i += suffix.size();
        }
        const QString suffixUpper = suffix.toUpper();
        if (suffixUpper.contains(QLatin1String("SP"))) {
            // Spelled in words, in the case the element is written in.
            const bool ordinal = suffixUpper.contains(QLatin1String("TH"));
            QString words = QStringLiteral("kavro.ora_spell(%1, %2)")
                                .arg(elementNumber(upper, ts), ordinal ? QStringLiteral("true") : QStringLiteral("false"));
            if (element.at(0).isLower())
                words = QStringLiteral("lower(%1)").arg(words);
            else if (element.size() > 1 && element.at(1).isLower())
                words = QStringLiteral("initcap(%1)").arg(words);
            sql(words);
            continue;
        }
        const QString fm = fill ? QStringLiteral("FM") : QString();
        if (upper == u"SYYYY" || upper == u"SCC") {
            // The sign position of a year of our era is a blank.
            pattern(QStringLiteral(" ") + fm + (upper == u"SYYYY" ? QStringLiteral("YYYY") : QStringLiteral("CC")) + suffix);
            continue;
        }
        if (upper == u"SSSSS") {
            const QString seconds = QStringLiteral("to_char(%1, 'SSSS')").arg(ts);
            sql(fill ? seconds : QStringLiteral("lpad(%1, 5, '0')").arg(seconds));
            continue;
        }
        QString pg = element;
        if (upper == u"RR")
            pg = QStringLiteral("YY");
        else if (upper == u"RRRR")
            pg = QStringLiteral("YYYY");
        else if (upper == u"RM")
            pg = element;   // PostgreSQL pads the Roman month to four as Oracle does
        pattern(fm + pg + suffix);
    }

    QStringList parts;
    for (const DatePiece& p : pieces)
        parts << (p.sql.isEmpty() ? QStringLiteral("to_char(%1, %2)").arg(ts, quoteLiteral(p.pattern)) : p.sql);
    if (parts.isEmpty())
        return {QStringLiteral("NULL::text"), PgType::Text};
    if (parts.size() == 1)
        return {QStringLiteral("NULLIF(%1, '')").arg(parts.first()), PgType::Text};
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

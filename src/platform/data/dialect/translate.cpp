// The Oracle-to-SQLite statement rewrite: a pass over tokens, so that strings,
// quoted names and comments are copied as they stand.

#include "platform/data/dialect/oracle_dialect.h"
#include "platform/data/dialect/statement.h"
#include "platform/data/dialect/typed_rewrite.h"

#include <algorithm>
#include <set>
#include <utility>

namespace kavro::data::dialect {
namespace {

using namespace detail;

// Only plain words can match, compared case-insensitively with the listed schema names, so a
// quoted name is never taken as a schema prefix.
bool isSchema(const Token& t)
{
    static const QStringList schemas = {QStringLiteral("KAVRO"), QStringLiteral("KAVRO_FIS"),
                                        QStringLiteral("KAVRO_VEN"), QStringLiteral("KAVRO_PCP"),
                                        QStringLiteral("KAVRO_PEC")};
    return t.kind == TokenKind::Word && schemas.contains(t.text, Qt::CaseInsensitive);
}


// These helpers build tokens for inserted text. space() is the single blank placed between
// inserted words so that they do not run together.
Token word(const QString& text) { return {TokenKind::Word, text}; }
Token symbol(const QString& text) { return {TokenKind::Symbol, text}; }
Token space() { return {TokenKind::Space, QStringLiteral(" ")}; }

// Concatenates the token texts in [from, to), with `to` clamped to the token count. The default
// `to` therefore means through the end, and a `from` past the end gives an empty string.
QString joinTokens(const Tokens& toks, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    QString out;
    for (std::size_t i = from; i < std::min(to, toks.size()); ++i)
        out += toks[i].text;
    return out;
}

// Takes the string by value because replace() changes it. Each single quote is doubled and the
// result is wrapped in quotes, so O'Neil becomes 'O''Neil'.
QString quoteLiteral(QString s) { return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\''; }

// The registered function a package member or schema function becomes:
// KAVRO.PKG_KAVRO.Get_Empresa -> PKG_KAVRO_GET_EMPRESA.
QString functionName(const std::vector<const Token*>& parts)
{
    QStringList names;
    // A leading schema is skipped only when more parts follow, so KAVRO.PKG.F gives PKG_F.
    for (std::size_t i = isSchema(*parts.front()) && parts.size() > 1 ? 1 : 0; i < parts.size(); ++i) {
        const Token& p = *parts[i];
        // A quoted part loses its quotes and keeps its case, while a word is upper-cased. For
        // example, pkg."Get" gives PKG_Get.
        names << (p.kind == TokenKind::QuotedName ? p.text.mid(1, p.text.size() - 2) : p.text.toUpper());
    }
    return names.join(u'_');
}
// Per paren depth, whether the tokens stand in a select list; used to give a
// bare pseudo-column the column name Oracle would report for it.
class ClauseTracker {
public:
    // Each "(" opens a level that starts outside any select list. A ")" never pops the outermost
    // level, so an unbalanced ")" cannot empty the stack that inSelectList reads.
    void feed(const Token& t)
    {
        if (t.is(QLatin1StringView("("))) {
            m_selectList.push_back(false);
        } else if (t.is(QLatin1StringView(")"))) {
            if (m_selectList.size() > 1)
                m_selectList.pop_back();
        } else if (t.kind == TokenKind::Word) {
            // SELECT opens a select list at the current paren depth, and any listed clause word at
            // that depth closes it again.
            if (t.is(QLatin1StringView("SELECT")))
                m_selectList.back() = true;
            else if (endsSelectList(t))
                m_selectList.back() = false;
        }
    }
    bool inSelectList() const { return m_selectList.back(); }

private:
    static bool endsSelectList(const Token& t)
    {
        static const QStringList clauses = {"FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT",
                                            "MINUS", "EXCEPT", "VALUES", "SET", "INTO", "ON", "USING", "JOIN",
                                            "RETURNING", "PARTITION", "CONNECT", "START", "WINDOW", "LIMIT"};
        return clauses.contains(t.text, Qt::CaseInsensitive);
    }

    // The statement's top level is present from the start, so back() always has an element.
    std::vector<bool> m_selectList{false};
};

// Schema prefixes, package members, schema functions, user and SYSDATE.
Tokens rewriteNames(const Tokens& in)
{
    Tokens out;
    ClauseTracker clause;
    // This is an index into `out`, not `in`. Each decision therefore looks at the previous token
    // as already rewritten. SIZE_MAX means nothing significant has been emitted yet.
    std::size_t prevIndex = SIZE_MAX;  // last significant token of `out`
    // Significant tokens reach the clause tracker in output order, so inSelectList reflects the
    // rewritten text rather than the input.
    auto put = [&](Token t) {
        if (t.significant()) {
            clause.feed(t);
            prevIndex = out.size();
        }
        out.push_back(std::move(t));
    };
    // Skips spaces and comments. It returns in.size() when no significant token remains.
    auto nextSignificant = [&](std::size_t from) {
        while (from < in.size() && !in[from].significant())
            ++from;
        return from;
    };

    std::size_t i = 0;
    while (i < in.size()) {
        const Token& t = in[i];
        const Token* prevSig = prevIndex == SIZE_MAX ? nullptr : &out[prevIndex];
        // A name part begins a new chain unless the previous output token is ".". This keeps the
        // tail parts of a chain that was copied unchanged (see the fallback below) from being read
        // again as chains of their own.
        const bool chainStart = isNamePart(t) && !(prevSig && prevSig->is(QLatin1StringView(".")));
        if (!chainStart) {
            put(t);
            ++i;
            continue;
        }
        std::vector<const Token*> parts{&t};
        std::size_t last = i;
        // Collects name parts joined by dots, allowing spaces and comments around the dots. It
        // stops at a dot that is not followed by a name part, with `last` on the final part; KAVRO
        // . PKG . F gives three parts.
        for (;;) {
            const std::size_t dot = nextSignificant(last + 1);
            if (dot >= in.size() || !in[dot].is(QLatin1StringView(".")))
                break;
            const std::size_t part = nextSignificant(dot + 1);
            if (part >= in.size() || !isNamePart(in[part]))
                break;
            parts.push_back(&in[part]);
            last = part;
        }
        const std::size_t after = nextSignificant(last + 1);
        // "(+)" is Oracle's outer-join mark, not a call; a name after INTO,
        // FROM, UPDATE, JOIN or TABLE is a table even before "(" (a column list).
        std::size_t inner = nextSignificant(after + 1);
        // Recognises "name (+)", where the "(" is followed by "+" and ")", as an outer-join mark
        // rather than a call.
        const bool outerJoinMark = inner < in.size() && in[inner].is(QLatin1StringView("+"))
            && nextSignificant(inner + 1) < in.size() && in[nextSignificant(inner + 1)].is(QLatin1StringView(")"));
        // Checks the previous output token, so "INSERT INTO t (a, b)" is not read as a call of t.
        const bool tablePosition = prevSig
            && (prevSig->is(QLatin1StringView("INTO")) || prevSig->is(QLatin1StringView("FROM"))
                || prevSig->is(QLatin1StringView("UPDATE")) || prevSig->is(QLatin1StringView("JOIN"))
                || prevSig->is(QLatin1StringView("TABLE")));
        const bool call = after < in.size() && in[after].is(QLatin1StringView("(")) && !outerJoinMark
            && !tablePosition;
        // The name ends a select item when a comma, FROM or the end of the input follows it.
        const bool endsItem = after >= in.size() || in[after].is(QLatin1StringView(","))
            || in[after].is(QLatin1StringView("FROM"));
        // The name starts a select item when it comes right after SELECT, DISTINCT or a comma.
        const bool startsItem = prevSig && (prevSig->is(QLatin1StringView("SELECT"))
                                            || prevSig->is(QLatin1StringView("DISTINCT"))
                                            || prevSig->is(QLatin1StringView(",")));
        // True only for a name standing as a whole select item, such as SYSDATE in "SELECT
        // SYSDATE, x FROM t". Only such items receive an AS alias.
        const bool bareSelectItem = !call && endsItem && startsItem && clause.inSelectList();

        QString function;
        // Stays empty unless a case below sets it. An empty value means no alias is added.
        QString oracleName;  // column name Oracle reports for a bare item
        bool addParens = false;
        // schema.package.member is turned into one function name. Without an argument list it also
        // gets "()". oracleName joins the upper-cased parts with dots, for example
        // KAVRO.PKG_KAVRO.GET_EMPRESA.
        if (parts.size() >= 3 && isSchema(t)) {
            function = functionName(parts);
            addParens = !call;
            for (const Token* p : parts)
                oracleName += (oracleName.isEmpty() ? QString() : QStringLiteral(".")) + p->text.toUpper();
        } else if (parts.size() == 2 && isSchema(t)) {
            if (call) {
                function = functionName(parts);
            } else {  // a table: the SQLite file holds the bare names
                // Only the second part is emitted. The schema, the dot and any spaces between them
                // are dropped, and the scan resumes after that part.
                put(*parts[1]);
                i = last + 1;
                continue;
            }
        } else if (parts.size() == 2 && call && t.kind == TokenKind::Word) {
            // Only a plain word counts as a package here, so a quoted "X".f( is copied as written.
            function = functionName(parts);  // package.member(...) without schema
        } else if (parts.size() == 1 && !call && t.kind == TokenKind::Word
                   && (t.is(QLatin1StringView("USER")) || t.is(QLatin1StringView("SYSDATE")))) {
            // A bare USER or SYSDATE becomes USER() or SYSDATE(). Its upper-cased name is the
            // column name given when it stands alone in a select list.
            function = t.text.toUpper();
            oracleName = function;
            addParens = true;
        }
        // With no rewrite, only the first part is emitted. The dots and later parts are copied by
        // the following iterations, and the chainStart rule keeps those parts from being
        // rewritten.
        if (function.isEmpty()) {
            put(t);
            ++i;
            continue;
        }
        // The single replacement word stands for the whole span from i to last, including any
        // spaces or comments inside the chain.
        put(word(function));
        if (addParens) {
            put(symbol(QStringLiteral("(")));
            put(symbol(QStringLiteral(")")));
        }
        // Gives the result column Oracle's name. For example, "SELECT SYSDATE FROM t" becomes
        // "SELECT SYSDATE() AS "SYSDATE" FROM t".
        if (bareSelectItem && !oracleName.isEmpty()) {
            put(space());
            put(word(QStringLiteral("AS")));
            put(space());
            put({TokenKind::QuotedName, u'"' + oracleName + u'"'});
        }
        // Resumes after the chain's last part. A following argument list is copied token by token
        // by the next iterations.
        i = last + 1;
    }
    return out;
}

// DELETE name WHERE ... -> DELETE FROM name WHERE ...
void addDeleteFrom(Tokens& toks)
{
    // Acts only when DELETE is the first significant token and the second is not FROM. " FROM" is
    // inserted right after DELETE, so "DELETE t WHERE x" becomes "DELETE FROM t WHERE x".
    const std::vector<int> sig = significantIndexes(toks);
    if (sig.size() >= 2 && toks[static_cast<std::size_t>(sig[0])].is(QLatin1StringView("DELETE"))
        && !toks[static_cast<std::size_t>(sig[1])].is(QLatin1StringView("FROM"))) {
        const auto at = toks.begin() + sig[0] + 1;
        toks.insert(at, {space(), word(QStringLiteral("FROM"))});
    }
}

// A PL/SQL procedure call standing alone in a block: name[.name...][(args)].
bool rewriteBareCall(Tokens& toks)
{
    const Statement st(toks);
    // Only a word that is not a keyword can start a procedure name. An empty piece, a symbol or a
    // keyword is left for the normal path.
    if (st.count() == 0 || st.at(0).kind != TokenKind::Word || isKeyword(st.at(0)))
        return false;
    static const QStringList statements = {"COMMIT", "ROLLBACK", "SAVEPOINT", "NULL", "BEGIN", "END",
                                           "DECLARE", "IF", "LOOP", "FOR", "WHILE", "RAISE", "RETURN",
                                           "EXIT", "GOTO", "EXECUTE", "CALL", "MERGE", "CREATE", "DROP",
                                           "ALTER", "TRUNCATE", "GRANT", "REVOKE", "LOCK", "PRAGMA",
                                           "VACUUM", "ANALYZE", "REINDEX", "REPLACE", "ATTACH", "DETACH"};
    // Statements that can stand alone in a block are not calls and keep their own form.
    if (statements.contains(st.at(0).text, Qt::CaseInsensitive))
        return false;
    std::vector<const Token*> parts{&st.at(0)};
    int s = 1;
    // Collects name.name... parts. A dot without a name part after it ends the name.
    while (st.is(s, ".") && s + 1 < st.count() && isNamePart(st.at(s + 1))) {
        parts.push_back(&st.at(s + 1));
        s += 2;
    }
    int argsFrom = -1;
    if (s < st.count()) {
        // Anything after the name must be one parenthesised list ending at the last significant
        // token. Otherwise, for example "x := 1", this is not a bare call and nothing changes.
        if (!st.is(s, "(") || st.matchForward(s) != st.count() - 1)
            return false;
        argsFrom = s;
    }
    Tokens out;
    // Leading spaces and comments are kept in front of the inserted SELECT.
    out.insert(out.end(), toks.begin(), toks.begin() + st.sig[0]);  // leading comments
    out.push_back(word(QStringLiteral("SELECT")));
    out.push_back(space());
    out.push_back(word(functionName(parts)));
    // Without arguments, "()" is added and trailing spaces and comments are kept, so pkg.proc
    // becomes "SELECT PKG_PROC()".
    if (argsFrom < 0) {
        out.push_back(symbol(QStringLiteral("(")));
        out.push_back(symbol(QStringLiteral(")")));
        out.insert(out.end(), toks.begin() + st.sig.back() + 1, toks.end());
    } else {
        // With arguments, everything from "(" to the end is copied. KAVRO.PKG.P(1, 'a') becomes
        // "SELECT PKG_P(1, 'a')".
        out.insert(out.end(), toks.begin() + st.sig[static_cast<std::size_t>(argsFrom)], toks.end());
    }
    toks = std::move(out);
    return true;
}

// A key-table test as the report writes it,
//   EXISTS (SELECT 1 FROM CLAUSULA_IN c WHERE c.CHAVE = k AND c.NUMERO = x)
// becomes the semi-join x IN (SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = k).
// As a conjunct of a WHERE condition both keep the same rows; SQLite cannot drive a join from
// a correlated EXISTS, but it drives one from the IN list (the few keys) instead
// of walking a whole table.
void rewriteKeyTableExists(Tokens& toks)
{
    // Repeats until no match remains. Each rewrite shifts token positions, so the statement and
    // its significant indexes are rebuilt on every pass.
    for (;;) {
        const Statement st(toks);
        int found = -1;
        // The pattern reads fixed offsets up to s + 20. Requiring more tokens than that keeps
        // every at() within range. Only the first match in each pass is taken.
        for (int s = 0; s + 20 < st.count() && found < 0; ++s) {
            // Only a plain conjunct (after WHERE or AND) is rewritten: under NOT
            // a null x would read differently.
            if (!st.is(s, "EXISTS") || !(st.is(s - 1, "WHERE") || st.is(s - 1, "AND")) || !st.is(s + 1, "(") || !st.is(s + 2, "SELECT")
                || st.at(s + 3).text != QLatin1String("1") || !st.is(s + 4, "FROM") || !st.is(s + 5, "CLAUSULA_IN")
                || !isNamePart(st.at(s + 6)) || !st.is(s + 7, "WHERE"))
                continue;
            // The correlation name is compared case-insensitively at both of its uses.
            const QString alias = st.at(s + 6).text;
            auto aliasAt = [&](int k) { return st.at(k).text.compare(alias, Qt::CaseInsensitive) == 0; };
            // alias . CHAVE = number AND alias . NUMERO = name [. name] )
            if (!aliasAt(s + 8) || !st.is(s + 9, ".") || !st.is(s + 10, "CHAVE") || !st.is(s + 11, "=")
                || st.at(s + 12).kind != TokenKind::Number || !st.is(s + 13, "AND") || !aliasAt(s + 14)
                || !st.is(s + 15, ".") || !st.is(s + 16, "NUMERO") || !st.is(s + 17, "=") || !isNamePart(st.at(s + 18)))
                continue;
            // x may be a name or name.name. The match holds only if the ")" that follows closes
            // the "(" right after EXISTS.
            int close = s + 19;
            if (st.is(close, ".") && isNamePart(st.at(close + 1)))
                close += 2;
            if (st.is(close, ")") && st.matchForward(s + 1) == close)
                found = s;
        }
        if (found < 0)
            return;
        const int s = found;
        // Recomputes the end of the match the same way as the scan above.
        const int close = st.is(s + 19, ".") ? s + 21 : s + 19;
        // Keeps everything before EXISTS, including the WHERE or AND in front of it. EXISTS
        // through its closing ")" is replaced.
        Tokens out(toks.begin(), toks.begin() + st.sig[std::size_t(s)]);
        // Copies only the significant tokens of x, so t . NUM becomes t.NUM.
        for (int k = s + 18; k < close; ++k)
            out.push_back(st.at(k));
        for (const char* w : {"IN", "(", "SELECT", "NUMERO", "FROM", "CLAUSULA_IN", "WHERE", "CHAVE", "="}) {
            out.push_back(space());
            // Chooses the token kind from the first character: words become Word tokens, while "("
            // and "=" become symbols.
            out.push_back(QChar::fromLatin1(w[0]).isLetter() ? word(QLatin1String(w)) : symbol(QLatin1String(w)));
        }
        out.push_back(space());
        // The key is the numeric token from CHAVE = k. For example, "WHERE EXISTS (SELECT 1 FROM
        // CLAUSULA_IN c WHERE c.CHAVE = 7 AND c.NUMERO = t.NUM)" becomes "WHERE t.NUM IN ( SELECT
        // NUMERO FROM CLAUSULA_IN WHERE CHAVE = 7)".
        out.push_back(st.at(s + 12));
        out.push_back(symbol(QStringLiteral(")")));
        // Everything after the closing ")" is kept unchanged.
        out.insert(out.end(), toks.begin() + st.sig[std::size_t(close)] + 1, toks.end());
        toks = std::move(out);
    }
}

QString translateStatement(Tokens toks, bool inBlock, const Catalog* catalog, const QStringList& dateParameters,
                           std::vector<ValueKind>* columns)
{
    // The bare call runs first, so its SELECT wrapper and joined name pass through rewriteNames
    // unchanged. DELETE FROM is skipped for a call, since a call's text starts with SELECT.
    // typedRewrite replaces `columns`, so in a block the last statement's column kinds remain.
    bool called = inBlock && rewriteBareCall(toks);
    Tokens named = rewriteNames(toks);
    rewriteKeyTableExists(named);
    if (!called)
        addDeleteFrom(named);
    return typedRewrite(named, catalog, dateParameters, columns).trimmed();
}

// SET ROLE role [IDENTIFIED BY password] -> a call of the role check. The
// password becomes a quoted literal, so nothing in it can change the statement.
Translation translateSetRole(const Statement& st, const QString& original)
{
    Translation result;
    // Set before any return, so every result, including the fallback, carries the flag.
    result.secret = true;
    // This is the fallback. Forms not recognised below go to SQLite as written and fail there.
    result.statements << original;  // unknown form: SQLite reports it
    if (st.count() < 3 || !isNamePart(st.at(2)))
        return result;
    const Token& roleToken = st.at(2);
    // A quoted role keeps its case without the quotes; a word role is upper-cased.
    const QString role = roleToken.kind == TokenKind::QuotedName ? roleToken.text.mid(1, roleToken.text.size() - 2)
                                                                 : roleToken.text.toUpper();
    int end = st.count();
    if (st.is(end - 1, ";"))
        --end;
    // "SET ROLE r" with nothing after the role becomes "SELECT SET_ROLE('R')".
    if (end == 3) {
        result.statements = QStringList{QStringLiteral("SELECT SET_ROLE(%1)").arg(quoteLiteral(role))};
        return result;
    }
    // The IDENTIFIED BY form needs at least one token after BY.
    if (end < 6 || !st.is(3, "IDENTIFIED") || !st.is(4, "BY"))
        return result;
    // The password is the raw rest of the text: characters such as -- or /*
    // in it are no comment.
    QString password = joinTokens(st.toks, static_cast<std::size_t>(st.sig[5])).trimmed();
    // Trimming first means the chop only removes a final ";" with nothing but whitespace after it.
    if (password.endsWith(u';'))
        password.chop(1);
    // A double-quoted password loses its quotes and may hold spaces. An unquoted one containing
    // whitespace is not accepted, and the original text is returned.
    if (password.size() >= 2 && password.startsWith(u'"') && password.endsWith(u'"'))
        password = password.mid(1, password.size() - 2);
    else if (std::any_of(password.begin(), password.end(), [](QChar c) { return c.isSpace(); }))
        return result;
    // For example, SET ROLE admin IDENTIFIED BY "a b" becomes SELECT SET_ROLE('ADMIN', 'a b').
    result.statements = QStringList{
        QStringLiteral("SELECT SET_ROLE(%1, %2)").arg(quoteLiteral(role), quoteLiteral(password))};
    return result;
}

} // namespace

Translation translate(const QString& oracleSql, const Catalog* catalog, const QStringList& dateParameters)
{
    Tokens toks = detail::tokenize(oracleSql);
    const Statement st(toks);
    // A text with no significant tokens is returned unchanged, with both flags false and no column
    // kinds.
    if (st.count() == 0)
        return {{oracleSql}, false, false, {}};

    if (st.is(0, "SET") && st.is(1, "ROLE"))
        return translateSetRole(st, oracleSql);

    // BEGIN alone, "BEGIN;" and BEGIN followed by TRANSACTION, DEFERRED, IMMEDIATE or EXCLUSIVE is
    // a transaction start, not a PL/SQL block.
    const bool transactionBegin = st.count() == 1 || st.is(1, ";") || st.is(1, "TRANSACTION")
        || st.is(1, "DEFERRED") || st.is(1, "IMMEDIATE") || st.is(1, "EXCLUSIVE");
    if (st.is(0, "BEGIN") && !transactionBegin) {
        int last = st.count() - 1;
        // Trailing ";" and "/" after END are ignored when looking for the END.
        while (last > 0 && (st.is(last, ";") || st.is(last, "/")))
            --last;
        // Only a BEGIN ... END body is split. Without the END, the text is translated as one
        // statement.
        if (last > 0 && st.is(last, "END")) {
            Translation result;
            result.block = true;
            // The token index of END. The body runs from just after BEGIN up to this token.
            const std::size_t bodyEnd = static_cast<std::size_t>(st.sig[static_cast<std::size_t>(last)]);
            Tokens piece;
            int depth = 0;
            // Each piece is translated on its own. Pieces that are empty or just NULL, the PL/SQL
            // no-op, produce no statement.
            auto flush = [&] {
                const std::vector<int> sig = significantIndexes(piece);
                const bool empty = sig.empty()
                    || (sig.size() == 1 && piece[static_cast<std::size_t>(sig[0])].is(QLatin1StringView("NULL")));
                if (!empty)
                    result.statements << translateStatement(piece, true, catalog, dateParameters, &result.columns);
                piece.clear();
            };
            for (std::size_t i = static_cast<std::size_t>(st.sig[0]) + 1; i < bodyEnd; ++i) {
                const Token& t = toks[i];
                if (t.is(QLatin1StringView("(")))
                    ++depth;
                else if (t.is(QLatin1StringView(")")))
                    --depth;
                // The body is split at ";" only outside parentheses. The test is depth <= 0, so an
                // unbalanced ")" does not stop the splitting. For example, "BEGIN pkg.p(1); NULL;
                // END;" gives only "SELECT PKG_P(1)".
                if (depth <= 0 && t.is(QLatin1StringView(";")))
                    flush();
                else
                    piece.push_back(t);
            }
            // Flushes the text after the last ";" when the body does not end in one.
            flush();
            return result;
        }
    }
    // A single statement may end in ";" as people write it in SQL tools.
    int last = st.count() - 1;
    // Strips trailing ";" but always keeps the first significant token.
    while (last > 0 && st.is(last, ";"))
        --last;
    // Cutting just after the last kept token also drops any spaces or comments that follow it.
    toks.resize(static_cast<std::size_t>(st.sig[static_cast<std::size_t>(last)]) + 1);
    Translation result;
    result.statements << translateStatement(std::move(toks), false, catalog, dateParameters, &result.columns);
    return result;
}

} // namespace kavro::data::dialect

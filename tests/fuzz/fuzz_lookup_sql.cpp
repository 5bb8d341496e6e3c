// Lookup search statements: any column name, operator and search word go
// through Predicado, identifier quoting and the marker-line editing; the
// result must stay one statement that SQLite accepts, with the word and the
// name coming back exactly as given.
#include "fuzz_input.h"

#include "lookup/lookup_sql.h"

#include <sqlite3.h>

#include <string>

using kavro::fuzz::check;
using namespace kavro::lookup;

namespace {

sqlite3* db = nullptr;

// Compiles sql; true when it is exactly one statement SQLite accepts.
bool singleStatement(const std::string& sql, sqlite3_stmt** out)
{
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), out, &tail) != SQLITE_OK || !*out)
        return false;
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\n' && *tail != '\t' && *tail != '\r')
            return false;
    return true;
}

QString trimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= u' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(a TEXT)", nullptr, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QStringList ops = operatorNames();
    const QString op = ops.at(data[0] % ops.size());
    const CaseMode mode = static_cast<CaseMode>((data[0] >> 4) % 3);
    // Column name and search word, split at the first 0xFF byte.
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype cut = rest.indexOf('\xff');
    const QString column = QString::fromUtf8(cut < 0 ? rest : rest.left(cut));
    const QString word = cut < 0 ? QString() : QString::fromUtf8(rest.mid(cut + 1));
    // SQLite ends a text at NUL; such inputs say nothing about the quoting.
    if (column.contains(QChar(0)) || word.contains(QChar(0)))
        return 0;

    // The name comes back as the result column's name.
    const QString quoted = quoteIdentifier(column);
    sqlite3_stmt* stmt = nullptr;
    const std::string nameSql = "SELECT 1 AS " + quoted.toStdString();
    if (!column.isEmpty()) {
        check(singleStatement(nameSql, &stmt), "a quoted name broke out of its quotes");
        check(QString::fromUtf8(sqlite3_column_name(stmt, 0)) == column, "the quoted name reads back changed");
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;

    // The predicate compares with exactly the trimmed word.
    const QString predicate = Predicado(op, word);
    const std::string predSql = "SELECT ?1 " + predicate.toStdString();
    check(singleStatement(predSql, &stmt), "the search word broke out of its literal");
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (op == QLatin1String("=")) {
        const std::string eqSql = "SELECT " + predicate.mid(2).toStdString();
        check(singleStatement(eqSql, &stmt), "the literal does not stand alone");
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* got = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            check(got && QString::fromUtf8(got) == trimmed(word), "the literal reads back changed");
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }

    // A search and an order applied twice to a lookup statement keep it one
    // statement that compiles (a missing column is the only error allowed).
    QStringList lines = {QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT a FROM t"),
                         QStringLiteral(")"), WhereMarker, QString(), OrderByMarker};
    for (int round = 0; round < 2; ++round) {
        if (!column.isEmpty()) {
            applySearch(lines, searchCondition(column, op, word, mode));
            applyOrder(lines, column);
        }
        const std::string full = lines.join(QLatin1Char('\n')).toStdString();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, full.c_str(), int(full.size()), &stmt, &tail);
        if (rc == SQLITE_OK) {
            for (; tail && *tail; ++tail)
                check(*tail == ' ' || *tail == '\n', "the lookup statement became several");
        } else {
            const QString err = QString::fromUtf8(sqlite3_errmsg(db));
            check(err.startsWith(QLatin1String("no such column")), "the lookup statement does not compile");
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return 0;
}

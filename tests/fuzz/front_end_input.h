#pragma once
// An Oracle text through the front end and the embedded engine's printer, on
// the suite's substitute schema: the front end either refuses it with an
// Oracle-numbered error or accepts it, and then every statement printed for
// SQLite prepares there as exactly one statement. Shared by the front end's
// target and the older dialect target, each with its own corpus.
#include "fuzz_input.h"

#include "platform/data/engines/sqlite/sqlite_catalog.h"
#include "platform/data/engines/sqlite/sqlite_functions.h"
#include "platform/data/engines/sqlite/sqlite_printer.h"
#include "platform/data/oracle/dump.h"
#include "platform/data/oracle/front_end.h"

#include <sqlite3.h>

#include <QFile>

#include <memory>

namespace kavro::fuzz {

struct FrontEndFile {
    sqlite3* db = nullptr;
    kavro::data::Session session;
    std::unique_ptr<kavro::data::sqlite::SqliteCatalog> catalog;

    FrontEndFile()
    {
        sqlite3_open(":memory:", &db);
        kavro::data::sqlite::install(db, &session);
        QFile schema(QStringLiteral(KAVRO_SOURCE_DIR "/schema/schema.sql"));
        check(schema.open(QIODevice::ReadOnly), "the substitute schema cannot be read");
        check(sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
              "the substitute schema does not load");
        sqlite3_exec(db, "CREATE TABLE t (a NUMBER(10), s VARCHAR2(20), d DATE, c CHAR(2))", nullptr, nullptr, nullptr);
        catalog = std::make_unique<kavro::data::sqlite::SqliteCatalog>(db);
    }
};

inline void throughFrontEnd(const std::uint8_t* data, std::size_t size)
{
    static FrontEndFile file;
    namespace oracle = kavro::data::oracle;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Parameters named N, D and T are bound as a number, a date and a text; any other is NULL.
    const oracle::ParameterTypes types{{QStringLiteral("N"), oracle::Type::number()},
                                       {QStringLiteral("D"), oracle::Type::date()},
                                       {QStringLiteral("T"), oracle::Type::varchar2()}};
    std::shared_ptr<const oracle::Script> script;
    try {
        script = oracle::compile(sql, *file.catalog, types);
    } catch (const oracle::Error& e) {
        check(e.message().startsWith(u"ORA-") || e.message().startsWith(u"PLS-"), "an error without Oracle's number");
        return;
    }
    check(!oracle::dump(*script).isEmpty() || script->statements.empty(), "an accepted statement dumps empty");
    const kavro::data::sqlite::PrintedScript printed = kavro::data::sqlite::print(*script);
    check(printed.block || printed.statements.size() == 1, "a plain statement printed as several");
    for (const QString& statement : printed.statements) {
        const QByteArray utf8 = statement.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(file.db, utf8.constData(), int(utf8.size()), &st, &tail);
        if (rc != SQLITE_OK) {
            std::fprintf(stderr, "%s\n%s\n", utf8.constData(), sqlite3_errmsg(file.db));
            fail("an accepted statement prints SQL that SQLite refuses");
        }
        sqlite3_finalize(st);
        check(!tail || !*tail, "a printed statement holds a second statement");
        if (printed.secret && printed.password.size() > 8)
            check(!statement.contains(printed.password), "a role password printed into the SQL text");
    }
}

} // namespace kavro::fuzz

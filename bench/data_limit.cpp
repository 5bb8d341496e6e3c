// The data limit: the six statements in plain SQLite through the C API, every
// row stepped and every column read, the key-set blocks inside a savepoint as
// the module runs them.

#include "bench/bench.h"
#include "bench/clock.h"
#include "bench/plain_sql.h"

#include <QJsonObject>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kavro::bench {
namespace {

class Db {
public:
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("cannot open " + path.toStdString());
    }
    ~Db()
    {
        for (sqlite3_stmt* s : owned_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            fail("cannot prepare plain statement");
        owned_.push_back(st);
        return st;
    }
    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string why = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(std::string("plain SQL failed: ") + why);
        }
    }
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error(what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> owned_;
};

// Steps every row and reads every column; the checksum keeps the reads.
std::int64_t fetchAll(Db& db, sqlite3_stmt* st, std::uint64_t& checksum, int productColumn = -1,
                      std::vector<std::int64_t>* products = nullptr)
{
    std::int64_t rows = 0;
    int rc;
    const int nc = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < nc; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: checksum += std::uint64_t(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: checksum += std::uint64_t(sqlite3_column_double(st, c) * 1000); break;
            case SQLITE_TEXT: {
                const unsigned char* t = sqlite3_column_text(st, c);
                checksum += std::uint64_t(sqlite3_column_bytes(st, c)) + (t && *t ? *t : 0);
                break;
            }
            default: break;
            }
        }
        if (products)
            products->push_back(sqlite3_column_int64(st, productColumn));
    }
    if (rc != SQLITE_DONE)
        db.fail("plain query failed");
    sqlite3_reset(st);
    return rows;
}

void run(Db& db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE)
        db.fail("plain statement failed");
    sqlite3_reset(st);
}

} // namespace

QJsonObject measureDataLimit(const QString& dbPath, const Filter& filter, int reps)
{
    Db db(dbPath);
    db.exec(plain_sql::kKeyTable);
    sqlite3_stmt* empresa = db.prepare(plain_sql::kEmpresa);
    sqlite3_stmt* destino = db.prepare(plain_sql::kDestino);
    sqlite3_stmt* delete1 = db.prepare(plain_sql::kDeleteKey1);
    sqlite3_stmt* insert1 = db.prepare(plain_sql::kInsertKey1);
    sqlite3_stmt* delete2 = db.prepare(plain_sql::kDeleteKey2);
    sqlite3_stmt* insert2 = db.prepare(plain_sql::kInsertKey2);
    sqlite3_stmt* relatorio = db.prepare(plain_sql::kRelatorio);
    sqlite3_stmt* registros = db.prepare(plain_sql::kRegistros);

    const QByteArray user = filter.user.toUpper().toUtf8();
    const double julianDate = double(filter.date.toJulianDay()) - 0.5; // midnight
    sqlite3_bind_text(empresa, 1, user.constData(), int(user.size()), SQLITE_STATIC);
    for (sqlite3_stmt* st : {insert1, relatorio}) {
        sqlite3_bind_int64(st, 1, filter.company);
        sqlite3_bind_double(st, 2, julianDate);
        sqlite3_bind_int64(st, 3, filter.order);
        sqlite3_bind_int64(st, 4, filter.destination);
    }
    sqlite3_bind_text(relatorio, 5, user.constData(), int(user.size()), SQLITE_STATIC);

    Span lists = Span::worst(), key1 = lists, key2 = lists, main = lists, records = lists, total = lists;
    std::int64_t mainRows = 0, recordsRows = 0, recordsOpens = 0;
    std::uint64_t checksum = 0;
    for (int rep = 0; rep < reps; ++rep) {
        const Stamp t0 = now();
        fetchAll(db, empresa, checksum);
        fetchAll(db, destino, checksum);
        const Stamp t1 = now();
        db.exec("SAVEPOINT key1");
        run(db, delete1);
        run(db, insert1);
        db.exec("RELEASE key1");
        const Stamp t2 = now();
        db.exec("SAVEPOINT key2");
        run(db, delete2);
        run(db, insert2);
        db.exec("RELEASE key2");
        const Stamp t3 = now();
        std::vector<std::int64_t> products;
        mainRows = fetchAll(db, relatorio, checksum, 0, &products);
        const Stamp t4 = now();
        // Once per product group, as the group header opens it.
        recordsRows = recordsOpens = 0;
        for (std::size_t i = 0; i < products.size(); ++i) {
            if (i > 0 && products[i] == products[i - 1])
                continue;
            sqlite3_bind_int64(registros, 1, products[i]);
            recordsRows += fetchAll(db, registros, checksum);
            ++recordsOpens;
        }
        const Stamp t5 = now();
        lists.keepBest(between(t0, t1));
        key1.keepBest(between(t1, t2));
        key2.keepBest(between(t2, t3));
        main.keepBest(between(t3, t4));
        records.keepBest(between(t4, t5));
        total.keepBest(between(t1, t5));
    }
    return {{QStringLiteral("lists_ms"), lists.cpuMs},
            {QStringLiteral("key_set_1_ms"), key1.cpuMs},
            {QStringLiteral("key_set_2_ms"), key2.cpuMs},
            {QStringLiteral("main_query_ms"), main.cpuMs},
            {QStringLiteral("records_queries_ms"), records.cpuMs},
            {QStringLiteral("data_ms"), total.cpuMs},
            {QStringLiteral("data_wall_ms"), total.wallMs},
            {QStringLiteral("main_rows"), double(mainRows)},
            {QStringLiteral("records_opens"), double(recordsOpens)},
            {QStringLiteral("records_rows"), double(recordsRows)},
            {QStringLiteral("checksum"), double(checksum % 1000000007ULL)}};
}

} // namespace kavro::bench

// The data limit: the six statements in plain SQLite through the C API, every
// row stepped and every column read, the key-set blocks inside a savepoint as
// the module runs them.

#include "bench/bench.h"
#include "bench/plain_sql.h"

#include <QJsonObject>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kavro::bench {
namespace {

// Owns one read-write connection and every statement prepared on it; the open flags carry no
// create flag, so a missing file fails here instead of producing an empty database.
class Db {
public:
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("cannot open " + path.toStdString());
    }
    ~Db()
    {
        // Statements are finalized before the connection closes, so the close is not left with
        // open statements.
        for (sqlite3_stmt* s : owned_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Every statement stays prepared for the Db's whole life and is reused by each run; callers
    // hold only raw pointers, which the destructor frees.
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
    // db_ is null only when sqlite3_open_v2 could not allocate a handle, so the message falls back
    // to naming that case.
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
            // Each value feeds the checksum by its type: integers as they are, floats times 1000
            // and truncated (2.5 adds 2500), text as its byte length plus its first byte; NULLs
            // and blobs add nothing.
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
        // The product column is read once per row, so products keeps the main query's row order,
        // duplicates included.
        if (products)
            products->push_back(sqlite3_column_int64(st, productColumn));
    }
    // Any end other than SQLITE_DONE throws; the reset keeps the bindings, so the next run steps
    // the same request.
    if (rc != SQLITE_DONE)
        db.fail("plain query failed");
    sqlite3_reset(st);
    return rows;
}

// For statements that return no rows: one step must finish them.
void run(Db& db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE)
        db.fail("plain statement failed");
    sqlite3_reset(st);
}

} // namespace

struct DataLimit::Private {
    explicit Private(const QString& path) : db(path) {}
    Db db;
    // Set once in the constructor; the Db finalizes them.
    sqlite3_stmt* empresa = nullptr;
    sqlite3_stmt* destino = nullptr;
    sqlite3_stmt* delete1 = nullptr;
    sqlite3_stmt* insert1 = nullptr;
    sqlite3_stmt* delete2 = nullptr;
    sqlite3_stmt* insert2 = nullptr;
    sqlite3_stmt* insert2Exists = nullptr;
    sqlite3_stmt* relatorio = nullptr;
    sqlite3_stmt* registros = nullptr;
    // Bound with SQLITE_STATIC, so this buffer must not change while the statements can still run.
    QByteArray user;
    std::vector<std::int64_t> products;
    std::int64_t mainRows = 0, recordsRows = 0, recordsOpens = 0;
    std::uint64_t checksum = 0;
    // The list queries' best time, kept out of the Phases so that total covers only the key sets,
    // the main query and the records queries.
    Span lists = Span::worst();
};

DataLimit::DataLimit(const QString& dbPath, const Filter& filter) : d(std::make_unique<Private>(dbPath))
{
    Db& db = d->db;
    db.exec(plain_sql::kKeyTable);
    d->empresa = db.prepare(plain_sql::kEmpresa);
    d->destino = db.prepare(plain_sql::kDestino);
    d->delete1 = db.prepare(plain_sql::kDeleteKey1);
    d->insert1 = db.prepare(plain_sql::kInsertKey1);
    d->delete2 = db.prepare(plain_sql::kDeleteKey2);
    d->insert2 = db.prepare(plain_sql::kInsertKey2);
    d->insert2Exists = db.prepare(plain_sql::kInsertKey2Exists);
    d->relatorio = db.prepare(plain_sql::kRelatorio);
    d->registros = db.prepare(plain_sql::kRegistros);

    d->user = filter.user.toUpper().toUtf8();
    // toJulianDay gives a whole day number, while SQLite's Julian days begin at noon; taking 0.5
    // off moves the value back to the start of that date.
    const double julianDate = double(filter.date.toJulianDay()) - 0.5; // midnight
    sqlite3_bind_text(d->empresa, 1, d->user.constData(), int(d->user.size()), SQLITE_STATIC);
    // The key-1 insert and the main query take the same four leading parameters in the same order;
    // only the main query takes the user as a fifth.
    for (sqlite3_stmt* st : {d->insert1, d->relatorio}) {
        sqlite3_bind_int64(st, 1, filter.company);
        sqlite3_bind_double(st, 2, julianDate);
        sqlite3_bind_int64(st, 3, filter.order);
        sqlite3_bind_int64(st, 4, filter.destination);
    }
    sqlite3_bind_text(d->relatorio, 5, d->user.constData(), int(d->user.size()), SQLITE_STATIC);
}

DataLimit::~DataLimit() = default;

Phases DataLimit::runOnce()
{
    Db& db = d->db;
    // t0 to t1 covers the list queries, t1 to t5 everything counted in total.
    const Stamp t0 = now();
    fetchAll(db, d->empresa, d->checksum);
    fetchAll(db, d->destino, d->checksum);
    const Stamp t1 = now();
    // Each key block runs its delete before its insert inside a named savepoint that is released
    // at once.
    db.exec("SAVEPOINT key1");
    run(db, d->delete1);
    run(db, d->insert1);
    db.exec("RELEASE key1");
    const Stamp t2 = now();
    db.exec("SAVEPOINT key2");
    run(db, d->delete2);
    run(db, d->insert2);
    db.exec("RELEASE key2");
    const Stamp t3 = now();
    // Cleared so the records loop sees only this run's products.
    d->products.clear();
    d->mainRows = fetchAll(db, d->relatorio, d->checksum, 0, &d->products);
    const Stamp t4 = now();
    // Once per product group, as the group header opens it.
    d->recordsRows = d->recordsOpens = 0;
    // Only a change of product opens the records query: products 5, 5, 7, 5 open it three times,
    // for 5, 7 and 5 again.
    for (std::size_t i = 0; i < d->products.size(); ++i) {
        if (i > 0 && d->products[i] == d->products[i - 1])
            continue;
        sqlite3_bind_int64(d->registros, 1, d->products[i]);
        d->recordsRows += fetchAll(db, d->registros, d->checksum);
        ++d->recordsOpens;
    }
    const Stamp t5 = now();
    d->lists.keepBest(between(t0, t1));
    // layout and pdf keep their zero defaults, since the data limit has no layout or PDF phase.
    Phases r;
    r.keySet1 = between(t1, t2);
    r.keySet2 = between(t2, t3);
    r.main = between(t3, t4);
    r.records = between(t4, t5);
    r.total = between(t1, t5);
    return r;
}

// Times the key-2 block alone with the EXISTS form, running the same delete before the other
// insert; the keys it leaves stay until the next run's key-2 block.
Span DataLimit::runKeySet2WithExists()
{
    const Stamp t0 = now();
    d->db.exec("SAVEPOINT key2");
    run(d->db, d->delete2);
    run(d->db, d->insert2Exists);
    d->db.exec("RELEASE key2");
    return between(t0, now());
}

QJsonObject DataLimit::facts() const
{
    // Counts become doubles for JSON; the checksum is reduced modulo 1000000007 first, so the
    // double holds it exactly.
    return {{QStringLiteral("lists_ms"), d->lists.cpuMs},
            {QStringLiteral("main_rows"), double(d->mainRows)},
            {QStringLiteral("records_opens"), double(d->recordsOpens)},
            {QStringLiteral("records_rows"), double(d->recordsRows)},
            {QStringLiteral("checksum"), double(d->checksum % 1000000007ULL)}};
}

} // namespace kavro::bench

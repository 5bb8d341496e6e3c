/*
 * Builds a demo SQLite database from scratch with repeatable content: fixed companies,
 * destinations and products, then day by day slaughter records, production tables, cartons and the
 * sales orders those cartons ship in. buildDemoDatabase creates the file exclusively, loads the
 * schema without its index section and runs a Generator inside one transaction through raw
 * prepared inserts. It then adds the indexes and runs ANALYZE; a failure deletes the file.
 * Generator keeps its own id counters and per-day bookkeeping, so run is meant for one pass over
 * an empty schema. Apart from the role-password row, every value comes from hashes of loop
 * indices, so the same options give the same rows.
 */
#include "tools/demo_db/demo_db.h"
#include "platform/data/engines/postgres/pg_role.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <array>
#include <stdexcept>
#include <unordered_map>
#include <vector>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stays outside one, and
// schemaPart calls it before it reads the schema.
static void initSchemaResource() { Q_INIT_RESOURCE(demo_schema); }

namespace kavro::tools {
namespace {

using i64 = std::int64_t;

struct Company {
    int code;
    const char* name;
    const char* city;
    const char* uf;
    int sif;
    const char* usesBandDisqualification;   // nullptr: no parametros row
};

// Company 5 is the one the demo user is not permitted to use; company 12 has no
// livestock parameters; 105 has a code of three digits.
constexpr std::array<Company, 6> kCompanies{{
    {1, "FRIGORÍFICO SANTA RITA LTDA", "SÃO JOSÉ DO RIO PRETO", "SP", 1234, "S"},
    {3, "KAVRO CARNES DO BRASIL S.A.", "CAMPO GRANDE", "MS", 2543, "N"},
    {5, "FRIGOMINAS INDÚSTRIA DE CARNES LTDA", "ITUIUTABA", "MG", 3981, "S"},
    {7, "BOI FORTE ALIMENTOS LTDA", "ARAGUAÍNA", "TO", 4507, "N"},
    {12, "MATADOURO VALE DO ARAGUAIA LTDA", "BARRA DO GARÇAS", "MT", 2017, nullptr},
    {105, "COOPERATIVA AGROPECUÁRIA DO PAMPA", "BAGÉ", "RS", 3387, "S"},
}};

struct Destination {
    int id;
    const char* description;
    const char* code;
    const char* kind;   // 'D' export market; others are not offered by the report
};

// The ids the generator's lot and order choices refer to; destinations 5, 6 and 21 appear only in
// destino_abate.
constexpr int kUniaoEuropeia = 1, kChina = 2, kChile = 3, kHongKong = 4, kMercadoInterno = 20;

constexpr std::array<Destination, 8> kDestinations{{
    {kUniaoEuropeia, "UNIÃO EUROPEIA", "UE", "D"},
    {kChina, "CHINA", "CN", "D"},
    {kChile, "CHILE", "CL", "D"},
    {kHongKong, "HONG KONG", "HK", "D"},
    {5, "ARÁBIA SAUDITA", "SA", "D"},
    {6, "RÚSSIA", "RU", "D"},
    {kMercadoInterno, "MERCADO INTERNO", "MI", "I"},
    {21, "ABATE SANITÁRIO", "AS", "S"},
}};

struct Product {
    int code;
    const char* description;
    const char* package;
};

// Cuts shipped in cartons; the last two are the raw-material quarters deboned into them.
constexpr int kCuts = 18;
constexpr std::array<Product, kCuts + 2> kProducts{{
    {10010, "ALCATRA COMPLETA RESFRIADA", "CAIXA"},
    {10020, "CONTRA FILE RESFRIADO", "CAIXA"},
    {10030, "PICANHA RESFRIADA", "CAIXA"},
    {10040, "FRALDINHA RESFRIADA", "CAIXA"},
    {10050, "FILE MIGNON S/ CORDAO RESFRIADO", "CAIXA"},
    {10060, "COXAO MOLE RESFRIADO", "CAIXA"},
    {10070, "COXAO DURO RESFRIADO", "CAIXA"},
    {10080, "PATINHO RESFRIADO", "CAIXA"},
    {10090, "LAGARTO RESFRIADO", "CAIXA"},
    {10100, "MAMINHA DA ALCATRA RESFRIADA", "CAIXA"},
    {10110, "CUPIM RESFRIADO", "CAIXA"},
    {10120, "ACEM RESFRIADO", "CAIXA"},
    {10130, "PALETA RESFRIADA", "CAIXA"},
    {10140, "MUSCULO DIANTEIRO RESFRIADO", "CAIXA"},
    {10150, "PEITO RESFRIADO", "CAIXA"},
    {10160, "COSTELA JANELA RESFRIADA", "CAIXA"},
    {10170, "MIOLO DA ALCATRA RESFRIADO", "CAIXA"},
    {10180, "CAPA DE FILE RESFRIADA", "CAIXA"},
    {90010, "QUARTO TRASEIRO BOVINO", "PECA"},
    {90020, "QUARTO DIANTEIRO BOVINO", "PECA"},
}};

constexpr int kLotsPerDay = 3;        // slaughter lots per company and day
constexpr int kRecordsPerLot = 24;    // half carcasses per lot
constexpr int kQuartersPerLot = 4;    // quarters weighed at deboning, each from 6 records
constexpr int kItemsPerDay = 4;       // 2 production tables x 2 items
constexpr int kProductsPerItem = 8;
constexpr int kOrderSlots = 6;        // orders per company and invoicing day
constexpr int kOldStockLag = 22;      // days after production that old stock ships
constexpr int kShipLag = 2;           // days after production that fresh cartons ship

// Above scale 1 the demo filter's day is a large export shipment to China: products
// packed for that market (a catalogue that grows with the scale), in orders of a dozen
// products, each from two production batches of the day's tables, so the report grows
// with the database.
constexpr int kCampaignProductsPerScale = 340;   // products per unit of scale above 1
constexpr int kCampaignProductsPerOrder = 12;
constexpr int kBatchesPerProduct = 2;            // of the four items of the two tables
constexpr int kCampaignProductCode = 20000;      // first code of the market catalogue
constexpr i64 kCampaignOrder = 5000000;          // first order number of the shipment

// Day 0 of the generator; slaughter also runs on the two days before it.
QDate startDate() { return {2026, 2, 2}; }

// Julian day at midnight: toJulianDay counts whole days from noon, so subtracting 0.5 gives the
// value SQLite's julianday() stores for a date at 00:00.
double julianDay(const QDate& d) { return double(d.toJulianDay()) - 0.5; }

// Mixes one 64-bit value into another; it is used only through hashOf, to draw repeatable
// pseudo-random choices.
std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Folds the parts in order, so {1,2} and {2,1} hash differently. Every weight, count and pattern
// the generator draws comes from here, which is why a rebuild gives the same rows.
std::uint64_t hashOf(std::initializer_list<i64> parts)
{
    std::uint64_t h = 0x12345678ULL;
    for (i64 p : parts)
        h = splitmix(h ^ static_cast<std::uint64_t>(p));
    return h;
}

// Thin RAII wrappers over the raw SQLite API: the bulk load bypasses the data layer
// on purpose (prepared inserts in one transaction are what make millions of rows fast).
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        // A length of -1 makes SQLite read the SQL up to its terminating NUL; a failed prepare
        // throws with SQLite's message.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot prepare demo insert: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the arguments in order to ?1, ?2, ... through the overloads below and steps once. It
    // then resets the statement, so one prepared statement serves every row of its table.
    template <typename... Args>
    void insert(const Args&... args)
    {
        int i = 0;
        (bind(++i, args), ...);
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            throw std::runtime_error(std::string("demo insert failed: ") + sqlite3_errmsg(db_));
        sqlite3_reset(stmt_);
    }

private:
    void bind(int i, i64 v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, int v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    void bind(int i, std::nullptr_t) { sqlite3_bind_null(stmt_, i); }
    // A null pointer binds SQL NULL. SQLITE_TRANSIENT makes SQLite copy the text, so temporaries
    // may go away right after the call.
    void bind(int i, const char* v)
    {
        if (v)
            sqlite3_bind_text(stmt_, i, v, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(stmt_, i);
    }
    // The explicit size binds exactly the array's bytes, with no terminating NUL needed.
    void bind(int i, const QByteArray& v) { sqlite3_bind_text(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs one or more ';'-separated statements; SQLite's error text is copied and freed before the
// throw.
void exec(sqlite3* db, const QByteArray& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("demo database: " + msg);
    }
}

// Splits the schema resource at the '-- @indexes' marker: false gives the part before it, true
// gives the marker line and everything after it. The indexes are created after the bulk load, so
// inserts do not update them row by row.
QByteArray schemaPart(bool indexes)
{
    initSchemaResource();
    QFile f(QStringLiteral(":/kavro/schema/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("demo database: schema resource missing");
    const QByteArray all = f.readAll();
    const int cut = int(all.indexOf("-- @indexes"));
    if (cut < 0)
        throw std::runtime_error("demo database: schema has no index section");
    return indexes ? all.mid(cut) : all.left(cut);
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Draws bytes random bytes from the system generator and returns them as 2*bytes hex characters,
// e.g. 24 bytes give 48 characters.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char& c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

// Traceability code of a slaughter day's raw material in a production-table item.
QByteArray traceCode(int sif, const QDate& slaughter, int seq)
{
    // The SIF is padded to four digits and the sequence to two, e.g. SIF 17 and sequence 3 give
    // '0017-<yyMMdd>-03'.
    return QStringLiteral("%1-%2-%3")
        .arg(sif, 4, 10, QLatin1Char('0'))
        .arg(slaughter.toString(QStringLiteral("yyMMdd")))
        .arg(seq, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

// Writes every generated row through its member statements. Those statements are members declared
// after db_, so they are prepared during construction, which needs the schema to exist already.
class Generator {
public:
    Generator(sqlite3* db, const DemoDbOptions& o) : db_(db), opt_(o) {}

    DemoDbStats run()
    {
        days_ = demoProductionDays(opt_.scale);
        stats_.productionDays = days_;
        // Covers every day an order can be invoiced: the last production day plus the old-stock
        // lag fits inside days_ + kOldStockLag + 1.
        invoiceDays_ = days_ + kOldStockLag + 1;
        // One flag for each (invoice day, company, slot) triple, indexed the way orderItemFor
        // computes idx.
        orderCreated_.assign(size_t(invoiceDays_) * kCompanies.size() * kOrderSlots, false);

        writeFixed();
        // Slaughter starts two days early because production on day d takes raw material from days
        // d-1 and d-2; production itself runs only from day 0.
        for (int d = -2; d < days_; ++d) {
            for (size_t ci = 0; ci < kCompanies.size(); ++ci) {
                slaughter(int(ci), d);
                if (d >= 0)
                    production(int(ci), d);
            }
        }
        if (opt_.scale > 1)
            exportShipment();
        return stats_;
    }

private:
    void writeFixed()
    {
        Statement emp(db_, "INSERT INTO empresa VALUES (?,?,?,?,?)");
        Statement par(db_, "INSERT INTO parametros VALUES (?,?)");
        Statement perm(db_, "INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES (?,?)");
        Statement line(db_, "INSERT INTO linha_producao VALUES (?,?,?)");
        const QByteArray user = opt_.user.trimmed().toUpper().toUtf8();   // Oracle user names are upper-case
        for (size_t ci = 0; ci < kCompanies.size(); ++ci) {
            const Company& c = kCompanies[ci];
            emp.insert(c.code, c.name, c.city, c.uf, c.sif);
            if (c.usesBandDisqualification)
                par.insert(c.code, c.usesBandDisqualification);
            if (c.code != DemoFilter::unpermittedCompany)
                perm.insert(user, c.code);
            // deboning line ('D') and the line programmed against its own slaughter day ('M')
            line.insert(i64(ci) * 2 + 1, c.code, "D");
            line.insert(i64(ci) * 2 + 2, c.code, "M");
        }
        Statement dest(db_, "INSERT INTO destino_abate VALUES (?,?,?,?)");
        for (const Destination& d : kDestinations)
            dest.insert(d.id, d.description, d.code, d.kind);
        Statement prod(db_, "INSERT INTO produto VALUES (?,?,?,?)");
        for (size_t i = 0; i < kProducts.size(); ++i)
            prod.insert(productKey(int(i)), kProducts[i].code, kProducts[i].description, kProducts[i].package);

        QByteArray password = opt_.rolePassword.toUtf8();
        // An empty rolePassword gets a random one that the caller never sees.
        if (password.isEmpty())
            password = randomHex(24);
        const QByteArray salt = randomHex(16);
        Statement role(db_, "INSERT INTO ROLE_SENHA VALUES (?,?,?,?)");
        // The row keeps a random salt, the SHA-256 hex of the salt followed by the password, and
        // the verifier from makeRoleVerifier.
        role.insert("KAVRO_USER", salt, sha256Hex(salt + password),
                    data::pg::makeRoleVerifier(password, data::pg::kRoleIterations));
    }

    // Product keys are 1-based positions: kProducts first, then the shipment catalogue right after
    // them.
    static i64 productKey(int index) { return index + 1; }

    QDate dayDate(int d) const { return startDate().addDays(d); }

    // Slaughter of one company on day d: lots of several destinations, each record
    // with provenance codes that mostly agree and sometimes disqualify.
    void slaughter(int ci, int d)
    {
        const Company& c = kCompanies[size_t(ci)];
        const double jd = julianDay(dayDate(d));
        SlaughterDay& day = slaughterDay(ci, d);
        // These are the ids the next inserts will take, recorded so that production on the
        // following day can find this day's records.
        day.firstLot = nextLot_ + 1;
        day.firstRecord = nextRecord_ + 1;
        // The third lot rotates with d % 3 through Chile, Hong Kong and the home market. For days
        // -2 and -1 the remainder is negative, so those days take the home market.
        const int third = d % 3 == 0 ? kChile : (d % 3 == 1 ? kHongKong : kMercadoInterno);
        const std::array<int, kLotsPerDay> dest{kChina, kUniaoEuropeia, third};
        for (int lot = 0; lot < kLotsPerDay; ++lot) {
            const i64 oc = ++nextPurchase_;
            insPurchase_.insert(oc, c.code);
            const i64 lotId = ++nextLot_;
            insLot_.insert(lotId, dest[size_t(lot)], oc, jd);
            // alt is the disagreeing destination: China for a home-market lot, the home market for
            // any other lot.
            const int alt = dest[size_t(lot)] == kMercadoInterno ? kChina : kMercadoInterno;
            for (int k = 0; k < kRecordsPerLot; ++k) {
                const std::uint64_t u = hashOf({ci, d, lot, k});
                const int destino = dest[size_t(lot)];
                // The first half of a lot always keeps curral equal to the lot's destination; the
                // rest differ when the low two bits of u are 0. calha starts from the destination,
                // final from calha and camara from final, each switching to alt on its own bits,
                // about 1 in 8, 10 and 12.
                const int curral = (k < kRecordsPerLot / 2 || (u & 3) != 0) ? destino : alt;
                const int calha = ((u >> 2) % 8 == 0) ? alt : destino;
                const int final_ = ((u >> 5) % 10 == 0) ? alt : calha;
                const int camara = ((u >> 9) % 12 == 0) ? alt : final_;
                insRecord_.insert(++nextRecord_, lotId, c.code, jd, destino, curral, calha, final_, camara);
                ++stats_.slaughterRecords;
            }
        }
    }

    struct SlaughterDay {
        i64 firstLot = 0;
        i64 firstRecord = 0;
    };

    SlaughterDay& slaughterDay(int ci, int d)
    {
        // Indexed from day -2 so that the early slaughter days fit; the vector grows on demand.
        // The returned reference points into the vector, so it lasts only until a later call
        // resizes it.
        const size_t idx = size_t(d + 2) * kCompanies.size() + size_t(ci);
        if (slaughterDays_.size() <= idx)
            slaughterDays_.resize(idx + 1);
        return slaughterDays_[idx];
    }

    void production(int ci, int d)
    {
        const Company& c = kCompanies[size_t(ci)];
        const QDate day = dayDate(d);
        const double jd = julianDay(day);

        // Deboning table: its raw material is yesterday's quarters (reached through
        // production order, deboning weighing and quartering). 'M' table: today's
        // slaughter (reached through the programmed date).
        const i64 tableD = ++nextTable_;
        // The 'D' table and the 'M' table take line ids 2ci+1 and 2ci+2, matching writeFixed.
        insTable_.insert(tableD, jd, i64(ci) * 2 + 1);
        const i64 tableM = ++nextTable_;
        insTable_.insert(tableM, jd, i64(ci) * 2 + 2);
        const i64 orderD = ++nextProductionOrder_;
        insProductionOrder_.insert(orderD, tableD);
        insProductionOrder_.insert(++nextProductionOrder_, tableM);

        const SlaughterDay& yesterday = slaughterDay(ci, d - 1);
        for (int lot = 0; lot < kLotsPerDay; ++lot) {
            for (int q = 0; q < kQuartersPerLot; ++q) {
                const i64 quarter = ++nextEntry_;
                // Weights run from 60.000 to 109.999.
                const double weight = double(60000 + hashOf({ci, d, lot, q, 7}) % 50000) / 1000.0;
                // Quarter entries alternate by q between the two raw-material products (keys of
                // kCuts and kCuts+1). They have no assignment, table or item and are dated the
                // previous day.
                insEntry_.insert(quarter, nullptr, nullptr, nullptr, productKey(kCuts + q % 2),
                                 julianDay(day.addDays(-1)), weight);
                const int perQuarter = kRecordsPerLot / kQuartersPerLot;
                for (int r = 0; r < perQuarter; ++r)
                    insQuarteio_.insert(quarter, yesterday.firstRecord + lot * kRecordsPerLot + q * perQuarter + r);
                insWeighing_.insert(++nextWeighing_, orderD, quarter);
            }
        }

        struct ItemSpec { i64 table; int slaughterOffset; };
        // The 'D' table's items trace slaughter from one and two days back; the 'M' table's items
        // trace today and yesterday.
        const std::array<ItemSpec, kItemsPerDay> items{{{tableD, -1}, {tableD, -2}, {tableM, 0}, {tableM, -1}}};
        // Only the filter company, on the day kShipLag days before the filter date, records its
        // four items for exportShipment to draw from.
        const bool shipmentSource = c.code == DemoFilter::company && day == DemoFilter::date().addDays(-kShipLag);
        for (int ii = 0; ii < kItemsPerDay; ++ii) {
            const QDate slaughterDate = day.addDays(items[size_t(ii)].slaughterOffset);
            const i64 item = ++nextItem_;
            if (shipmentSource)
                shipmentItems_[size_t(ii)] = {items[size_t(ii)].table, item, jd};
            insItem_.insert(item, items[size_t(ii)].table, julianDay(slaughterDate),
                            traceCode(c.sif, slaughterDate, ii + 1));
            for (int j = 0; j < kProductsPerItem; ++j) {
                // Eight products per item, two cuts apart: for ci 0, d 0, ii 0 they are cuts 0, 2,
                // ..., 14.
                const int p = (ci * 3 + d * 5 + ii * 7 + j * 2) % kCuts;
                cartons(ci, d, ii, p, items[size_t(ii)].table, item, jd);
            }
        }
    }

    // One production batch (item x product x print date) and the fate of each carton:
    // shipped two days later, shipped as old stock three weeks later, or kept in stock.
    void cartons(int ci, int d, int ii, int p, i64 table, i64 item, double printed)
    {
        const std::uint64_t hb = hashOf({ci, d, ii, p});
        // The batch has between 14 and 21 cartons. pattern 0-9 decides their fates: with count 20,
        // pattern 7 ships cartons 0-9 after 2 days, ships 10-15 as old stock and keeps 16-19.
        const int count = 14 + int(hb % 8);
        const int pattern = int((hb >> 8) % 10);
        for (int k = 0; k < count; ++k) {
            int lag = 0;   // 0: stays in stock
            switch (pattern) {
            case 0: case 1: case 2: case 3: lag = kShipLag; break;             // all shipped
            case 4: case 5: case 6: lag = k < count * 8 / 10 ? kShipLag : 0; break;
            case 7: lag = k < count / 2 ? kShipLag : (k < count * 8 / 10 ? kOldStockLag : 0); break;
            case 8: lag = k < count * 6 / 10 ? kOldStockLag : 0; break;
            default: break;                                                     // never shipped
            }
            // Weights run from 18.000 to 29.999.
            const double weight = double(18000 + hashOf({ci, d, ii, p, k}) % 12000) / 1000.0;
            i64 assignment = 0;
            if (lag) {
                assignment = ++nextAssignment_;
                // The carton joins an order invoiced on the day it ships, d + lag.
                const i64 orderItem = orderItemFor(ci, d + lag, p, k, count);
                insAssignment_.insert(assignment, orderItem, productKey(p), weight);
                ++stats_.shippedCartons;
            }
            // Old stock is relabelled two days before it ships: same item, later print
            // date (so one batch shows print dates whose text order is not date order).
            const double label = lag == kOldStockLag ? printed + (kOldStockLag - kShipLag) : printed;
            const i64 entry = ++nextEntry_;
            if (assignment)
                insEntry_.insert(entry, assignment, table, item, productKey(p), label, weight);
            else
                insEntry_.insert(entry, nullptr, table, item, productKey(p), label, weight);
            ++stats_.cartons;
        }
    }

    // The large China shipment of the demo filter's day (scale above 1): a market
    // catalogue, its orders, and two batches per product from the tables produced two
    // days before; a tenth of each batch stays in stock.
    void exportShipment()
    {
        // E.g. scale 2 gives 340 products in 29 orders, since a new order starts at every twelfth
        // product.
        const int products = kCampaignProductsPerScale * (opt_.scale - 1);
        const int ci = 0;
        // The shipment is drawn for company index 0, which must therefore be the filter company.
        static_assert(kCompanies[0].code == DemoFilter::company);
        const double invoiced = julianDay(DemoFilter::date());
        Statement prod(db_, "INSERT INTO produto VALUES (?,?,?,?)");
        i64 order = 0;
        for (int i = 0; i < products; ++i) {
            const i64 key = productKey(int(kProducts.size()) + i);
            // Each name is the cut's description plus CN and the round through the cuts: product
            // 18 is the first cut again, with CN002.
            const QByteArray description = QStringLiteral("%1 CN%2")
                                               .arg(QLatin1String(kProducts[size_t(i % kCuts)].description))
                                               .arg(i / kCuts + 1, 3, 10, QLatin1Char('0'))
                                               .toUtf8();
            prod.insert(key, kCampaignProductCode + i, description, "CAIXA");
            if (i % kCampaignProductsPerOrder == 0) {
                order = kCampaignOrder + i / kCampaignProductsPerOrder;
                insSalesOrder_.insert(order, kChina);
                insOrder_.insert(order, kCompanies[size_t(ci)].code, invoiced);
                ++stats_.orders;
            }
            const i64 orderItem = ++nextOrderItem_;
            // The order number goes into both referencing columns, as orderItemFor also does.
            insOrderItem_.insert(orderItem, order, order);
            for (int b = 0; b < kBatchesPerProduct; ++b) {
                // Batch b of product i takes recorded item (i+b) % 4, so a product's two batches
                // come from different items.
                const ShipmentItem& from = shipmentItems_[size_t((i + b) % kItemsPerDay)];
                const std::uint64_t hb = hashOf({ci, i, b, 11});
                const int count = 14 + int(hb % 8);
                for (int k = 0; k < count; ++k) {
                    const double weight = double(18000 + hashOf({ci, i, b, k, 13}) % 12000) / 1000.0;
                    i64 assignment = 0;
                    // The first nine tenths, rounded down, ship: a count of 20 ships 18 and keeps
                    // 2.
                    if (k < count * 9 / 10) {
                        assignment = ++nextAssignment_;
                        insAssignment_.insert(assignment, orderItem, key, weight);
                        ++stats_.shippedCartons;
                    }
                    const i64 entry = ++nextEntry_;
                    if (assignment)
                        insEntry_.insert(entry, assignment, from.table, from.item, key, from.printed, weight);
                    else
                        insEntry_.insert(entry, nullptr, from.table, from.item, key, from.printed, weight);
                    ++stats_.cartons;
                }
            }
        }
    }

    // Orders of a company and invoicing day: two for China (so products split between
    // them show in two orders), one each for the EU, the home market and Chile or Hong
    // Kong; slot 5 is an extra China order invoiced with a time of day.
    i64 orderItemFor(int ci, int invoiceDay, int p, int k, int count)
    {
        const bool firstHalf = k < count / 2;
        int slot = 0;
        // The product decides the slot. Products with p % 5 of 0 or 4 split by carton halves
        // between two orders, so one batch shows up in two orders.
        switch (p % 5) {
        case 0: slot = firstHalf ? 0 : 2; break;
        case 1: slot = 1; break;
        case 2: slot = 0; break;
        case 3: slot = 4; break;
        default: slot = firstHalf ? 3 : 1; break;
        }
        const QDate invoice = dayDate(invoiceDay);
        // On the filter day, the last quarter of the filter company's slot-0 cartons moves to slot
        // 5.
        if (kCompanies[size_t(ci)].code == DemoFilter::company && invoice == DemoFilter::date() && slot == 0
            && k >= count * 3 / 4)
            slot = 5;

        const size_t idx = (size_t(invoiceDay) * kCompanies.size() + size_t(ci)) * kOrderSlots + size_t(slot);
        // Each (invoice day, company, slot) triple gets its own order number, e.g. day 2, ci 1,
        // slot 3: (2*6+1)*6+3 = 81, so the order is 100081.
        const i64 order = 100000 + i64(idx);
        if (!orderCreated_[idx]) {
            orderCreated_[idx] = true;
            // Slot 4 alternates by invoice-day parity: Chile on odd days, Hong Kong on even days.
            const std::array<int, kOrderSlots> dest{kChina, kUniaoEuropeia, kChina, kMercadoInterno,
                                                    invoiceDay % 2 ? kChile : kHongKong, kChina};
            double when = julianDay(invoice);
            if (slot == 5)
                when += (15 * 60 + 42) / 1440.0;   // invoiced at 15:42
            insSalesOrder_.insert(order, dest[size_t(slot)]);
            insOrder_.insert(order, kCompanies[size_t(ci)].code, when);
            ++stats_.orders;
        }
        // p is below kCuts, which is below 64, so the key is unique per (order, product) and each
        // pair gets exactly one order item.
        const i64 key = order * 64 + p;
        auto [it, fresh] = orderItems_.try_emplace(key, 0);
        if (fresh) {
            it->second = ++nextOrderItem_;
            insOrderItem_.insert(it->second, order, order);
        }
        return it->second;
    }

    sqlite3* db_;
    DemoDbOptions opt_;
    DemoDbStats stats_;
    int days_ = 0;
    int invoiceDays_ = 0;
    std::vector<bool> orderCreated_;
    std::vector<SlaughterDay> slaughterDays_;
    // Maps order*64+product to its item_pedido id, so that later cartons of the same pair reuse
    // that id.
    std::unordered_map<i64, i64> orderItems_;
    struct ShipmentItem {
        i64 table = 0;
        i64 item = 0;
        double printed = 0;
    };
    // The filter day's four production items that exportShipment draws from; they stay zero until
    // production() records them.
    std::array<ShipmentItem, kItemsPerDay> shipmentItems_{};
    // The last id used per table. Each insert pre-increments, so ids start at 1.
    i64 nextPurchase_ = 0, nextLot_ = 0, nextRecord_ = 0, nextTable_ = 0, nextProductionOrder_ = 0,
        nextEntry_ = 0, nextWeighing_ = 0, nextItem_ = 0, nextAssignment_ = 0, nextOrderItem_ = 0;

    // These are declared after db_, so db_ is already set when they prepare.
    Statement insPurchase_{db_, "INSERT INTO ordem_compra_gado VALUES (?,?)"};
    Statement insLot_{db_, "INSERT INTO lote_abate VALUES (?,?,?,?)"};
    Statement insRecord_{db_, "INSERT INTO registro_abate VALUES (?,?,?,?,?,?,?,?,?)"};
    Statement insTable_{db_, "INSERT INTO tabela_pcp VALUES (?,?,?)"};
    Statement insProductionOrder_{db_, "INSERT INTO ordem_producao VALUES (?,?)"};
    Statement insItem_{db_, "INSERT INTO item_tabela_pcp VALUES (?,?,?,?)"};
    Statement insEntry_{db_, "INSERT INTO lote_entrada VALUES (?,?,?,?,?,?,?)"};
    Statement insQuarteio_{db_, "INSERT INTO quarteio VALUES (?,?)"};
    Statement insWeighing_{db_, "INSERT INTO pesagem_desossa VALUES (?,?,?)"};
    Statement insSalesOrder_{db_, "INSERT INTO ordem_venda VALUES (?,?)"};
    Statement insOrder_{db_, "INSERT INTO pedido VALUES (?,?,?)"};
    Statement insOrderItem_{db_, "INSERT INTO item_pedido VALUES (?,?,?)"};
    Statement insAssignment_{db_, "INSERT INTO item_pedido_lote VALUES (?,?,?,?)"};
};

} // namespace

// 30 production days per unit of scale, e.g. scale 2 gives 60.
int demoProductionDays(int scale) { return 30 * scale; }

DemoDbStats buildDemoDatabase(const DemoDbOptions& options)
{
    if (options.scale < 1 || options.scale > 1000)
        throw std::runtime_error("demo database: --scale must be between 1 and 1000");
    if (options.user.trimmed().isEmpty())
        throw std::runtime_error("demo database: the user name must not be empty");

    // NewOnly makes the refusal atomic: an existing file is never touched.
    QFile file(options.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFile::exists(options.path))
            throw std::runtime_error("demo database: " + options.path.toStdString()
                                     + " already exists; remove it or choose another path");
        throw std::runtime_error("demo database: cannot create " + options.path.toStdString() + ": "
                                 + file.errorString().toStdString());
    }
    // The empty file is closed again for SQLite. The open below lacks SQLITE_OPEN_CREATE, so it
    // relies on the file made here.
    file.close();

    sqlite3* db = nullptr;
    const QByteArray path = options.path.toUtf8();
    try {
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("demo database: cannot open " + options.path.toStdString() + ": "
                                     + (db ? sqlite3_errmsg(db) : "out of memory"));
        // Built from scratch in one go: a crash leaves a file we delete anyway.
        exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                 "PRAGMA cache_size=-200000; PRAGMA temp_store=MEMORY;");
        exec(db, schemaPart(false));
        exec(db, "BEGIN");
        DemoDbStats stats;
        {
            Generator gen(db, options);
            stats = gen.run();
        }
        exec(db, "COMMIT");
        exec(db, schemaPart(true));
        // ANALYZE gathers statistics on the new indexes, and journal_mode goes back to DELETE for
        // later users of the file.
        exec(db, "ANALYZE; PRAGMA journal_mode=DELETE;");
        if (sqlite3_close(db) != SQLITE_OK)
            throw std::runtime_error("demo database: cannot close " + options.path.toStdString());
        return stats;
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(options.path);
        throw;
    }
}

} // namespace kavro::tools

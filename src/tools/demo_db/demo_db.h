#pragma once
// Deterministic demo database for the R213 report: companies, destinations, products,
// orders, cartons, production tables, slaughter lots and records.

#include <QDate>
#include <QString>

#include <cstdint>

namespace kavro::tools {

struct DemoDbOptions {
    QString path;                                   // must not exist yet
    int scale = 1;                                  // 1 = about 100 thousand cartons; each step above
                                                    // adds 30 days and 340 export products shipped on
                                                    // the demo day
    QString user = QStringLiteral("KAVRO_DEMO");    // session user permitted for the demo companies
    QString rolePassword;                           // empty: a random one is hashed
};

struct DemoDbStats {
    std::int64_t cartons = 0;          // produced cartons (lote_entrada rows with a production table)
    std::int64_t shippedCartons = 0;   // of those, assigned to an order item
    std::int64_t orders = 0;
    std::int64_t slaughterRecords = 0;
    int productionDays = 0;
};

// Fixed points of the demo data, for the README and the tests.
struct DemoFilter {
    static constexpr int company = 1;                   // FRIGORÍFICO SANTA RITA LTDA
    static constexpr int destination = 2;               // CHINA
    static QDate date() { return {2026, 3, 4}; }        // invoicing date
    static constexpr int unpermittedCompany = 5;        // the one company the demo user may not use
    static constexpr int companyWithoutParametros = 12;
};

// Builds the database at options.path. Refuses an existing path. Throws
// std::runtime_error with a readable message on any failure (a partly written file
// is removed).
DemoDbStats buildDemoDatabase(const DemoDbOptions& options);

// Production days generated for a scale (30 per unit of scale, from 2 February 2026).
int demoProductionDays(int scale);

} // namespace kavro::tools

#pragma once
// A small shipment database for the R213 report, built from the module's schema.
//
// Company 1 (FRIGORÍFICO TESTE LTDA, BARRETOS-SP, SIF 1234), destination 2 (CHINA),
// session user TESTER:
//  * invoiced 04/03/2026 (kLongDate): ACEM in orders 501 and 502, PICANHA in 501.
//    Each product's records list holds 12 rows of each slaughter type 1-4 and one
//    row each of types 5-7 (51 rows), longer than a page.
//  * invoiced 05/03/2026 (kShortDate): COXAO in orders 511 and 512, whose list is
//    a single type-5 row, and CUPIM in 511, which has no records at all.

#include <QDate>
#include <QString>

namespace r213test {

inline const QDate kLongDate{2026, 3, 4};
inline const QDate kShortDate{2026, 3, 5};
inline constexpr int kCompany = 1;
inline constexpr int kDestination = 2;
inline constexpr int kSlaughterRowsPerType = 12;

// Creates the database file at path (schema from the source tree, then the rows).
// Returns an empty string on success, else the error.
QString buildFixtureDb(const QString& path);

} // namespace r213test

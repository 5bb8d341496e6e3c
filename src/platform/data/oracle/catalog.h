#pragma once
// What the front end asks of an engine's database: the tables and views a
// statement names, with their columns and Oracle types. Each engine implements
// it over its own catalog (SQLite's schema tables, PostgreSQL's
// information_schema); the front end follows the types from there through
// aliases, inline views and UNION branches.

#include "platform/data/oracle/types.h"

#include <QString>
#include <vector>

namespace kavro::data::oracle {

struct CatalogColumn {
    QString name;   // upper-case, as Oracle names an unquoted column
    Type type;
};

struct CatalogTable {
    QString schema;  // as the statement named it (upper-case), empty when it named none
    QString name;    // the name the engine prints (its own spelling)
    std::vector<CatalogColumn> columns;
};

class Catalog {
public:
    virtual ~Catalog() = default;
    // The table or view `name` (upper-case unless quoted) of `schema` (empty
    // when the statement names none), or null when the database has none.
    // The pointer stays valid while the catalog lives.
    virtual const CatalogTable* table(const QString& schema, const QString& name) const = 0;
    // Changes whenever the database's tables or columns change (DDL): compiled
    // statements of an older version are compiled again.
    virtual int version() const { return 0; }
};

} // namespace kavro::data::oracle

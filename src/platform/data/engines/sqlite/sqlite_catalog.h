#pragma once
// The front end's catalog over an SQLite file: its tables and views (TEMP
// first, as SQLite resolves them) with each column's declared type read as an
// Oracle type. The file holds the suite's tables under their bare names, so a
// statement's schema prefix (KAVRO, KAVRO_FIS, KAVRO_VEN, KAVRO_PCP, KAVRO_PEC)
// names no separate schema here; any other schema names nothing.

#include "platform/data/oracle/catalog.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace kavro::data::sqlite {

class SqliteCatalog final : public oracle::Catalog {
public:
    // Reads the tables now; refresh() reads them again when the schema changed.
    explicit SqliteCatalog(sqlite3* db);
    ~SqliteCatalog() override;
    SqliteCatalog(const SqliteCatalog&) = delete;
    SqliteCatalog& operator=(const SqliteCatalog&) = delete;

    const oracle::CatalogTable* table(const QString& schema, const QString& name) const override;
    int version() const override { return m_version; }

    // Re-reads the tables when DDL changed the schema. Returns SQLITE_OK, or
    // SQLite's error when the schema cannot be read (another connection's lock);
    // `changed` says whether it was read again. Unless `thorough`, main's
    // schema is read again only after a commit this connection has seen (its
    // own, or another connection's once a statement has read the file since).
    int refresh(bool* changed = nullptr, bool thorough = true);

private:
    int read();

    sqlite3* m_db;
    sqlite3_stmt* m_mainVersion = nullptr;
    sqlite3_stmt* m_tempVersion = nullptr;
    int m_version = -1;
    int m_mainValue = 0;               // main's schema version when last read
    bool m_mainKnown = false;
    unsigned int m_dataVersion = 0;    // main's data version then
    QHash<QString, oracle::CatalogTable> m_tables;   // by upper-case name
};



} // namespace kavro::data::sqlite

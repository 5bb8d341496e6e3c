#pragma once
// The server's catalog as the Oracle front end asks for it: a table or view of
// the suite's schemas (or the session's key table) with its columns and their
// Oracle types, read from pg_catalog once per session and name.

#include "platform/data/oracle/catalog.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

typedef struct pg_conn PGconn;

namespace kavro::data::pg {

class PgCatalog final : public oracle::Catalog {
public:
    explicit PgCatalog(PGconn* conn) : m_conn(conn) {}

    // KAVRO.CLAUSULA_IN is the session's own temporary table; a name the
    // statement gives in upper case (Oracle's unquoted names) is the server's
    // lower-case one. `name` of the result is the qualified name to print.
    const oracle::CatalogTable* table(const QString& schema, const QString& name) const override;
    int version() const override { return m_version; }

    // The server's spelling of a column of a table this catalog gave.
    QString columnName(const oracle::CatalogTable& table, int column) const;

    // Forget every table read so far (their definitions may have changed).
    void clear();

private:
    struct Entry {
        oracle::CatalogTable table;
        QStringList serverColumns;
    };

    PGconn* m_conn;
    mutable QHash<QString, std::shared_ptr<Entry>> m_byName;                   // "SCHEMA.NAME" as asked
    mutable QHash<const oracle::CatalogTable*, std::shared_ptr<Entry>> m_byTable;
    int m_version = 0;
};

// The Oracle type of a server column type (pg_attribute's atttypid, atttypmod).
oracle::Type oracleTypeOf(unsigned typeOid, int typmod);

// A name quoted for the server.
QString quoteIdentifier(const QString& name);

} // namespace kavro::data::pg

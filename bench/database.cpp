// Bench databases: the one-plant copy of a demo database (the smallest
// scale) and the row counts that describe each database's size.

#include "bench/bench.h"

#include <QFile>
#include <QJsonObject>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kavro::bench {
namespace {

// Opens with the caller's flags and throws with SQLite's message on failure.
struct Handle {
    sqlite3* db = nullptr;
    explicit Handle(const QString& path, int flags)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString() + ": "
                                     + (db ? sqlite3_errmsg(db) : "out of memory"));
    }
    ~Handle() { sqlite3_close(db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Runs one or more semicolon-separated statements; the first failure throws with SQLite's
    // message and the rest are not run.
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string why = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error("bench database: " + why);
        }
    }
    // Returns the first column of the first row as a double, or 0 when the query yields no row.
    double count(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("bench database: ") + sqlite3_errmsg(db));
        const double n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_finalize(st);
        return n;
    }
};

// Drops the export-market products past the first `keep` and everything that
// exists only for them.
std::string trimMarket(int keep)
{
    // the catalogue's codes run from 20000; the raw-material quarters (90000 up) stay
    const std::string gone = "(SELECT sequencial_produto FROM produto WHERE codigo_produto >= "
                             + std::to_string(20000 + keep) + " AND codigo_produto < 90000)";
    // With keep 50 the subquery selects codes from 20050 up to 89999, so codes below 20050 stay.
    // Cartons and shipped cartons go first, while the product rows the subquery reads still exist;
    // then items left with no carton, orders left with no item and sales orders left with no item.
    return "DELETE FROM lote_entrada WHERE sequencial_produto IN " + gone + ";"
           "DELETE FROM item_pedido_lote WHERE sequencial_produto IN " + gone + ";"
           "DELETE FROM produto WHERE sequencial_produto IN " + gone + ";"
           "DELETE FROM item_pedido WHERE sequencial_item_pedido NOT IN"
           " (SELECT sequencial_item_pedido FROM item_pedido_lote);"
           "DELETE FROM pedido WHERE sequencial_pedido NOT IN (SELECT sequencial_pedido FROM item_pedido);"
           "DELETE FROM ordem_venda WHERE id_ordem_venda NOT IN (SELECT id_ordem_venda FROM item_pedido);";
}

} // namespace

void writeCompanyDatabase(const QString& source, const QString& target, std::int64_t company, int marketProducts)
{
    // QFile::copy does not overwrite an existing file, so any old target is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot copy " + source.toStdString() + " to " + target.toStdString());
    Handle h(target, SQLITE_OPEN_READWRITE);
    // The company number is spliced as text into every filter below.
    const std::string c = std::to_string(company);
    // What one plant owns: its lines' production tables with their orders,
    // items and cartons (and the quarters deboned under those orders), its
    // sales orders, its cattle purchases with their lots and records.
    h.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
           "CREATE TEMP TABLE keep_tab AS SELECT t.id_tabela_pcp id FROM tabela_pcp t"
           " JOIN linha_producao lp ON lp.id_linha_producao = t.id_linha_producao WHERE lp.codigo_empresa = " + c + ";"
           "CREATE TEMP TABLE keep_op AS SELECT id_ordem_producao id FROM ordem_producao"
           " WHERE id_tabela_pcp IN (SELECT id FROM keep_tab);"
           "CREATE TEMP TABLE keep_lote AS SELECT id_lote_entrada id FROM lote_entrada"
           " WHERE id_tabela_pcp IN (SELECT id FROM keep_tab)"
           " UNION SELECT id_lote_entrada FROM pesagem_desossa WHERE id_ordem_producao IN (SELECT id FROM keep_op);"
           "DELETE FROM pesagem_desossa WHERE id_ordem_producao NOT IN (SELECT id FROM keep_op);"
           "DELETE FROM quarteio WHERE id_lote_entrada NOT IN (SELECT id FROM keep_lote);"
           "DELETE FROM lote_entrada WHERE id_lote_entrada NOT IN (SELECT id FROM keep_lote);"
           "DELETE FROM item_tabela_pcp WHERE id_tabela_pcp NOT IN (SELECT id FROM keep_tab);"
           "DELETE FROM ordem_producao WHERE id_ordem_producao NOT IN (SELECT id FROM keep_op);"
           "DELETE FROM tabela_pcp WHERE id_tabela_pcp NOT IN (SELECT id FROM keep_tab);"
           "DELETE FROM linha_producao WHERE codigo_empresa <> " + c + ";"
           "DELETE FROM pedido WHERE codigo_empresa <> " + c + ";"
           "DELETE FROM item_pedido WHERE sequencial_pedido NOT IN (SELECT sequencial_pedido FROM pedido);"
           "DELETE FROM item_pedido_lote WHERE sequencial_item_pedido NOT IN"
           " (SELECT sequencial_item_pedido FROM item_pedido);"
           "DELETE FROM ordem_venda WHERE id_ordem_venda NOT IN (SELECT id_ordem_venda FROM item_pedido);"
           "DELETE FROM registro_abate WHERE codigo_empresa <> " + c + ";"
           "DELETE FROM lote_abate WHERE id_ordem_compra_gado IN"
           " (SELECT id_ordem_compra_gado FROM ordem_compra_gado WHERE codigo_empresa <> " + c + ");"
           "DELETE FROM ordem_compra_gado WHERE codigo_empresa <> " + c + ";"
           + (marketProducts < 0 ? std::string() : trimMarket(marketProducts)) +
           "COMMIT; VACUUM; ANALYZE; PRAGMA journal_mode=DELETE;");
}

// Opened read-only, so describing a database never writes to it.
QJsonObject describeDatabase(const QString& dbPath)
{
    Handle h(dbPath, SQLITE_OPEN_READONLY);
    // cartons counts only cartons placed in a production table, production_batches the distinct
    // pairs of table item and product, products the distinct products among shipped cartons.
    return {
        {QStringLiteral("cartons"), h.count("SELECT count(*) FROM lote_entrada WHERE id_tabela_pcp IS NOT NULL")},
        {QStringLiteral("shipped_cartons"), h.count("SELECT count(*) FROM item_pedido_lote")},
        {QStringLiteral("orders"), h.count("SELECT count(*) FROM pedido")},
        {QStringLiteral("production_tables"), h.count("SELECT count(*) FROM tabela_pcp")},
        {QStringLiteral("production_batches"),
         h.count("SELECT count(*) FROM (SELECT DISTINCT id_item_tabela_pcp, sequencial_produto FROM lote_entrada"
                 " WHERE id_item_tabela_pcp IS NOT NULL)")},
        {QStringLiteral("products"), h.count("SELECT count(DISTINCT sequencial_produto) FROM item_pedido_lote")},
        {QStringLiteral("slaughter_records"), h.count("SELECT count(*) FROM registro_abate")},
        {QStringLiteral("file_bytes"), double(QFile(dbPath).size())},
    };
}

} // namespace kavro::bench

/*
 * Builds the report's SQLite fixture file. buildFixtureDb opens the database at path, runs the
 * schema script read from the source tree, then runs the kRows batch, and closes the connection on
 * every path. exec runs both batches and turns SQLite's error buffer into a QString. Callers
 * therefore get an empty string on success and a message otherwise. The rows depend on the schema,
 * because every INSERT names tables that the script creates.
 */
#include "fixture_db.h"

#include <QFile>

#include <sqlite3.h>

namespace r213test {
namespace {

// Pen n holds n animals slaughtered n - 1 days before 02/03/2026: twelve
// slaughter days, so twelve rows of each slaughter record type.
const char* const kRows = R"SQL(
INSERT INTO empresa VALUES (1, 'FRIGORÍFICO TESTE LTDA', 'BARRETOS', 'SP', 1234);
INSERT INTO parametros VALUES (1, 'S');
INSERT INTO destino_abate VALUES (2, 'CHINA', 'CN', 'D');
INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES ('TESTER', 1);
INSERT INTO ordem_venda VALUES (1, 2);

INSERT INTO produto VALUES (10, 1001, 'ACEM', 'CAIXA');
INSERT INTO produto VALUES (20, 2002, 'PICANHA', 'CAIXA');
INSERT INTO produto VALUES (30, 3003, 'COXAO', 'CAIXA');
INSERT INTO produto VALUES (40, 4004, 'CUPIM', 'CAIXA');

INSERT INTO pedido VALUES (501, 1, julianday('2026-03-04'));
INSERT INTO pedido VALUES (502, 1, julianday('2026-03-04'));
INSERT INTO pedido VALUES (511, 1, julianday('2026-03-05'));
INSERT INTO pedido VALUES (512, 1, julianday('2026-03-05'));
INSERT INTO item_pedido VALUES (5011, 501, 1);
INSERT INTO item_pedido VALUES (5021, 502, 1);
INSERT INTO item_pedido VALUES (5111, 511, 1);
INSERT INTO item_pedido VALUES (5121, 512, 1);

-- line 1 is programmed against its own slaughter day (lot 200); line 2 is not
INSERT INTO linha_producao VALUES (1, 1, 'M');
INSERT INTO linha_producao VALUES (2, 1, 'C');
INSERT INTO tabela_pcp VALUES (100, julianday('2026-03-02'), 1);
INSERT INTO tabela_pcp VALUES (101, julianday('2026-03-03'), 2);
INSERT INTO item_tabela_pcp VALUES (1000, 100, julianday('2026-03-02'), 'R-0001');
INSERT INTO item_tabela_pcp VALUES (1001, 101, julianday('2026-03-03'), 'R-0101');

INSERT INTO ordem_compra_gado VALUES (300, 1);
INSERT INTO lote_abate VALUES (200, 2, 300, julianday('2026-03-02'));
WITH RECURSIVE pen(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM pen WHERE n < 12),
     animal(n, k) AS (SELECT n, 1 FROM pen UNION ALL SELECT n, k + 1 FROM animal WHERE k < n)
INSERT INTO registro_abate
SELECT n * 100 + k, 200, 1, julianday('2026-03-02') - (n - 1), 2, n,
       CASE WHEN k % 2 = 1 THEN n ELSE 99 END,
       CASE WHEN k % 3 = 0 THEN 98 ELSE (CASE WHEN k % 2 = 1 THEN n ELSE 99 END) END,
       CASE WHEN k % 3 = 0 THEN 98 ELSE (CASE WHEN k % 2 = 1 THEN n ELSE 99 END) END
  FROM animal;

-- shipped cartons: ACEM 3 + 2 (250,125 kg each), PICANHA 2, COXAO 2 + 1, CUPIM 1
INSERT INTO item_pedido_lote VALUES (1, 5011, 10, 250.125);
INSERT INTO item_pedido_lote VALUES (2, 5011, 10, 250.125);
INSERT INTO item_pedido_lote VALUES (3, 5011, 10, 250.125);
INSERT INTO item_pedido_lote VALUES (4, 5021, 10, 250.125);
INSERT INTO item_pedido_lote VALUES (5, 5021, 10, 250.125);
INSERT INTO item_pedido_lote VALUES (6, 5011, 20, 20.5);
INSERT INTO item_pedido_lote VALUES (7, 5011, 20, 20.5);
INSERT INTO item_pedido_lote VALUES (8, 5111, 30, 30);
INSERT INTO item_pedido_lote VALUES (9, 5111, 30, 30);
INSERT INTO item_pedido_lote VALUES (10, 5121, 30, 30);
INSERT INTO item_pedido_lote VALUES (11, 5111, 40, 40);
INSERT INTO lote_entrada SELECT id_item_pedido_lote, id_item_pedido_lote, 100, 1000, sequencial_produto,
       julianday('2026-03-03'), peso FROM item_pedido_lote WHERE sequencial_produto IN (10, 20);
-- COXAO and CUPIM cartons carry no production-table item: no deboning records
INSERT INTO lote_entrada SELECT id_item_pedido_lote, id_item_pedido_lote, 101, NULL, sequencial_produto,
       julianday('2026-03-04'), peso FROM item_pedido_lote WHERE sequencial_produto IN (30, 40);
-- produced, not shipped: ACEM's production stock; COXAO's only record
INSERT INTO lote_entrada VALUES (90, NULL, 100, 1000, 10, julianday('2026-03-03'), 250.125);
INSERT INTO lote_entrada VALUES (91, NULL, 101, 1001, 30, julianday('2026-03-04'), 30);
)SQL";

QString exec(sqlite3* db, const QByteArray& sql)
{
    // err stays null unless SQLite allocates a message, and any message it does allocate must be
    // released with sqlite3_free.
    char* err = nullptr;
    // sqlite3_exec runs each semicolon-separated statement in turn and stops at the first failure,
    // so the statements before it stay applied.
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) == SQLITE_OK)
        return {};
    // Uses a fixed text when the call failed without filling err, so a failure never comes back as
    // the empty string that means success.
    const QString message = QString::fromUtf8(err ? err : "unknown error");
    // Frees the buffer only after copying it into message; sqlite3_free accepts a null pointer.
    sqlite3_free(err);
    return message;
}

} // namespace

QString buildFixtureDb(const QString& path)
{
    // KAVRO_SOURCE_DIR is pasted in as a string literal, so the schema is read from the source
    // tree rather than from the build output.
    QFile schema(QStringLiteral(KAVRO_SOURCE_DIR "/schema/schema.sql"));
    // The schema is checked before the database is opened, so a missing schema leaves no new file
    // behind.
    if (!schema.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + schema.fileName();
    sqlite3* db = nullptr;
    // sqlite3_open can return a handle even when it fails, which is why the handle is closed
    // before the early return.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot create ") + path;
    }
    // The rows run only if the schema succeeded, so the error returned is always the first one.
    QString error = exec(db, schema.readAll());
    if (error.isEmpty())
        error = exec(db, kRows);
    // Closed on both paths, whether an error or the empty string is returned.
    sqlite3_close(db);
    return error;
}

} // namespace r213test

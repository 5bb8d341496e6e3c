-- KAVRO R213 substitute database (SQLite).
--
-- The suite's Oracle schemas (KAVRO, KAVRO_FIS, KAVRO_VEN, KAVRO_PCP, KAVRO_PEC) are
-- flattened into one SQLite file under the bare table names; the Oracle dialect drops
-- the schema prefixes when it prepares a statement. Only the tables and columns the
-- report reads are here, plus the dialect's support tables.
--
-- Conventions the data layer relies on:
--   * date-times are REAL Julian day numbers (SQLite's julianday(): midnight = x.5)
--     in columns declared DATE;
--   * numbers are declared NUMBER(p[,s]); the declared type drives the connection's
--     type mapping (whole numbers of up to 8 digits become integers, decimals doubles).
--
-- The tables come first; the indexes follow the marker line below so that the
-- demo-data generator can create them after its bulk load.

-- Companies (establishments).
CREATE TABLE empresa (
  codigo_empresa  NUMBER(10)   NOT NULL PRIMARY KEY,
  razao_social    VARCHAR2(80) NOT NULL,
  cidade          VARCHAR2(60),
  uf              CHAR(2),
  sif             NUMBER(6)
);

-- Livestock parameters of a company (a company may have none).
CREATE TABLE parametros (
  codigo_empresa                 NUMBER(10) NOT NULL PRIMARY KEY REFERENCES empresa,
  utiliza_desclassificacao_banda CHAR(1)    NOT NULL DEFAULT 'N'
);

-- Slaughter / export destinations; tipo_destino 'D' marks an export market.
CREATE TABLE destino_abate (
  id_destino_abate NUMBER(10)   NOT NULL PRIMARY KEY,
  descricao        VARCHAR2(60) NOT NULL,
  sigla            VARCHAR2(10),
  tipo_destino     CHAR(1)      NOT NULL
);

-- Sales orders; each carries its destination.
CREATE TABLE ordem_venda (
  id_ordem_venda   NUMBER(10) NOT NULL PRIMARY KEY,
  id_destino_abate NUMBER(10) NOT NULL REFERENCES destino_abate
);

-- Orders of a company, invoiced on a date.
CREATE TABLE pedido (
  sequencial_pedido NUMBER(10) NOT NULL PRIMARY KEY,
  codigo_empresa    NUMBER(10) NOT NULL REFERENCES empresa,
  data_faturamento  DATE
);

-- Products.
CREATE TABLE produto (
  sequencial_produto NUMBER(10)   NOT NULL PRIMARY KEY,
  codigo_produto     NUMBER(8)    NOT NULL,
  descricao          VARCHAR2(80) NOT NULL,
  especie_volume     VARCHAR2(20)
);

-- Order items: link an order to a sales order.
CREATE TABLE item_pedido (
  sequencial_item_pedido NUMBER(10) NOT NULL PRIMARY KEY,
  sequencial_pedido      NUMBER(10) NOT NULL REFERENCES pedido,
  id_ordem_venda         NUMBER(10) NOT NULL REFERENCES ordem_venda
);

-- Cartons assigned to an order item.
CREATE TABLE item_pedido_lote (
  id_item_pedido_lote    NUMBER(10)    NOT NULL PRIMARY KEY,
  sequencial_item_pedido NUMBER(10)    NOT NULL REFERENCES item_pedido,
  sequencial_produto     NUMBER(10)    NOT NULL REFERENCES produto,
  peso                   NUMBER(12,3)  NOT NULL
);

-- Production lines of a company; tipo_processo 'M' lines are programmed against the
-- slaughter of their own date.
CREATE TABLE linha_producao (
  id_linha_producao NUMBER(10) NOT NULL PRIMARY KEY,
  codigo_empresa    NUMBER(10) NOT NULL REFERENCES empresa,
  tipo_processo     CHAR(1)    NOT NULL
);

-- Production tables: the programme of one line for one date.
CREATE TABLE tabela_pcp (
  id_tabela_pcp     NUMBER(10) NOT NULL PRIMARY KEY,
  data_programacao  DATE       NOT NULL,
  id_linha_producao NUMBER(10) NOT NULL REFERENCES linha_producao
);

-- Items of a production table: slaughter date and traceability code of the raw material.
CREATE TABLE item_tabela_pcp (
  id_item_tabela_pcp NUMBER(10)   NOT NULL PRIMARY KEY,
  id_tabela_pcp      NUMBER(10)   NOT NULL REFERENCES tabela_pcp,
  data_abate         DATE         NOT NULL,
  rastreabilidade    VARCHAR2(40) NOT NULL
);

-- Production orders of a production table.
CREATE TABLE ordem_producao (
  id_ordem_producao NUMBER(10) NOT NULL PRIMARY KEY,
  id_tabela_pcp     NUMBER(10) NOT NULL REFERENCES tabela_pcp
);

-- Stock entry lots: produced cartons (with their production table, item and, once
-- shipped, their carton assignment) and raw-material quarters (without them).
CREATE TABLE lote_entrada (
  id_lote_entrada     NUMBER(10)   NOT NULL PRIMARY KEY,
  id_item_pedido_lote NUMBER(10)   REFERENCES item_pedido_lote,
  id_tabela_pcp       NUMBER(10)   REFERENCES tabela_pcp,
  id_item_tabela_pcp  NUMBER(10)   REFERENCES item_tabela_pcp,
  sequencial_produto  NUMBER(10)   NOT NULL REFERENCES produto,
  data_impressa       DATE,
  peso                NUMBER(12,3) NOT NULL
);

-- Cattle purchase orders of a company.
CREATE TABLE ordem_compra_gado (
  id_ordem_compra_gado NUMBER(10) NOT NULL PRIMARY KEY,
  codigo_empresa       NUMBER(10) NOT NULL REFERENCES empresa
);

-- Slaughter lots.
CREATE TABLE lote_abate (
  id_lote_abate        NUMBER(10) NOT NULL PRIMARY KEY,
  id_destino_abate     NUMBER(10) REFERENCES destino_abate,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES ordem_compra_gado,
  data                 DATE       NOT NULL
);

-- Slaughter records (one animal / half carcass) with the provenance codes recorded
-- at the pen, the bleeding rail, the final stage and the chilling room.
CREATE TABLE registro_abate (
  id_registro_abate  NUMBER(10) NOT NULL PRIMARY KEY,
  id_lote_abate      NUMBER(10) NOT NULL REFERENCES lote_abate,
  codigo_empresa     NUMBER(10) NOT NULL REFERENCES empresa,
  data_abate         DATE       NOT NULL,
  id_destino_abate   NUMBER(10),
  procedencia_curral NUMBER(10),
  procedencia_calha  NUMBER(10),
  procedencia_final  NUMBER(10),
  procedencia_camara NUMBER(10)
);

-- Quartering: which slaughter records an entry lot (quarter) came from.
CREATE TABLE quarteio (
  id_lote_entrada   NUMBER(10) NOT NULL REFERENCES lote_entrada,
  id_registro_abate NUMBER(10) NOT NULL REFERENCES registro_abate,
  PRIMARY KEY (id_lote_entrada, id_registro_abate)
);

-- Deboning weighings of entry lots under a production order.
CREATE TABLE pesagem_desossa (
  id_pesagem_desossa NUMBER(10) NOT NULL PRIMARY KEY,
  id_ordem_producao  NUMBER(10) NOT NULL REFERENCES ordem_producao,
  id_lote_entrada    NUMBER(10) NOT NULL REFERENCES lote_entrada
);

-- The key table KAVRO.CLAUSULA_IN (CHAVE, NUMERO) is deliberately absent: every
-- connection creates it as a TEMP table, so each session keeps its own key sets. A
-- shared table here would silently catch the statements of a session whose TEMP table
-- is missing.

-- Dialect support: which user may work with which company (KAVRO.PERMISSAO_EMPRESA).
CREATE TABLE PERMISSAO_USUARIO_EMPRESA (
  USUARIO        TEXT    NOT NULL,
  CODIGO_EMPRESA INTEGER NOT NULL,
  PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);

-- Dialect support: role passwords for SET ROLE ... IDENTIFIED BY, stored as
-- HASH = lower-case hex SHA-256 of the UTF-8 bytes of SALT || password (the
-- file's own check) and VERIFICADOR = the server's slow verifier,
-- SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey> (PBKDF2-HMAC-SHA-256,
-- base64), which the loader takes to the server instead of the fast hash.
CREATE TABLE ROLE_SENHA (
  ROLE        TEXT PRIMARY KEY,
  SALT        TEXT NOT NULL,
  HASH        TEXT NOT NULL,
  VERIFICADOR TEXT
);

-- @indexes
-- Every join and filter path of the report's statements.

-- shipment chain: company + invoice date -> order items -> cartons -> entry lots
CREATE INDEX pedido_empresa_data       ON pedido (codigo_empresa, data_faturamento);
CREATE INDEX item_pedido_pedido        ON item_pedido (sequencial_pedido);
CREATE INDEX item_pedido_ordem_venda   ON item_pedido (id_ordem_venda);
CREATE INDEX ordem_venda_destino       ON ordem_venda (id_destino_abate);
CREATE INDEX item_pedido_lote_item     ON item_pedido_lote (sequencial_item_pedido);
CREATE INDEX item_pedido_lote_produto  ON item_pedido_lote (sequencial_produto);
CREATE INDEX lote_entrada_ipl          ON lote_entrada (id_item_pedido_lote);
CREATE INDEX lote_entrada_tabela       ON lote_entrada (id_tabela_pcp);
-- records per product: the product's cartons of one production-table item
CREATE INDEX lote_entrada_produto_item ON lote_entrada (sequencial_produto, id_item_tabela_pcp);
CREATE INDEX lote_entrada_item         ON lote_entrada (id_item_tabela_pcp);
CREATE INDEX item_tabela_pcp_tabela    ON item_tabela_pcp (id_tabela_pcp);
-- production tables -> lines, production orders, deboning, quartering, slaughter
CREATE INDEX tabela_pcp_linha          ON tabela_pcp (id_linha_producao, data_programacao);
CREATE INDEX tabela_pcp_data           ON tabela_pcp (data_programacao);
CREATE INDEX linha_producao_empresa    ON linha_producao (codigo_empresa, tipo_processo);
CREATE INDEX ordem_producao_tabela     ON ordem_producao (id_tabela_pcp);
CREATE INDEX pesagem_desossa_ordem     ON pesagem_desossa (id_ordem_producao);
CREATE INDEX pesagem_desossa_lote      ON pesagem_desossa (id_lote_entrada);
CREATE INDEX quarteio_registro         ON quarteio (id_registro_abate);
CREATE INDEX registro_abate_lote       ON registro_abate (id_lote_abate);
CREATE INDEX registro_abate_empresa    ON registro_abate (codigo_empresa, data_abate);
CREATE INDEX lote_abate_data           ON lote_abate (data, id_ordem_compra_gado);
CREATE INDEX lote_abate_ordem_compra   ON lote_abate (id_ordem_compra_gado);
CREATE INDEX ordem_compra_gado_empresa ON ordem_compra_gado (codigo_empresa);

-- Small report-data fixture (loaded after schema/schema.sql).
--
-- Company 7, invoicing date 04/03/2026:
--   order 500 (CHINA):  PICANHA c1, c2 (batch IT1) + ALCATRA c6 (IT1)
--   order 501 (CHINA):  PICANHA c3 (batch IT2)
--   order 502 (UE):     CONTRA FILE c7 (IT1, printed 10/02) + c8 (IT1, printed 02/03)
--   order 503 (CHINA):  invoiced 04/03/2026 10:00 -> never matches the date; ALCATRA c9
--   PICANHA c4 (IT1) is produced but not shipped (stock).
-- Company 12 (no parametros row), same date: order 600 (CHINA): PICANHA c10.
-- Production tables: T1 (company 7, deboning line, 02/03) reaches slaughter lot LA1
-- through production order, weighing and quartering; T2 (company 7, 'M' line, 10/02)
-- reaches LA2 (same date, purchase order of company 7) but not LA3 (company 12);
-- T4 (company 12, 'M' line, 02/03) reaches LA4.

INSERT INTO empresa VALUES (1, 'ANGUS FRIGORÍFICO', 'PELOTAS', 'RS', 1111);
INSERT INTO empresa VALUES (7, 'BOI FORTE ALIMENTOS', 'ARAGUAÍNA', 'TO', 4507);
INSERT INTO empresa VALUES (12, 'CHARQUEADA SUL', 'BAGÉ', 'RS', 2017);
INSERT INTO empresa VALUES (105, 'ARAGUAIA CARNES', 'BARRA DO GARÇAS', 'MT', 3387);
INSERT INTO parametros VALUES (1, 'S');
INSERT INTO parametros VALUES (7, 'S');
INSERT INTO parametros VALUES (105, 'N');
INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES ('TESTE', 7);
INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES ('TESTE', 12);
INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES ('TESTE', 105);
INSERT INTO PERMISSAO_USUARIO_EMPRESA VALUES ('OUTRO', 1);

INSERT INTO destino_abate VALUES (1, 'UNIÃO EUROPEIA', 'UE', 'D');
INSERT INTO destino_abate VALUES (2, 'CHINA', 'CN', 'D');
INSERT INTO destino_abate VALUES (20, 'MERCADO INTERNO', 'MI', 'I');

INSERT INTO produto VALUES (10, 10030, 'PICANHA', 'CAIXA');
INSERT INTO produto VALUES (11, 10010, 'ALCATRA', 'CAIXA');
INSERT INTO produto VALUES (12, 10020, 'CONTRA FILE', 'CAIXA');
INSERT INTO produto VALUES (90, 90010, 'QUARTO TRASEIRO', 'PECA');

INSERT INTO ordem_venda VALUES (1, 2);
INSERT INTO ordem_venda VALUES (2, 2);
INSERT INTO ordem_venda VALUES (3, 1);
INSERT INTO ordem_venda VALUES (4, 2);

INSERT INTO pedido VALUES (500, 7, julianday('2026-03-04'));
INSERT INTO pedido VALUES (501, 7, julianday('2026-03-04'));
INSERT INTO pedido VALUES (502, 7, julianday('2026-03-04'));
INSERT INTO pedido VALUES (503, 7, julianday('2026-03-04 10:00'));
INSERT INTO pedido VALUES (600, 12, julianday('2026-03-04'));

INSERT INTO item_pedido VALUES (5001, 500, 1);
INSERT INTO item_pedido VALUES (5011, 501, 2);
INSERT INTO item_pedido VALUES (5021, 502, 3);
INSERT INTO item_pedido VALUES (5031, 503, 1);
INSERT INTO item_pedido VALUES (6001, 600, 4);

INSERT INTO item_pedido_lote VALUES (1, 5001, 10, 20.5);
INSERT INTO item_pedido_lote VALUES (2, 5001, 10, 21.25);
INSERT INTO item_pedido_lote VALUES (3, 5011, 10, 19.0);
INSERT INTO item_pedido_lote VALUES (6, 5001, 11, 1000.0);
INSERT INTO item_pedido_lote VALUES (7, 5021, 12, 25.0);
INSERT INTO item_pedido_lote VALUES (8, 5021, 12, 26.0);
INSERT INTO item_pedido_lote VALUES (9, 5031, 11, 234.5);
INSERT INTO item_pedido_lote VALUES (10, 6001, 10, 18.0);

INSERT INTO linha_producao VALUES (1, 7, 'D');
INSERT INTO linha_producao VALUES (2, 7, 'M');
INSERT INTO linha_producao VALUES (3, 12, 'M');

INSERT INTO tabela_pcp VALUES (1, julianday('2026-03-02'), 1);
INSERT INTO tabela_pcp VALUES (2, julianday('2026-02-10'), 2);
INSERT INTO tabela_pcp VALUES (3, julianday('2026-02-11'), 2);
INSERT INTO tabela_pcp VALUES (4, julianday('2026-03-02'), 3);

INSERT INTO item_tabela_pcp VALUES (1, 1, julianday('2026-03-01'), 'R1');
INSERT INTO item_tabela_pcp VALUES (2, 2, julianday('2026-02-10'), 'R2');
INSERT INTO item_tabela_pcp VALUES (3, 3, julianday('2026-02-11'), 'R3');
INSERT INTO item_tabela_pcp VALUES (4, 4, julianday('2026-03-02'), 'R4');

INSERT INTO ordem_producao VALUES (1, 1);
INSERT INTO ordem_producao VALUES (2, 2);
INSERT INTO ordem_producao VALUES (4, 4);

-- cartons: (id, carton assignment, table, item, product, printed, weight)
INSERT INTO lote_entrada VALUES (1, 1, 1, 1, 10, julianday('2026-03-02'), 20.5);
INSERT INTO lote_entrada VALUES (2, 2, 1, 1, 10, julianday('2026-03-02'), 21.25);
INSERT INTO lote_entrada VALUES (3, 3, 2, 2, 10, julianday('2026-02-10'), 19.0);
INSERT INTO lote_entrada VALUES (4, NULL, 1, 1, 10, julianday('2026-03-02'), 22.0);
INSERT INTO lote_entrada VALUES (6, 6, 1, 1, 11, julianday('2026-03-02'), 1000.0);
INSERT INTO lote_entrada VALUES (7, 7, 1, 1, 12, julianday('2026-02-10'), 25.0);
INSERT INTO lote_entrada VALUES (8, 8, 1, 1, 12, julianday('2026-03-02'), 26.0);
INSERT INTO lote_entrada VALUES (9, 9, 1, 1, 11, julianday('2026-03-02'), 234.5);
INSERT INTO lote_entrada VALUES (10, 10, 4, 4, 10, julianday('2026-03-02'), 18.0);
-- a carton of a table no shipment reaches
INSERT INTO lote_entrada VALUES (11, NULL, 3, 3, 10, julianday('2026-02-11'), 30.0);
-- quarter weighed under T1's production order
INSERT INTO lote_entrada VALUES (100, NULL, NULL, NULL, 90, julianday('2026-03-01'), 95.0);
INSERT INTO pesagem_desossa VALUES (1, 1, 100);

INSERT INTO ordem_compra_gado VALUES (1, 7);
INSERT INTO ordem_compra_gado VALUES (2, 7);
INSERT INTO ordem_compra_gado VALUES (3, 12);
INSERT INTO ordem_compra_gado VALUES (4, 12);

INSERT INTO lote_abate VALUES (1, 2, 1, julianday('2026-03-01'));
INSERT INTO lote_abate VALUES (2, 2, 2, julianday('2026-02-10'));
INSERT INTO lote_abate VALUES (3, 2, 3, julianday('2026-02-10'));
INSERT INTO lote_abate VALUES (4, 2, 4, julianday('2026-03-02'));

-- records: (id, lot, company, slaughtered, destination, pen, rail, final, chilling room)
-- LA1: type 1 enabled 1 / disqualified 3; types 2-4 enabled 3 / disqualified 1
INSERT INTO registro_abate VALUES (1, 1, 7, julianday('2026-03-01'), 2, 2, 2, 2, 2);
INSERT INTO registro_abate VALUES (2, 1, 7, julianday('2026-03-01'), 2, 2, 20, 20, 2);
INSERT INTO registro_abate VALUES (3, 1, 7, julianday('2026-03-01'), 2, 2, 2, 20, 20);
INSERT INTO registro_abate VALUES (4, 1, 7, julianday('2026-03-01'), 2, 2, 2, 2, 2);
-- LA2: two pen groups whose type-1, type-3 and type-4 rows are equal (counted once)
INSERT INTO registro_abate VALUES (5, 2, 7, julianday('2026-02-10'), 2, 2, 2, 2, 2);
INSERT INTO registro_abate VALUES (6, 2, 7, julianday('2026-02-10'), 2, 20, 2, 2, 2);
-- LA3: company 12's lot of the same date as T2; not behind company 7's shipment
INSERT INTO registro_abate VALUES (7, 3, 12, julianday('2026-02-10'), 2, 2, 2, 2, 2);
-- LA4: company 12
INSERT INTO registro_abate VALUES (8, 4, 12, julianday('2026-03-02'), 2, 2, 2, 2, 2);

INSERT INTO quarteio VALUES (100, 1);
INSERT INTO quarteio VALUES (100, 2);
INSERT INTO quarteio VALUES (100, 3);
INSERT INTO quarteio VALUES (100, 4);

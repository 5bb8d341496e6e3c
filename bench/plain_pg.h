/*
 * Holds the PostgreSQL text of the report's statements as string constants, with the key-table
 * script beside them, for one session to run in turn. They share one temporary table, clausula_in,
 * whose rows pair a chave with a numero: key 1 holds id_tabela_pcp values picked by the filter,
 * and key 2 holds id_lote_abate values reached from key 1. Order matters because later statements
 * read what earlier ones left: create the table, clear and fill key 1, clear and fill key 2, then
 * run kRelatorio and kRegistros. The macros only assemble kRegistros and are undefined after it.
 */
#pragma once
// The report's six statements translated once, by hand, to plain PostgreSQL:
// the server's own functions only, parameters by position, the key table a
// temporary table of the session. The server engine's data part is held
// against them on the same server.

namespace kavro::bench::plain_pg {

// Two statements in one string, split by the semicolon. IF NOT EXISTS lets the script run again on
// a session that already made the table. Being temporary, the table and its rows last for the
// session and are seen by no other session. The index on (chave, numero) matches every lookup
// below, since each one fixes chave and then tests numero.
inline constexpr const char* kKeyTable =
    "CREATE TEMP TABLE IF NOT EXISTS clausula_in (chave bigint NOT NULL, numero bigint NOT NULL);"
    "CREATE INDEX IF NOT EXISTS clausula_in_chave_numero ON pg_temp.clausula_in (chave, numero)";

// Rows from an earlier run stay in the temporary table for the whole session, so key 1 is cleared
// before it is filled again. Without this, a second run would add its values beside the old ones,
// and kRegistros, which joins clausula_in directly, would count each matching row once per copy.
inline constexpr const char* kDeleteKey1 = "DELETE FROM pg_temp.clausula_in WHERE chave = 1";
// Clears only key 2 and leaves key 1 in place; it must run before kInsertKey2 rebuilds key 2.
inline constexpr const char* kDeleteKey2 = "DELETE FROM pg_temp.clausula_in WHERE chave = 2";

// $1 company, $2 invoicing date, $3 order (0: all), $4 destination (0: all).
inline constexpr const char* kInsertKey1 = R"(
insert into pg_temp.clausula_in (chave, numero)
select distinct 1, t.id_tabela_pcp
  from kavro_ven.ordem_venda ov, kavro_pec.destino_abate d, kavro_ven.pedido p, kavro_ven.item_pedido ip,
       kavro_ven.item_pedido_lote ipl, kavro_pcp.lote_entrada l, kavro_pcp.tabela_pcp t
 where d.id_destino_abate = ov.id_destino_abate
   and ov.id_ordem_venda = ip.id_ordem_venda
   and p.sequencial_pedido = ip.sequencial_pedido
   and ip.sequencial_item_pedido = ipl.sequencial_item_pedido
   and l.id_item_pedido_lote = ipl.id_item_pedido_lote
   and l.id_tabela_pcp = t.id_tabela_pcp
   and p.codigo_empresa = $1::bigint
   and p.data_faturamento = $2::timestamp
   and p.sequencial_pedido = case when $3::bigint = 0 then p.sequencial_pedido else $3::bigint end
   and ov.id_destino_abate = case when $4::bigint = 0 then ov.id_destino_abate else $4::bigint end)";

// Takes no parameters of its own and reads key 1, so kInsertKey1 must run first; an empty key 1
// leaves key 2 empty. The first branch walks from production orders of key-1 tables through
// pesagem_desossa, lote_entrada and quarteio to registro_abate and its lote_abate. The second
// takes lote_abate rows dated on a key-1 table's data_programacao, on a line with tipo_processo
// 'M' of the purchase order's company. UNION drops duplicates across the branches, so each
// id_lote_abate lands once.
inline constexpr const char* kInsertKey2 = R"(
insert into pg_temp.clausula_in (chave, numero)
select 2, la.id_lote_abate
  from kavro_pcp.ordem_producao o, kavro_pec.pesagem_desossa p, kavro_pcp.lote_entrada l, kavro_pcp.quarteio q,
       kavro_pec.registro_abate r, kavro_pec.lote_abate la
 where o.id_ordem_producao = p.id_ordem_producao
   and p.id_lote_entrada = l.id_lote_entrada
   and q.id_lote_entrada = l.id_lote_entrada
   and r.id_registro_abate = q.id_registro_abate
   and la.id_lote_abate = r.id_lote_abate
   and exists (select 1 from pg_temp.clausula_in c where c.chave = 1 and c.numero = o.id_tabela_pcp)
 group by la.id_lote_abate
union
select distinct 2, la.id_lote_abate
  from kavro_pcp.tabela_pcp t, kavro_pcp.linha_producao lp, kavro_pec.lote_abate la, kavro_pec.ordem_compra_gado oc
 where oc.id_ordem_compra_gado = la.id_ordem_compra_gado
   and oc.codigo_empresa = lp.codigo_empresa
   and la.data = t.data_programacao
   and t.id_linha_producao = lp.id_linha_producao
   and lp.tipo_processo = 'M'
   and exists (select 1 from pg_temp.clausula_in c where c.chave = 1 and c.numero = t.id_tabela_pcp))";

// $1..$4 as key 1, $5 session user.
inline constexpr const char* kRelatorio = R"(
select v.sequencial_produto agrupamento, v.*, v.descricao_destino titulo_relatorio, $5::text usuario
  from (select emp.razao_social estabelecimento,
               coalesce(emp.cidade, '') || '-' || coalesce(emp.uf, '') localizacao,
               'SIF ' || coalesce(emp.sif::text, '') sif,
               p.sequencial_pedido, ipl.sequencial_produto, pr.codigo_produto,
               pr.descricao descricao_produto, pr.especie_volume, d.descricao descricao_destino,
               count(1) quantidade_caixa,
               sum(count(1)) over (partition by ipl.sequencial_produto) quantidade_caixa_total,
               sum(ipl.peso) peso,
               sum(sum(ipl.peso)) over (partition by ipl.sequencial_produto) peso_total
          from kavro_ven.ordem_venda ov, kavro_pec.destino_abate d, kavro_ven.pedido p, kavro_ven.item_pedido ip,
               kavro_ven.item_pedido_lote ipl, kavro_pcp.lote_entrada l, kavro_pcp.tabela_pcp t,
               kavro_ven.produto pr, kavro_fis.empresa emp
         where p.codigo_empresa = emp.codigo_empresa
           and pr.sequencial_produto = ipl.sequencial_produto
           and d.id_destino_abate = ov.id_destino_abate
           and ov.id_ordem_venda = ip.id_ordem_venda
           and p.sequencial_pedido = ip.sequencial_pedido
           and ip.sequencial_item_pedido = ipl.sequencial_item_pedido
           and l.id_item_pedido_lote = ipl.id_item_pedido_lote
           and l.id_tabela_pcp = t.id_tabela_pcp
           and p.codigo_empresa = $1::bigint
           and p.data_faturamento = $2::timestamp
           and p.sequencial_pedido = case when $3::bigint = 0 then p.sequencial_pedido else $3::bigint end
           and ov.id_destino_abate = case when $4::bigint = 0 then ov.id_destino_abate else $4::bigint end
           and exists (select 1 from pg_temp.clausula_in c where c.chave = 1 and c.numero = t.id_tabela_pcp)
         group by p.sequencial_pedido, pr.codigo_produto, pr.descricao, pr.especie_volume,
                  ipl.sequencial_produto, d.descricao, emp.razao_social, emp.cidade, emp.uf, emp.sif) v
 order by v.descricao_produto, v.sequencial_pedido)";

// $1 product. Dates print as DD/MM/YY; the traceability code is the SIF in four
// digits, "-", the slaughter date as YYMMDD.
#define KAVRO_BENCH_TRACE "lpad(emp.sif::text, 4, '0') || '-' || to_char(r.data_abate, 'YYMMDD')"
// Expands to one union branch of kRegistros for types 1 to 4, over registro_abate rows whose
// lote_abate is under key 2. Every argument is pasted in by literal concatenation, so each must be
// a string literal holding SQL text. habilitado and nao_habilitado swap ifSame and ifNot, so with
// 0 and 1 each record adds to exactly one of them. For type 1, passed "0" and "1", a record whose
// id_destino_abate equals procedencia_calha adds 1 to nao_habilitado. The fixed '-' and zero
// columns line this branch up with types 5 to 7.
#define KAVRO_BENCH_SLAUGHTER(type, caption, same, ifSame, ifNot, extraFrom, extraWhere, extraGroup)        \
    "select " type " tipo_relatorio, " caption " descricao_tipo, r.data_abate - interval '1 day' revisao_registro, " \
    KAVRO_BENCH_TRACE " codigo_rastreabilidade, '-' data_producao, 0 volumes, 0 peso_liquido, "           \
    "sum(case when " same " then " ifSame " else " ifNot " end) habilitado, "                              \
    "sum(case when " same " then " ifNot " else " ifSame " end) nao_habilitado "                           \
    "from kavro_pec.registro_abate r, kavro_pec.lote_abate la, kavro_fis.empresa emp" extraFrom            \
    ", pg_temp.clausula_in c "                                                                             \
    "where emp.codigo_empresa = r.codigo_empresa and la.id_lote_abate = r.id_lote_abate "                  \
    "and r.id_lote_abate = c.numero and c.chave = 2" extraWhere " "                                        \
    "group by la.id_destino_abate, r.procedencia_curral, r.data_abate, emp.codigo_empresa, emp.sif" extraGroup
// Tail shared by type 5 and the produced side of type 7. It selects entry lots of product $1 whose
// item_tabela_pcp belongs to a key-1 table, grouped per slaughter date, traceability code and
// printed date, so count(*) is the number of lots in each group.
#define KAVRO_BENCH_PRODUCED                                                                          \
    "from kavro_pcp.lote_entrada l, kavro_pcp.item_tabela_pcp it, pg_temp.clausula_in c "            \
    "where l.id_item_tabela_pcp = it.id_item_tabela_pcp and it.id_tabela_pcp = c.numero "             \
    "and c.chave = 1 and l.sequencial_produto = $1::bigint "                                          \
    "group by it.data_abate, it.rastreabilidade, l.data_impressa"
// Like KAVRO_BENCH_PRODUCED, but the inner join with item_pedido_lote keeps only lots tied to an
// order item, and each lot must sit on the same tabela_pcp as its item. Type 6 and the shipped
// side of type 7 use it.
#define KAVRO_BENCH_SHIPPED                                                                           \
    "from kavro_ven.item_pedido_lote ipl, kavro_pcp.lote_entrada l, kavro_pcp.item_tabela_pcp it, "   \
    "pg_temp.clausula_in c "                                                                          \
    "where ipl.id_item_pedido_lote = l.id_item_pedido_lote and l.id_tabela_pcp = it.id_tabela_pcp "   \
    "and l.id_item_tabela_pcp = it.id_item_tabela_pcp and it.id_tabela_pcp = c.numero "               \
    "and c.chave = 1 and l.sequencial_produto = $1::bigint "                                          \
    "group by it.data_abate, it.rastreabilidade, l.data_impressa"
// Select list for type 7's two derived tables. It keeps data_impressa unformatted and the weight
// numeric, so the produced and shipped sides can be joined and subtracted; coalesce turns a sum
// over null weights into 0.
#define KAVRO_BENCH_BATCH                                                                             \
    "select it.data_abate - interval '1 day' revisao_registro, it.rastreabilidade, "                 \
    "l.data_impressa data_producao, count(*) volumes, coalesce(sum(l.peso), 0) peso_liquido "

inline constexpr const char* kRegistros =
    "select rel.tipo_relatorio, rel.descricao_tipo, rel.revisao_registro, rel.codigo_rastreabilidade, "
    "rel.data_producao, sum(rel.volumes)::text volumes, "
    "case when sum(rel.peso_liquido) = 0 then '-' else "
    "translate(to_char(sum(rel.peso_liquido), 'FM999G999G999G990D990'), ',.', '.,') end peso_liquido, "
    "case when sum(rel.habilitado) = 0 then '-' else sum(rel.habilitado)::text end habilitado, "
    "case when sum(rel.nao_habilitado) = 0 then '-' else sum(rel.nao_habilitado)::text end nao_habilitado "
    "from ("
    KAVRO_BENCH_SLAUGHTER("1", "'Escala Abate'", "r.id_destino_abate = r.procedencia_calha", "0", "1", "", "", "")
    " union "
    KAVRO_BENCH_SLAUGHTER("2", "'Calha de Sangria'", "r.procedencia_curral = r.procedencia_calha", "1", "0",
                          ", kavro_pec.parametros par", " and par.codigo_empresa = emp.codigo_empresa",
                          ", par.utiliza_desclassificacao_banda")
    " union "
    KAVRO_BENCH_SLAUGHTER("3", "'Síntese do Abate'", "r.procedencia_calha = r.procedencia_final", "1", "0", "", "", "")
    " union "
    KAVRO_BENCH_SLAUGHTER("4", "'Verificação de PH' || chr(13) || 'PSO/PHS'",
                          "r.procedencia_final = r.procedencia_camara", "1", "0", "", "", "")
    " union "
    "select 5, 'Síntese de Desossa' || chr(13) || '(Produção)', it.data_abate - interval '1 day', it.rastreabilidade, "
    "to_char(l.data_impressa, 'DD/MM/YY'), count(*), coalesce(sum(l.peso), 0), 0, 0 " KAVRO_BENCH_PRODUCED
    " union "
    "select 6, 'Conferência de ' || chr(13) || 'Expedição', it.data_abate - interval '1 day', it.rastreabilidade, "
    "to_char(l.data_impressa, 'DD/MM/YY'), count(*), coalesce(sum(l.peso), 0), 0, 0 " KAVRO_BENCH_SHIPPED
    " union "
    "select 7, 'Estoque de Produção', s.revisao_registro, s.rastreabilidade, "
    "to_char(s.data_producao, 'DD/MM/YY'), s.volumes - e.volumes, "
    "coalesce(s.peso_liquido - e.peso_liquido, 0), 0, 0 "
    "from (" KAVRO_BENCH_BATCH KAVRO_BENCH_PRODUCED ") s, (" KAVRO_BENCH_BATCH KAVRO_BENCH_SHIPPED ") e "
    "where s.revisao_registro = e.revisao_registro and s.rastreabilidade = e.rastreabilidade "
    "and s.data_producao = e.data_producao"
    ") rel "
    "group by rel.tipo_relatorio, rel.descricao_tipo, rel.revisao_registro, rel.codigo_rastreabilidade, "
    "rel.data_producao "
    "order by rel.tipo_relatorio, rel.revisao_registro, rel.data_producao, rel.codigo_rastreabilidade";

#undef KAVRO_BENCH_TRACE
#undef KAVRO_BENCH_SLAUGHTER
#undef KAVRO_BENCH_PRODUCED
#undef KAVRO_BENCH_SHIPPED
#undef KAVRO_BENCH_BATCH

} // namespace kavro::bench::plain_pg

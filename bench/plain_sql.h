/*
 * Holds the SQLite text of the report's statements as string constants, with the two lookup lists,
 * the key-table script and kInsertKey2Exists beside them. They share the temporary clausula_in
 * table. kInsertKey1 puts id_tabela_pcp values under chave 1, kInsertKey2 derives id_lote_abate
 * values under chave 2 from them, and kRelatorio and kRegistros read those rows. Each key must
 * therefore be cleared and filled, in that order, before the reads. The macros only build
 * kRegistros's text and are undefined after it.
 */
#pragma once
// The report's six statements translated once, by hand, to plain SQLite SQL:
// no dialect functions, parameters by position. They answer the same rows as
// the module's statements on the demo database and are the data limit the
// module's own path is held against.
//
// Key-set filters are written as Oracle runs them, a semi-join: "x IN (select
// numero from clausula_in where chave = k)" rather than a correlated EXISTS,
// which SQLite 3.40 cannot use to drive a join.

namespace kavro::bench::plain_sql {

// ?1 session user.
inline constexpr const char* kEmpresa = R"(
select e.codigo_empresa,
       '(' || case when e.codigo_empresa between 0 and 99 then ' ' || printf('%02d', e.codigo_empresa)
                   else '###' end || ') ' || e.razao_social razao_social
  from empresa e
 where exists (select 1 from PERMISSAO_USUARIO_EMPRESA u
                where u.USUARIO = ?1 and u.CODIGO_EMPRESA = e.codigo_empresa)
 order by e.razao_social)";

// Takes no parameters and lists destinations of tipo_destino 'D' in order of description. The id
// is appended in parentheses after two spaces, so description X with id 7 reads "X  (7)".
inline constexpr const char* kDestino = R"(
select d.id_destino_abate,
       d.descricao || '  (' || d.id_destino_abate || ')' descricao,
       d.sigla
  from destino_abate d
 where d.tipo_destino = 'D'
 order by d.descricao)";

// The temp schema goes on the index name because SQLite takes the schema from there and builds the
// index in the table's own schema. IF NOT EXISTS on both statements lets the script run again on
// an open connection, where the temporary table and its rows persist until the connection closes.
inline constexpr const char* kKeyTable =
    "CREATE TEMP TABLE IF NOT EXISTS clausula_in (chave INTEGER NOT NULL, numero INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS temp.clausula_in_chave_numero ON clausula_in (chave, numero);";

// Clears key 1 before it is refilled. Rows left from an earlier run on the same connection would
// otherwise be joined again by kRegistros and raise its counts.
inline constexpr const char* kDeleteKey1 = "DELETE FROM clausula_in WHERE chave = 1";
// Clears only key 2, before kInsertKey2 rebuilds it from key 1.
inline constexpr const char* kDeleteKey2 = "DELETE FROM clausula_in WHERE chave = 2";

// ?1 company, ?2 invoicing date (Julian day), ?3 order (0: all), ?4 destination (0: all).
inline constexpr const char* kInsertKey1 = R"(
insert into clausula_in (chave, numero)
select distinct 1, t.id_tabela_pcp
  from ordem_venda ov, destino_abate d, pedido p, item_pedido ip,
       item_pedido_lote ipl, lote_entrada l, tabela_pcp t
 where d.id_destino_abate = ov.id_destino_abate
   and ov.id_ordem_venda = ip.id_ordem_venda
   and p.sequencial_pedido = ip.sequencial_pedido
   and ip.sequencial_item_pedido = ipl.sequencial_item_pedido
   and l.id_item_pedido_lote = ipl.id_item_pedido_lote
   and l.id_tabela_pcp = t.id_tabela_pcp
   and p.codigo_empresa = ?1
   and p.data_faturamento = ?2
   and p.sequencial_pedido = case when ?3 = 0 then p.sequencial_pedido else ?3 end
   and ov.id_destino_abate = case when ?4 = 0 then ov.id_destino_abate else ?4 end)";

// Uses the same two branches as kInsertKey2Exists, but each key-1 test is a non-correlated IN
// list, which SQLite evaluates once rather than per row. It needs key 1 filled first; with key 1
// empty, both branches find nothing. UNION leaves each id_lote_abate once across the branches.
inline constexpr const char* kInsertKey2 = R"(
insert into clausula_in (chave, numero)
select 2, la.id_lote_abate
  from ordem_producao o, pesagem_desossa p, lote_entrada l, quarteio q,
       registro_abate r, lote_abate la
 where o.id_ordem_producao = p.id_ordem_producao
   and p.id_lote_entrada = l.id_lote_entrada
   and q.id_lote_entrada = l.id_lote_entrada
   and r.id_registro_abate = q.id_registro_abate
   and la.id_lote_abate = r.id_lote_abate
   and o.id_tabela_pcp in (select numero from clausula_in where chave = 1)
 group by la.id_lote_abate
union
select distinct 2, la.id_lote_abate
  from tabela_pcp t, linha_producao lp, lote_abate la, ordem_compra_gado oc
 where oc.id_ordem_compra_gado = la.id_ordem_compra_gado
   and oc.codigo_empresa = lp.codigo_empresa
   and la.data = t.data_programacao
   and t.id_linha_producao = lp.id_linha_producao
   and lp.tipo_processo = 'M'
   and t.id_tabela_pcp in (select numero from clausula_in where chave = 1))";

// Key 2 with the key-1 filter as the statement writes it, a correlated EXISTS:
// not part of the limit, measured beside it to show what the plan costs.
inline constexpr const char* kInsertKey2Exists = R"(
insert into clausula_in (chave, numero)
select 2, la.id_lote_abate
  from ordem_producao o, pesagem_desossa p, lote_entrada l, quarteio q,
       registro_abate r, lote_abate la
 where o.id_ordem_producao = p.id_ordem_producao
   and p.id_lote_entrada = l.id_lote_entrada
   and q.id_lote_entrada = l.id_lote_entrada
   and r.id_registro_abate = q.id_registro_abate
   and la.id_lote_abate = r.id_lote_abate
   and exists (select 1 from clausula_in c where c.chave = 1 and c.numero = o.id_tabela_pcp)
 group by la.id_lote_abate
union
select distinct 2, la.id_lote_abate
  from tabela_pcp t, linha_producao lp, lote_abate la, ordem_compra_gado oc
 where oc.id_ordem_compra_gado = la.id_ordem_compra_gado
   and oc.codigo_empresa = lp.codigo_empresa
   and la.data = t.data_programacao
   and t.id_linha_producao = lp.id_linha_producao
   and lp.tipo_processo = 'M'
   and exists (select 1 from clausula_in c where c.chave = 1 and c.numero = t.id_tabela_pcp))";

// ?1..?4 as key 1, ?5 session user.
inline constexpr const char* kRelatorio = R"(
select v.sequencial_produto agrupamento, v.*, v.descricao_destino titulo_relatorio, ?5 usuario
  from (select emp.razao_social estabelecimento,
               ifnull(emp.cidade, '') || '-' || ifnull(emp.uf, '') localizacao,
               'SIF ' || ifnull(emp.sif, '') sif,
               p.sequencial_pedido,
               ipl.sequencial_produto,
               pr.codigo_produto,
               pr.descricao descricao_produto,
               pr.especie_volume,
               d.descricao descricao_destino,
               count(1) quantidade_caixa,
               sum(count(1)) over (partition by ipl.sequencial_produto) quantidade_caixa_total,
               sum(ipl.peso) peso,
               sum(sum(ipl.peso)) over (partition by ipl.sequencial_produto) peso_total
          from ordem_venda ov, destino_abate d, pedido p, item_pedido ip, item_pedido_lote ipl,
               lote_entrada l, tabela_pcp t, produto pr, empresa emp
         where p.codigo_empresa = emp.codigo_empresa
           and pr.sequencial_produto = ipl.sequencial_produto
           and d.id_destino_abate = ov.id_destino_abate
           and ov.id_ordem_venda = ip.id_ordem_venda
           and p.sequencial_pedido = ip.sequencial_pedido
           and ip.sequencial_item_pedido = ipl.sequencial_item_pedido
           and l.id_item_pedido_lote = ipl.id_item_pedido_lote
           and l.id_tabela_pcp = t.id_tabela_pcp
           and p.codigo_empresa = ?1
           and p.data_faturamento = ?2
           and p.sequencial_pedido = case when ?3 = 0 then p.sequencial_pedido else ?3 end
           and ov.id_destino_abate = case when ?4 = 0 then ov.id_destino_abate else ?4 end
           and t.id_tabela_pcp in (select numero from clausula_in where chave = 1)
         group by p.sequencial_pedido, pr.codigo_produto, pr.descricao, pr.especie_volume,
                  ipl.sequencial_produto, d.descricao, emp.razao_social, emp.cidade, emp.uf, emp.sif) v
 order by v.descricao_produto, v.sequencial_pedido)";

// ?1 product. Dates print as DD/MM/RR, the session's format; the traceability
// code is the SIF in four digits, "-", the slaughter date as YYMMDD.
#define KAVRO_BENCH_DDMMRR(x) "(strftime('%d/%m/', " x ") || substr(strftime('%Y', " x "), 3))"
// substr(..., 3) keeps the date from its third character on, which drops the century from the
// eight-digit %Y%m%d form. %04d pads the SIF, so a SIF of 42 prints as 0042.
#define KAVRO_BENCH_TRACE \
    "printf('%04d-%s', emp.sif, substr(strftime('%Y%m%d', r.data_abate), 3))"
// One branch for types 1 to 4 over registro_abate rows whose lote_abate is under key 2, with its
// arguments pasted in as string literals. habilitado and nao_habilitado swap ifSame and ifNot, so
// each record adds 1 to one and 0 to the other. For type 1, called with 0 and 1, a record whose
// id_destino_abate equals procedencia_calha counts as nao_habilitado. r.data_abate - 1 is
// arithmetic on the stored value, which gives the day before when the date is a Julian day number.
#define KAVRO_BENCH_SLAUGHTER(type, caption, same, ifSame, ifNot, extraFrom, extraWhere, extraGroup)   \
    "select " type " tipo_relatorio, " caption " descricao_tipo, r.data_abate - 1 revisao_registro, " \
    KAVRO_BENCH_TRACE " codigo_rastreabilidade, '-' data_producao, 0 volumes, 0 peso_liquido, "     \
    "sum(case when " same " then " ifSame " else " ifNot " end) habilitado, "                        \
    "sum(case when " same " then " ifNot " else " ifSame " end) nao_habilitado "                     \
    "from registro_abate r, lote_abate la, empresa emp" extraFrom ", clausula_in c "                 \
    "where emp.codigo_empresa = r.codigo_empresa and la.id_lote_abate = r.id_lote_abate "            \
    "and r.id_lote_abate = c.numero and c.chave = 2" extraWhere " "                                  \
    "group by la.id_destino_abate, r.procedencia_curral, r.data_abate, emp.codigo_empresa, emp.sif"  \
    extraGroup
// Entry lots of product ?1 whose item_tabela_pcp belongs to a key-1 table, grouped per slaughter
// date, traceability code and printed date. Type 5 and the produced side of type 7 use it.
#define KAVRO_BENCH_PRODUCED                                                                        \
    "from lote_entrada l, item_tabela_pcp it, clausula_in c "                                       \
    "where l.id_item_tabela_pcp = it.id_item_tabela_pcp and it.id_tabela_pcp = c.numero "           \
    "and c.chave = 1 and l.sequencial_produto = ?1 "                                                \
    "group by it.data_abate, it.rastreabilidade, l.data_impressa"
// Like KAVRO_BENCH_PRODUCED, limited by the inner join to lots tied to an item_pedido_lote and on
// the same tabela_pcp as their item. Type 6 and the shipped side of type 7 use it.
#define KAVRO_BENCH_SHIPPED                                                                         \
    "from item_pedido_lote ipl, lote_entrada l, item_tabela_pcp it, clausula_in c "                 \
    "where ipl.id_item_pedido_lote = l.id_item_pedido_lote and l.id_tabela_pcp = it.id_tabela_pcp " \
    "and l.id_item_tabela_pcp = it.id_item_tabela_pcp and it.id_tabela_pcp = c.numero "             \
    "and c.chave = 1 and l.sequencial_produto = ?1 "                                                \
    "group by it.data_abate, it.rastreabilidade, l.data_impressa"
// Keeps data_impressa raw and the weight numeric, so type 7 can join its produced and shipped
// sides on them and subtract. KAVRO_BENCH_DDMMRR formats the date only in type 7's outer select.
#define KAVRO_BENCH_BATCH                                                                           \
    "select it.data_abate - 1 revisao_registro, it.rastreabilidade, l.data_impressa data_producao, " \
    "count(*) volumes, ifnull(sum(l.peso), 0) peso_liquido "

// The weight is built in two pieces. The integer part goes through '%,d' with its commas turned to
// dots, and then a comma and the last three characters of '%.3f' follow. Traced for 1234.5: the
// cast gives 1234, '%,d' gives 1,234, replace gives 1.234, and '%.3f' gives 1234.500, whose tail
// is 500, so the result is 1.234,500. Zero sums print '-', while nonzero habilitado and
// nao_habilitado stay numbers. Type 7 keeps only batches found both produced and shipped.
inline constexpr const char* kRegistros =
    "select rel.tipo_relatorio, rel.descricao_tipo, rel.revisao_registro, rel.codigo_rastreabilidade, "
    "rel.data_producao, cast(sum(rel.volumes) as text) volumes, "
    "case when sum(rel.peso_liquido) = 0 then '-' else "
    "replace(printf('%,d', cast(sum(rel.peso_liquido) as integer)), ',', '.') || ',' || "
    "substr(printf('%.3f', sum(rel.peso_liquido)), -3) end peso_liquido, "
    "case when sum(rel.habilitado) = 0 then '-' else sum(rel.habilitado) end habilitado, "
    "case when sum(rel.nao_habilitado) = 0 then '-' else sum(rel.nao_habilitado) end nao_habilitado "
    "from ("
    KAVRO_BENCH_SLAUGHTER("1", "'Escala Abate'", "r.id_destino_abate = r.procedencia_calha", "0", "1", "", "", "")
    " union "
    KAVRO_BENCH_SLAUGHTER("2", "'Calha de Sangria'", "r.procedencia_curral = r.procedencia_calha", "1", "0",
                          ", parametros par", " and par.codigo_empresa = emp.codigo_empresa",
                          ", par.utiliza_desclassificacao_banda")
    " union "
    KAVRO_BENCH_SLAUGHTER("3", "'Síntese do Abate'", "r.procedencia_calha = r.procedencia_final", "1", "0", "", "", "")
    " union "
    KAVRO_BENCH_SLAUGHTER("4", "'Verificação de PH' || char(13) || 'PSO/PHS'",
                          "r.procedencia_final = r.procedencia_camara", "1", "0", "", "", "")
    " union "
    "select 5, 'Síntese de Desossa' || char(13) || '(Produção)', it.data_abate - 1, it.rastreabilidade, "
    KAVRO_BENCH_DDMMRR("l.data_impressa") ", count(*), ifnull(sum(l.peso), 0), 0, 0 " KAVRO_BENCH_PRODUCED
    " union "
    "select 6, 'Conferência de ' || char(13) || 'Expedição', it.data_abate - 1, it.rastreabilidade, "
    KAVRO_BENCH_DDMMRR("l.data_impressa") ", count(*), ifnull(sum(l.peso), 0), 0, 0 " KAVRO_BENCH_SHIPPED
    " union "
    "select 7, 'Estoque de Produção', s.revisao_registro, s.rastreabilidade, "
    KAVRO_BENCH_DDMMRR("s.data_producao") ", s.volumes - e.volumes, "
    "ifnull(s.peso_liquido - e.peso_liquido, 0), 0, 0 "
    "from (" KAVRO_BENCH_BATCH KAVRO_BENCH_PRODUCED ") s, (" KAVRO_BENCH_BATCH KAVRO_BENCH_SHIPPED ") e "
    "where s.revisao_registro = e.revisao_registro and s.rastreabilidade = e.rastreabilidade "
    "and s.data_producao = e.data_producao"
    ") rel "
    "group by rel.tipo_relatorio, rel.descricao_tipo, rel.revisao_registro, rel.codigo_rastreabilidade, "
    "rel.data_producao "
    "order by rel.tipo_relatorio, rel.revisao_registro, rel.data_producao, rel.codigo_rastreabilidade";

#undef KAVRO_BENCH_DDMMRR
#undef KAVRO_BENCH_TRACE
#undef KAVRO_BENCH_SLAUGHTER
#undef KAVRO_BENCH_PRODUCED
#undef KAVRO_BENCH_SHIPPED
#undef KAVRO_BENCH_BATCH

} // namespace kavro::bench::plain_sql

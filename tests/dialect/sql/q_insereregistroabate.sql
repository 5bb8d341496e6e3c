BEGIN

DELETE KAVRO.CLAUSULA_IN WHERE CHAVE = 2;

INSERT INTO KAVRO.CLAUSULA_IN ( CHAVE , NUMERO)
select 2 chave, la.id_lote_abate numero
  from kavro_pcp.ordem_producao o
      ,kavro_pec.pesagem_desossa p
      ,kavro_pcp.lote_entrada l
      ,kavro_pcp.quarteio q
      ,kavro_pec.registro_abate r
      ,kavro_pec.lote_abate la
where o.id_ordem_producao = p.id_ordem_producao
  and p.id_lote_entrada = l.id_lote_entrada
  and q.id_lote_entrada = l.id_lote_entrada
  and r.id_registro_abate = q.id_registro_abate
  and la.id_lote_abate = r.id_lote_abate
  and exists (select 1 from kavro.clausula_in c where c.chave = 1 and c.numero = o.id_tabela_pcp)
group by la.id_lote_abate
union
select distinct 2 chave, la.id_lote_abate numero
  from kavro_pcp.tabela_pcp t
      ,kavro_pcp.linha_producao lp
      ,kavro_pec.lote_abate la
      ,kavro_pec.ordem_compra_gado oc
where oc.id_ordem_compra_gado = la.id_ordem_compra_gado
  and oc.codigo_empresa       = lp.codigo_empresa
  and la.data                 = t.data_programacao
  and t.id_linha_producao     = lp.id_linha_producao
  and lp.tipo_processo        = 'M'
  and exists (select 1 from kavro.clausula_in c where c.chave = 1 and c.numero = t.id_tabela_pcp);

END;

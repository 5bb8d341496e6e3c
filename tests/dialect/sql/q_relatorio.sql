SELECT v.sequencial_produto agrupamento,
       v.*,
       v.descricao_destino titulo_relatorio,
       user usuario
 FROM (
        select emp.razao_social estabelecimento,
               emp.cidade||'-'||emp.uf localizacao,
               'SIF ' || emp.sif sif,

               p.sequencial_pedido,
               ipl.sequencial_produto,
               pr.codigo_produto ,
               pr.descricao descricao_produto,
               pr.especie_volume,
               d.descricao descricao_destino,

               count(1) quantidade_caixa,
               sum(count(1)) over(partition by ipl.sequencial_produto) quantidade_caixa_total,
               SUM(ipl.peso) peso,
               SUM(SUM(ipl.peso)) over(partition by ipl.sequencial_produto) peso_total

          from kavro_ven.ordem_venda ov
              ,kavro_pec.destino_abate d
              ,kavro_ven.pedido p
              ,kavro_ven.item_pedido ip
              ,kavro_ven.item_pedido_lote ipl
              ,kavro_pcp.lote_entrada l
              ,kavro_pcp.tabela_pcp t
              ,kavro_ven.produto pr
              ,kavro_fis.empresa emp

        where p.codigo_empresa = emp.codigo_empresa
          and pr.sequencial_produto = ipl.sequencial_produto
          and d.id_destino_abate = ov.id_destino_abate
          and ov.id_ordem_venda  = ip.id_ordem_venda
          and p.sequencial_pedido = ip.sequencial_pedido
          and ip.sequencial_item_pedido = ipl.sequencial_item_pedido
          and l.id_item_pedido_lote = ipl.id_item_pedido_lote
          and l.id_tabela_pcp = t.id_tabela_pcp

          and p.codigo_empresa    = :codigo_empresa
          and p.data_faturamento  = :data
          and p.sequencial_pedido = decode(:sequencial_pedido, 0, p.sequencial_pedido, :sequencial_pedido)
          and ov.id_destino_abate = decode(:id_destino_abate, 0, ov.id_destino_abate, :id_destino_abate)
          and exists (select 1 from kavro.clausula_in c where c.chave = 1 and c.numero = t.id_tabela_pcp)
        group by p.sequencial_pedido,
                 pr.codigo_produto,
                 pr.descricao,
                 pr.especie_volume,
                 ipl.sequencial_produto,
                 d.descricao,
                 emp.razao_social,
                 emp.cidade,
                 emp.uf,
                 emp.sif

      ) v

ORDER BY v.descricao_produto, v.sequencial_pedido

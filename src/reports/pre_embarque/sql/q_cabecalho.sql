select emp.razao_social estabelecimento,
       emp.cidade||'-'||emp.uf localizacao,
       'SIF ' || emp.sif sif,
       (select d.descricao
          from kavro_pec.destino_abate d
         where d.id_destino_abate = :id_destino_abate) titulo_relatorio,
       user usuario
  from kavro_fis.empresa emp
 where emp.codigo_empresa = :codigo_empresa

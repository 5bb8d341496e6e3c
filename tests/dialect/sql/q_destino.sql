select /*PRG# 8469*/
       d.id_destino_abate,
       d.descricao || '  ('||id_destino_abate||')' descricao,
       d.sigla
from kavro_pec.destino_abate d
where d.tipo_destino = 'D'
order by d.descricao

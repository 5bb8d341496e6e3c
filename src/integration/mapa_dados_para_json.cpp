/*
 * Defines the eight global column-to-JSON field maps and the ordered list type behind them. Each
 * map is a TMapaDadosParaJSON holding heap-made TDeDadosParaJSON rows keyed by their dataset
 * column name. CriarMapeamentos creates all eight at library load, and LiberarMapeamentos frees
 * their rows and then the maps at unload. Between those calls the globals are valid; before and
 * after, they are null. Lookups go through IndexOf, which compares keys without regard to case and
 * returns the first match.
 */
#include "integration/mapa_dados_para_json.h"

#include <initializer_list>

namespace kavro::integration {

// Each stays null until CriarMapeamentos assigns it, and liberarMapa sets it back to null.
TMapaDadosParaJSON* MapaEscalaAbate = nullptr;
TMapaDadosParaJSON* MapaNotaFiscalProdutor = nullptr;
TMapaDadosParaJSON* MapaClassificacaoCarcaca = nullptr;
TMapaDadosParaJSON* MapaCarcacaPesoLote = nullptr;
TMapaDadosParaJSON* MapaCarcacaPeso = nullptr;
TMapaDadosParaJSON* MapaCarcacaLote = nullptr;
TMapaDadosParaJSON* MapaLoteFornecedor = nullptr;
TMapaDadosParaJSON* MapaLadoCarcaca = nullptr;

// No duplicate check and no ownership: the same key may be added many times, and the caller keeps
// responsibility for freeing the entry.
void TMapaDadosParaJSON::Add(const QString& key, TDeDadosParaJSON* entry)
{
    FItens.emplace_back(key, entry);
}

// A linear scan in insertion order. For example, "data_abate" matches a row added as "DATA_ABATE",
// and when keys repeat only the earliest one is ever returned.
int TMapaDadosParaJSON::IndexOf(const QString& key) const
{
    for (size_t i = 0; i < FItens.size(); ++i) {
        if (FItens[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

TDeDadosParaJSON* TMapaDadosParaJSON::Find(const QString& key) const
{
    const int i = IndexOf(key);
    // Find adds nothing beyond IndexOf; a miss gives nullptr rather than an index of -1.
    return i < 0 ? nullptr : Entry(i);
}

namespace {

using enum TJSONTipoCampo;

struct Linha {
    const char* coluna;  // " " for a placeholder
    const char* api;
    TJSONTipoCampo tipo;
};

// Same text as kPlaceholderKey. MapaEscalaAbate has five rows with this key, so Find(" ") only
// reaches faz_num_lar_lau; the other placeholder rows can only be reached by index.
constexpr const char* kVazio = " ";

// Rows are stored in list order, and every row gets its own new entry object. Repeated rows in
// different maps therefore never share an entry, and freeing one map leaves the others intact.
TMapaDadosParaJSON* criarMapa(std::initializer_list<Linha> linhas)
{
    auto* mapa = new TMapaDadosParaJSON;
    for (const Linha& l : linhas) {
        const QString coluna = QString::fromLatin1(l.coluna);
        // The key is the column text itself, read as Latin-1.
        mapa->Add(coluna, new TDeDadosParaJSON(coluna, QString::fromLatin1(l.api), l.tipo));
    }
    return mapa;
}

void liberarMapa(TMapaDadosParaJSON*& mapa)
{
    if (!mapa)
        return;
    // The reference is cleared before anything is deleted, so a repeated call sees null and
    // returns.
    TMapaDadosParaJSON* m = mapa;
    mapa = nullptr;
    // Entries are freed by index before the map itself, because the map does not own them.
    for (int i = 0; i < m->Count(); ++i)
        delete m->Entry(i);
    delete m;
}

} // namespace

std::array<TMapaDadosParaJSON*, 8> TodosOsMapas()
{
    // Returns the pointer values at the time of the call, so any map not yet created or already
    // freed appears as null.
    return {MapaEscalaAbate,   MapaNotaFiscalProdutor, MapaClassificacaoCarcaca,
            MapaCarcacaPesoLote, MapaCarcacaPeso,      MapaCarcacaLote,
            MapaLoteFornecedor, MapaLadoCarcaca};
}

void CriarMapeamentos()
{
    // Only the first map is checked. This holds because creation and release both handle
    // MapaEscalaAbate first, and after LiberarMapeamentos all eight are null again, so the maps
    // can be rebuilt.
    if (MapaEscalaAbate)
        return;

    // 36 rows, five of them placeholders. Row order is kept, so index i matches the i-th line
    // below.
    MapaEscalaAbate = criarMapa({
        {"NUMERO_ORDEM_PRODUCAO", "nr_op", tpString},
        {"DATA_ABATE", "dt_abate", tpDate},
        {"CNPJ_FRIGORIFICO", "cnpj_emp_destino", tpString},
        {"PROPRIEDADE_RURAL", "faz_nome", tpString},
        {"NUMERO_CAR", "faz_num_car", tpString},
        {"INCRA", "faz_num_incra", tpString},
        {kVazio, "faz_num_lar_lau", tpString},
        {kVazio, "faz_num_licenca_ambiental", tpString},
        {kVazio, "faz_num_licenca_operacao", tpString},
        {"NIRF", "faz_num_nirf", tpString},
        {kVazio, "faz_num_sisbov", tpString},
        {"PROPRIEDADE_ENDERECO", "faz_endereco", tpString},
        {"PROPRIEDADE_CIDADE", "faz_cidade", tpString},
        {"PROPRIEDADE_ESTADO", "faz_estado", tpString},
        {"PROPRIEDADE_CEP", "faz_cep", tpString},
        {"ID_LOTE_ECOTRACE", "nr_lote_abate", tpString},
        {"SEQUENCIA", "nr_escala_abate", tpString},
        {"SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", tpString},
        {"CURRAIS", "nr_currais", tpString},
        {"SIGLA", "mercado", tpString},
        {"QUANTIDADE", "qtde", tpInteger},
        {"ESPECIE", "tipo_animal", tpString},
        {"GTAS", "gtas", tpString},
        {"NOME_PRODUTOR", "prod_nome_razaosocial", tpString},
        {"CNPJ_PROPRIEDADE", "prod_cpf_cnpj", tpString},
        {"INSCRICAO_PRODUTOR", "prod_num_ie", tpString},
        {"NUMERO_RG", "prod_rg", tpString},
        {"RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", tpString},
        {"DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", tpDate},
        {"ENDERECO", "prod_endereco", tpString},
        {"CIDADE", "prod_cidade", tpString},
        {"UF", "prod_estado", tpString},
        {"CEP", "prod_cep", tpString},
        {"E_MAIL", "prod_email", tpString},
        {kVazio, "dt_alteracao_escala", tpDate},
        {"NUMERO_MONITORAMENTO_TAC", "id_monitoramento", tpString},
    });

    MapaNotaFiscalProdutor = criarMapa({
        {"CHAVE_ACESSO", "chave", tpString},
        {"NUMERO_NOTA_FISCAL_PRODUTOR", "numero", tpString},
        {"SERIE", "serie", tpString},
    });

    // These column names are lower case; because IndexOf ignores case, a search for "ID_RACA"
    // still finds the id_raca row.
    MapaClassificacaoCarcaca = criarMapa({
        {"id_acabamento", "in_id_acabamento", tpInteger},
        {"id_conformacao", "in_id_conformacao", tpInteger},
        {"id_contusao", "in_flag_contusao", tpInteger},
        {"data_abate", "in_dt_abate", tpDate},
        {"id_destino_abate", "in_id_destino_abate", tpInteger},
        {"id_destino_mercado", "in_id_destino_mercado", tpNumeric},
        {"st_genero_animal", "in_st_genero_animal", tpString},
        {"st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", tpString},
        {"id_escala_abate", "in_nr_escala_abate", tpInteger},
        {"id_empresa_abate", "in_id_empresa_abate", tpString},
        {"st_forn_ie", "in_st_forn_ie", tpString},
        {"id_status_integracao", "in_id_status_integracao", tpInteger},
        {"nr_banda", "in_nr_banda", tpInteger},
        {"id_maturidade", "in_id_maturidade", tpInteger},
        {"nr_lote_abate", "in_nr_lote_abate", tpString},
        {"id_raca", "in_id_raca", tpInteger},
        {"nr_sequencial", "in_nr_sequencial", tpInteger},
        {"nr_sequencial_final", "in_nr_sequencial_final", tpInteger},
        {"st_sisbov", "in_st_sisbov", tpString},
        {"st_chip", "in_st_chip", tpString},
        {"peso", "in_peso", tpNumeric},
        {"in_dif", "in_dif", tpString},
        {"cod_barra_ind", "in_cod_barra_ind", tpString},
    });

    // CarcacaPeso is this map without ID_LOTE_ECOTRACE, and CarcacaLote is this map without PESO;
    // each map still holds its own copies of the rows.
    MapaCarcacaPesoLote = criarMapa({
        {"DATA_ABATE", "in_dt_abate", tpDate},
        {"SEQUENCIA", "in_nr_sequencial", tpInteger},
        {"CARCACA", "in_nr_banda", tpInteger},
        {"PESO", "in_peso", tpNumeric},
        {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
    });

    MapaCarcacaPeso = criarMapa({
        {"DATA_ABATE", "in_dt_abate", tpDate},
        {"SEQUENCIA", "in_nr_sequencial", tpInteger},
        {"CARCACA", "in_nr_banda", tpInteger},
        {"PESO", "in_peso", tpNumeric},
    });

    MapaCarcacaLote = criarMapa({
        {"DATA_ABATE", "in_dt_abate", tpDate},
        {"SEQUENCIA", "in_nr_sequencial", tpInteger},
        {"CARCACA", "in_nr_banda", tpInteger},
        {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
    });

    MapaLoteFornecedor = criarMapa({
        {"data_abate", "v_dt_abate", tpDate},
        {"st_forn_cpf_cnpj", "v_forn_cpf_cnpj", tpString},
        {"st_forn_ie", "v_forn_ie", tpString},
        {"forn_nfs", "v_forn_nfes", tpString},
        {"nr_lote_abate", "v_nr_lote_abate", tpString},
        {"nr_sequencial", "v_nr_sequencial", tpInteger},
        {"nr_sequencial_final", "v_nr_sequencial_final", tpInteger},
        {"id_escala_abate", "v_nr_escala_abate", tpInteger},
    });

    MapaLadoCarcaca = criarMapa({
        {"dt_abate", "in_dt_abate", tpDate},
        {"nr_sequencial", "in_nr_sequencial", tpInteger},
        {"nr_lote_abate", "in_nr_lote_abate", tpString},
        {"nr_lado", "in_nr_lado", tpInteger},
    });
}

// Frees the maps in creation order; each call clears its reference, so calling again after a
// partial release skips what is already gone.
void LiberarMapeamentos()
{
    liberarMapa(MapaEscalaAbate);
    liberarMapa(MapaNotaFiscalProdutor);
    liberarMapa(MapaClassificacaoCarcaca);
    liberarMapa(MapaCarcacaPesoLote);
    liberarMapa(MapaCarcacaPeso);
    liberarMapa(MapaCarcacaLote);
    liberarMapa(MapaLoteFornecedor);
    liberarMapa(MapaLadoCarcaca);
}

} // namespace kavro::integration

#pragma once

#include "integration/de_dados_para_json.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace kavro::integration {

// Key of the rows that name a JSON field no dataset column feeds.
inline const QString kPlaceholderKey = QStringLiteral(" ");

// Ordered (key, entry) list: keeps insertion order, accepts repeated keys and finds the
// first key equal without regard to case. It does not own its entries; the unload step
// of the field maps frees them.
class TMapaDadosParaJSON {
public:
    void Add(const QString& key, TDeDadosParaJSON* entry);

    int Count() const { return static_cast<int>(FItens.size()); }
    const QString& Key(int i) const { return FItens[static_cast<size_t>(i)].first; }
    TDeDadosParaJSON* Entry(int i) const { return FItens[static_cast<size_t>(i)].second; }

    // Index of the first entry whose key matches, or -1.
    int IndexOf(const QString& key) const;
    // The first entry whose key matches, or nullptr.
    TDeDadosParaJSON* Find(const QString& key) const;

private:
    std::vector<std::pair<QString, TDeDadosParaJSON*>> FItens;
};

// The eight column-to-JSON maps of the EcoTrace integration; null outside load..unload.
extern TMapaDadosParaJSON* MapaEscalaAbate;
extern TMapaDadosParaJSON* MapaNotaFiscalProdutor;
extern TMapaDadosParaJSON* MapaClassificacaoCarcaca;
extern TMapaDadosParaJSON* MapaCarcacaPesoLote;
extern TMapaDadosParaJSON* MapaCarcacaPeso;
extern TMapaDadosParaJSON* MapaCarcacaLote;
extern TMapaDadosParaJSON* MapaLoteFornecedor;
extern TMapaDadosParaJSON* MapaLadoCarcaca;

// The eight references in creation order (for walking every map).
std::array<TMapaDadosParaJSON*, 8> TodosOsMapas();

// Builds the eight maps (library load). Calling it while they exist does nothing.
void CriarMapeamentos();
// Frees every entry, then each map, clearing its reference (library unload). Maps
// already freed are skipped, so a second call does nothing.
void LiberarMapeamentos();

} // namespace kavro::integration

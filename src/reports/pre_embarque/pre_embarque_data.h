#pragma once
// The report's six statements on one connection and the key-set protocol that
// ties them together: key 1 (production tables), then key 2 (slaughter lots), then
// the main query; the records query is re-opened per product while printing.

#include "platform/data/query.h"

#include <QDate>
#include <QString>

namespace kavro::data {
class Connection;
}

namespace kavro::pre_embarque {

// What the user picked in the report dialog. 0 in sequencialPedido selects every
// order; 0 in idDestinoAbate every destination.
struct Filtro {
    double codigoEmpresa = 0;
    QDate data;
    double idDestinoAbate = 0;
    double sequencialPedido = 0;
};

class PreEmbarqueData {
public:
    explicit PreEmbarqueData(data::Connection* connection);
    PreEmbarqueData(const PreEmbarqueData&) = delete;
    PreEmbarqueData& operator=(const PreEmbarqueData&) = delete;

    // Runs both key-set blocks, key 1 first; each block is atomic, so a failure
    // leaves that key with its previous rows and raises the layer's error.
    void refreshKeySets(const Filtro& filtro);
    // Closes, binds and opens the main report query. When it finds nothing,
    // Q_Cabecalho opens with the page header of the selection (establishment,
    // destination, user), so the report can say what found nothing; otherwise
    // Q_Cabecalho stays closed.
    void openRelatorio(const Filtro& filtro);
    // Closes, binds and opens the records query for one product.
    void openRegistros(double sequencialProduto);
    // One report action: both key sets, then the main query.
    void run(const Filtro& filtro);

    // The statement text of a resource name such as "q_relatorio".
    static QString statementText(const QString& name);

    // Named as in the dialog's design; the dialog and the band handlers use them directly.
    data::Query Q_Empresa;
    data::Query Q_Destino;
    data::Query Q_InsereOP;
    data::Query Q_InsereRegistroAbate;
    data::Query Q_Relatorio;
    data::Query Q_Registros;
    data::Query Q_Cabecalho;
};

} // namespace kavro::pre_embarque

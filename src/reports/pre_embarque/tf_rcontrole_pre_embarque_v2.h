#pragma once

#include "forms/print_form7.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "reports/pre_embarque/pre_embarque_sheet.h"

class QLabel;

namespace kavro::controls {
class TNumEdit;
}
namespace kavro::data {
class Connection;
}
namespace kavro::report {
class PrintDialogProvider;
}

namespace kavro::pre_embarque {

class TDBLookupComboBox;
class TDateEdit;


// The R213 report dialog: company, invoicing date, export destination and
// order, then the pre-shipment control report on screen ("&Visualiza") or on
// the printer ("&Imprime"). Made with forms::CreateForm so the print-dialog
// base guards both actions.
class TF_RControlePreEmbarqueV2 : public forms::TCF_Print_Form7 {
    Q_OBJECT
public:
    // Texts of the parameter check.
    static inline const QString kFaltaData =
        QStringLiteral("ATENÇÃO: É necessário informar a data de expedição !");
    static inline const QString kFaltaDestino = QStringLiteral("ATENÇÃO: É necessário informar o destino !");
    static inline const QString kFaltaEmpresa = QStringLiteral("ATENÇÃO: É necessário informar a empresa !");

    // Every query runs on connection (the session's main connection).
    TF_RControlePreEmbarqueV2(QWidget* owner, data::Connection* connection);
    ~TF_RControlePreEmbarqueV2() override;

    // Published handlers.
    void FormShow(QObject* Sender);
    void B_ImprimeClick(QObject* Sender) override;
    void kvPesquisa1Param(QObject* Sender);
    void EditPedidoPropertiesChange(QObject* Sender);

    // Runs the show handler ahead of the next showing, outside Qt's event
    // delivery, so that an error in it reaches the caller (the host's export)
    // instead of an error box; that showing then does not run it again.
    void PrepareShow();

    // Controls.
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* lbPedido;
    TDBLookupComboBox* DBLookupComboBoxEmpresa;
    TDateEdit* cxDateEditData;
    TDBLookupComboBox* DBLookupComboBox1;
    controls::TNumEdit* EditPedido;

    // The report's statements and key-set protocol.
    PreEmbarqueData Dados;
    data::Query& Q_Empresa;
    data::Query& Q_Destino;
    data::Query& Q_InsereOP;
    data::Query& Q_InsereRegistroAbate;
    data::Query& Q_Relatorio;
    data::Query& Q_Registros;

    // The cached lists of the two lookup boxes.
    data::DataSetProvider* dsp_Empresa;
    data::ClientDataSet* cds_Empresa;
    data::DataSource* ds_Empresa;
    data::DataSetProvider* dsp_Destino;
    data::ClientDataSet* cds_Destino;
    data::DataSource* ds_Destino;

    // The report layout with its pipelines (BDE_Relatorio, BDE_Registros) and
    // band handlers; newTipo and oldTipo live there.
    PreEmbarqueReport Relatorio;
    report::Report& ppRelatorio;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The filter as the controls hold it now. A missing date, destination or
    // company shows its message and ends the action silently.
    Filtro FiltroEscolhido();
    void ExigeData();
    void ExigeDestino();
    // The preview's "Salva Planilha": the report shown, as a spreadsheet.
    bool SalvaPlanilha(const QString& path, const SheetProgress& progress);

    bool showPrepared_ = false;
    std::shared_ptr<report::PrintDialogProvider> printDialogs_;
};

} // namespace kavro::pre_embarque

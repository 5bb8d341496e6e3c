#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"

#include "controls/num_edit.h"
#include "forms/preview7.h"
#include "platform/report/report_error.h"
#include "platform/report_ui/printer_device.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/silent_abort.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/pre_embarque_sheet.h"
#include "session/global_library.h"
#include "session/module_settings.h"

#include <QLabel>
#include <QShowEvent>

#include <algorithm>

namespace kavro::pre_embarque {
namespace {

constexpr int kClientWidth = 508;
constexpr int kClientHeight = 199; // the print-dialog base's

QLabel* caption(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption grows to its text leftwards, keeping its right edge against
    // the field (the substitute font is wider than the design's).
    QRect r = geometry;
    r.setLeft(std::min(r.left(), r.right() + 1 - label->sizeHint().width()));
    label->setGeometry(r);
    return label;
}

} // namespace

TF_RControlePreEmbarqueV2::TF_RControlePreEmbarqueV2(QWidget* owner, data::Connection* connection)
    : forms::TCF_Print_Form7(owner),
      Dados(connection),
      Q_Empresa(Dados.Q_Empresa),
      Q_Destino(Dados.Q_Destino),
      Q_InsereOP(Dados.Q_InsereOP),
      Q_InsereRegistroAbate(Dados.Q_InsereRegistroAbate),
      Q_Relatorio(Dados.Q_Relatorio),
      Q_Registros(Dados.Q_Registros),
      Relatorio(Dados.Q_Relatorio, Dados.Q_Registros, &Dados.Q_Cabecalho),
      ppRelatorio(Relatorio.ppRelatorio())
{
    setObjectName(QStringLiteral("F_RControlePreEmbarqueV2"));
    setWindowTitle(QStringLiteral("R213 - Relatório Controle Pré Embarque"));
    SetClientSize(kClientWidth, kClientHeight);

    Label1 = caption(this, QStringLiteral("Label1"), QStringLiteral("Empresa"), {54, 70, 41, 13});
    Label2 = caption(this, QStringLiteral("Label2"), QStringLiteral("Data Faturamento"), {8, 93, 85, 13});
    Label3 = caption(this, QStringLiteral("Label3"), QStringLiteral("Destino"), {59, 120, 36, 13});
    Label4 = caption(this, QStringLiteral("Label4"), QStringLiteral("Pedido"), {62, 144, 33, 13});
    Label4->setAutoFillBackground(true); // the one caption that is not transparent

    lbPedido = new QLabel(QStringLiteral("<Todos>"), this);
    lbPedido->setObjectName(QStringLiteral("lbPedido"));
    lbPedido->setTextFormat(Qt::PlainText);
    lbPedido->setGeometry(232, 144, 264, 13);
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(11); // 8 pt at 96 pixels per inch
    bold.setBold(true);
    lbPedido->setFont(bold);
    QPalette navy = lbPedido->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    lbPedido->setPalette(navy);

    // The lists: query -> provider -> client dataset (cached rows) -> data source -> box.
    dsp_Empresa = new data::DataSetProvider(this);
    dsp_Empresa->setObjectName(QStringLiteral("dsp_Empresa"));
    dsp_Empresa->setDataSet(&Q_Empresa);
    cds_Empresa = new data::ClientDataSet(this);
    cds_Empresa->setObjectName(QStringLiteral("cds_Empresa"));
    cds_Empresa->setProvider(dsp_Empresa);
    ds_Empresa = new data::DataSource(this);
    ds_Empresa->setObjectName(QStringLiteral("ds_Empresa"));
    ds_Empresa->setDataSet(cds_Empresa);

    dsp_Destino = new data::DataSetProvider(this);
    dsp_Destino->setObjectName(QStringLiteral("dsp_Destino"));
    dsp_Destino->setDataSet(&Q_Destino);
    cds_Destino = new data::ClientDataSet(this);
    cds_Destino->setObjectName(QStringLiteral("cds_Destino"));
    cds_Destino->setProvider(dsp_Destino);
    ds_Destino = new data::DataSource(this);
    ds_Destino->setObjectName(QStringLiteral("ds_Destino"));
    ds_Destino->setDataSet(cds_Destino);

    DBLookupComboBoxEmpresa = new TDBLookupComboBox(this);
    DBLookupComboBoxEmpresa->setObjectName(QStringLiteral("DBLookupComboBoxEmpresa"));
    DBLookupComboBoxEmpresa->setGeometry(99, 66, 353, 21);
    DBLookupComboBoxEmpresa->SetListSource(ds_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                                           QStringLiteral("RAZAO_SOCIAL"));

    cxDateEditData = new TDateEdit(this);
    cxDateEditData->setObjectName(QStringLiteral("cxDateEditData"));
    cxDateEditData->setGeometry(99, 91, 140, 21);

    DBLookupComboBox1 = new TDBLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setGeometry(99, 116, 353, 21);
    DBLookupComboBox1->SetListSource(ds_Destino, QStringLiteral("ID_DESTINO_ABATE"), QStringLiteral("DESCRICAO"));

    EditPedido = new controls::TNumEdit(this);
    EditPedido->setObjectName(QStringLiteral("EditPedido"));
    EditPedido->setGeometry(99, 140, 100, 21);
    EditPedido->SetAlignment(controls::TAlignment::taRightJustify);
    EditPedido->SetDecimals(0);
    EditPedido->SetShowSeparator(false);
    EditPedido->SetValue(0);

    setTabOrder(DBLookupComboBoxEmpresa, cxDateEditData);
    setTabOrder(cxDateEditData, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, EditPedido);

    connect(EditPedido, &QLineEdit::textChanged, this,
            [this] { ui::guarded(this, [this] { EditPedidoPropertiesChange(EditPedido); }); });

    // Both toolbar actions lead to the report action, which tells them apart
    // by the pressed button; the base guards them when the form is created.
    B_Visualiza->OnClick = forms::Bind(this, &TF_RControlePreEmbarqueV2::B_ImprimeClick);
    B_Imprime->OnClick = forms::Bind(this, &TF_RControlePreEmbarqueV2::B_ImprimeClick);

    // The engine's printer dialog is the form's replaceable one, also for
    // printing from the preview.
    printDialogs_ = std::make_shared<report::FunctionPrintDialogProvider>(
        [this]() -> ui::PrintDialog& { return *PrintDialog1; });
}

TF_RControlePreEmbarqueV2::~TF_RControlePreEmbarqueV2()
{
    // The boxes go before the lists they show.
    delete DBLookupComboBoxEmpresa;
    delete DBLookupComboBox1;
}

void TF_RControlePreEmbarqueV2::PrepareShow()
{
    FormShow(this);
    showPrepared_ = true;
}

void TF_RControlePreEmbarqueV2::showEvent(QShowEvent* event)
{
    TCF_Print_Form7::showEvent(event);
    if (event->spontaneous())
        return;
    if (showPrepared_)
        showPrepared_ = false;
    else
        ui::guarded(this, [this] { FormShow(this); });
}

void TF_RControlePreEmbarqueV2::FormShow(QObject*)
{
    cds_Empresa->open();
    cds_Destino->open();
    DBLookupComboBoxEmpresa->SetKeyValue(session::GetEmpresa(*Q_Empresa.connection()));
    cxDateEditData->SetDate(QDate::currentDate());
}

void TF_RControlePreEmbarqueV2::EditPedidoPropertiesChange(QObject*)
{
    // 0 stands for every order, which the caption says.
    lbPedido->setVisible(EditPedido->Value() == 0);
}

void TF_RControlePreEmbarqueV2::B_ImprimeClick(QObject* Sender)
{
    TCF_Print_Form7::B_ImprimeClick(Sender);
    Relatorio.oldTipo.clear();
    // The module's setting: the PDF files saved or printed to a file are archival.
    ppRelatorio.setArchivalPdf(session::archivalPdf());

    // Every input is checked before the first statement, so a missing one
    // leaves the key sets as they were.
    Dados.refreshKeySets(FiltroEscolhido());
    const Filtro filtro = FiltroEscolhido();
    Dados.openRelatorio(filtro);
    ppRelatorio.design().page.documentName =
        NomeDoRelatorio(DBLookupComboBoxEmpresa->currentText(), filtro.data, DBLookupComboBox1->currentText());

    // The preview can save the records it lists as a spreadsheet: the layout
    // keeps them, so the sheet is what the pages show.
    Relatorio.setKeepRecords(Sender == B_Visualiza);
    // From here the report is laid out on a worker thread: its band handlers
    // read the queries bound above, never a control, and the dialog stays
    // busy (BotaoClicado) until the preview or the printing has ended, so
    // nothing else uses the connection meanwhile.
    if (Sender == B_Visualiza) {
        ppRelatorio.setDeviceType(report::DeviceType::Screen);
        auto* window = new forms::TCF_Preview7(this);
        forms::CF_Preview7 = window;
        struct Release {
            forms::TCF_Preview7* window;
            ~Release() { window->deleteLater(); }
        } release{window};
        window->ppViewer1->setPrintDialogProvider(printDialogs_);
        window->SetSheetWriter([this](const QString& path, const SheetProgress& progress) {
            return SalvaPlanilha(path, progress);
        });
        window->Execute(ppRelatorio);
    } else if (Sender == B_Imprime) {
        ppRelatorio.setDeviceType(report::DeviceType::Printer);
        report::printReport(ppRelatorio, *printDialogs_, this);
    }
}

bool TF_RControlePreEmbarqueV2::SalvaPlanilha(const QString& path, const SheetProgress& progress)
{
    // Runs beside the open preview, which keeps the laid-out run as it is:
    // the main query's rows, the records the layout kept and the print time
    // of the pages shown.
    const std::shared_ptr<report::Document> pages = ppRelatorio.document();
    const SheetSource source{Q_Relatorio, &Dados.Q_Cabecalho,
                             [this](double produto) -> const data::ResultTable& {
                                 const data::ResultTable* kept = Relatorio.recordsOf(produto);
                                 if (!kept)
                                     throw report::ReportError(
                                         QStringLiteral("O relatório mostrado não tem os registros do produto %1")
                                             .arg(produto, 0, 'f', 0));
                                 return *kept;
                             },
                             pages ? pages->printDateTime() : QDateTime::currentDateTime()};
    return writePreEmbarqueSheet(path, source, progress);
}

void TF_RControlePreEmbarqueV2::kvPesquisa1Param(QObject*)
{
    ExigeData();
    ExigeDestino();
}

void TF_RControlePreEmbarqueV2::ExigeData()
{
    if (cxDateEditData->EditValue().isNull()) {
        ui::messageBoxes().error(this, kFaltaData);
        cxDateEditData->setFocus(Qt::OtherFocusReason);
        ui::abortSilently();
    }
}

void TF_RControlePreEmbarqueV2::ExigeDestino()
{
    if (DBLookupComboBox1->KeyValue().isNull()) {
        ui::messageBoxes().error(this, kFaltaDestino);
        DBLookupComboBox1->setFocus(Qt::OtherFocusReason);
        ui::abortSilently();
    }
}

Filtro TF_RControlePreEmbarqueV2::FiltroEscolhido()
{
    const QVariant empresa = DBLookupComboBoxEmpresa->KeyValue();
    if (empresa.isNull()) {
        ui::messageBoxes().error(this, kFaltaEmpresa);
        DBLookupComboBoxEmpresa->setFocus(Qt::OtherFocusReason);
        ui::abortSilently();
    }
    ExigeData();
    ExigeDestino();
    Filtro f;
    f.codigoEmpresa = empresa.toDouble();
    f.data = cxDateEditData->Date();
    f.idDestinoAbate = DBLookupComboBox1->KeyValue().toDouble();
    f.sequencialPedido = EditPedido->Value();
    return f;
}

} // namespace kavro::pre_embarque

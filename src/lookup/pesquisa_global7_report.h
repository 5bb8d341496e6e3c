#pragma once

#include "lookup/lookup_form.h"

#include <QColor>
#include <QStringList>
#include <QVariant>

#include <memory>

class QCheckBox;
class QFrame;

namespace kavro::lookup {

class BoundColumnsModel;

// What the caller sets before each Open of the multi-selection lookup.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;      // carried, not read by Open
    QVariant DefaultField = 2;     // 1-based, in the search-column list
    QVariant DefaultOperator = 3;  // 1-based: 3 is "Contendo"
    QString nomeCampoAtivo;        // active-flag column; empty: detect "ATIVO"
    pgStyle Style = pgWordSearch;  // carried, not read by Open
    bool utilizaMultiplasSelecao = false;
};

// Colours of one grid cell.
struct CellColours {
    QColor background;
    QColor text;
};

// The lookup that can return several rows: a selection column SEL with
// mark all / clear all / invert, an active/inactive filter over a flag column,
// and rows coloured by that flag. The search bar is always shown.
class TF_PesquisaGlobal7Report : public LookupForm {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7Report(data::Connection* connection = nullptr, QWidget* parent = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    // Shows the rows of parametrosPesquisa.Sql modally. Returns the chosen
    // values as text (a list the caller owns), or no list when the user
    // cancels or the lookup could not be prepared.
    std::unique_ptr<QStringList> Open();

    TParametrosPesquisa parametrosPesquisa;
    // Zero-based result column among the data columns (SEL not counted).
    int ResultField = 0;
    bool vAtualizandoCheck = false;

    // The message of the last failure Open swallowed; empty after a clean Open.
    QString lastError() const { return lastError_; }

    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    QFrame* Panel5 = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QTableView* cxGrid1 = nullptr;
    BoundColumnsModel* cxGrid1DBTableView1 = nullptr;

    // Grid columns: 0 the selection, 1 to 9 the data, 10 the active flag.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;
    static constexpr int GridColumnCount = 11;

    void LimpaParametros();
    void MontaConsultaBase();

    void FormCreate();
    void FormShow();
    void B_LocalizaClick() override;
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    CellColours cxGrid1DBTableView1CustomDrawCell(int row, bool focused) const;
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // True when the view fits its columns to the grid, false for best-fit widths.
    bool columnAutoWidth() const { return columnAutoWidth_; }

    QTableView* grid() const override { return cxGrid1; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void afterReopen() override;

private:
    void prepare();
    void readAnswer(QStringList& answer);
    void writeBaseLines();
    void setMarks(const std::function<int(int current)>& mark);
    void setMark(int row, int value);
    void setColumnAutoWidth(bool on);

    QString activeField_;  // validated copy of nomeCampoAtivo for this lookup
    QString lastError_;
    bool showing_ = false;
    bool multi_ = false;
    int firstHiddenColumn_ = 1;
    bool columnAutoWidth_ = true;
};

} // namespace kavro::lookup

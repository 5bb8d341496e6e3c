/*
 * Runs a modal lookup over the caller's SQL statement that returns either the current row's value
 * or every row marked in a SEL column, and can filter on an active/inactive flag column. Open
 * calls prepare, which wraps parametrosPesquisa.Sql as a derived table, opens it, binds its fields
 * to the fixed 11-column grid model and fills the search-column combo. The dialog then runs, and
 * showEvent runs the first search through FormShow and B_LocalizaClick. On acceptance readAnswer
 * turns cdsMain values into text. The state that prepare sets (multi_, firstHiddenColumn_,
 * columnAutoWidth_) is applied again by afterReopen on every model reset.
 */
#include "lookup/pesquisa_global7_report.h"

#include "lookup/answer_text.h"
#include "lookup/bound_columns_model.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_error.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_boxes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace kavro::lookup {
namespace {

// Paints each cell in the colours the form chooses; the text itself is drawn
// by the view's style with that text colour.
class RowColourDelegate final : public QStyledItemDelegate {
public:
    explicit RowColourDelegate(TF_PesquisaGlobal7Report* form)
        : QStyledItemDelegate(form)
        , form_(form)
    {
    }

    // The form picks the colours from the row and whether it is current. The style then draws
    // text, check box and decoration with those colours.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Focus follows the grid's current index row, not the selection, so the coloured row
        // always matches the row the dataset cursor is on.
        const bool focused = form_->cxGrid1->currentIndex().isValid()
            && form_->cxGrid1->currentIndex().row() == index.row();
        const CellColours colours = form_->cxGrid1DBTableView1CustomDrawCell(index.row(), focused);
        // Without clearing these states the style would paint its own highlight over the form's
        // colours on the selected row.
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        // The background is painted here and also set as the option's brush, so the style's own
        // background pass uses the same colour.
        painter->fillRect(opt.rect, colours.background);
        opt.backgroundBrush = colours.background;
        // A check box keeps its own look on every row: the row's text colour
        // (white on the focused row) would draw an invisible tick.
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
            opt.palette.setColor(QPalette::Text, colours.text);
            opt.palette.setColor(QPalette::HighlightedText, colours.text);
        }
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        // When the option carries no widget there is no style to ask, so the base delegate paints
        // the adjusted option instead.
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        else
            QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    TF_PesquisaGlobal7Report* form_;
};

// The buttons take no keyboard focus, so clicking mark all, clear all or invert leaves focus where
// it was.
QToolButton* flatButton(QWidget* parent, const QString& objectName, const QString& glyph, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(glyph);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame* panel(QWidget* parent, const QString& objectName)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    return frame;
}

// Open catches std::invalid_argument, so a bad default becomes lastError_ and not a crash. For
// example, a QVariant holding "abc" for DefaultField fails with that parameter's name, while the
// default 2 yields 2.
int integerParameter(const QVariant& value, const char* name)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(std::string("parametrosPesquisa.") + name + " deve conter um número inteiro");
    return n;
}

// The index is 1-based. For example, 3 in a five-item combo selects index 2, while 0 or 6 gives -1
// and leaves nothing selected.
void selectEntry(QComboBox* box, int oneBased)
{
    box->setCurrentIndex(oneBased >= 1 && oneBased <= box->count() ? oneBased - 1 : -1);
}

} // namespace

TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report()
{
    // The grid model resets when the base form's dataset goes; this form's part is
    // gone by then, so its reset handler must not run any more.
    disconnect(cxGrid1DBTableView1, nullptr, this, nullptr);
}

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(data::Connection* connection, QWidget* parent)
    : LookupForm(connection, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    createCommonControls();
    resize(526, 380);

    // Panel1 is the search bar. Panel4 on the left stacks the search row (Panel5) over the flag
    // boxes (pnlAtivo), and Panel3 on the right holds the three case radios.
    Panel1 = panel(this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(57);
    Panel4 = panel(Panel1, QStringLiteral("Panel4"));
    Panel5 = panel(Panel4, QStringLiteral("Panel5"));
    auto* searchRow = new QHBoxLayout(Panel5);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(ComboBox1, 2);
    searchRow->addWidget(ComboBox2, 1);
    searchRow->addWidget(Word_Search, 3);
    pnlAtivo = panel(Panel4, QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto* flags = new QHBoxLayout(pnlAtivo);
    flags->setContentsMargins(0, 0, 0, 0);
    flags->addWidget(chkAtivos);
    flags->addWidget(chkInativos);
    flags->addStretch(1);
    auto* left = new QVBoxLayout(Panel4);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    left->addWidget(Panel5);
    left->addWidget(pnlAtivo);
    Panel3 = panel(Panel1, QStringLiteral("Panel3"));
    Panel3->setFixedWidth(87);
    auto* cases = new QVBoxLayout(Panel3);
    cases->setContentsMargins(0, 0, 0, 0);
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(Panel4, 1);
    bar->addWidget(Panel3);

    // Column 0 holds the selection, columns 1 to 9 the data and column 10 the active flag. No
    // fields are bound until prepare runs.
    cxGrid1DBTableView1 = new BoundColumnsModel(GridColumnCount, this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setSourceModel(DataSource1);
    // setMark moves the dataset cursor to the marked row. The row that was current is remembered
    // first and restored afterwards, so ticking a box does not move the current row.
    cxGrid1DBTableView1->onMark = [this](int row, bool marked) {
        ui::guarded(this, [this, row, marked] {
            const int current = currentRow();
            setMark(row, marked ? 1 : 0);
            goToRow(current);
        });
    };
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(cxGrid1DBTableView1);
    cxGrid1->setItemDelegate(new RowColourDelegate(this));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->setVisible(false);
    cxGrid1->horizontalHeader()->setMinimumSectionSize(20);
    // Both columns start hidden. afterReopen later shows the selection column only for
    // multi-selection lookups.
    cxGrid1->setColumnHidden(grdColunSelecionado, true);
    cxGrid1->setColumnHidden(grdAtivo, true);
    // A reset of the rows must not undo which columns the lookup shows.
    connect(cxGrid1DBTableView1, &QAbstractItemModel::modelReset, this, [this] { afterReopen(); });

    pnlMultiplasSelecao = panel(this, QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    b_SelecionarTodos = flatButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"),
                                   QStringLiteral("\u2611"), QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = flatButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"),
                                  QStringLiteral("\u2610"), QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = flatButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"),
                                   QStringLiteral("\u21c4"), QStringLiteral("Inverter Seleção"));
    auto* marks = new QHBoxLayout(pnlMultiplasSelecao);
    marks->setContentsMargins(2, 0, 2, 0);
    marks->addWidget(b_SelecionarTodos);
    marks->addWidget(b_DesmarcarTodos);
    marks->addWidget(b_InverterSelecao);
    marks->addStretch(1);
    // The mark buttons stay hidden until prepare finds utilizaMultiplasSelecao set.
    pnlMultiplasSelecao->setVisible(false);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(ToolBar1);
    form->addWidget(Panel1);
    form->addWidget(cxGrid1, 1);
    form->addWidget(pnlMultiplasSelecao);

    wireCommonControls();
    using ui::guardedSlot;
    connect(chkAtivos, &QCheckBox::toggled, this, guardedSlot(this, &TF_PesquisaGlobal7Report::chkAtivosClick));
    connect(chkInativos, &QCheckBox::toggled, this,
            guardedSlot(this, &TF_PesquisaGlobal7Report::chkInativosClick));
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            guardedSlot(this, &TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick));
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            guardedSlot(this, &TF_PesquisaGlobal7Report::b_SelecionarTodosClick));
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            guardedSlot(this, &TF_PesquisaGlobal7Report::b_DesmarcarTodosClick));
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            guardedSlot(this, &TF_PesquisaGlobal7Report::b_InverterSelecaoClick));

    // FormCreate runs once, after all widgets exist. It leaves default parameters and ResultField
    // 0 in place for the first Open.
    FormCreate();
}

void TF_PesquisaGlobal7Report::FormCreate()
{
    LimpaParametros();
    ResultField = 0;
}

void TF_PesquisaGlobal7Report::LimpaParametros()
{
    // This restores the defaults: empty Sql and nomeCampoAtivo, DefaultField 2, DefaultOperator 3,
    // single selection.
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobal7Report::writeBaseLines()
{
    // The statement is rebuilt from nothing each time, so conditions from an earlier search never
    // pile up. The caller's SQL always sits inside the derived table T, with the marker lines
    // after it.
    QStringList& lines = query->sql();
    lines.clear();
    lines << QStringLiteral("SELECT T.*  FROM (") << parametrosPesquisa.Sql << QStringLiteral(") T ")
          << WhereMarker << OrderByMarker;
}

void TF_PesquisaGlobal7Report::MontaConsultaBase()
{
    writeBaseLines();
    reopen();
}

std::unique_ptr<QStringList> TF_PesquisaGlobal7Report::Open()
{
    // Whatever fails here costs the caller the answer, never the session:
    // the parameters are reset and the list read so far (if any) is returned.
    lastError_.clear();
    std::unique_ptr<QStringList> answer;
    try {
        prepare();
        // A cancel leaves answer null. done has already reset the parameters in that case.
        if (exec() == QDialog::Accepted) {
            answer = std::make_unique<QStringList>();
            readAnswer(*answer);
            // The parameters are cleared after a successful read as well, so the caller must set
            // them again before the next Open.
            LimpaParametros();
        }
    } catch (const std::exception& e) {
        lastError_ = QString::fromUtf8(e.what());
        LimpaParametros();
    } catch (...) {
        lastError_ = QStringLiteral("Erro desconhecido.");
        LimpaParametros();
    }
    // The dataset is closed on every path, including after a failure, so no rows outlive the
    // dialog.
    cdsMain->close();
    return answer;
}

void TF_PesquisaGlobal7Report::prepare()
{
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    multi_ = multi;
    // With 1 here, the afterReopen run by the reset inside MontaConsultaBase hides every data
    // column until the new bindings and visible count are known.
    firstHiddenColumn_ = 1;
    pnlMultiplasSelecao->setVisible(multi);
    cxGrid1DBTableView1->setCheckColumn(multi);
    // Bindings from a previous lookup on this form are dropped before the new field list is bound.
    cxGrid1DBTableView1->unbindAll();

    // The check searches the whole statement text, upper-cased, so "ATIVO" anywhere in it makes
    // ATIVO the flag column.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    // The flag column is written bare into the statement: only a plain name may go there.
    if (!p.nomeCampoAtivo.isEmpty() && !isPlainIdentifier(p.nomeCampoAtivo))
        throw std::invalid_argument(
            QStringLiteral("nomeCampoAtivo \"%1\" não é um nome simples de coluna (letras, dígitos, _, $, #)")
                .arg(p.nomeCampoAtivo)
                .toStdString());
    // B_LocalizaClick and the cell colouring use the visibility of pnlAtivo to decide whether a
    // flag column exists.
    activeField_ = p.nomeCampoAtivo;
    pnlAtivo->setVisible(!activeField_.isEmpty());

    // The unfiltered statement is opened here so the field names can be read from cdsMain below.
    MontaConsultaBase();

    setToolButtonVisible(B_Localiza, true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);

    const QStringList fields = cdsMain->fieldNames();
    // In multi-selection, field i goes to column i, so 11 fields fit. Otherwise fields start at
    // column 1 and only 10 fit.
    const int gridFields = multi ? GridColumnCount : GridColumnCount - 1;
    if (int(fields.size()) > gridFields)
        throw data::DataError(QStringLiteral("A consulta tem %1 campos; a grade mostra no máximo %2")
                                  .arg(fields.size())
                                  .arg(gridFields));
    // Names are matched case-insensitively, and the last match wins. at stays -1 when no field has
    // that name.
    if (!activeField_.isEmpty()) {
        int at = -1;
        for (int i = 0; i < int(fields.size()); ++i)
            if (fields.at(i).compare(activeField_, Qt::CaseInsensitive) == 0)
                at = i;
        cxGrid1DBTableView1->bind(grdAtivo, at);
    }

    ComboBox1->clear();
    ComboBox1->addItems(fields);
    int active = -1;
    int selection = -1;
    // Multi-selection binds field i to column i, which puts the query's first field in the
    // selection column. Single selection shifts every field one place right and leaves column 0
    // empty.
    for (int i = 0; i < int(fields.size()); ++i) {
        const QString name = fields.at(i).toUpper();
        if (name == activeField_)
            active = i;
        if (multi) {
            if (name == QLatin1String("SEL"))
                selection = i;
            cxGrid1DBTableView1->bind(i, i);
        } else {
            cxGrid1DBTableView1->bind(i + 1, i);
        }
    }
    // The flag column is not offered as a search column.
    if (active >= 0)
        ComboBox1->removeItem(active);

    // SEL is still in the combo at this point. For example, with multi-selection and fields SEL,
    // COD, NOME, ATIVO, the combo holds three items after ATIVO goes. firstHiddenColumn_ is then
    // 3, so columns 1 and 2 (COD, NOME) are shown next to the selection column.
    const int shown = ComboBox1->count();
    firstHiddenColumn_ = multi ? shown : shown + 1;
    if (multi)
        cxGrid1DBTableView1->setHeaderText(grdColunSelecionado, QString());
    // Three or fewer search entries stretch to fill the grid. More entries get content-fitted
    // widths.
    setColumnAutoWidth(ComboBox1->count() <= 3);
    // The reopen in MontaConsultaBase ran before these values were set, so the layout is applied
    // again now.
    afterReopen();

    // If the flag entry, already removed, sat before SEL, SEL has moved up one place. For example,
    // with COD, ATIVO, SEL, active is 1 and selection is 2, so index 1 is removed.
    if (selection >= 0)
        ComboBox1->removeItem(active >= 0 && active < selection ? selection - 1 : selection);
    // The defaults are applied only after the combo holds its final list, so DefaultField counts
    // entries without the flag and SEL.
    selectEntry(ComboBox1, integerParameter(p.DefaultField, "DefaultField"));
    selectEntry(ComboBox2, integerParameter(p.DefaultOperator, "DefaultOperator"));
}

void TF_PesquisaGlobal7Report::afterReopen()
{
    // Every data column from firstHiddenColumn_ up to 9 is hidden. The flag column is never shown,
    // however many fields are bound.
    cxGrid1->setColumnHidden(grdColunSelecionado, !multi_);
    for (int c = 1; c < grdAtivo; ++c)
        cxGrid1->setColumnHidden(c, c >= firstHiddenColumn_);
    cxGrid1->setColumnHidden(grdAtivo, true);
    QHeaderView* header = cxGrid1->horizontalHeader();
    // In stretch mode the selection column is held at a fixed 41 pixels. In best-fit mode column 1
    // is widened to at least 50 pixels.
    if (columnAutoWidth_) {
        header->setSectionResizeMode(QHeaderView::Stretch);
        if (multi_) {
            header->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
            header->resizeSection(grdColunSelecionado, 41);
        }
    } else {
        header->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1->resizeColumnsToContents();
        if (header->sectionSize(1) < 50)
            header->resizeSection(1, 50);
    }
}

void TF_PesquisaGlobal7Report::setColumnAutoWidth(bool on)
{
    columnAutoWidth_ = on;
}

void TF_PesquisaGlobal7Report::readAnswer(QStringList& answer)
{
    const QStringList fields = cdsMain->fieldNames();
    if (multi_) {
        // The result column is ResultField + 1, so SEL is expected to be field 0. For example,
        // ResultField 0 reads field 1.
        const int column = ResultField + 1;
        if (column < 0 || column >= int(fields.size()))
            throw data::DataError(QStringLiteral("Resultado da pesquisa: o campo %1 não existe").arg(column + 1));
        const int rows = cdsMain->recordCount();
        // With one row, that row's value is returned whether it is marked or not.
        if (rows == 1) {
            answer << AnswerText(cdsMain->value(0, column));
            return;
        }
        const int selection = int(fields.indexOf(QStringLiteral("SEL")));
        // An empty result returns an empty list. SEL is required only when there are rows to
        // check.
        if (rows > 0 && selection < 0)
            throw data::DataError(QStringLiteral("Campo 'SEL' não encontrado"));
        for (int row = 0; row < rows; ++row)
            if (cdsMain->value(row, selection).toInt() == 1)
                answer << AnswerText(cdsMain->value(row, column));
        return;
    }
    // Single selection returns exactly one value, from the current row. ResultField indexes the
    // fields directly here, with no shift.
    const int row = currentRow();
    if (row < 0)
        throw data::DataError(QStringLiteral("A pesquisa não tem registro atual"));
    if (ResultField < 0 || ResultField >= int(fields.size()))
        throw data::DataError(QStringLiteral("Resultado da pesquisa: o campo %1 não existe").arg(ResultField + 1));
    answer << AnswerText(cdsMain->value(row, ResultField));
}

void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    // The flag filter applies only when prepare found a flag column. With both boxes unticked,
    // nothing is searched and the grid keeps its previous rows.
    const bool filter = !pnlAtivo->isHidden();
    if (filter && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::messageBoxes().information(this, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    writeBaseLines();
    {
        HourglassCursor wait;
        writeSearchCondition();
        if (filter) {
            QString line;
            // With both boxes ticked, line stays empty and every row is returned.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                line = QLatin1String(" AND ") + activeField_ + QLatin1String(" = 1 ");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                line = QLatin1String(" AND ") + activeField_ + QLatin1String(" = 0 ");
            query->sql().append(line);
        }
        reopen();
    }
    // The search at show and the searches of the flag boxes never close the dialog.
    if (!vAtualizandoCheck && !showing_)
        settleSearchResult();
}

void TF_PesquisaGlobal7Report::chkAtivosClick()
{
    vAtualizandoCheck = true;
    // The guard clears the flag on return or exception, so a failed search never leaves later
    // searches unable to close the dialog.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{vAtualizandoCheck};
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::chkInativosClick()
{
    // Both flag boxes use one handler. The condition is worked out from the state of both boxes.
    chkAtivosClick();
}

void TF_PesquisaGlobal7Report::FormShow()
{
    showing_ = true;
    // The guard resets showing_ even if the search throws. setChecked below may emit toggled and
    // run the flag handler's own search before the final one.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{showing_};
    vAtualizandoCheck = false;
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick()
{
    // A double click on a closed or empty result does nothing.
    if (!cdsMain->active() || cdsMain->recordCount() == 0)
        return;
    if (multi_) {
        // In multi-selection the row that was double-clicked is marked before accepting, so it is
        // included in the answer.
        const int row = currentRow();
        setMark(row, 1);
        goToRow(row);
    }
    B_OKClick();
}

CellColours TF_PesquisaGlobal7Report::cxGrid1DBTableView1CustomDrawCell(int row, bool focused) const
{
    // The current row is white on dark blue. Other rows are on white, in black when there is no
    // flag column or the flag reads "1", and in red otherwise, null flags included.
    if (focused)
        return {QColor(10, 36, 106), Qt::white};
    const bool plain = pnlAtivo->isHidden()
        || cxGrid1DBTableView1->data(cxGrid1DBTableView1->index(row, grdAtivo)).toString() == QLatin1String("1");
    return {Qt::white, plain ? QColor(Qt::black) : QColor(Qt::red)};
}

void TF_PesquisaGlobal7Report::setMark(int row, int value)
{
    // moveTo posts any pending edit and throws for a row out of range. post writes the buffer back
    // and emits rowChanged, which lets the view repaint.
    cdsMain->moveTo(row);
    cdsMain->edit();
    cdsMain->setAsInteger(QStringLiteral("SEL"), value);
    cdsMain->post();
}

void TF_PesquisaGlobal7Report::setMarks(const std::function<int(int)>& mark)
{
    if (!cdsMain->active() || cdsMain->recordCount() == 0)
        return;
    // Each mark moves the cursor, so the current row is remembered and restored afterwards.
    const int remembered = currentRow();
    const int rows = cdsMain->recordCount();
    for (int row = 0; row < rows; ++row) {
        // fieldByName reads the cursor row, so the cursor must sit on the row before its old mark
        // is read.
        cdsMain->moveTo(row);
        setMark(row, mark(cdsMain->fieldByName(QStringLiteral("SEL")).asInteger()));
    }
    goToRow(remembered);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick()
{
    setMarks([](int) { return 1; });
}

void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick()
{
    setMarks([](int) { return 0; });
}

void TF_PesquisaGlobal7Report::b_InverterSelecaoClick()
{
    // 1 - current turns 0 into 1 and 1 into 0.
    setMarks([](int current) { return 1 - current; });
}

void TF_PesquisaGlobal7Report::showEvent(QShowEvent* event)
{
    LookupForm::showEvent(event);
    // FormShow runs after the base show handling, so the widgets are visible when focus is set and
    // the first search runs.
    ui::guarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal7Report::done(int result)
{
    // Only a non-accepted close clears the parameters. On acceptance Open still needs multi_ and
    // the dataset to read the answer, then clears them itself.
    if (result != QDialog::Accepted)
        LimpaParametros();
    QDialog::done(result);
}

} // namespace kavro::lookup

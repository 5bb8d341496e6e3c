/*
 * Implements the generic lookup dialog. The constructor builds the common controls, places the
 * search bar (Panel1) and a read-only, single-row grid over DataSource1, and wires the shared
 * handlers and its own. Open writes the wrapped statement, opens it, sets the search bar for the
 * style, runs the dialog modally, then reads the result field from the current row before closing
 * the dataset. A search rewrites the WHERE line and a title click the ORDER BY line, each followed
 * by a reopen. Each open here hides ROWID columns and refits the column widths.
 */
#include "lookup/pesquisa_global7.h"

#include "lookup/row_indicator_header.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_error.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::lookup {
TF_PesquisaGlobal7::TF_PesquisaGlobal7(data::Connection* connection, QWidget* parent)
    : LookupForm(connection, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    createCommonControls();
    resize(506, 360);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(ComboBox1, 2);
    bar->addWidget(ComboBox2, 1);
    bar->addWidget(Word_Search, 3);
    bar->addLayout(cases);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    QHeaderView* titles = DBGrid1->horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    new RowIndicatorHeader(DBGrid1);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(ToolBar1);
    form->addWidget(Panel1);
    form->addWidget(DBGrid1, 1);

    // Wiring comes after DBGrid1 has its model, because wireCommonControls connects to the grid's
    // selection model, which exists only once a model is set.
    wireCommonControls();
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            ui::guardedSlot(this, &TF_PesquisaGlobal7::DBGrid1DblClick));
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        ui::guarded(this, [this, column] { DBGrid1TitleClick(column); });
    });
    Word_Search->setFocus();
}

QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField)
{
    cdsMain->close();
    QStringList& lines = query->sql();
    lines.clear();
    // The lines are "SELECT * FROM (", the caller's SQL as one element, ")", the WHERE marker and
    // the ORDER BY marker, plus an ORDER BY line when OrderField is given.
    lines << QStringLiteral("SELECT * FROM (") << SQL << QStringLiteral(")") << WhereMarker
          << OrderByMarker;
    const QString order = OrderField.trimmed();
    if (!order.isEmpty())
        lines << QLatin1String("ORDER BY ") + quoteIdentifier(order);
    cdsMain->open();
    cdsMainAfterOpen();
    goToRow(0);

    if (Style == pgWordSearch) {
        setToolButtonVisible(B_Localiza, true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        const QStringList fields = cdsMain->fieldNames();
        ComboBox1->addItems(fields);
        int rowid = -1;
        for (int i = 0; i < int(fields.size()); ++i)
            if (fields.at(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        // The 1-based DefaultField 2 selects item 1; 0, or a value past the end, leaves no column
        // chosen.
        ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        // With fields ROWID, CODIGO, NOME and DefaultField 3, NOME is chosen. Removing ROWID at 0
        // shifts NOME to item 1, and it stays current. DefaultField 1 would pick ROWID, so the
        // list ends with nothing chosen.
        if (rowid >= 0) {
            // ResultField and DefaultField count the ROWID column; the list does not show it.
            const bool rowidSelected = ComboBox1->currentIndex() == rowid;
            ComboBox1->removeItem(rowid);
            if (rowidSelected)
                ComboBox1->setCurrentIndex(-1);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
        // Tag tells FormShow where to put focus when exec shows the dialog.
        Tag = 1;
    } else {
        setToolButtonVisible(B_Localiza, false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    QVariant result;
    if (exec() == QDialog::Accepted) {
        const int row = currentRow();
        const int fieldCount = int(cdsMain->fieldNames().size());
        // ResultField is checked only on confirm and counts every field, ROWID included: 4 on a
        // three-field query throws DataError.
        if (ResultField < 1 || ResultField > fieldCount)
            throw data::DataError(QStringLiteral("Resultado da pesquisa: o campo %1 não existe (a consulta tem %2 campos)")
                                      .arg(ResultField)
                                      .arg(fieldCount));
        // Confirming an empty grid gives -1 here, so the result stays a null QVariant.
        if (row >= 0)
            result = cdsMain->value(row, ResultField - 1);
    }
    // Closed after the read, so no rows stay open between lookups.
    cdsMain->close();
    return result;
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    {
        // The hourglass scope ends before settleSearchResult, so the cursor is back before the
        // dialog is accepted or the search ends.
        HourglassCursor wait;
        writeSearchCondition();
        reopen();
    }
    settleSearchResult();
}

void TF_PesquisaGlobal7::DBGrid1DblClick()
{
    B_OKClick();
}

// The title index is taken as the field index, the same mapping cdsMainAfterOpen uses for hiding;
// clicks outside the field list are ignored. Each click orders ascending by that column, replacing
// any earlier order.
void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    const QStringList fields = cdsMain->fieldNames();
    if (column < 0 || column >= int(fields.size()))
        return;
    HourglassCursor wait;
    applyOrder(query->sql(), fields.at(column));
    reopen();
}

// With the search bar shown, focus goes to the word with its text selected, so typing replaces the
// last search; otherwise the grid takes focus.
void TF_PesquisaGlobal7::FormShow()
{
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

// ROWID is matched in any case. A column fitted to 450 pixels is cut back to MaxColumnWidth, 300.
void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    const QStringList fields = cdsMain->fieldNames();
    for (int i = 0; i < int(fields.size()); ++i)
        DBGrid1->setColumnHidden(i, fields.at(i).toUpper() == QLatin1String("ROWID"));
    // Each column as wide as its title and values, so neither is cut; a very
    // long column stops at a width that leaves room for the others.
    DBGrid1->resizeColumnsToContents();
    for (int i = 0; i < int(fields.size()); ++i)
        if (DBGrid1->columnWidth(i) > MaxColumnWidth)
            DBGrid1->setColumnWidth(i, MaxColumnWidth);
}

// The base class shows the dialog first; only then is focus placed.
void TF_PesquisaGlobal7::showEvent(QShowEvent* event)
{
    LookupForm::showEvent(event);
    ui::guarded(this, [this] { FormShow(); });
}

} // namespace kavro::lookup

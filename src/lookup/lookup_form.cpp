/*
 * Implements the behaviour both lookup dialogs share. The constructor builds the query, dataset
 * and data source chain. A subclass then calls createCommonControls, lays the widgets out and
 * calls wireCommonControls, which connects to grid()'s selection model and so needs the grid to
 * have its model already. A search runs writeSearchCondition, reopen and settleSearchResult in
 * turn, chained by the subclass's B_LocalizaClick. Keys are dispatched by keyPressEvent and by an
 * event filter on the search box rather than by the actions' shortcuts, and the dataset's cursor
 * is kept on the grid's current row.
 */
#include "lookup/lookup_form.h"

#include "platform/data/client_dataset.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/silent_abort.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace kavro::lookup {
namespace {

// The main Return key and the keypad Enter both count.
bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The buttons show only text and never take focus, so a click leaves focus in the search box or
// grid where the user was.
QToolButton* toolButton(QToolBar* bar, const QString& objectName, const QString& caption)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

QAction* menuItem(QMenu* menu, const QString& objectName, const QString& caption,
                  const QKeySequence& shortcut)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(objectName);
    // The menus show their keys; the form dispatches the keys itself so that
    // Enter in the search box and Enter elsewhere never compete.
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

} // namespace

// Qt stacks override cursors, so each set here is undone by exactly one restore in the destructor,
// nested scopes included.
HourglassCursor::HourglassCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

// query is built in the initializer list because the body hands it to cdsMain as provider; cdsMain
// and DataSource1 are children of the form.
LookupForm::LookupForm(data::Connection* connection, QWidget* parent)
    : QDialog(parent)
    , query(std::make_unique<data::Query>(connection))
{
    ui::installQtTranslations(); // the search box's context menu reads in Portuguese
    cdsMain = new data::ClientDataSet(this);
    cdsMain->setObjectName(QStringLiteral("cdsMain"));
    cdsMain->setProvider(query.get());
    DataSource1 = new data::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(cdsMain);
}

LookupForm::~LookupForm()
{
    // The dataset (a child, freed after this body) must not outlive its link
    // to the query, which is freed with the form's members.
    cdsMain->close();
    cdsMain->setProvider(static_cast<data::Query*>(nullptr));
}

// The dataset is closed first so no rows from the previous connection stay open.
void LookupForm::setConnection(data::Connection* connection)
{
    cdsMain->close();
    query->setConnection(connection);
}

void LookupForm::createCommonControls()
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setContextMenuPolicy(Qt::CustomContextMenu);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(37);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    B_OK = toolButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = toolButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = toolButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Disabled while the search word is empty; Word_SearchChange turns it on once text is typed.
    B_Localiza->setEnabled(false);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    // The order of operatorNames counts: Open picks the default operator by its 1-based position
    // in this list.
    ComboBox2->addItems(operatorNames());
    Word_Search = new QLineEdit(this);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), this);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Maiúsculas is checked from the start, the same mode caseMode falls back to.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), this);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), this);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"),
                          QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    // Localizar1 also shows Return: keyPressEvent sends Enter to OK1, while the filter on
    // Word_Search sends it to Localizar1 instead.
    OK1 = menuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = menuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                        QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                          QKeySequence(Qt::Key_Return));
}

void LookupForm::wireCommonControls()
{
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, RadioMinuscula);
    setTabOrder(RadioMinuscula, RadioIdentico);

    using ui::guardedSlot;
    connect(B_OK, &QToolButton::clicked, this, guardedSlot(this, &LookupForm::B_OKClick));
    connect(B_Cancela, &QToolButton::clicked, this, guardedSlot(this, &LookupForm::B_CancelaClick));
    connect(B_Localiza, &QToolButton::clicked, this, guardedSlot(this, &LookupForm::B_LocalizaClick));
    connect(Pesquisar1, &QAction::triggered, this, guardedSlot(this, &LookupForm::Pesquisar1Click));
    connect(OK1, &QAction::triggered, this, guardedSlot(this, &LookupForm::OK1Click));
    connect(Cancela1, &QAction::triggered, this, guardedSlot(this, &LookupForm::Cancela1Click));
    connect(Localizar1, &QAction::triggered, this, guardedSlot(this, &LookupForm::Localizar1Click));
    connect(Word_Search, &QLineEdit::textChanged, this, guardedSlot(this, &LookupForm::Word_SearchChange));
    // The filter sees Enter in the search box before the line edit or the dialog does, and
    // eventFilter consumes it there.
    Word_Search->installEventFilter(this);

    // A right-click on the form or on the grid opens PopupMenu1; one on the search box opens
    // PopupMenu2.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports its context-menu point in viewport coordinates, hence the mapping
    // through the grid's viewport.
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(grid()->viewport()->mapToGlobal(at)); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    // The dataset follows the row the user stands on, so edits and answers
    // always concern the row the grid shows as current.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { syncCursorToGrid(); });
}

void LookupForm::B_OKClick()
{
    accept();
}

void LookupForm::B_CancelaClick()
{
    reject();
}

void LookupForm::Pesquisar1Click()
{
    // A shortcut searches even while the button is disabled (empty word).
    B_LocalizaClick();
}

void LookupForm::OK1Click()
{
    B_OKClick();
}

void LookupForm::Cancela1Click()
{
    B_CancelaClick();
}

// After the search, focus moves to the grid, so a following Enter no longer goes through the
// search box's filter.
void LookupForm::Localizar1Click()
{
    B_LocalizaClick();
    grid()->setFocus(Qt::ShortcutFocusReason);
}

// Only the button follows the word; F3 through Pesquisar1 stays available with an empty word.
void LookupForm::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void LookupForm::Word_SearchKeyDown(QKeyEvent* event)
{
    // Enter in the search box belongs to the search, never to OK.
    if (isEnter(event))
        ui::guarded(this, [this] { Localizar1Click(); });
}

// Gives -1 when the dataset is closed or has no rows. With rows but no valid current index it
// gives 0, the row reopen and goToRow leave the grid on.
int LookupForm::currentRow() const
{
    if (!cdsMain->active() || cdsMain->recordCount() == 0)
        return -1;
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? current.row() : 0;
}

// Maiúsculas is the answer when neither of the other two radios is checked.
CaseMode LookupForm::caseMode() const
{
    if (RadioMinuscula->isChecked())
        return CaseMode::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseMode::Identico;
    return CaseMode::Maiusculas;
}

// The statement in query->sql() is edited in place; it must still hold both marker lines or
// applySearch throws.
void LookupForm::writeSearchCondition()
{
    applySearch(query->sql(), searchCondition(ComboBox1->currentText(), ComboBox2->currentText(),
                                              Word_Search->text(), caseMode()));
}

// Closing and opening runs the rewritten statement again. afterReopen lets the subclass refit its
// columns before the grid is put on row 0.
void LookupForm::reopen()
{
    cdsMain->close();
    cdsMain->open();
    afterReopen();
    goToRow(0);
}

// A closed or empty result leaves the dialog open. Exactly one row is confirmed at once through
// B_OKClick. With two or more rows the grid goes to row 0 and ui::abortSilently is called.
void LookupForm::settleSearchResult()
{
    if (!cdsMain->active() || cdsMain->recordCount() == 0)
        return;
    if (cdsMain->recordCount() >= 2) {
        goToRow(0);
        ui::abortSilently();
    }
    B_OKClick();
}

// No model or an out-of-range row changes nothing. The current column is kept when it exists and
// is visible; otherwise the first visible one is taken. With 3 columns and column 0 hidden, the
// loop stops at 1. The loop never passes the last column, so the index stays inside the model.
void LookupForm::goToRow(int row)
{
    QTableView* view = grid();
    QAbstractItemModel* model = view->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    if (column >= model->columnCount() || view->isColumnHidden(column)) {
        column = 0;
        while (column < model->columnCount() - 1 && view->isColumnHidden(column))
            ++column;
    }
    view->setCurrentIndex(model->index(row, column));
    // Called directly because setCurrentIndex on a row that is already current emits no
    // currentRowChanged.
    syncCursorToGrid();
}

// A widget placed in a QToolBar is shown or hidden only through the QAction that addWidget created
// for it, not through the widget's own setVisible.
void LookupForm::setToolButtonVisible(QToolButton* button, bool visible)
{
    for (QAction* action : ToolBar1->actions())
        if (ToolBar1->widgetForAction(action) == button)
            action->setVisible(visible);
}

// The dataset is moved only when its row differs from the grid's.
void LookupForm::syncCursorToGrid()
{
    const int row = currentRow();
    if (row >= 0 && cdsMain->row() != row)
        cdsMain->moveTo(row);
}

// Only unmodified keys are taken; the keypad flag is ignored. Enter, Escape and F3 return without
// reaching QDialog's own handling, which would otherwise fire the default button or reject. F3
// does nothing while Pesquisar1 is disabled. Every other key, or one with Ctrl, Shift or Alt, goes
// to QDialog.
void LookupForm::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter carries the keypad modifier; it is still a plain Enter.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (isEnter(event) && plain) {
        OK1->trigger();
        return;
    }
    if (event->key() == Qt::Key_Escape && plain) {
        Cancela1->trigger();
        return;
    }
    if (event->key() == Qt::Key_F3 && plain) {
        if (Pesquisar1->isEnabled())
            Pesquisar1->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Any Enter in the search box is consumed here whatever its modifiers, so the line edit never sees
// it and the dialog never treats it as OK.
bool LookupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            Word_SearchKeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kavro::lookup

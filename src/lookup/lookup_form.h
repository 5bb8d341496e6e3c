#pragma once

#include "lookup/lookup_sql.h"
#include "lookup/pg_style.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;
class QTableView;
class QToolButton;

namespace kavro::data {
class ClientDataSet;
class Connection;
class DataSource;
class Query;
} // namespace kavro::data

namespace kavro::lookup {

// What both lookup dialogs share: the query / dataset / data source chain over
// the session's main connection, the toolbar, the search controls, the two
// context menus and the keys that drive them.
class LookupForm : public QDialog {
    Q_OBJECT

public:
    ~LookupForm() override;

    // The connection the lookups run on (the session's main connection).
    void setConnection(data::Connection* connection);

    // Mode flag read when the form shows: 1 with the search bar, 0 without.
    int Tag = 0;

    std::unique_ptr<data::Query> query;
    data::ClientDataSet* cdsMain = nullptr;
    data::DataSource* DataSource1 = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;

    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;

    void B_OKClick();
    void B_CancelaClick();
    virtual void B_LocalizaClick() = 0;
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Localizar1Click();
    void Word_SearchChange();

    // The predicate of a search (see the free function of the same name).
    static QString Predicado(const QString& operador, const QString& valor)
    {
        return lookup::Predicado(operador, valor);
    }

    // The grid the dialog shows its rows in.
    virtual QTableView* grid() const = 0;

    // The row the user stands on, -1 when the grid is empty.
    int currentRow() const;

protected:
    explicit LookupForm(data::Connection* connection, QWidget* parent);

    // Builds the toolbar, the search controls and the menus (not their layout).
    void createCommonControls();
    // Sets the search bar's tab order, connects the handlers of the common controls
    // and installs the key handling.
    void wireCommonControls();

    CaseMode caseMode() const;

    // Search steps shared by both dialogs: the condition line after the WHERE
    // marker, from the column, operator, word and case mode the user chose.
    void writeSearchCondition();

    // Closes and reopens the rows; the grid then stands on the first row.
    void reopen();
    virtual void afterReopen() {}

    // After a search: one row closes the dialog with it; two or more put the
    // grid on the first row and end the search silently.
    void settleSearchResult();

    void goToRow(int row);

    // A toolbar button is shown or hidden through its place in the toolbar.
    void setToolButtonVisible(QToolButton* button, bool visible);

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Word_SearchKeyDown(QKeyEvent* event);
    void syncCursorToGrid();
};

// Sets the hourglass for a scope, whatever way the scope ends.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

} // namespace kavro::lookup

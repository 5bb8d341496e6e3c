#pragma once

#include "platform/data/connection.h"

#include <QDialog>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QAbstractItemView;
class QTableView;

namespace kavro::lookup::test {

// A small SQLite file with one table of customers:
//   CODIGO NOME               CIDADE        ATIVO
//   1      Frigorifico Abc    Goiania       1
//   2      abc Carnes         Cuiaba        1
//   3      D'Avila Bovinos    Campo Grande  0
//   4      Zeta Alimentos     (null)        0
//   5      Abcd Exportacao    Barretos      1
class LookupDatabase {
public:
    LookupDatabase();
    data::Connection& connection() { return *connection_; }
    // Rows of CLIENTE now (proves the table survived an attempted injection).
    int clienteCount();

private:
    QTemporaryDir dir_;
    std::unique_ptr<data::Connection> connection_;
};

// Runs inside's checks once the dialog's modal loop is running; a dialog the
// checks leave open is cancelled so a failed check never hangs the run.
void insideModal(QDialog* dialog, std::function<void()> inside);

// Clicks the check box of a cell of a check-box column.
void clickCheckBox(QTableView* view, int row, int column);

// Double-clicks a cell.
void doubleClickCell(QAbstractItemView* view, int row, int column);

} // namespace kavro::lookup::test

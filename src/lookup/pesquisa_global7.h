#pragma once

#include "lookup/lookup_form.h"

#include <QVariant>

class QFrame;

namespace kavro::lookup {

// The suite's generic lookup: shows the rows of any SELECT statement, lets the
// user narrow them by a search on one column and order them by a column title
// (each time on the server), and returns one field of the confirmed row.
class TF_PesquisaGlobal7 : public LookupForm {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7(data::Connection* connection = nullptr, QWidget* parent = nullptr);

    // Shows the rows of SQL modally. ResultField, DefaultField and
    // DefaultOperator are 1-based; OrderField names the initial order column.
    // Returns the ResultField-th field of the confirmed row, null on cancel.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField);

    // The widest a column gets when fitted to its contents.
    static constexpr int MaxColumnWidth = 300;

    QFrame* Panel1 = nullptr;
    QTableView* DBGrid1 = nullptr;

    void B_LocalizaClick() override;
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void FormShow();
    void cdsMainAfterOpen();

    QTableView* grid() const override { return DBGrid1; }

protected:
    void showEvent(QShowEvent* event) override;
    void afterReopen() override { cdsMainAfterOpen(); }
};

} // namespace kavro::lookup

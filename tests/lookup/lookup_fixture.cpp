/*
 * Builds the lookup tests' shared fixture: a throwaway SQLite file seeded with five CLIENTE rows
 * and reached through a data::Connection, plus helpers that drive Qt views and modal dialogs with
 * synthetic input. The file lives in the fixture's temporary directory, so it disappears with the
 * fixture, and clienteCount reads the table back over the same connection. insideModal must be
 * called before the dialog's blocking open, because its callback runs only once the event loop is
 * turning inside that dialog.
 */
#include "lookup_fixture.h"

#include "platform/data/query.h"

#include <QFile>
#include <sqlite3.h>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace kavro::lookup::test {

// The header declares dir_ before connection_, so the temporary directory exists before the body
// builds a path in it, and the connection is destroyed before the directory is.
LookupDatabase::LookupDatabase()
    : connection_(std::make_unique<data::Connection>())
{
    const QString path = dir_.filePath(QStringLiteral("lookup.db"));
    QFile file(path);
    file.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
    file.close();
    // The path goes into the connection's Database parameter before open(), which is the call that
    // uses it.
    connection_->params().setValue(QStringLiteral("Database"), path);
    connection_->open();
    // The module runs no DDL; the fixture's table is made on the file itself.
    sqlite3_exec(connection_->sqliteHandle(),
                 "CREATE TABLE CLIENTE (CODIGO NUMBER(6), NOME VARCHAR2(60), CIDADE VARCHAR2(40), ATIVO NUMBER(1))",
                 nullptr, nullptr, nullptr);
    // Each string is the VALUES list of one INSERT. The doubled quote in the third row is SQL's
    // escape, so the stored name is D'Avila Bovinos, and the fourth row's CIDADE is a real NULL.
    const char* rows[] = {
        "1, 'Frigorifico Abc', 'Goiania', 1",
        "2, 'abc Carnes', 'Cuiaba', 1",
        "3, 'D''Avila Bovinos', 'Campo Grande', 0",
        "4, 'Zeta Alimentos', NULL, 0",
        "5, 'Abcd Exportacao', 'Barretos', 1",
    };
    for (const char* row : rows)
        connection_->execSQL(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, CIDADE, ATIVO) VALUES (%1)")
                                 .arg(QLatin1String(row)));
}

int LookupDatabase::clienteCount()
{
    // A fresh Query on the fixture's own connection, so a test can confirm after a lookup that
    // CLIENTE still holds its five rows.
    data::Query q(connection_.get());
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM CLIENTE"));
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger();
}

void insideModal(QDialog* dialog, std::function<void()> inside)
{
    // A zero-delay timer parented to the dialog fires on the first pass of the event loop. That
    // pass is the dialog's own modal loop when the caller opens the dialog right after this call,
    // and the timer is discarded with the dialog if it never fires.
    QTimer::singleShot(0, dialog, [dialog, inside = std::move(inside)] {
        inside();
        // A failed QVERIFY returns from inside early, which can leave the dialog up; reject ends
        // the modal loop so Open returns.
        if (dialog->isVisible())
            dialog->reject();
    });
}

void clickCheckBox(QTableView* view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    // Rebuilds the style option a check-box cell is painted with, so the style can report where it
    // draws the indicator inside the cell.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    // The option declares both a check indicator and display text so the style places the
    // indicator as it does for a cell that has both.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    // Clicks the centre of the indicator rather than of the cell, since a click elsewhere in the
    // cell need not toggle the check.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

void doubleClickCell(QAbstractItemView* view, int row, int column)
{
    // The cell's centre in viewport coordinates, the widget that receives the mouse events.
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    // A double click is a click followed by a double-click event.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace kavro::lookup::test

// The single-selection lookup over a real SQLite file, driven with keys and clicks.
#include "lookup/lookup_dialogs.h"
#include "lookup/pesquisa_global7.h"
#include "lookup/pesquisa_global7_report.h"
#include "lookup_fixture.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_error.h"
#include "platform/data/query.h"
#include "platform/ui/message_boxes.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace kavro;
using namespace kavro::lookup;
using namespace kavro::lookup::test;

namespace {

// The three-column statement most tests open; the dialog wraps it in SELECT * FROM ( ... ) with
// marker lines, as shown further down.
const QString Clientes = QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM CLIENTE");

void clickTitle(QTableView* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // The centre of the section in header-viewport coordinates; sectionViewportPosition accounts
    // for horizontal scrolling.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

int linesContaining(const QStringList& lines, const QString& text)
{
    // Counts lines, not occurrences, so a line that was added twice shows up as 2.
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

QVariant cell(TF_PesquisaGlobal7* dlg, int row, const QString& field)
{
    return dlg->cdsMain->value(row, dlg->cdsMain->fieldIndex(field));
}

} // namespace

// Same per-test fixture as the multi-selection tests, but with the single-selection dialog.
class SingleLookupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LookupDatabase> db;
    std::unique_ptr<ui::RecordingMessageBoxes> boxes;
    std::unique_ptr<TF_PesquisaGlobal7> dlg;

    void search(const QString& word)
    {
        // Clears, types and presses Return, the way a user runs a search.
        dlg->Word_Search->clear();
        QTest::keyClicks(dlg->Word_Search, word);
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
    }

private slots:
    void init()
    {
        db = std::make_unique<LookupDatabase>();
        boxes = std::make_unique<ui::RecordingMessageBoxes>();
        dlg = std::make_unique<TF_PesquisaGlobal7>(&db->connection());
    }
    void cleanup()
    {
        dlg.reset();
        boxes.reset();
        db.reset();
    }

    void singleModeShowsOnlyTheGridAndStillOrders()
    {
        insideModal(dlg.get(), [this] {
            // pgSingle hides the search panel, puts focus on the grid and ignores F3, but a title
            // click still orders the rows.
            QVERIFY(dlg->Panel1->isHidden());
            QVERIFY(!dlg->B_Localiza->isVisible());
            QCOMPARE(dlg->focusWidget(), dlg->DBGrid1);
            QCOMPARE(dlg->query->sqlCount(), 5);
            const QStringList before = dlg->query->sql();
            QTest::keyClick(dlg->DBGrid1, Qt::Key_F3);
            QCOMPARE(dlg->query->sql(), before);
            clickTitle(dlg->DBGrid1, 1);
            QCOMPARE(dlg->query->sql().last(), QStringLiteral("ORDER BY \"NOME\""));
            // Ordering by NOME puts Abcd Exportacao (CODIGO 5) first, because under SQLite's
            // default binary collation the lower-case abc Carnes sorts after capitalised names.
            // Return then answers field 1, which is CODIGO.
            QCOMPARE(cell(dlg.get(), 0, "NOME").toString(), QStringLiteral("Abcd Exportacao"));
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
        });
        const QVariant result = dlg->Open(Clientes, 1, 1, 1, pgSingle, QString());
        QCOMPARE(result.toInt(), 5);
        // Open closes the dataset before it returns.
        QVERIFY(!dlg->cdsMain->active());
    }

    void gridFitsItsColumnsAndMarksTheCurrentRow()
    {
        // Titles and values read whole on one line; the narrow column left of
        // the rows marks the current one instead of numbering them.
        auto darkPixels = [](const QImage& image, const QRect& rect) {
            int n = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Counts pixels whose three channels are all below 80.
                    n += c.red() < 80 && c.green() < 80 && c.blue() < 80;
                }
            return n;
        };
        insideModal(dlg.get(), [this, darkPixels] {
            QTableView* grid = dlg->DBGrid1;
            QVERIFY(!grid->wordWrap());
            const QFontMetrics values(grid->font());
            const QFontMetrics titles(grid->horizontalHeader()->font());
            for (int c = 0; c < 3; ++c) {
                const QString field = dlg->cdsMain->fieldNames().at(c);
                int widest = titles.horizontalAdvance(field);
                for (int row = 0; row < dlg->cdsMain->recordCount(); ++row)
                    widest = std::max(widest, values.horizontalAdvance(cell(dlg.get(), row, field).toString()));
                // Each column must be wider than its widest title or value, so nothing is cut off.
                QVERIFY2(grid->columnWidth(c) > widest, qPrintable(field));
            }
            QHeaderView* marks = grid->verticalHeader();
            // The vertical header stays narrow and marks only the current row; the mark moves to
            // row 1 after Key_Down.
            QVERIFY(marks->width() < 20);
            QCOMPARE(grid->rowHeight(0), grid->rowHeight(1));
            auto section = [marks](int row) {
                // Inset 2 pixels so section borders are not counted as the mark.
                return QRect(2, marks->sectionViewportPosition(row) + 2, marks->width() - 4,
                             marks->sectionSize(row) - 4);
            };
            QImage image = marks->viewport()->grab().toImage();
            QVERIFY(darkPixels(image, section(0)) > 0);
            QCOMPARE(darkPixels(image, section(1)), 0);
            QTest::keyClick(grid, Qt::Key_Down);
            image = marks->viewport()->grab().toImage();
            QCOMPARE(darkPixels(image, section(0)), 0);
            QVERIFY(darkPixels(image, section(1)) > 0);
            dlg->B_Cancela->click();
        });
        dlg->Open(QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM CLIENTE ORDER BY CODIGO"), 1, 1, 1, pgSingle,
                  QString());
    }

    void statementHasFiveLinesOrSixWithTheTrimmedOrder()
    {
        insideModal(dlg.get(), [this] {
            const QStringList expected{QStringLiteral("SELECT * FROM ("), Clientes, QStringLiteral(")"),
                                       WhereMarker, OrderByMarker, QStringLiteral("ORDER BY \"NOME\"")};
            QCOMPARE(dlg->query->sql(), expected);
            QCOMPARE(cell(dlg.get(), 1, "NOME").toString(), QStringLiteral("D'Avila Bovinos"));
            doubleClickCell(dlg->DBGrid1, 1, 1);
        });
        QCOMPARE(dlg->Open(Clientes, 2, 1, 1, pgSingle, QStringLiteral(" NOME ")).toString(),
                 QStringLiteral("D'Avila Bovinos"));

        insideModal(dlg.get(), [this] {
            // The next Open, given no order field, is back to five lines, so no order line from
            // the previous Open carries over.
            QCOMPARE(dlg->query->sqlCount(), 5);
            dlg->B_OK->click();
        });
        // OK without moving answers row 0 in the statement's own order: CODIGO 1.
        QCOMPARE(dlg->Open(Clientes, 1, 1, 1, pgSingle, QString()).toInt(), 1);
    }

    void rowidIsHiddenAfterEveryOpenButStillCounted()
    {
        insideModal(dlg.get(), [this] {
            QVERIFY(dlg->DBGrid1->isColumnHidden(0));
            // ROWID takes part in the field numbering but is hidden and is not offered for search.
            // Default field 3 is NOME and operator 3 is Contendo, and the search for abc finds
            // three rows whatever their case.
            QCOMPARE(dlg->ComboBox1->count(), 2);
            QCOMPARE(dlg->ComboBox1->itemText(0), QStringLiteral("CODIGO"));
            QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("NOME"));
            QCOMPARE(dlg->ComboBox2->currentText(), QStringLiteral("Contendo"));
            search(QStringLiteral("abc"));
            QCOMPARE(dlg->cdsMain->recordCount(), 3);
            QVERIFY(dlg->DBGrid1->isColumnHidden(0));
            clickTitle(dlg->DBGrid1, 2);
            QVERIFY(dlg->DBGrid1->isColumnHidden(0));
            QVERIFY(!dlg->DBGrid1->isColumnHidden(1));
            dlg->B_OK->click();
        });
        // Result field 2 and default field 3 count the ROWID column.
        const QVariant result = dlg->Open(QStringLiteral("SELECT ROWID, CODIGO, NOME FROM CLIENTE"), 2, 3, 3,
                                          pgWordSearch, QString());
        // The click on the NOME title puts Abcd Exportacao first, and result field 2 (CODIGO)
        // gives 5.
        QCOMPARE(result.toInt(), 5);
    }

    void defaultFieldOnRowidSelectsNoColumnAndTheSearchFailsInTheErrorBox()
    {
        insideModal(dlg.get(), [this] {
            // Default field 1 is the ROWID column, which has no combo entry, so nothing is
            // selected. The search then fails in an error box, the dialog stays up and the dataset
            // stays closed.
            QCOMPARE(dlg->ComboBox1->currentIndex(), -1);
            search(QStringLiteral("x"));
            QCOMPARE(boxes->shown.size(), 1);
            QCOMPARE(boxes->shown.first().kind, ui::ShownMessage::Error);
            QVERIFY(dlg->isVisible());
            QVERIFY(!dlg->cdsMain->active());
        });
        QVERIFY(dlg->Open(QStringLiteral("SELECT ROWID, CODIGO, NOME FROM CLIENTE"), 2, 1, 1, pgWordSearch,
                          QString())
                    .isNull());
    }

    void upperCaseIniciadoTrimsAndFoldsAndTwoRowsStayOnTheFirst()
    {
        insideModal(dlg.get(), [this] {
            QCOMPARE(dlg->focusWidget(), dlg->Word_Search);
            search(QStringLiteral("  abc "));
            const QStringList lines = dlg->query->sql();
            // Operator 1 is Iniciado on NOME, folded to upper case. It matches Abcd Exportacao and
            // abc Carnes; two rows keep the dialog open with focus in the search box, and Esc
            // there cancels.
            QCOMPARE(lines.at(lines.indexOf(WhereMarker) + 1),
                     QStringLiteral("WHERE Upper(\"NOME\") LIKE 'ABC%' "));
            QCOMPARE(dlg->cdsMain->recordCount(), 2);
            QVERIFY(dlg->isVisible());
            QCOMPARE(dlg->currentRow(), 0);
            QCOMPARE(dlg->focusWidget(), dlg->Word_Search);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Escape);
        });
        QVERIFY(dlg->Open(Clientes, 1, 2, 1, pgWordSearch, QString()).isNull());
    }

    void aWordWithAQuoteFindsItsRowAndOneRowClosesWithIt()
    {
        insideModal(dlg.get(), [this] { search(QStringLiteral("d'avila")); });
        // Contendo on d'avila finds one row, which closes the dialog with that row; result field 1
        // gives CODIGO 3.
        QCOMPARE(dlg->Open(Clientes, 1, 2, 3, pgWordSearch, QString()).toInt(), 3);
    }

    void enterInAnEmptySearchBoxStillSearches_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("rows");
        // Default field 3 is CIDADE: LIKE '%' matches the four non-null cities, and = '' matches
        // none. With no rows, focus moves to the grid.
        QTest::newRow("Iniciado matches every non-null value") << 1 << 4;
        QTest::newRow("= matches nothing") << 4 << 0;
    }
    void enterInAnEmptySearchBoxStillSearches()
    {
        QFETCH(int, op);
        QFETCH(int, rows);
        insideModal(dlg.get(), [this, rows] {
            search(QString());
            QVERIFY(!dlg->B_Localiza->isEnabled());
            QCOMPARE(dlg->cdsMain->recordCount(), rows);
            QCOMPARE(dlg->focusWidget(), rows == 0 ? static_cast<QWidget*>(dlg->DBGrid1)
                                                   : static_cast<QWidget*>(dlg->Word_Search));
        });
        dlg->Open(Clientes, 1, 3, op, pgWordSearch, QString());
    }

    void searchesAndTitleClicksKeepEachOthersLines()
    {
        insideModal(dlg.get(), [this] {
            search(QStringLiteral("a"));
            search(QStringLiteral("o"));
            // The second search replaced the first WHERE line instead of adding one, and the title
            // click that follows keeps it.
            QCOMPARE(linesContaining(dlg->query->sql(), WhereMarker), 1);
            QCOMPARE(linesContaining(dlg->query->sql(), QStringLiteral("WHERE Upper")), 1);
            clickTitle(dlg->DBGrid1, 1);
            QCOMPARE(linesContaining(dlg->query->sql(), QStringLiteral("LIKE '%O%'")), 1);
            QCOMPARE(cell(dlg.get(), 0, "NOME").toString(), QStringLiteral("Abcd Exportacao"));
            // F3 searches again with the same word; the order stays.
            QTest::keyClick(dlg->DBGrid1, Qt::Key_F3);
            QCOMPARE(dlg->query->sql().last(), QStringLiteral("ORDER BY \"NOME\""));
            QCOMPARE(linesContaining(dlg->query->sql(), OrderByMarker), 1);
            QCOMPARE(cell(dlg.get(), 0, "NOME").toString(), QStringLiteral("Abcd Exportacao"));
            // Four names contain an O once folded to upper case; abc Carnes does not.
            QCOMPARE(dlg->cdsMain->recordCount(), 4);
        });
        dlg->Open(Clientes, 1, 2, 3, pgWordSearch, QString());
    }

    void cancelEscCloseAndOkOnAnEmptyGridReturnNull_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("sql");
        QTest::newRow("cancel button") << "cancel" << Clientes;
        QTest::newRow("Esc") << "esc" << Clientes;
        QTest::newRow("window closed") << "close" << Clientes;
        // OK on a grid with no rows gives null, just as cancelling does.
        QTest::newRow("OK on an empty grid") << "ok" << (Clientes + " WHERE 1 = 0");
    }
    void cancelEscCloseAndOkOnAnEmptyGridReturnNull()
    {
        QFETCH(QString, how);
        QFETCH(QString, sql);
        insideModal(dlg.get(), [this, how] {
            if (how == "cancel")
                dlg->B_Cancela->click();
            else if (how == "esc")
                QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
            else if (how == "close")
                dlg->close();
            else
                dlg->B_OK->click();
            QVERIFY(!dlg->isVisible());
        });
        QVERIFY(dlg->Open(sql, 1, 1, 1, pgSingle, QString()).isNull());
    }

    void anOutOfRangeResultFieldReachesTheCaller()
    {
        insideModal(dlg.get(), [this] { dlg->B_OK->click(); });
        // Result field 4 is past the three columns: the DataError leaves Open and reaches the
        // caller.
        QVERIFY_THROWS_EXCEPTION(data::DataError, dlg->Open(Clientes, 4, 1, 1, pgSingle, QString()));
        QVERIFY(dlg->cdsMain->active()); // until the next Open closes it
    }

    void injectedOrderFieldOrTitleRunsNoExtraSql()
    {
        // The whole order field stays one quoted name: the database reports an unknown
        // column, not a second statement it refused to run.
        try {
            dlg->Open(Clientes, 1, 1, 1, pgSingle, QStringLiteral("NOME\"; DROP TABLE CLIENTE; --"));
            QFAIL("an order field naming no column must fail");
        } catch (const data::DataError& e) {
            // The error must name the whole order field as one unknown column.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("ORA-00904: \"NOME\"; DROP TABLE")), e.what());
        }
        QCOMPARE(db->clienteCount(), 5);

        // A column whose title carries SQL orders by that column and nothing else.
        insideModal(dlg.get(), [this] {
            clickTitle(dlg->DBGrid1, 0);
            QVERIFY(boxes->shown.isEmpty());
            QCOMPARE(dlg->cdsMain->recordCount(), 5);
            // The title's quotes are doubled inside the quoted name. Result field 2 is CODIGO, and
            // the NOME-ordered top row, Abcd Exportacao, answers 5.
            QCOMPARE(dlg->query->sql().last(), QStringLiteral("ORDER BY \"X\"\"; DROP TABLE CLIENTE; --\""));
            dlg->B_OK->click();
        });
        QCOMPARE(dlg->Open(QStringLiteral("SELECT NOME AS \"X\"\"; DROP TABLE CLIENTE; --\", CODIGO FROM CLIENTE"),
                           2, 1, 1, pgSingle, QString())
                     .toInt(),
                 5);
        QCOMPARE(db->clienteCount(), 5);
    }

    void startUpCreatesBothDialogsHiddenAndLibExitFreesThemOnce()
    {
        QWidget owner;
        // Creates the two global dialogs as hidden children of owner.
        createLookupDialogs(&owner, &db->connection());
        QVERIFY(F_PesquisaGlobal7 && F_PesquisaGlobal7Report);
        QCOMPARE(F_PesquisaGlobal7->parentWidget(), &owner);
        QVERIFY(!F_PesquisaGlobal7->isVisible() && !F_PesquisaGlobal7Report->isVisible());
        insideModal(F_PesquisaGlobal7, [] { F_PesquisaGlobal7->B_OK->click(); });
        // Without any ordering, row 0 is the first inserted customer, and result field 2 gives its
        // NOME.
        QCOMPARE(F_PesquisaGlobal7->Open(Clientes, 2, 1, 1, pgSingle, QString()).toString(),
                 QStringLiteral("Frigorifico Abc"));
        // Clears both globals and leaves owner with no dialog children; the second call, made when
        // both are already null, is expected to return normally.
        freeLookupDialogs();
        QVERIFY(!F_PesquisaGlobal7 && !F_PesquisaGlobal7Report);
        QVERIFY(owner.findChildren<QDialog*>().isEmpty());
        freeLookupDialogs();
    }
};

int runSingleLookupTest(int argc, char** argv)
{
    // Runs every private slot of the class; the return value is its failure count.
    SingleLookupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_lookup_test.moc"

// The multi-selection lookup over a real SQLite file: marks, the active/inactive
// filter, row colours, column widths and the guard of Open.
#include "lookup/bound_columns_model.h"
#include "lookup/pesquisa_global7_report.h"
#include "lookup_fixture.h"

#include "platform/data/client_dataset.h"
#include "platform/data/query.h"
#include "platform/ui/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kavro;
using namespace kavro::lookup;
using namespace kavro::lookup::test;

namespace {

// A constant 0 in the leading SEL column gives each row a mark to toggle. The tests expect the
// answer to come from the column after it, CODIGO.
const QString Marcaveis = QStringLiteral("SELECT 0 AS SEL, CODIGO, NOME FROM CLIENTE");

QList<int> marks(TF_PesquisaGlobal7Report* dlg)
{
    // Reads SEL for every dataset row in dataset order, so positions line up with grid rows; for
    // example {1, 0, 0, 1, 0} means rows 0 and 3 are marked.
    QList<int> out;
    const int sel = dlg->cdsMain->fieldIndex(QStringLiteral("SEL"));
    for (int row = 0; row < dlg->cdsMain->recordCount(); ++row)
        out << dlg->cdsMain->value(row, sel).toInt();
    return out;
}

QStringList column(TF_PesquisaGlobal7Report* dlg, const QString& field)
{
    // The text of one field for every row the current filter left, in dataset order.
    QStringList out;
    const int col = dlg->cdsMain->fieldIndex(field);
    for (int row = 0; row < dlg->cdsMain->recordCount(); ++row)
        out << dlg->cdsMain->value(row, col).toString();
    return out;
}

bool rowHasColour(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& test)
{
    // Both bounds are inclusive, and the scan stops at the first matching pixel; an empty rect
    // gives false.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

} // namespace

// init gives each test its own database, message recorder and dialog, and cleanup releases them in
// reverse order so the dialog goes before the connection it was built on.
class MultiLookupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LookupDatabase> db;
    // Tests read shown to see which message boxes the dialog raised while this recorder existed.
    std::unique_ptr<ui::RecordingMessageBoxes> boxes;
    std::unique_ptr<TF_PesquisaGlobal7Report> dlg;

    // Sets the statement and turns on multi-selection. Open clears both afterwards, as the first
    // test checks, so every test sets them again.
    void multi(const QString& sql)
    {
        dlg->parametrosPesquisa.Sql = sql;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

private slots:
    void init()
    {
        db = std::make_unique<LookupDatabase>();
        boxes = std::make_unique<ui::RecordingMessageBoxes>();
        dlg = std::make_unique<TF_PesquisaGlobal7Report>(&db->connection());
    }
    void cleanup()
    {
        dlg.reset();
        boxes.reset();
        db.reset();
    }

    void marksAreReturnedInStatementOrderFromTheColumnAfterSel()
    {
        multi(Marcaveis);
        insideModal(dlg.get(), [this] {
            QVERIFY(!dlg->pnlMultiplasSelecao->isHidden());
            QVERIFY(!dlg->cxGrid1->isColumnHidden(0));
            QCOMPARE(dlg->cxGrid1DBTableView1->headerData(0, Qt::Horizontal).toString(), QString());
            // The combo lists only CODIGO and NOME.
            QCOMPARE(dlg->ComboBox1->count(), 2); // SEL is no search column
            QCOMPARE(dlg->cdsMain->recordCount(), 5);
            // Rows are marked out of order (3, then 0) to show that the answer follows statement
            // order, not click order.
            clickCheckBox(dlg->cxGrid1, 3, 0);
            clickCheckBox(dlg->cxGrid1, 0, 0);
            QCOMPARE(marks(dlg.get()), (QList<int>{1, 0, 0, 1, 0}));
            dlg->B_OK->click();
        });
        // Open blocks in the modal loop while the insideModal callback runs, and returns a list
        // pointer that is null when nothing was accepted.
        const std::unique_ptr<QStringList> answer = dlg->Open();
        QVERIFY(answer);
        QCOMPARE(*answer, (QStringList{"1", "4"}));
        // The answer was taken, and the search parameters are already reset after Open.
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty());
        QVERIFY(!dlg->parametrosPesquisa.utilizaMultiplasSelecao);
    }

    void markAllClearAllAndInvertVisitEveryRow()
    {
        multi(Marcaveis);
        insideModal(dlg.get(), [this] {
            // Clicking a cell of column 1 makes row 2 current before the bulk buttons run; the
            // currentRow check later shows they leave it there.
            QTest::mouseClick(dlg->cxGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                              dlg->cxGrid1->visualRect(dlg->cxGrid1DBTableView1->index(2, 1)).center());
            dlg->b_SelecionarTodos->click();
            QCOMPARE(marks(dlg.get()), (QList<int>{1, 1, 1, 1, 1}));
            dlg->b_DesmarcarTodos->click();
            QCOMPARE(marks(dlg.get()), (QList<int>{0, 0, 0, 0, 0}));
            clickCheckBox(dlg->cxGrid1, 1, 0);
            dlg->b_InverterSelecao->click();
            // Only row 1 was marked before the invert, so every row except row 1 ends up marked.
            QCOMPARE(marks(dlg.get()), (QList<int>{1, 0, 1, 1, 1}));
            QCOMPARE(dlg->currentRow(), 2);
            dlg->B_OK->click();
        });
        const std::unique_ptr<QStringList> answer = dlg->Open();
        QVERIFY(answer);
        QCOMPARE(*answer, (QStringList{"1", "3", "4", "5"}));
    }

    void oneRowIsReturnedUnmarkedAndNoRowsGiveAnEmptyList_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("expected");
        // A single unmarked row is still answered, and a statement with no rows gives an empty
        // list rather than null.
        QTest::newRow("one row, not marked") << "WHERE CODIGO = 2" << QStringList{"2"};
        QTest::newRow("no rows") << "WHERE CODIGO = 99" << QStringList{};
    }
    void oneRowIsReturnedUnmarkedAndNoRowsGiveAnEmptyList()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, expected);
        multi(Marcaveis + " " + where);
        insideModal(dlg.get(), [this] {
            QVERIFY(dlg->isVisible()); // one row found at show does not close the dialog
            dlg->B_OK->click();
        });
        const std::unique_ptr<QStringList> answer = dlg->Open();
        QVERIFY(answer);
        QCOMPARE(*answer, expected);
    }

    void doubleClickReturnsTheRowWithTheMarkedOnes()
    {
        multi(Marcaveis);
        insideModal(dlg.get(), [this] {
            clickCheckBox(dlg->cxGrid1, 0, 0);
            // The double click accepts the dialog, and the answer contains both the marked row 0
            // and the double-clicked row 2, so CODIGO 1 and 3.
            doubleClickCell(dlg->cxGrid1, 2, 2);
        });
        const std::unique_ptr<QStringList> answer = dlg->Open();
        QVERIFY(answer);
        QCOMPARE(*answer, (QStringList{"1", "3"}));
    }

    void withoutMultiSelectionTheFocusedRowAnswers()
    {
        dlg->parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME FROM CLIENTE");
        // With multi-selection off, ResultField 1 makes the answer the NOME of the row accepted
        // with Return, here row 2.
        dlg->ResultField = 1;
        insideModal(dlg.get(), [this] {
            QVERIFY(dlg->pnlMultiplasSelecao->isHidden());
            // Without multi-selection the check column and the active panel are both hidden.
            QVERIFY(dlg->cxGrid1->isColumnHidden(0));
            QVERIFY(dlg->pnlAtivo->isHidden());
            QTest::mouseClick(dlg->cxGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                              dlg->cxGrid1->visualRect(dlg->cxGrid1DBTableView1->index(2, 1)).center());
            QTest::keyClick(dlg->cxGrid1, Qt::Key_Return);
        });
        const std::unique_ptr<QStringList> answer = dlg->Open();
        QVERIFY(answer);
        QCOMPARE(*answer, QStringList{"D'Avila Bovinos"});
    }

    void activeFilterFollowsTheTwoBoxes()
    {
        // "ATIVO" anywhere in the statement turns the filter on with that column.
        dlg->parametrosPesquisa.Sql = QStringLiteral("select codigo, nome, ativo from cliente");
        insideModal(dlg.get(), [this] {
            QVERIFY(!dlg->pnlAtivo->isHidden());
            QCOMPARE(dlg->ComboBox1->count(), 2);
            // By default only active rows show (ATIVO = 1, so CODIGO 1, 2 and 5), and the filter
            // is the query's last line.
            QCOMPARE(column(dlg.get(), "CODIGO"), (QStringList{"1", "2", "5"}));
            QCOMPARE(dlg->query->sql().last(), QStringLiteral(" AND ATIVO = 1 "));
            // Adding inactive rows shows all five; removing the active ones afterwards leaves
            // CODIGO 3 and 4.
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton);
            QCOMPARE(dlg->cdsMain->recordCount(), 5);
            QTest::mouseClick(dlg->chkAtivos, Qt::LeftButton);
            QCOMPARE(column(dlg.get(), "CODIGO"), (QStringList{"3", "4"}));
            // A box click that leaves one row does not close the dialog.
            QTest::keyClicks(dlg->Word_Search, QStringLiteral("zeta"));
            // Both boxes are now on, and the refilter also applies the typed word, so only Zeta
            // Alimentos (CODIGO 4) remains.
            QTest::mouseClick(dlg->chkAtivos, Qt::LeftButton);
            QCOMPARE(column(dlg.get(), "CODIGO"), (QStringList{"4"}));
            QVERIFY(dlg->isVisible());
            QTest::mouseClick(dlg->chkAtivos, Qt::LeftButton);
            const QStringList before = dlg->query->sql();
            QVERIFY(boxes->shown.isEmpty());
            // This click would leave neither situation selected: the dialog shows one message and
            // keeps both the statement and the rows as they were.
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton);
            QCOMPARE(boxes->shown.size(), 1);
            QCOMPARE(boxes->shown.first().text,
                     QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
            QCOMPARE(dlg->query->sql(), before);
            QCOMPARE(column(dlg.get(), "CODIGO"), (QStringList{"4"}));
        });
        // The callback leaves the dialog open, so insideModal rejects it and Open returns null.
        QVERIFY(!dlg->Open());
    }

    void aFlagColumnDetectedButNotSelectedFailsInTheErrorBoxAndStaysOpen()
    {
        // "ATIVO" inside a longer word still turns the filter on, with column ATIVO.
        dlg->parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME AS NOME_INATIVO FROM CLIENTE");
        insideModal(dlg.get(), [this] {
            QVERIFY(!dlg->pnlAtivo->isHidden());
            // The statement has no ATIVO column, so the filtered query fails at show; the error
            // box names the column and the dialog stays open.
            QVERIFY(!boxes->shown.isEmpty());
            QCOMPARE(boxes->shown.last().kind, ui::ShownMessage::Error);
            QVERIFY(boxes->shown.last().text.contains(QStringLiteral("ATIVO")));
            QVERIFY(dlg->isVisible());
            // Keypad Enter in the search box keeps the dialog open, while the same key on the grid
            // accepts it.
            QTest::keyClick(dlg->Word_Search, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(dlg->isVisible());
            QTest::keyClick(dlg->cxGrid1, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(!dlg->isVisible());
        });
        const std::unique_ptr<QStringList> answer = dlg->Open();
        QVERIFY(answer); // OK on a grid the failed search left closed: the answer is empty
        QVERIFY(answer->isEmpty());
    }

    void aLowerCaseFlagNameFiltersButStaysASearchColumn()
    {
        dlg->parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM CLIENTE");
        // Given in lower case, the flag column stays a search column (three combo items) and a
        // visible grid column, unlike the upper-case default in the test above.
        dlg->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ativo");
        insideModal(dlg.get(), [this] {
            QCOMPARE(dlg->ComboBox1->count(), 3);
            QVERIFY(!dlg->cxGrid1->isColumnHidden(3));
            QCOMPARE(column(dlg.get(), "CODIGO"), (QStringList{"1", "2", "5"}));
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton);
            // Row 2 is CODIGO 3, which is inactive and is drawn in red.
            QCOMPARE(dlg->cxGrid1DBTableView1CustomDrawCell(2, false).text, QColor(Qt::red));
        });
        dlg->Open();
    }

    void inactiveRowsAreRedAndTheFocusedRowDarkBlue()
    {
        dlg->parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM CLIENTE");
        insideModal(dlg.get(), [this] {
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton);
            QCOMPARE(dlg->cdsMain->recordCount(), 5);
            // Focused-row background, checked both in the computed colours and in the grabbed
            // pixels.
            const QColor dark(10, 36, 106);
            CellColours focused = dlg->cxGrid1DBTableView1CustomDrawCell(0, true);
            QCOMPARE(focused.background, dark);
            QCOMPARE(focused.text, QColor(Qt::white));
            QCOMPARE(dlg->cxGrid1DBTableView1CustomDrawCell(1, false).text, QColor(Qt::black));
            QCOMPARE(dlg->cxGrid1DBTableView1CustomDrawCell(2, false).text, QColor(Qt::red));

            const QImage image = dlg->cxGrid1->viewport()->grab().toImage();
            const auto rowRect = [this](int row) {
                return dlg->cxGrid1->visualRect(dlg->cxGrid1DBTableView1->index(row, 2))
                    .adjusted(1, 1, -1, -1);
            };
            QVERIFY(rowHasColour(image, rowRect(0), [&](QColor c) { return c == dark; }));
            // Loose thresholds let antialiased red text count as red.
            const auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
            QVERIFY(rowHasColour(image, rowRect(2), reddish));
            QVERIFY(!rowHasColour(image, rowRect(1), reddish));
        });
        dlg->Open();
    }

    void checkColumnShowsOnlyItsBoxWithAVisibleTick()
    {
        // The check column shows the box alone (no "0"/"1" beside it), and
        // the focused row's tick stays dark on its white box.
        multi(Marcaveis);
        insideModal(dlg.get(), [this] {
            clickCheckBox(dlg->cxGrid1, 0, 0);
            QCOMPARE(marks(dlg.get()).first(), 1);
            QCOMPARE(dlg->cxGrid1->currentIndex().row(), 0);
            // Check cells carry no display text, so no 0 or 1 is painted beside the box.
            for (int row = 0; row < 2; ++row)
                QVERIFY(dlg->cxGrid1DBTableView1->index(row, 0).data(Qt::DisplayRole).toString().isEmpty());
            const QImage image = dlg->cxGrid1->viewport()->grab().toImage();
            const QRect box = dlg->cxGrid1->visualRect(dlg->cxGrid1DBTableView1->index(0, 0));
            // A near-black pixel inside row 0's check cell shows that the tick is visible on the
            // focused row.
            QVERIFY(rowHasColour(image, box, [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }));
            dlg->B_Cancela->click();
        });
        dlg->Open();
    }

    void fourColumnsGetBestFitWidthsFewerAutomatic_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("multiSelection");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("shownColumns");
        // Three shown columns or fewer get automatic, stretching widths; four get best-fit
        // interactive widths. The SEL column counts as shown, and the ATIVO flag column is hidden
        // and does not count.
        QTest::newRow("three columns") << "SELECT CODIGO, NOME, CIDADE FROM CLIENTE" << false << true << 3;
        QTest::newRow("four columns") << "SELECT CODIGO, NOME, CIDADE, CODIGO AS C2 FROM CLIENTE" << false
                                      << false << 4;
        QTest::newRow("selection column counts") << "SELECT 0 AS SEL, CODIGO, NOME, CIDADE FROM CLIENTE" << true
                                                 << false << 4;
        QTest::newRow("active flag does not count") << "SELECT CODIGO, NOME, CIDADE, ATIVO FROM CLIENTE"
                                                    << false << true << 3;
    }
    void fourColumnsGetBestFitWidthsFewerAutomatic()
    {
        QFETCH(QString, sql);
        QFETCH(bool, multiSelection);
        QFETCH(bool, automatic);
        QFETCH(int, shownColumns);
        dlg->parametrosPesquisa.Sql = sql;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = multiSelection;
        insideModal(dlg.get(), [this, automatic, shownColumns] {
            QCOMPARE(dlg->columnAutoWidth(), automatic);
            QCOMPARE(dlg->cxGrid1->horizontalHeader()->sectionResizeMode(1),
                     automatic ? QHeaderView::Stretch : QHeaderView::Interactive);
            int shown = 0;
            // Counts every grid column that is not hidden, across the whole fixed column count.
            for (int c = 0; c < TF_PesquisaGlobal7Report::GridColumnCount; ++c)
                shown += dlg->cxGrid1->isColumnHidden(c) ? 0 : 1;
            QCOMPARE(shown, shownColumns);
        });
        dlg->Open();
    }

    void defaultsSelectTheSecondColumnAndContendo()
    {
        dlg->parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, CIDADE FROM CLIENTE");
        insideModal(dlg.get(), [this] {
            QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("CIDADE"));
            QCOMPARE(dlg->ComboBox2->currentText(), QStringLiteral("Contendo"));
            // With CIDADE and Contendo as defaults, CODIGO 4 is left out; it is the one row whose
            // CIDADE is NULL.
            QCOMPARE(column(dlg.get(), "CODIGO"), (QStringList{"1", "2", "3", "5"}));
        });
        dlg->Open();
    }

    void anyFailureInsideOpenGivesNoListAndResetsTheParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("nomeCampoAtivo");
        QTest::addColumn<QString>("error");
        // Each row fails in a different way inside Open: an unknown column, twelve fields (more
        // than the grid has columns), and a flag name that is not a plain identifier. error is the
        // substring expected in lastError.
        QTest::newRow("database error") << "SELECT NADA FROM CLIENTE" << "" << "NADA";
        QTest::newRow("more fields than grid columns")
            << "SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, 11 K, 12 L FROM CLIENTE" << ""
            << "12 campos";
        QTest::newRow("flag column carrying SQL")
            << "SELECT CODIGO, NOME, ATIVO FROM CLIENTE" << "ATIVO = 1 OR 1 = 1; DROP TABLE CLIENTE; --"
            << "nomeCampoAtivo";
    }
    void anyFailureInsideOpenGivesNoListAndResetsTheParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, nomeCampoAtivo);
        QFETCH(QString, error);
        dlg->parametrosPesquisa.Sql = sql;
        dlg->parametrosPesquisa.nomeCampoAtivo = nomeCampoAtivo;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        // Set away from its default so the check below can see the reset to 2.
        dlg->parametrosPesquisa.DefaultField = 1;
        bool shown = false;
        QTimer showing; // cancels a dialog that should never have shown, so the run cannot hang
        showing.setSingleShot(true);
        // Fires only if Open got as far as showing the dialog; it records that and rejects so the
        // run continues.
        connect(&showing, &QTimer::timeout, this, [&] {
            shown = dlg->isVisible();
            dlg->reject();
        });
        showing.start(0);
        QVERIFY(!dlg->Open());
        showing.stop();
        QVERIFY(!shown);
        QVERIFY(dlg->lastError().contains(error, Qt::CaseInsensitive));
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty());
        QVERIFY(dlg->parametrosPesquisa.nomeCampoAtivo.isEmpty());
        QVERIFY(!dlg->parametrosPesquisa.utilizaMultiplasSelecao);
        QCOMPARE(dlg->parametrosPesquisa.DefaultField.toInt(), 2);
        // Still five rows, so the DROP carried in the flag name never ran.
        QCOMPARE(db->clienteCount(), 5);
    }

    void cancelGivesNoListAndResetsTheParameters()
    {
        multi(Marcaveis);
        // Set to 1 so the check after cancelling can see the reset to 3.
        dlg->parametrosPesquisa.DefaultOperator = 1;
        // Esc on the grid cancels the dialog.
        insideModal(dlg.get(), [this] { QTest::keyClick(dlg->cxGrid1, Qt::Key_Escape); });
        QVERIFY(!dlg->Open());
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty());
        QCOMPARE(dlg->parametrosPesquisa.DefaultOperator.toInt(), 3);
    }
};

int runMultiLookupTest(int argc, char** argv)
{
    // Runs every private slot of the class, with init and cleanup around each one.
    MultiLookupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "multi_lookup_test.moc"

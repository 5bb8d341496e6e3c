/*
 * Tests TCF_Global_Form7 dialogs: their fixed design frame, how Enter moves focus between tab
 * stops and within a grid while other keys still reach the control, and how SetFlagKey and
 * SetFlagField rewrite a client dataset's provider flags. The widget tests build a FieldsDialog
 * through CreateForm and wait until it is the active window, because focus and key clicks depend
 * on that. The dataset tests share one SQLite connection and query, created on first use in an
 * empty temporary file. Each test opens its own ClientDataSet over table T with fields A, B and C.
 * Expected flags travel through the data tables as ints.
 */
#include "controls/num_edit.h"
#include "forms/global_form7.h"
#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/query.h"
#include "platform/ui/beeper.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <sqlite3.h>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace kavro::forms;
using namespace kavro::data;

// A dialog with two plain fields, a numeric field and a grid, in tab order.
class FieldsDialog : public TCF_Global_Form7 {
public:
    // The order set here (first, number, last, grid) is the one the Enter tests walk through.
    FieldsDialog()
    {
        first = new QLineEdit(this);
        first->setGeometry(10, 50, 100, 21);
        number = new kavro::controls::TNumEdit(this);
        number->setGeometry(10, 80, 100, 21);
        last = new QLineEdit(this);
        last->setGeometry(10, 110, 100, 21);
        grid = new QTableView(this);
        grid->setGeometry(10, 140, 300, 120);
        // Two rows of three columns give the grid columns to step through, including a wrap from
        // the last back to the first.
        model.setColumnCount(3);
        model.setRowCount(2);
        grid->setModel(&model);
        setTabOrder(first, number);
        setTabOrder(number, last);
        setTabOrder(last, grid);
    }
    QLineEdit* first;
    kavro::controls::TNumEdit* number;
    QLineEdit* last;
    QTableView* grid;
    QStandardItemModel model;
};

class TestGlobalForm7 : public QObject {
    Q_OBJECT
private slots:
    void designFrame();
    void enterMovesToNextTabStopAndWraps();
    void enterInGridStepsColumnsAndStaysInGrid();
    void otherKeysReachTheControl();
    void setFlagKey_data();
    void setFlagKey();
    void setFlagFieldReplacesFlagsAndClearsRequired();
    void setFlagFieldUnknownNameFails_data();
    void setFlagFieldUnknownNameFails();

private:
    // Uses qFatal rather than QVERIFY, because QVERIFY can only return from a function returning
    // void. A dialog that never activates therefore aborts the whole run.
    std::unique_ptr<FieldsDialog> shown();
    // Opens a client dataset over a table with fields A, B, C.
    void openDataSet(ClientDataSet& cds);
    // These members outlive each test, so one database file serves every dataset test. query_ is
    // declared after connection_, so it is constructed with a pointer to an already constructed
    // connection.
    QTemporaryDir dir_;
    Connection connection_;
    Query query_{&connection_};
};

std::unique_ptr<FieldsDialog> TestGlobalForm7::shown()
{
    std::unique_ptr<FieldsDialog> dialog(CreateForm<FieldsDialog>());
    dialog->show();
    // Activation is awaited explicitly; without it, setFocus and simulated keys do not reach the
    // widgets reliably.
    QApplication::setActiveWindow(dialog.get());
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qFatal("dialog did not activate");
    return dialog;
}

void TestGlobalForm7::designFrame()
{
    auto d = shown();
    QCOMPARE(d->size(), QSize(615, 335));
    // A minimum equal to the maximum means the dialog cannot be resized.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QCOMPARE(d->windowTitle(), QStringLiteral("<Inserir um Título>"));
    QCOMPARE(d->Panel_ToolBar->geometry(), QRect(0, 0, 615, 37));
    QCOMPARE(d->ToolBar1->geometry(), QRect(0, 5, 615, 30));
    QCOMPARE(d->Bevel_Panel->geometry(), QRect(0, 34, 615, 3));
    QCOMPARE(d->Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(d->font().pixelSize(), 11);
}

void TestGlobalForm7::enterMovesToNextTabStopAndWraps()
{
    auto d = shown();
    QSignalSpy returned(d->first, &QLineEdit::returnPressed);
    kavro::ui::BeepCounter beep;
    d->first->setFocus();
    // Return in the first field moves focus to the numeric field, the next tab stop.
    QTest::keyClick(d->first, Qt::Key_Return);
    QVERIFY(d->number->hasFocus());
    QCOMPARE(returned.count(), 0); // the field never saw the Enter
    // The keypad Enter key behaves like Return.
    QTest::keyClick(d->number, Qt::Key_Enter);
    QVERIFY(d->last->hasFocus());
    QCOMPARE(beep.count(), 0);     // nor did the numeric field's filter

    // From the last tab stop Enter wraps to the first.
    d->grid->setFocusPolicy(Qt::NoFocus);
    QTest::keyClick(d->last, Qt::Key_Return);
    QVERIFY(d->first->hasFocus());
}

void TestGlobalForm7::enterInGridStepsColumnsAndStaysInGrid()
{
    auto d = shown();
    d->grid->setFocus();
    // Starting at row 1, column 0, each Return steps one column right and wraps within the row: 0
    // to 1, 2, 0, 1, which are the values in expected.
    d->grid->setCurrentIndex(d->model.index(1, 0));
    QSignalSpy activated(d->grid, &QAbstractItemView::activated);
    const int expected[] = {1, 2, 0, 1};
    for (int column : expected) {
        QTest::keyClick(d->grid, Qt::Key_Return);
        QVERIFY(d->grid->hasFocus());
        QCOMPARE(d->grid->currentIndex().row(), 1);
        QCOMPARE(d->grid->currentIndex().column(), column);
    }
    QCOMPARE(activated.count(), 4); // the grid still received each Enter
    // Enter inside the grid does not close the dialog either.
    QVERIFY(d->isVisible());
}

void TestGlobalForm7::otherKeysReachTheControl()
{
    auto d = shown();
    d->first->setFocus();
    QTest::keyClicks(d->first, QStringLiteral("ab"));
    // Ordinary keys are still typed into the field.
    QCOMPARE(d->first->text(), QStringLiteral("ab"));
    QTest::keyClick(d->first, Qt::Key_Escape);
    QVERIFY(d->isVisible()); // Escape does not close a dialog of the suite
    QTest::keyClick(d->first, Qt::Key_Tab);
    // Tab still moves focus as usual.
    QVERIFY(d->number->hasFocus());
}

void TestGlobalForm7::openDataSet(ClientDataSet& cds)
{
    // Only the first call creates the file, connects and sets the SQL; later calls reuse the same
    // connection and query.
    if (!connection_.connected()) {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("t.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly)); // an empty file is a new SQLite database
        file.close();
        // The database parameter carries the file path after a sqlite: prefix.
        connection_.params().setValue(QStringLiteral("Database"), QStringLiteral("sqlite:") + path);
        connection_.open();
        // The module runs no DDL; the fixture's table is made on the file itself.
        sqlite3_exec(connection_.sqliteHandle(), "CREATE TABLE T (A NUMBER, B VARCHAR2(10), C NUMBER)", nullptr,
                     nullptr, nullptr);
        query_.setSql(QStringLiteral("SELECT A, B, C FROM T"));
    }
    // Every dataset opens through the one shared query, so each sees the same columns A, B and C.
    cds.setProvider(&query_);
    cds.open();
}

using Flags = ProviderFlags;
// kKey is update, where and key; kDefault is update and where, which the "no keys changes nothing"
// row shows to be the flags a field has after opening.
static const Flags kKey = Flags(pfInUpdate) | pfInWhere | pfInKey;
static const Flags kDefault = Flags(pfInUpdate) | pfInWhere;

void TestGlobalForm7::setFlagKey_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("flagsA");
    QTest::addColumn<int>("flagsB");
    QTest::addColumn<int>("flagsC");

    // With keys C and A, both get kKey, while B is left with pfInUpdate alone: a non-empty list
    // rewrites every field, not only the named ones.
    QTest::newRow("two keys, any order") << QStringList{"C", "A"} << int(kKey) << int(pfInUpdate) << int(kKey);
    QTest::newRow("one key") << QStringList{"B"} << int(pfInUpdate) << int(kKey) << int(pfInUpdate);
    // An empty list leaves every field at kDefault.
    QTest::newRow("no keys changes nothing") << QStringList{} << int(kDefault) << int(kDefault) << int(kDefault);
    // X is not a field; it is skipped without an error, and A still becomes a key.
    QTest::newRow("unknown name skipped") << QStringList{"X", "A"} << int(kKey) << int(pfInUpdate) << int(pfInUpdate);
    // "a" does not match "A", so no field becomes a key, yet all three lose pfInWhere because the
    // list is not empty.
    QTest::newRow("names compare with case") << QStringList{"a"} << int(pfInUpdate) << int(pfInUpdate)
                                             << int(pfInUpdate);
}

void TestGlobalForm7::setFlagKey()
{
    QFETCH(QStringList, keys);
    QFETCH(int, flagsA);
    QFETCH(int, flagsB);
    QFETCH(int, flagsC);

    ClientDataSet cds;
    openDataSet(cds);
    // A plain form that is never shown: these two methods need no window.
    TCF_Global_Form7 form;
    form.SetFlagKey(cds, keys);
    QCOMPARE(int(cds.fieldDef(QStringLiteral("A")).providerFlags), flagsA);
    QCOMPARE(int(cds.fieldDef(QStringLiteral("B")).providerFlags), flagsB);
    QCOMPARE(int(cds.fieldDef(QStringLiteral("C")).providerFlags), flagsC);
}

void TestGlobalForm7::setFlagFieldReplacesFlagsAndClearsRequired()
{
    ClientDataSet cds;
    openDataSet(cds);
    // A required field and a foreign flag are set first, so the check shows that SetFlagField
    // replaces flags instead of adding to them.
    cds.fieldDef(QStringLiteral("A")).required = true;
    cds.fieldDef(QStringLiteral("B")).providerFlags = Flags(pfHidden);
    TCF_Global_Form7 form;
    // Empty flags clear every flag on A and also its required setting.
    form.SetFlagField(cds, {QStringLiteral("A")}, Flags());
    form.SetFlagField(cds, {QStringLiteral("B"), QStringLiteral("C")}, Flags(pfInKey));
    QCOMPARE(cds.fieldDef(QStringLiteral("A")).providerFlags, Flags());
    QVERIFY(!cds.fieldDef(QStringLiteral("A")).required);
    QCOMPARE(cds.fieldDef(QStringLiteral("B")).providerFlags, Flags(pfInKey));
    QCOMPARE(cds.fieldDef(QStringLiteral("C")).providerFlags, Flags(pfInKey));
}

void TestGlobalForm7::setFlagFieldUnknownNameFails_data()
{
    QTest::addColumn<QString>("state"); // "open", "closed" (after an open), "never opened"
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("flagsA"); // after the call, -1: not checked
    QTest::addColumn<int>("flagsC");

    // Open dataset: A takes pfHidden before NOPE throws, and C keeps kDefault, so fields before an
    // unknown name are changed and those after it are not.
    QTest::newRow("open: fails after earlier fields") << "open" << QStringList{"A", "NOPE", "C"} << true
                                                      << int(pfHidden) << int(kDefault);
    // On a closed dataset the lower-case "c" still reaches field C, unlike the name comparison in
    // SetFlagKey.
    QTest::newRow("closed: known fields take the flags") << "closed" << QStringList{"A", "c"} << false
                                                         << int(pfHidden) << int(pfHidden);
    QTest::newRow("closed: unknown name fails too") << "closed" << QStringList{"A", "NOPE", "C"} << true
                                                    << int(pfHidden) << int(kDefault);
    // A dataset never opened has no fields, so even A fails; -1 skips the flag checks.
    QTest::newRow("never opened: no field to set") << "never opened" << QStringList{"A"} << true << -1 << -1;
}

void TestGlobalForm7::setFlagFieldUnknownNameFails()
{
    QFETCH(QString, state);
    QFETCH(QStringList, names);
    QFETCH(bool, fails);
    QFETCH(int, flagsA);
    QFETCH(int, flagsC);

    ClientDataSet cds;
    if (state != QLatin1String("never opened"))
        openDataSet(cds);
    if (state == QLatin1String("closed"))
        cds.close();
    TCF_Global_Form7 form;
    if (fails)
        QVERIFY_THROWS_EXCEPTION(DataError, form.SetFlagField(cds, names, Flags(pfHidden)));
    else
        form.SetFlagField(cds, names, Flags(pfHidden));
    // The unknown name was not taken in as a field of the dataset.
    QVERIFY_THROWS_EXCEPTION(DataError, cds.existingFieldDef(QStringLiteral("NOPE")));
    if (flagsA < 0)
        return;
    if (!cds.active())
        cds.open(); // the settings of a closed dataset apply to its columns
    QCOMPARE(int(cds.fieldDef(QStringLiteral("A")).providerFlags), flagsA);
    QCOMPARE(int(cds.fieldDef(QStringLiteral("C")).providerFlags), flagsC);
    // The field list is still exactly A, B and C, so none of the calls added a field.
    QCOMPARE(cds.fieldNames(), (QStringList{"A", "B", "C"}));
}

QTEST_MAIN(TestGlobalForm7)
#include "tst_global_form7.moc"

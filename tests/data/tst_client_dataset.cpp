// Client dataset over a provider query, and the data source model that grids
// and lookup combo boxes show.
#include "sqlite_fixture.h"

#include "platform/data/client_dataset.h"
#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace kavro::data;

namespace {

// Three rows in key order 1, 2, 105, the second with a NULL SIF; SQLite takes the Oracle-style
// column types through its type-affinity rules.
const char* kSchema = R"(
CREATE TABLE EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60), SIF NUMBER(6));
INSERT INTO EMPRESA VALUES (1, 'Frigorífico Boa Vista', 1234);
INSERT INTO EMPRESA VALUES (2, 'Carnes do Vale', NULL);
INSERT INTO EMPRESA VALUES (105, 'Matadouro São João', 4321);
)";

} // namespace

// init and cleanup run around every test slot, so each test gets its own database file and a fresh
// object chain.
class TestClientDataSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openCopiesRowsClosesQueryThenAfterOpen();
    void navigationAndBookmarks();
    void editPostWritesTheCacheOnly();
    void editRulesAndRequiredFields();
    void providerFlagsSurviveReopen();
    void openErrorLeavesDatasetClosed();
    void dataSourceShowsRowsAndKeys();
    void dataSourceFollowsOpenCloseAndPost();

private:
    // Declared in dependency order: connection on fixture, query on connection, provider on query,
    // dataset on provider.
    std::unique_ptr<SqliteFixture> db;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Query> query;
    std::unique_ptr<DataSetProvider> provider;
    std::unique_ptr<ClientDataSet> cds;
};

void TestClientDataSet::init()
{
    db = std::make_unique<SqliteFixture>(kSchema);
    conn = std::make_unique<Connection>();
    conn->params().setValue("Database", db->database());
    conn->setTypeMapping(mainConnectionTypeMapping());
    query = std::make_unique<Query>(conn.get());
    query->setSql("select CODIGO_EMPRESA, RAZAO_SOCIAL, SIF from EMPRESA order by CODIGO_EMPRESA");
    provider = std::make_unique<DataSetProvider>();
    provider->setDataSet(query.get());
    cds = std::make_unique<ClientDataSet>();
    cds->setObjectName("cds_Empresa");
    cds->setProvider(provider.get());
}

// The test object lives across all slots, so each chain is torn down here, dependents first and
// the temporary file last.
void TestClientDataSet::cleanup()
{
    cds.reset();
    provider.reset();
    query.reset();
    conn.reset();
    db.reset();
}

void TestClientDataSet::openCopiesRowsClosesQueryThenAfterOpen()
{
    int seenRows = -1;
    bool queryActiveInHandler = true;
    // Runs after the rows are copied: it sees 3 rows and a query already closed.
    cds->afterOpen = [&](ClientDataSet& ds) {
        seenRows = ds.recordCount();
        queryActiveInHandler = query->active();
    };
    QSignalSpy opened(cds.get(), &ClientDataSet::opened);
    cds->open();
    QVERIFY(conn->connected());   // the query connected it
    QVERIFY(cds->active() && !cds->isEmpty());
    QCOMPARE(cds->recordCount(), 3);
    QCOMPARE(seenRows, 3);
    QVERIFY(!queryActiveInHandler);
    QVERIFY(!query->active());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(cds->fieldNames(), (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL", "SIF"}));

    // The cache is independent of the database from here on.
    conn->execSQL("delete from EMPRESA");
    QCOMPARE(cds->recordCount(), 3);
    QCOMPARE(cds->fieldByName("razao_social").asString(), QString("Frigorífico Boa Vista"));
    // Reopening fetches again, now from the emptied table.
    cds->open();
    QVERIFY(cds->isEmpty() && cds->eof());
    cds->close();
    QVERIFY(!cds->active());
    // Moving on a closed dataset throws a DataError mentioning closed.
    QVERIFY(errorOf([&] { cds->next(); }).contains("closed"));
}

void TestClientDataSet::navigationAndBookmarks()
{
    cds->open();
    // Taken once, the field keeps reading whichever record is current as the cursor moves.
    const Field codigo = cds->fieldByName("CODIGO_EMPRESA");
    QList<int> seen;
    for (cds->first(); !cds->eof(); cds->next())
        seen << codigo.asInteger();
    QCOMPARE(seen, (QList<int>{1, 2, 105}));

    cds->first();
    cds->next();
    ClientDataSet::Bookmark mark = cds->bookmark();
    // recNo counts from 1, so the second row is 2.
    QCOMPARE(cds->recNo(), 2);
    cds->last();
    QCOMPARE(codigo.asInteger(), 105);
    cds->gotoBookmark(mark);
    QCOMPARE(codigo.asInteger(), 2);
    QVERIFY(!cds->eof());
    cds->freeBookmark(mark);
    // Freeing clears the handle, and going to it afterwards throws.
    QVERIFY(!mark.isValid());
    QVERIFY(errorOf([&] { cds->gotoBookmark(mark); }).contains("bookmark"));

    // A bookmark of a dataset that was re-opened with fewer rows is refused.
    ClientDataSet::Bookmark lastRow;
    cds->last();
    lastRow = cds->bookmark();
    conn->execSQL("delete from EMPRESA where CODIGO_EMPRESA = 105");
    cds->open();
    // After reopening with 2 rows, the bookmark taken on row 3 is no longer valid.
    QVERIFY(!cds->bookmarkValid(lastRow));
}

void TestClientDataSet::editPostWritesTheCacheOnly()
{
    cds->open();
    cds->next();
    cds->edit();
    QCOMPARE(cds->state(), ClientDataSet::State::Edit);
    cds->setAsInteger("sif", 777);
    cds->setFieldValue("RAZAO_SOCIAL", "Carnes do Vale Ltda");
    QCOMPARE(cds->fieldByName("SIF").asInteger(), 777);   // the edit buffer is what the field reads
    cds->post();
    QCOMPARE(cds->state(), ClientDataSet::State::Browse);
    // value takes zero-based row and column: row 1, column 2 is the SIF of company 2.
    QCOMPARE(cds->value(1, 2), QVariant(777));
    QCOMPARE(cds->fieldByName("SIF").asVariant().typeId(), QMetaType::Int);
    // The database row is untouched by post.
    QCOMPARE(db->scalar("select SIF from EMPRESA where CODIGO_EMPRESA = 2"), QString("<null>"));

    // Moving away posts a pending edit; cancel drops it.
    cds->edit();
    cds->setAsInteger("SIF", 1);
    // Moving away with an edit pending posts it, so row 1 keeps 1.
    cds->first();
    QCOMPARE(cds->value(1, 2), QVariant(1));
    cds->edit();
    cds->setAsInteger("SIF", 999);
    cds->cancel();
    // cancel drops 999 and the current first row shows its stored 1234.
    QCOMPARE(cds->fieldByName("SIF").asInteger(), 1234);
}

void TestClientDataSet::editRulesAndRequiredFields()
{
    cds->open();
    // Writing a field outside Edit state throws.
    QVERIFY(errorOf([&] { cds->setAsInteger("SIF", 1); }).contains("edit"));
    QVERIFY(errorOf([&] { cds->fieldByName("NADA"); }).contains("Field 'NADA' not found"));
    // fieldDef finds fields regardless of case.
    cds->fieldDef("sif").required = true;
    cds->edit();
    cds->setFieldValue("SIF", QVariant());
    QVERIFY(errorOf([&] { cds->post(); }).contains("Field 'SIF' must have a value"));
    // A failed post leaves the dataset in Edit so the value can be supplied.
    QCOMPARE(cds->state(), ClientDataSet::State::Edit);
    cds->setAsInteger("SIF", 5);
    cds->post();
    QCOMPARE(cds->fieldByName("SIF").asInteger(), 5);

    query->setSql("select * from EMPRESA where 1 = 0");
    cds->open();
    // Editing an empty result is refused.
    QVERIFY(errorOf([&] { cds->edit(); }).contains("empty"));
}

void TestClientDataSet::providerFlagsSurviveReopen()
{
    // Set before the first open, as a design sets persistent fields.
    cds->fieldDef("CODIGO_EMPRESA").providerFlags = ProviderFlags(pfInUpdate) | pfInWhere | pfInKey;
    cds->fieldDef("SIF").providerFlags = pfHidden;
    cds->open();
    QCOMPARE(cds->fieldDefAt(0).providerFlags, ProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
    QCOMPARE(cds->fieldDef("Sif").providerFlags, ProviderFlags(pfHidden));
    // A field given no flags gets pfInUpdate and pfInWhere and is not required.
    QCOMPARE(cds->fieldDef("RAZAO_SOCIAL").providerFlags, ProviderFlags(pfInUpdate) | pfInWhere);
    QVERIFY(!cds->fieldDef("RAZAO_SOCIAL").required);
    // NUMBER(4) under this connection's type mapping arrives as dtInt16.
    QCOMPARE(cds->fieldDefAt(0).type, dtInt16);
    cds->close();
    cds->open();
    QVERIFY(cds->fieldDefAt(0).providerFlags.testFlag(pfInKey));
    QVERIFY(errorOf([&] { cds->fieldDef("NADA"); }).contains("not found"));
}

void TestClientDataSet::openErrorLeavesDatasetClosed()
{
    query->setSql("select * from NAO_EXISTE");
    bool called = false;
    cds->afterOpen = [&](ClientDataSet&) { called = true; };
    // The missing table surfaces as a DataError whose text carries ORA-00942, and afterOpen never
    // runs.
    QVERIFY(errorOf([&] { cds->open(); }).contains("ORA-00942"));
    QVERIFY(!cds->active());
    QVERIFY(!called);
    ClientDataSet orphan;
    QVERIFY(errorOf([&] { orphan.open(); }).contains("no provider"));
}

void TestClientDataSet::dataSourceShowsRowsAndKeys()
{
    DataSource ds;
    // Checks model consistency on every change the model reports.
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setDataSet(cds.get());
    QCOMPARE(ds.rowCount(), 0);
    cds->open();
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.columnCount(), 3);
    QCOMPARE(ds.headerData(1, Qt::Horizontal).toString(), QString("RAZAO_SOCIAL"));
    QCOMPARE(ds.data(ds.index(2, 1)).toString(), QString("Matadouro São João"));
    // A NULL value comes back as an invalid QVariant.
    QVERIFY(!ds.data(ds.index(1, 2)).isValid());   // null SIF
    // A lookup combo box lists RAZAO_SOCIAL and gives back CODIGO_EMPRESA.
    const int list = ds.columnOf("razao_social");
    QCOMPARE(list, 1);
    QCOMPARE(ds.keyAt(2, "CODIGO_EMPRESA").toInt(), 105);
    // Keys match by number, so 105.0 finds the integer 105 at row 2; an absent key gives -1.
    QCOMPARE(ds.rowOfKey("CODIGO_EMPRESA", 105.0), 2);
    QCOMPARE(ds.rowOfKey("CODIGO_EMPRESA", 3), -1);
    QVERIFY(!ds.keyAt(7, "CODIGO_EMPRESA").isValid());
}

void TestClientDataSet::dataSourceFollowsOpenCloseAndPost()
{
    DataSource ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.setDataSet(cds.get());
    QSignalSpy resets(&ds, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&ds, &QAbstractItemModel::dataChanged);
    cds->open();
    // Opening resets the model exactly once.
    QCOMPARE(resets.count(), 1);
    cds->last();
    cds->edit();
    cds->setAsString("RAZAO_SOCIAL", "Novo Nome");
    cds->post();
    // One post emits one dataChanged, whose index is on row 2, the edited last row.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 2);
    QCOMPARE(ds.data(ds.index(2, 1)).toString(), QString("Novo Nome"));
    cds->close();
    // Closing resets again and leaves no rows.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(ds.rowCount(), 0);
    cds.reset();   // a destroyed dataset leaves an empty model, not a dangling one
    QCOMPARE(ds.rowCount(), 0);
}

// No widgets are involved, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_client_dataset.moc"

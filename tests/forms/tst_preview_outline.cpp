// The preview's index of the report's outline, its text search and saving as PDF.

#include "controls/num_edit.h"
#include "forms/preview7.h"
#include "forms/save_pdf_dialog.h"
#include "platform/report/design.h"
#include "platform/report/document.h"
#include "platform/report/memory_pipeline.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_viewer.h"
#include "support/pdf_tools.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace kavro::forms;
using namespace kavro::report;

namespace {

// One product group per GRP value, each row on a page of its own under the
// group's header; the group carries an outline node.
std::shared_ptr<ReportDesign> groupedDesign()
{
    return parseDesign(R"({
      "name": "ppGrupos", "units": "mm",
      "page": {"paper": "A4", "width": 297, "height": 210, "orientation": "landscape",
               "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
      "pipeline": "Linhas",
      "groups": [{"name": "ppGroup1", "breakField": "GRP", "newPage": true,
                  "outline": {"text": "Produto {GRP}"},
                  "header": {"name": "ppGroupHeaderBand1", "height": 10, "elements": [
                    {"name": "ppDBText1", "kind": "dataText", "field": "GRP", "left": 0, "top": 0,
                     "width": 100, "height": 8, "font": {"name": "Arial", "size": 14, "bold": true}}]},
                  "footer": {"name": "ppGroupFooterBand1", "height": 0}}],
      "detail": {"name": "ppDetailBand1", "height": 170, "elements": [
        {"name": "ppDBText2", "kind": "dataText", "field": "TXT", "left": 10, "top": 10,
         "width": 200, "height": 12, "font": {"name": "Arial", "size": 20}}]}
    })");
}

struct Fixture {
    MemoryPipeline rows;
    Report report;
    std::function<void()> beforeDetail;

    // groups[i] rows for group "G<i+1>"; each row's text names its group and row.
    explicit Fixture(const std::vector<int>& groups, const std::function<QString(int, int)>& text = {})
        : report(groupedDesign())
    {
        std::vector<std::vector<QVariant>> data;
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (int r = 0; r < groups[g]; ++r)
                data.push_back({QStringLiteral("G%1").arg(g + 1, 2, 10, QLatin1Char('0')),
                                text ? text(int(g), r) : QStringLiteral("Linha %1.%2").arg(g + 1).arg(r + 1)});
        rows.setData({QStringLiteral("GRP"), QStringLiteral("TXT")}, std::move(data));
        report.setPipeline(QStringLiteral("Linhas"), &rows);
        report.setDeviceType(DeviceType::Screen);
    }
};

struct FakeSaveDialog : SavePdfDialogProvider {
    QString answer;
    QString suggested;
    int asked = 0;
    QString askFileName(QWidget*, const QString& s) override
    {
        ++asked;
        suggested = s;
        return answer;
    }
};

std::unique_ptr<TCF_Preview7> opened(Report& report)
{
    auto w = std::make_unique<TCF_Preview7>();
    w->ppViewer1->setReport(&report);
    w->resize(1100, 700);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qFatal("preview did not activate");
    if (!QTest::qWaitFor([&] { return w->Executed && !w->Generating(); }, 20000))
        qFatal("preview did not finish generating");
    return w;
}

void clickItem(QTreeWidget* tree, int row)
{
    QTreeWidgetItem* item = tree->topLevelItem(row);
    tree->scrollToItem(item);
    QCoreApplication::processEvents(); // the view lays its rows out
    QVERIFY(tree->visualItemRect(item).isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Pixels of the search marks' yellow in the viewer.
int markedPixels(ReportViewer* v)
{
    const QImage img = v->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 180 && c.blue() < 120 ? 1 : 0;
        }
    return n;
}

} // namespace

class TestPreviewOutline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void indexListsGroupsGoesToTheirPagesAndFollowsNavigation();
    void indexShowsItselfOnlyForSeveralGroupsAndToggles();
    void searchGoesFromPageToPageAndMarksTheHits();
    void saveWritesTheShownPagesAsPdf();
};

void TestPreviewOutline::indexListsGroupsGoesToTheirPagesAndFollowsNavigation()
{
    // Groups of 1, 2 and 3 rows: group g starts on page 1 + the rows before it.
    std::vector<int> groups;
    std::vector<int> firstPage;
    int page = 1;
    for (int g = 0; g < 12; ++g) {
        groups.push_back(g % 3 + 1);
        firstPage.push_back(page);
        page += groups.back();
    }
    Fixture f(groups);
    auto w = opened(f.report);
    QTreeWidget* tree = w->TV_Indice;
    QVERIFY(tree->isVisible());
    QVERIFY(w->B_Indice->isChecked());
    QCOMPARE(tree->topLevelItemCount(), 12);
    QCOMPARE(tree->topLevelItem(7)->text(0), QStringLiteral("Produto G08"));
    QCOMPARE(tree->topLevelItem(7)->text(1), QString::number(firstPage[7]));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0)); // page 1

    clickItem(tree, 7);
    QCOMPARE(w->ppViewer1->absolutePageNo(), firstPage[7]);
    QCOMPARE(w->NumEdit1->Value(), double(firstPage[7]));

    // The current entry follows the page shown, by any way of getting there.
    QTest::keyClick(w->NumEdit1, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(11));
    w->SpeedButton4->Click(); // the last group's second page: still its entry
    QCOMPARE(tree->currentItem(), tree->topLevelItem(11));
    w->ppViewer1->gotoPage(firstPage[5] + 1);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(5));
    // Clicking the current entry from a later page of its group goes back to its start.
    clickItem(tree, 5);
    QCOMPARE(w->ppViewer1->absolutePageNo(), firstPage[5]);
    // Keys in the index move through it.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(w->ppViewer1->absolutePageNo(), firstPage[6]);
}

void TestPreviewOutline::indexShowsItselfOnlyForSeveralGroupsAndToggles()
{
    Fixture one({3});
    auto w1 = opened(one.report);
    QVERIFY(!w1->TV_Indice->isVisible());
    QCOMPARE(w1->TV_Indice->topLevelItemCount(), 1);
    w1->close();

    Fixture f({1, 1, 1});
    auto w = opened(f.report);
    QVERIFY(w->TV_Indice->isVisible());
    w->B_Indice->Click();
    QVERIFY(!w->TV_Indice->isVisible());
    QVERIFY(!w->B_Indice->isChecked());
    QVERIFY(!w->Indice1->isChecked());
    QTest::keyClick(w->NumEdit1, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(w->TV_Indice->isVisible());
    QVERIFY(w->Indice1->isChecked());
    QVERIFY(w->PopupMenu1->actions().contains(w->Indice1));
}

void TestPreviewOutline::searchGoesFromPageToPageAndMarksTheHits()
{
    // One row per group, so page p shows row p; "Conferência" on pages 2, 5 and 9.
    const std::vector<int> hits = {2, 5, 9};
    Fixture f(std::vector<int>(10, 1), [&](int g, int) {
        return std::find(hits.begin(), hits.end(), g + 1) != hits.end()
                   ? QStringLiteral("Conferência de Expedição %1").arg(g + 1)
                   : QStringLiteral("Linha %1").arg(g + 1);
    });
    auto w = opened(f.report);
    ReportViewer* v = w->ppViewer1;
    QCOMPARE(markedPixels(v), 0);

    QTest::keyClick(w->NumEdit1, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->E_Pesquisa->hasFocus());
    QTest::keyClicks(w->E_Pesquisa, QStringLiteral("CONFERENCIA"));
    QTest::keyClick(w->E_Pesquisa, Qt::Key_Return);
    QCOMPARE(v->absolutePageNo(), 2);
    QCOMPARE(w->L_Pesquisa->text(), QStringLiteral("1 de 3"));
    QVERIFY(markedPixels(v) > 50);

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        const char* status;
    };
    const Step steps[] = {
        {Qt::Key_Return, {}, 5, "2 de 3"},
        {Qt::Key_F3, {}, 9, "3 de 3"},
        {Qt::Key_F3, {}, 2, "1 de 3"},           // round to the first
        {Qt::Key_F3, Qt::ShiftModifier, 9, "3 de 3"}, // and back to the last
        {Qt::Key_F3, Qt::ShiftModifier, 5, "2 de 3"},
    };
    for (const Step& s : steps) {
        QTest::keyClick(w->E_Pesquisa, s.key, s.modifiers);
        QCOMPARE(v->absolutePageNo(), s.page);
        QCOMPARE(w->L_Pesquisa->text(), QString::fromUtf8(s.status));
    }
    // From a page between hits, F3 goes on from there, also with the focus elsewhere.
    v->gotoPage(6);
    QTest::keyClick(w->NumEdit1, Qt::Key_F3);
    QCOMPARE(v->absolutePageNo(), 9);
    v->gotoPage(7);
    w->SpeedButton7->Click();
    QCOMPARE(v->absolutePageNo(), 5);
    // A page without the text shows no marks.
    v->gotoPage(1);
    QCOMPARE(markedPixels(v), 0);

    // A text on no page leaves the page where it is.
    w->E_Pesquisa->setText(QStringLiteral("não existe"));
    QTest::keyClick(w->E_Pesquisa, Qt::Key_Return);
    QCOMPARE(v->absolutePageNo(), 1);
    QCOMPARE(w->L_Pesquisa->text(), QStringLiteral("Não encontrado"));
    // Clearing the field takes the marks away.
    v->gotoPage(2);
    w->E_Pesquisa->setText(QStringLiteral("expedição 2"));
    QTest::keyClick(w->E_Pesquisa, Qt::Key_Return);
    QVERIFY(markedPixels(v) > 50);
    w->E_Pesquisa->clear();
    QCOMPARE(markedPixels(v), 0);
    QVERIFY(w->L_Pesquisa->text().isEmpty());
}

void TestPreviewOutline::saveWritesTheShownPagesAsPdf()
{
    QTemporaryDir dir;
    Fixture f({1, 2, 1});
    auto dialog = std::make_shared<FakeSaveDialog>();
    QList<bool> enabledWhileGenerating;
    auto w = std::make_unique<TCF_Preview7>();
    // As the pages arrive (on this thread), saving is not offered yet.
    QObject::connect(w->ppViewer1, &kavro::report::ReportViewer::pagesAdded, w.get(), [&] {
        enabledWhileGenerating << (w->B_SalvaPDF->isEnabled() || w->SalvaPDF1->isEnabled());
    });
    w->SaveDialogs = dialog;
    w->ppViewer1->setReport(&f.report);
    w->show();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(QTest::qWaitFor([&] { return w->Executed && !w->Generating(); }, 20000));
    QVERIFY(!enabledWhileGenerating.isEmpty());
    QVERIFY(!enabledWhileGenerating.contains(true));
    QVERIFY(w->B_SalvaPDF->isEnabled());

    // Cancelled: nothing written.
    w->B_SalvaPDF->Click();
    QCOMPARE(dialog->asked, 1);
    QVERIFY(dialog->suggested.endsWith(QStringLiteral("Report.pdf")));
    QVERIFY(QDir(dir.path()).isEmpty());

    // A name without the suffix gets it; Ctrl+S asks as the button does.
    dialog->answer = dir.filePath(QStringLiteral("cópia"));
    QTest::keyClick(w->NumEdit1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialog->asked, 2);
    const QString path = dir.filePath(QStringLiteral("cópia.pdf"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cópia.pdf")});
    QVERIFY(w->L_Status->text().contains(QStringLiteral("cópia.pdf")));
    const testsupport::Read<QString> text = testsupport::pdfText(path, testsupport::PdfTextMode::Reading);
    QVERIFY2(text.ok(), qPrintable(text.failure));
    const QStringList pages = testsupport::pdfPages(text.value);
    QCOMPARE(pages.size(), 4);
    QVERIFY(pages[2].contains(QStringLiteral("Linha 2.2")) && pages[2].contains(QStringLiteral("G02")));
}

QTEST_MAIN(TestPreviewOutline)
#include "tst_preview_outline.moc"

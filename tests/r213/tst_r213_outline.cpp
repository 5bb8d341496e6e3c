// The R213 report's outline, bookmarks and text search on a demo database large
// enough to hold hundreds of product groups (--scale 2: about 350 pages).

#include "forms/preview7.h"
#include "forms/save_pdf_dialog.h"
#include "platform/data/connection.h"
#include "platform/report/document.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/report/text_search.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "support/pdf_tools.h"
#include "support/run_program.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kavro::pre_embarque::Filtro;
using kavro::pre_embarque::PreEmbarqueData;
using kavro::pre_embarque::PreEmbarqueReport;
using namespace testsupport;

namespace {

// A bookmark or outline entry as a title and a 0-based page. The defaulted == lets two lists of
// them be compared with QCOMPARE.
struct Node {
    QString title;
    int page;
    bool operator==(const Node&) const = default;
};

// QCOMPARE picks up this overload to print a differing Node as "title @page".
char* toString(const Node& n)
{
    return QTest::toString(QStringLiteral("%1 @%2").arg(n.title).arg(n.page));
}

// Returns answer as the file name chosen, whatever the parent or caption passed in.
struct FakeSaveDialog : kavro::forms::SavePdfDialogProvider {
    QString answer;
    QString askFileName(QWidget*, const QString&) override { return answer; }
};

} // namespace

class R213OutlineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString pdfPath_;
    std::unique_ptr<kavro::data::Connection> connection_;
    std::unique_ptr<PreEmbarqueData> data_;
    std::unique_ptr<PreEmbarqueReport> report_;
    std::shared_ptr<kavro::report::Document> doc_;
    QList<QPair<QString, QString>> groups_; // code and description of each group, in report order

private slots:
    // Builds the scale-2 database and exports its PDF with the command-line tool (company 1,
    // 04/03/2026, destination 2), then runs the same filter in process. The later slots compare
    // the in-process document with that PDF, so the two must come from the same data.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString db = dir_.filePath(QStringLiteral("scale2.db"));
        const ProgramRun made = runProgram(QStringLiteral(KAVRO_R213_TOOL),
                                           {QStringLiteral("demo-db"), db, QStringLiteral("--scale"), QStringLiteral("2")});
        QVERIFY2(made.ok(), qPrintable(made.failure));
        pdfPath_ = dir_.filePath(QStringLiteral("export.pdf"));
        const ProgramRun exported = runProgram(
            QStringLiteral(KAVRO_R213_TOOL),
            {QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--company"), QStringLiteral("1"),
             QStringLiteral("--date"), QStringLiteral("04/03/2026"), QStringLiteral("--destination"), QStringLiteral("2"),
             QStringLiteral("--pdf"), pdfPath_});
        QVERIFY2(exported.ok(), qPrintable(exported.failure));

        connection_ = std::make_unique<kavro::data::Connection>();
        connection_->params().setValue(QStringLiteral("Database"), db);
        connection_->params().setValue(QStringLiteral("User_Name"), QStringLiteral("KAVRO_DEMO"));
        connection_->open();
        connection_->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
        data_ = std::make_unique<PreEmbarqueData>(connection_.get());
        data_->run(Filtro{1, QDate(2026, 3, 4), 2, 0});
        // The groups as the data gives them: a new one at each change of AGRUPAMENTO.
        auto& q = data_->Q_Relatorio;
        // Holds the previous row's AGRUPAMENTO. It is updated on every row, so only a change from
        // the row before opens a group; a value that comes back after another one counts again.
        QVariant last;
        for (q.first(); !q.eof(); q.next()) {
            if (q.fieldByName(QStringLiteral("AGRUPAMENTO")).asVariant() != last)
                groups_.append({q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(),
                                q.fieldByName(QStringLiteral("DESCRICAO_PRODUTO")).asString()});
            last = q.fieldByName(QStringLiteral("AGRUPAMENTO")).asVariant();
        }
        report_ = std::make_unique<PreEmbarqueReport>(data_->Q_Relatorio, data_->Q_Registros);
        // Cleared before the run, as the preview slot below also does before its run.
        report_->oldTipo.clear();
        doc_ = report_->run();
        QVERIFY2(groups_.size() > 300, "scale 2 ships hundreds of products");
    }

    // One node per product group, "code - description", at the page where the
    // group starts, in page order.
    void outlineListsEveryProductGroupAtItsFirstPage()
    {
        const auto& outline = doc_->outline();
        // The outline is a std::vector, so its size is cast to compare it with the QList's int
        // size.
        QCOMPARE(int(outline.size()), groups_.size());
        int previous = -1;
        for (int i = 0; i < groups_.size(); ++i) {
            const auto& e = outline[std::size_t(i)];
            QCOMPARE(e.title, groups_[i].first + QStringLiteral(" - ") + groups_[i].second);
            QCOMPARE(e.level, 0);
            // Pages must rise strictly, so no two groups may start on the same page.
            QVERIFY(e.page > previous);
            const QStringList here = doc_->pageTexts(e.page);
            QVERIFY2(here.contains(groups_[i].first) && here.contains(groups_[i].second), qPrintable(e.title));
            // Page 0 has no page before it. On any later page, the description being absent from
            // the page before shows that the group starts here rather than continuing from there.
            if (e.page > 0)
                QVERIFY2(!doc_->pageTexts(e.page - 1).contains(groups_[i].second), qPrintable(e.title));
            previous = e.page;
        }
    }

    // The export command's PDF carries the same outline as bookmarks.
    void exportedPdfBookmarksEqualTheOutline()
    {
        // The JSON gives each bookmark's page counted from 1, so 1 is subtracted below to match
        // the outline's 0-based pages. For example, destpageposfrom1 = 5 becomes page 4.
        const Read<QJsonObject> json = qpdfJson(pdfPath_, QStringLiteral("outlines"));
        QVERIFY2(json.ok(), qPrintable(json.failure));
        QList<Node> bookmarks;
        for (const QJsonValue& v : json.value.value(QStringLiteral("outlines")).toArray()) {
            const QJsonObject o = v.toObject();
            // Bookmarks must be flat, matching the outline's level-0 entries.
            QVERIFY(o.value(QStringLiteral("kids")).toArray().isEmpty());
            bookmarks.append({o.value(QStringLiteral("title")).toString(),
                              o.value(QStringLiteral("destpageposfrom1")).toInt() - 1});
        }
        QList<Node> outline;
        for (const auto& e : doc_->outline())
            outline.append({e.title, e.page});
        QCOMPARE(bookmarks, outline);
    }

    // Searching traceability codes finds exactly the pages whose text, as
    // pdftotext reads the exported PDF, holds them.
    void searchFindsThePagesPdftotextShows()
    {
        // The page count must match the document's so that pdftotext's page i and document page i
        // refer to the same page.
        const Read<QString> text = pdfText(pdfPath_, PdfTextMode::Reading);
        QVERIFY2(text.ok(), qPrintable(text.failure));
        const QStringList pages = pdfPages(text.value);
        QCOMPARE(pages.size(), doc_->pageCount());

        // Codes from one page in the middle: a lot's code ("1234-260209") and a
        // production batch's ("1234-260228-02").
        static const QRegularExpression code(QStringLiteral("^\\d{4}-\\d{6}(-\\d{2})?$"));
        QStringList codes;
        // Uses the middle page, pageCount()/2; for example, 350 pages gives index 175. Each code
        // is kept once.
        for (const QString& t : doc_->pageTexts(doc_->pageCount() / 2))
            if (code.match(t).hasMatch() && !codes.contains(t))
                codes.append(t);
        QVERIFY(codes.size() >= 2);
        kavro::report::TextSearch search(doc_);
        for (const QString& c : codes) {
            std::vector<int> expected;
            // The match is a plain substring test, so a lot code also matches pages that show only
            // a longer batch code beginning with it. pagesContaining must return those same pages.
            for (int i = 0; i < pages.size(); ++i)
                if (pages[i].contains(c))
                    expected.push_back(i);
            QVERIFY(!expected.empty());
            QCOMPARE(search.pagesContaining(c), expected);
        }
    }

    // In the preview: the index lists the groups and takes the clerk to a
    // late one; saving writes the text the export command writes.
    void previewIndexAndSaveMatchTheExport()
    {
        // Held through a shared_ptr because the preview's SaveDialogs member takes it. Its answer
        // makes saving write into the temporary directory without a modal dialog.
        auto dialog = std::make_shared<FakeSaveDialog>();
        dialog->answer = dir_.filePath(QStringLiteral("preview.pdf"));
        kavro::forms::TCF_Preview7 w;
        w.SaveDialogs = dialog;
        report_->oldTipo.clear(); // as a report action does before every run
        w.ppViewer1->setReport(&report_->ppRelatorio());
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Waits up to 300000 ms for the preview to finish laying out every page before the index
        // is read.
        QVERIFY(QTest::qWaitFor([&] { return w.Executed && !w.Generating(); }, 300000));

        QTreeWidget* tree = w.TV_Indice;
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->topLevelItemCount(), groups_.size());
        // The tenth group from the end, for example index 340 of 350. It lies outside the visible
        // part of the tree, so it is scrolled into view first.
        const int late = groups_.size() - 10;
        QTreeWidgetItem* item = tree->topLevelItem(late);
        tree->scrollToItem(item);
        // Lets the scroll take effect so that visualItemRect gives the item's on-screen rectangle
        // for the click.
        QCoreApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        const auto& entry = w.ppViewer1->document()->outline().at(std::size_t(late));
        // The viewer numbers pages from 1, while outline entries count from 0.
        QCOMPARE(w.ppViewer1->absolutePageNo(), entry.page + 1);
        QVERIFY(w.ppViewer1->document()->pageTexts(entry.page).contains(groups_[late].second));

        // Saves to the fake dialog's answer path.
        w.B_SalvaPDF->Click();
        const Read<QString> saved = reportText(dialog->answer);
        QVERIFY2(saved.ok(), qPrintable(saved.failure));
        // Rules out two empty or near-empty texts comparing equal.
        QVERIFY(saved.value.size() > 10000);
        const Read<QString> exported = reportText(pdfPath_);
        QVERIFY2(exported.ok(), qPrintable(exported.failure));
        QCOMPARE(saved.value, exported.value);
        w.close();
    }
};

// Creates the application and runs the private slots in declaration order, with initTestCase
// first, so every test sees its fields filled.
QTEST_MAIN(R213OutlineTest)
#include "tst_r213_outline.moc"

/*
 * Exercises the report layout engine end to end. Most tests build a fixtures::Bench, whose first
 * argument lists group break values with their count of main rows and whose second gives the child
 * rows under each main row. They then run the report and inspect the returned Document's pages,
 * texts and drawing primitives. Other tests parse a JSON design directly, bind MemoryPipeline
 * objects by name with setPipeline and register named handlers with setHandler before run().
 * Positions on the page are checked in millimetres, while run-time element setters and freeSpace
 * work in inches.
 */
#include "fixtures.h"

#include "platform/report/report_error.h"
#include "platform/report/units.h"

#include <QTest>

using namespace kavro::report;
using fixtures::Bench;

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void eachGroupStartsANewPage();
    void subReportContinuesAfterPageBreakFromNextRow();
    void handlersFireOnEveryPrintingOfABand();
    void emptySubReportShrinksDynamicBand();
    void pageHeaderAndFooterOnEveryPageWithPageCount();
    void runTimeSettersTakeInches();
    void dataTextGetterGivesTextAboutToPrint();
    void unboundHandlerIsAnError();
    void failedRunKeepsPreviousDocument();
    void badDesignsAreRejected_data();
    void badDesignsAreRejected();
    void textBreaksAndWrapFlagsReachThePage();
    void lastPageFooterReadsTheLastRow();
    void noDataBandStandsInForAnEmptyMainPipeline();
    void freeSpaceIsTheRoomDownToThePageFooter();
    void shrinkToFitNarrowsOnlyTextsWiderThanTheirBox();
};

void LayoutTest::eachGroupStartsANewPage()
{
    // A product that reappears after another one heads a group of its own.
    Bench b({{"A", 2}, {"B", 1}, {"A", 1}}, 3);
    auto doc = b.report->run();
    // Every group starts a new page, so three groups give three pages, even though the first and
    // last groups share the value "A".
    QCOMPARE(doc->pageCount(), 3);
    const QStringList groupsPerPage = {"A", "B", "A"};
    for (int page = 0; page < 3; ++page) {
        const QStringList texts = doc->pageTexts(page);
        QVERIFY2(texts.contains("CABEÇALHO"), qPrintable(QString::number(page)));
        QVERIFY(texts.contains(groupsPerPage[page]));
        QVERIFY(texts.contains("12.345,678"));
    }
    // The first page holds group A's two main rows, each with three child rows: 2 × 3 = 6 child
    // texts.
    QCOMPARE(b.childTexts(*doc, 0).size(), 6);
    // Everything fits, so no group header is reprinted.
    QVERIFY(b.reprints.isEmpty());
}

void LayoutTest::subReportContinuesAfterPageBreakFromNextRow()
{
    // Two rows of 7 child rows: the second list breaks after its second row.
    // The reprinted group header re-opens the child data; the list must go on
    // from its third row, not start over.
    Bench b({{"A", 2}}, 7);
    QList<int> detailRows;
    // Records the main row's N after each detail band; the test expects N to equal the row's
    // index.
    b.report->setHandler("DetailAfter", [&] { detailRows.append(b.main.field("N").toInt()); });
    auto doc = b.report->run();
    QCOMPARE(doc->pageCount(), 2);
    QCOMPARE(b.reprints, QStringList{"A"});
    QCOMPARE(detailRows, QList<int>({0, 1})); // the cursor came back after the reprint
    const QStringList first = b.childTexts(*doc, 0);
    const QStringList second = b.childTexts(*doc, 1);
    // Page one takes all seven child rows of row 0 and the first two of row 1, nine in all.
    QCOMPARE(first, QStringList({"linha 1", "linha 2", "linha 3", "linha 4", "linha 5", "linha 6", "linha 7",
                                 "linha 1", "linha 2"}));
    QCOMPARE(second, QStringList({"linha 3", "linha 4", "linha 5", "linha 6", "linha 7"}));
    QVERIFY(doc->pageTexts(1).contains("A")); // the group header again on top
    // ... showing the group's first row (N = 0), though row N = 1 is printing.
    QVERIFY(doc->pageTexts(1).contains("0"));
    QVERIFY(!doc->pageTexts(1).contains("1"));
    // Child rows stop above the page footer.
    for (int page = 0; page < 2; ++page)
        for (const Primitive& p : doc->primitives(page))
            if (p.kind == Primitive::Text && doc->text(p, page).startsWith("linha"))
                QVERIFY(p.y + p.h <= 80.001f);
}

void LayoutTest::handlersFireOnEveryPrintingOfABand()
{
    Bench b({{"A", 2}, {"B", 1}}, 3);
    auto doc = b.report->run();
    QCOMPARE(doc->pageCount(), 2);
    // Two pages, so the page header and footer each print twice; two groups, three detail rows,
    // and 3 × 3 = 9 child rows.
    QCOMPARE(b.calls.value("HeaderBefore"), 2);
    QCOMPARE(b.calls.value("FooterBefore"), 2);
    QCOMPARE(b.calls.value("GroupHeaderBefore"), 2);
    QCOMPARE(b.calls.value("DetailBefore"), 3);
    QCOMPARE(b.calls.value("DetailAfter"), 3);
    QCOMPARE(b.calls.value("ChildBefore"), 9);
    QCOMPARE(b.calls.value("ChildAfter"), 9);

    Bench broken({{"A", 2}}, 7);
    broken.report->run();
    // One group whose child list spills onto a second page fires GroupHeaderBefore twice. The
    // child handlers still fire only once per row: 2 × 7 = 14.
    QCOMPARE(broken.calls.value("GroupHeaderBefore"), 2); // start and reprint
    QCOMPARE(broken.calls.value("ChildBefore"), 14);
}

void LayoutTest::emptySubReportShrinksDynamicBand()
{
    // No child rows: each detail keeps only the 1 mm below its sub-report, so
    // the group footer's rule follows the group header (20..30) at y 32.
    Bench b({{"A", 2}}, 0);
    auto doc = b.report->run();
    // The rule's stroke is 0.75 pt, converted to mm. Its expected y is 32 plus half this width, so
    // the y the test checks is the centre of the stroke.
    const float weight = static_cast<float>(pointsToMm(0.75));
    bool found = false;
    for (const Primitive& p : doc->primitives(0)) {
        // Lines wider than 70 mm are the ones this test takes as the group footer's rule.
        if (p.kind == Primitive::Line && p.w > 70) {
            QCOMPARE(p.y, 32.0f + weight / 2);
            QCOMPARE(p.x, 10.0f);
            found = true;
        }
    }
    QVERIFY(found);
}

void LayoutTest::pageHeaderAndFooterOnEveryPageWithPageCount()
{
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    auto doc = b.report->run();
    QCOMPARE(doc->pageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        const QStringList texts = doc->pageTexts(page);
        // The page count in the footer is resolved: each page reads "Página n de 3".
        QVERIFY(texts.contains(QStringLiteral("Página %1 de 3").arg(page + 1)));
        // The date text must be the same on every page of one run.
        QVERIFY(texts.contains("07/03/2024 09:41"));
        QCOMPARE(texts.first(), QStringLiteral("CABEÇALHO"));
    }
    // The footer sits at the bottom of the printable area: 100 - 10 - 10 + 1.
    for (const Primitive& p : doc->primitives(0))
        if (p.kind == Primitive::Text && (p.flags & Primitive::VarPageNoDesc))
            QCOMPARE(p.y, 81.0f);
}

void LayoutTest::runTimeSettersTakeInches()
{
    Bench b({{"A", 1}}, 2);
    int row = 0;
    b.report->setHandler("ChildBefore", [&] {
        Element& rule = b.report->element("childrule"); // any case
        rule.setParentWidth(false);
        // The setters take inches: left 1.0 in plus the 10 mm margin gives x = 35.4 mm, and width
        // 2.0 in gives 50.8 mm.
        rule.setLeft(1.0);
        rule.setWidth(2.0);
        // Hide the second row's text.
        b.report->element("ChildText").setVisible(++row != 2);
    });
    b.report->setHandler("HeaderBefore", [&] { b.report->element("HeaderLabel").setText("TÍTULO DEFINIDO"); });
    auto doc = b.report->run();
    QVERIFY(doc->pageTexts(0).contains("TÍTULO DEFINIDO"));
    // The second row's text is hidden, so only "linha 1" prints.
    QCOMPARE(b.childTexts(*doc, 0), QStringList{"linha 1"});
    int rules = 0;
    for (const Primitive& p : doc->primitives(0)) {
        // Lines with zero height and narrower than 70 mm are the child rules moved by the handler.
        if (p.kind == Primitive::Line && p.h == 0 && p.w < 70) {
            QVERIFY(qAbs(p.x - (10.0f + 25.4f)) < 1e-3f);
            QVERIFY(qAbs(p.w - 50.8f) < 1e-3f);
            ++rules;
        }
    }
    // Hiding the second row's text leaves that row's rule in place, so both rows draw one each.
    QCOMPARE(rules, 2);
    // width() reads back in inches. The lookup with different capitals reaches the same element
    // the handler changed.
    QCOMPARE(b.report->element("ChildRule").width(), 2.0);
}

void LayoutTest::dataTextGetterGivesTextAboutToPrint()
{
    Bench b({{"A", 1}}, 3);
    QStringList seen;
    QStringList totals;
    b.report->setHandler("ChildBefore", [&] { seen.append(b.report->element("ChildText").text()); });
    b.report->setHandler("GroupHeaderBefore", [&] {
        b.child.first();
        // The data text getter returns the value already formatted, as it would print.
        totals.append(b.report->element("GroupTotal").text());
    });
    b.report->run();
    QCOMPARE(seen, QStringList({"linha 1", "linha 2", "linha 3"}));
    QCOMPARE(totals, QStringList{"12.345,678"});
}

void LayoutTest::unboundHandlerIsAnError()
{
    MemoryPipeline main({"GRP", "TOTAL"}, fixtures::mainRows({{"A", 1}}));
    MemoryPipeline child({"DESCR"}, fixtures::childRows(1));
    // No handlers are bound here, unlike in Bench, so the design's handler names stay unresolved
    // and run() must throw.
    Report report(parseDesign(fixtures::groupedDesign()));
    report.setPipeline("Main", &main);
    report.setPipeline("Child", &child);
    try {
        report.run();
        QFAIL("a run with unbound handlers must fail");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains("ChildBefore"), qPrintable(e.message()));
    }
    // A failed run must still clear the running flag.
    QVERIFY(!report.running());
}

void LayoutTest::failedRunKeepsPreviousDocument()
{
    Bench b({{"A", 1}}, 1);
    auto first = b.report->run();
    b.report->setHandler("ChildBefore", [] { throw ReportError("falha do banco"); });
    // A handler that throws aborts the run with the same exception.
    QVERIFY_THROWS_EXCEPTION(ReportError, b.report->run());
    // The failed run leaves document() pointing at the earlier run's result.
    QCOMPARE(b.report->document(), first);
    QVERIFY(!b.report->running());
    // The reprint flag is reset even though the failure came in the middle of the layout.
    QVERIFY(!b.report->reprintingGroupHeader());

    // A field missing from the pipeline names the element.
    Bench c({{"A", 1}}, 1);
    // Naming a field the pipeline lacks is caught at run time, and the message names both the
    // element and the field.
    c.report->element("ChildText").field = "NAO_EXISTE";
    try {
        c.report->run();
        QFAIL("unknown field must fail");
    } catch (const ReportError& e) {
        QVERIFY(e.message().contains("ChildText"));
        QVERIFY(e.message().contains("NAO_EXISTE"));
    }
}

void LayoutTest::badDesignsAreRejected_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("not json") << QByteArray("{ nope") << "inválido";
    // Each row is a broken design and a word its error message must contain, usually the name of
    // the bad element.
    QTest::newRow("no detail") << QByteArray(R"({"pipeline":"P"})") << "detalhe";
    QTest::newRow("unknown kind")
        << QByteArray(R"({"pipeline":"P","detail":{"height":5,"elements":[{"name":"X","kind":"blob"}]}})") << "X";
    QTest::newRow("data text without field")
        << QByteArray(R"({"pipeline":"P","detail":{"height":5,"elements":[{"name":"T","kind":"dataText"}]}})") << "T";
    QTest::newRow("geometry not a number")
        << QByteArray(R"({"pipeline":"P","detail":{"height":5,"elements":[{"name":"L","kind":"label","left":"a"}]}})")
        << "L";
    // Left plus right margins of 12 exceed the page width of 10, leaving no printable width.
    QTest::newRow("margins eat the page")
        << QByteArray(R"({"pipeline":"P","page":{"width":10,"height":10,"margins":{"left":6,"right":6}},"detail":{"height":5}})")
        << "página";
}

void LayoutTest::badDesignsAreRejected()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mentions);
    try {
        parseDesign(json);
        QFAIL("design accepted");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
    }
}

void LayoutTest::textBreaksAndWrapFlagsReachThePage()
{
    // Millimetres given as thousandths; CR, LF and CR LF all break lines.
    const QByteArray json = R"({"units":"mm/1000","pipeline":"P",
      "page":{"width":297000,"height":210000,"orientation":"landscape"},
      "detail":{"height":4233,"elements":[
        {"name":"T","kind":"dataText","field":"d","left":1058,"top":507,"width":52917,"height":6350,
         "wordWrap":true,"charWrap":true,"alignment":"center","verticalCenter":true,
         "font":{"name":"Arial","size":8,"bold":true}}]}})";
    // Each row's text uses a different line ending: CR, CR LF or LF. The page must show all of
    // them as LF.
    MemoryPipeline p({"D"}, {{QStringLiteral("a\rb")}, {QStringLiteral("c\r\nd")}, {QStringLiteral("e\nf")}});
    Report report(parseDesign(json));
    report.setPipeline("P", &p);
    auto doc = report.run();
    // The "mm/1000" unit divides every measure by 1000: 297000 becomes 297 mm.
    QCOMPARE(doc->pageSizeMm(), QSizeF(297, 210));
    QCOMPARE(doc->pageTexts(0), QStringList({"a\nb", "c\nd", "e\nf"}));
    const Primitive& first = doc->primitives(0).front();
    QVERIFY(first.flags & Primitive::CharWrap);
    QVERIFY(first.flags & Primitive::VCenter);
    QCOMPARE(first.flags & Primitive::AlignMask, int(Primitive::AlignCenter));
    // The design gives no margins, and the test expects default margins of 6.35 mm plus the
    // element's offset of 1.058 mm.
    QVERIFY(qAbs(first.x - (6.35f + 1.058f)) < 1e-4f);
    QVERIFY(qAbs(first.y - (6.35f + 0.507f)) < 1e-4f);
    // The second row sits one detail band (4.233 mm) below the first.
    QVERIFY(qAbs(doc->primitives(0)[1].y - (6.35f + 4.233f + 0.507f)) < 1e-4f);
}

void LayoutTest::lastPageFooterReadsTheLastRow()
{
    const QByteArray json = R"({"pipeline":"P",
      "page":{"width":100,"height":40,"margins":{"left":0,"top":0,"right":0,"bottom":0}},
      "groups":[{"breakField":"g","newPage":true,"header":{"height":5},
                 "footer":{"height":5,"elements":[{"name":"GF","kind":"dataText","field":"n","width":50,"height":5}]}}],
      "detail":{"height":5},
      "pageFooter":{"height":5,"elements":[{"name":"U","kind":"dataText","field":"u","width":50,"height":5}]}})";
    MemoryPipeline p({"G", "N", "U"}, {{1, "um", "ana"}, {1, "dois", "ana"}, {2, "tres", "bia"}});
    Report report(parseDesign(json));
    report.setPipeline("P", &p);
    auto doc = report.run();
    QCOMPARE(doc->pageCount(), 2);
    // The group footer prints on the group's last row ("dois"), and the page footer reads the same
    // row ("ana").
    QCOMPARE(doc->pageTexts(0), QStringList({"dois", "ana"})); // footer of group 1 on its last row
    QCOMPARE(doc->pageTexts(1), QStringList({"tres", "bia"}));

    // A break field the pipeline does not have names the group.
    report.design().groups[0].breakField = "nada";
    report.design().groups[0].name = "ppGroup1";
    try {
        report.run();
        QFAIL("unknown break field accepted");
    } catch (const ReportError& e) {
        QVERIFY(e.message().contains("ppGroup1"));
    }
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"

void LayoutTest::noDataBandStandsInForAnEmptyMainPipeline()
{
    const QByteArray json = R"({"pipeline":"P",
      "page":{"width":100,"height":60,"margins":{"left":0,"top":0,"right":0,"bottom":0}},
      "pageHeader":{"height":5,"elements":[{"name":"H","kind":"label","text":"TÍTULO","width":50,"height":5}]},
      "detail":{"height":5,"elements":[{"name":"D","kind":"dataText","field":"n","width":50,"height":5}]},
      "noData":{"name":"Nada","height":10,"beforePrint":"NadaBefore",
        "elements":[{"name":"M","kind":"label","text":"vazio","top":2,"width":50,"height":5}]}})";
    struct Case {
        const char* name;
        std::vector<std::vector<QVariant>> rows;
        bool active;
        QStringList texts;
    };
    // The noData band replaces the detail when the pipeline has no rows, and also when it is
    // inactive even though it holds rows.
    const Case cases[] = {
        {"no rows", {}, true, {"TÍTULO", "vazio"}},
        {"closed data", {{"um"}}, false, {"TÍTULO", "vazio"}},
        {"rows", {{"um"}, {"dois"}}, true, {"TÍTULO", "um", "dois"}},
    };
    for (const Case& c : cases) {
        MemoryPipeline p({"N"}, c.rows);
        p.setActive(c.active);
        Report report(parseDesign(json));
        report.setPipeline("P", &p);
        int fired = 0;
        report.setHandler("NadaBefore", [&] { ++fired; });
        auto doc = report.run();
        QCOMPARE(doc->pageCount(), 1);
        QVERIFY2(doc->pageTexts(0) == c.texts, c.name);
        // The noData handler fires exactly once when its band prints, and never otherwise.
        QCOMPARE(fired, c.texts.contains("vazio") ? 1 : 0);
        if (fired) // in the body, under the page header
            QVERIFY(qAbs(doc->primitives(0).back().y - 7.0f) < 1e-4f);
    }
}

void LayoutTest::freeSpaceIsTheRoomDownToThePageFooter()
{
    // Body 20..80 mm; the group header takes 10, so child rows of 5 mm start
    // at 30: ten of them fill the page, the eleventh goes on under the
    // reprinted header of the next page.
    Bench b({{"A", 1}}, 12);
    QList<double> child, header;
    // freeSpace reports inches, converted here to mm. Its value is the distance from the printing
    // band's top down to the page footer.
    b.report->setHandler("ChildBefore", [&] { child.append(inchesToMm(b.report->freeSpace())); });
    b.report->setHandler("HeaderBefore", [&] { header.append(inchesToMm(b.report->freeSpace())); });
    // Outside a run, freeSpace is 0.
    QCOMPARE(b.report->freeSpace(), 0.0);
    b.report->run();
    QCOMPARE(b.report->freeSpace(), 0.0);
    // The first child row starts at 30, giving 80 − 30 = 50 mm. Each 5 mm row leaves 5 less, down
    // to 5. The eleventh row moves to a new page under the reprinted header and sees 50 again.
    const QList<double> want = {50, 45, 40, 35, 30, 25, 20, 15, 10, 5, 50, 45};
    QCOMPARE(child.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        QVERIFY2(qAbs(child[i] - want[i]) < 1e-6, qPrintable(QStringLiteral("row %1: %2 mm").arg(i).arg(child[i])));
    QCOMPARE(header.size(), 2);
    // The page header begins at 10 mm, so it sees 80 − 10 = 70 mm on each of the two pages.
    for (double h : header)
        QVERIFY(qAbs(h - 70) < 1e-6);
}

void LayoutTest::shrinkToFitNarrowsOnlyTextsWiderThanTheirBox()
{
    const QByteArray json = R"({"pipeline":"P",
      "page":{"width":100,"height":60,"margins":{"left":0,"top":0,"right":0,"bottom":0}},
      "detail":{"height":20,"elements":[
        {"name":"Cut","kind":"label","text":"Desclassificadas","width":20,"height":5,"alignment":"center"},
        {"name":"Fit","kind":"label","text":"Desclassificadas","top":5,"width":20,"height":5,"alignment":"center",
         "shrinkToFit":true},
        {"name":"Short","kind":"label","text":"Sim","top":10,"width":20,"height":5,"shrinkToFit":true}]}})";
    MemoryPipeline p({"N"}, {{1}});
    Report report(parseDesign(json));
    report.setPipeline("P", &p);
    auto doc = report.run();
    const auto& prims = doc->primitives(0);
    QCOMPARE(int(prims.size()), 3);
    const Primitive &cut = prims[0], &fit = prims[1], &shortText = prims[2];
    const QString word = QStringLiteral("Desclassificadas");
    // Checks the test's premise: unshrunk, the word overflows the 20 mm box.
    QVERIFY2(doc->textWidthMm(cut.style, word) > 24, "Arial 10 is meant to overflow a 20 mm box here");
    QVERIFY(fit.style != cut.style);
    const double fitted = doc->textWidthMm(fit.style, word);
    // The shrunk style must bring the word within 20 mm but not far below it, between 19 and 20
    // mm.
    QVERIFY2(fitted <= 20 && fitted > 19, qPrintable(QString::number(fitted)));
    // "Sim" already fits, so shrinkToFit leaves its style equal to the unshrunk one.
    QCOMPARE(shortText.style, cut.style); // a text that fits keeps its size
}

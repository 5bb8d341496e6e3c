// The report's outline (layout pass, PDF bookmarks) and text search over the
// laid-out pages.

#include "fixtures.h"

#include "platform/report/pdf_device.h"
#include "platform/report/report_error.h"
#include "platform/report/text_search.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace kavro::report;
using fixtures::Bench;

namespace {

struct Node {
    QString title;
    int page; // 0-based
    int level;
    bool operator==(const Node&) const = default;
};

char* toString(const Node& n)
{
    return QTest::toString(QStringLiteral("%1 @%2 L%3").arg(n.title).arg(n.page).arg(n.level));
}

QList<Node> nodesOf(const Document& doc)
{
    QList<Node> out;
    for (const OutlineEntry& e : doc.outline())
        out.append({e.title, e.page, e.level});
    return out;
}

// The bookmarks of a PDF as qpdf reads them, flattened in document order.
testsupport::Read<QList<Node>> pdfBookmarks(const QString& path)
{
    const testsupport::Read<QJsonObject> json = testsupport::qpdfJson(path, "outlines");
    testsupport::Read<QList<Node>> out{{}, json.failure};
    std::function<void(const QJsonArray&, int)> walk = [&](const QJsonArray& items, int level) {
        for (const QJsonValue& v : items) {
            const QJsonObject o = v.toObject();
            out.value.append({o.value("title").toString(), o.value("destpageposfrom1").toInt() - 1, level});
            walk(o.value("kids").toArray(), level + 1);
        }
    };
    walk(json.value.value("outlines").toArray(), 0);
    return out;
}

void outlineGroupsAndLists(Bench& b)
{
    b.report->design().groups.at(0).outline = {true, QStringLiteral("Grupo {GRP}")};
    b.report->element("Sub").outline = {true, QStringLiteral("Lista {n}")};
}

} // namespace

class OutlineSearchTest : public QObject {
    Q_OBJECT
private slots:
    void outlineHasANodePerGroupAndListAtItsFirstPage();
    void outlineTextsAndErrors();
    void pdfBookmarksEqualTheOutline();
    void stoppedPdfLeavesNoFile();
    void pdfDrawnInPartsReadsAsDrawnOnOneThread_data();
    void pdfDrawnInPartsReadsAsDrawnOnOneThread();
    void foldingIgnoresCaseAccentsAndSpacing_data();
    void foldingIgnoresCaseAccentsAndSpacing();
    void searchFindsExactlyThePagesHoldingTheText();
    void hitsMapBackToThePaintedCharacters();
};

void OutlineSearchTest::outlineHasANodePerGroupAndListAtItsFirstPage()
{
    // A page body holds nine 5-mm rows after the group header: group B's
    // first list ends 4 mm above the footer, so its second list's band still
    // starts there but its first row goes to the next page; the node must
    // point there, where the list is seen.
    Bench b({{"A", 1}, {"B", 2}, {"C", 1}}, 9);
    outlineGroupsAndLists(b);
    auto doc = b.report->run();

    // Expected from the pages themselves: a group starts on the first page
    // showing its header text, a list on each page showing its first row.
    QList<Node> expected;
    QStringList seen;
    int row = 0;
    for (int page = 0; page < doc->pageCount(); ++page) {
        for (const QString& t : doc->pageTexts(page)) {
            if ((t == "A" || t == "B" || t == "C") && !seen.contains(t)) {
                seen.append(t);
                row = 0;
                expected.append({"Grupo " + t, page, 0});
            }
            if (t == "linha 1")
                expected.append({QStringLiteral("Lista %1").arg(row++), page, 1});
        }
    }
    QCOMPARE(expected.size(), 7);
    QCOMPARE(nodesOf(*doc), expected);
    QCOMPARE(expected.at(4).page, expected.at(3).page + 1); // B's second list moved on
    QVERIFY(std::is_sorted(doc->outline().begin(), doc->outline().end(),
                           [](const OutlineEntry& x, const OutlineEntry& y) { return x.page < y.page; }));

    // Reprinted group headers on continuation pages add no node; a new run
    // starts a new outline.
    auto again = b.report->run();
    QCOMPARE(nodesOf(*again), expected);

    // A design without nodes records none.
    Bench plain({{"A", 1}, {"B", 1}}, 20);
    QVERIFY(plain.report->run()->outline().empty());
}

void OutlineSearchTest::outlineTextsAndErrors()
{
    // No text: the break value; braces that name no field stay as written.
    Bench b({{"Açúcar", 1}, {"B", 1}}, 1);
    b.report->design().groups.at(0).outline = {true, QString()};
    QCOMPARE(nodesOf(*b.report->run()), (QList<Node>{{"Açúcar", 0, 0}, {"B", 1, 0}}));
    b.report->design().groups.at(0).outline = {true, QStringLiteral("{GRP} {total}  {sem fim")};
    QCOMPARE(b.report->run()->outline().front().title, QStringLiteral("Açúcar 12345,678 {sem fim"));

    // An unknown field is the design's error, named in the message.
    b.report->design().groups.at(0).outline = {true, QStringLiteral("{NAO_EXISTE}")};
    try {
        b.report->run();
        QFAIL("an unknown field must fail the run");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains("NAO_EXISTE"), qPrintable(e.message()));
    }

    // The design file's forms.
    const QByteArray design = fixtures::groupedDesign().replace(
        R"("newPage": true,)", R"("newPage": true, "outline": { "text": "G {GRP}" },)");
    QCOMPARE(parseDesign(design)->groups.at(0).outline.text, QStringLiteral("G {GRP}"));
    QVERIFY(parseDesign(fixtures::groupedDesign().replace(R"("newPage": true,)", R"("newPage": true, "outline": true,)"))
                ->groups.at(0).outline.create);
    QVERIFY(!parseDesign(fixtures::groupedDesign())->groups.at(0).outline.create);
    QVERIFY_THROWS_EXCEPTION(ReportError, parseDesign(fixtures::groupedDesign().replace(
                                              R"("newPage": true,)", R"("newPage": true, "outline": 3,)")));
}

void OutlineSearchTest::pdfBookmarksEqualTheOutline()
{
    QTemporaryDir dir;
    Bench b({{"Açúcar", 1}, {"B", 2}, {"Carne “fresca” €", 1}}, 9);
    outlineGroupsAndLists(b);
    auto doc = b.report->run();
    const QString path = dir.filePath("marcadores.pdf");
    QVERIFY(writePdf(*doc, path));
    const testsupport::Read<QList<Node>> bookmarks = pdfBookmarks(path);
    QVERIFY2(bookmarks.ok(), qPrintable(bookmarks.failure));
    QCOMPARE(bookmarks.value, nodesOf(*doc));
    // The bookmarks follow the pages as an incremental update: the file's
    // cross-reference chain must hold together.
    const QString broken = testsupport::qpdfCheck(path);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"marcadores.pdf"});

    // The pages are the same pages: text and page count unchanged.
    const testsupport::Read<QString> text = testsupport::pdfText(path, testsupport::PdfTextMode::Reading);
    QVERIFY2(text.ok(), qPrintable(text.failure));
    const QString& words = text.value;
    QVERIFY2(words.contains(QStringLiteral("Página %1 de %1").arg(doc->pageCount())) && words.contains("Carne “fresca” €"), qPrintable(words));

    // Without outline nodes the PDF carries no bookmarks.
    Bench plain({{"A", 1}}, 1);
    const QString plainPath = dir.filePath("simples.pdf");
    writePdf(*plain.report->run(), plainPath);
    const testsupport::Read<QList<Node>> none = pdfBookmarks(plainPath);
    QVERIFY2(none.ok(), qPrintable(none.failure));
    QVERIFY(none.value.isEmpty());
}

void OutlineSearchTest::stoppedPdfLeavesNoFile()
{
    QTemporaryDir dir;
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}}, 1);
    outlineGroupsAndLists(b);
    auto doc = b.report->run();
    const QString path = dir.filePath("r.pdf");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("antigo");
    old.close();
    QList<int> told;
    QVERIFY(!writePdf(*doc, path, [&](int done, int total) {
        told.append(done * 10 + total);
        return done < 2;
    }));
    QCOMPARE(told, (QList<int>{13, 23}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.pdf"});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("antigo"));
}

// A long export is drawn in parts on worker threads and joined: a reader
// must find the same document as when one thread draws every page.
void OutlineSearchTest::pdfDrawnInPartsReadsAsDrawnOnOneThread_data()
{
    QTest::addColumn<bool>("archival");
    QTest::newRow("PDF") << false;
    QTest::newRow("PDF/A-1b") << true;
}

void OutlineSearchTest::pdfDrawnInPartsReadsAsDrawnOnOneThread()
{
    QFETCH(bool, archival);
    QTemporaryDir dir;
    QList<QPair<QString, int>> groups;
    for (int i = 0; i < 20; ++i)
        groups.append({QStringLiteral("Grupo %1 ção").arg(i + 1), 1 + i % 3});
    Bench b(groups, 9);
    outlineGroupsAndLists(b);
    auto doc = b.report->run();
    doc->setArchivalPdf(archival);
    QVERIFY2(doc->pageCount() >= 30, qPrintable(QString::number(doc->pageCount())));

    const QString onePath = dir.filePath("uma.pdf");
    const QString partsPath = dir.filePath("partes.pdf");
    QVERIFY(writePdf(*doc, onePath, {}, 1));
    // Progress is told on the calling thread, in order, up to the last page.
    QList<int> told;
    bool offThread = false;
    QThread* const caller = QThread::currentThread();
    QVERIFY(writePdf(*doc, partsPath, [&](int done, int total) {
        offThread = offThread || QThread::currentThread() != caller || total != doc->pageCount();
        told.append(done);
        return true;
    }, 3));
    QVERIFY(!offThread);
    QVERIFY(!told.isEmpty() && std::is_sorted(told.begin(), told.end()));
    QCOMPARE(told.last(), doc->pageCount());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"partes.pdf", "uma.pdf"}));

    // Page by page the same words, "Página N de M" included.
    const testsupport::Read<QString> one = testsupport::reportText(onePath);
    const testsupport::Read<QString> parts = testsupport::reportText(partsPath);
    QVERIFY2(one.ok(), qPrintable(one.failure));
    QVERIFY2(parts.ok(), qPrintable(parts.failure));
    const QStringList onePages = testsupport::pdfPages(one.value);
    QCOMPARE(onePages.size(), doc->pageCount());
    QCOMPARE(testsupport::pdfPages(parts.value), onePages);
    QVERIFY2(onePages.last().contains(QStringLiteral("Página %1 de %1").arg(doc->pageCount())),
             qPrintable(onePages.last()));

    // The same bookmarks, a sound file, every font embedded.
    const testsupport::Read<QList<Node>> marks = pdfBookmarks(partsPath);
    QVERIFY2(marks.ok(), qPrintable(marks.failure));
    QCOMPARE(marks.value, nodesOf(*doc));
    const QString broken = testsupport::qpdfCheck(partsPath);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    const testsupport::Read<QString> fonts = testsupport::pdfFonts(partsPath);
    QVERIFY2(fonts.ok(), qPrintable(fonts.failure));
    for (const QString& line : fonts.value.split('\n').mid(2))
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(" yes "), qPrintable(line));

    // The title, and for the archival file its metadata and output intent,
    // come through the join.
    const testsupport::Read<QString> info = testsupport::pdfInfo(partsPath);
    QVERIFY2(info.ok(), qPrintable(info.failure));
    QVERIFY2(info.value.contains(QRegularExpression(QStringLiteral("Title: +%1\n").arg(doc->documentName()))),
             qPrintable(info.value));
    QFile joined(partsPath);
    QVERIFY(joined.open(QIODevice::ReadOnly));
    const QByteArray bytes = joined.readAll();
    QCOMPARE(bytes.contains("/OutputIntents"), archival);
    QCOMPARE(bytes.contains("pdfaid:part"), archival);

    // Stopped while drawn in parts: false, and the file already there kept whole.
    QVERIFY(!writePdf(*doc, partsPath, [](int done, int) { return done < 5; }, 3));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"partes.pdf", "uma.pdf"}));
    QFile kept(partsPath);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
}

void OutlineSearchTest::foldingIgnoresCaseAccentsAndSpacing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("case") << "PICANHA Bovina" << "picanha bovina";
    QTest::newRow("accents") << "AÇÚCAR São Conferência" << "acucar sao conferencia";
    QTest::newRow("decomposed accents") << QString::fromUtf8("Sa\xcc\x83o") << "sao";
    QTest::newRow("two-line caption") << "Conferência de\r\nExpedição" << "conferencia de expedicao";
    QTest::newRow("space runs, no-break space") << QString::fromUtf8("a \t b\xc2\xa0" "c") << "a b c";
    QTest::newRow("non-Latin letters") << "ΔΙΑΣΤΑΣΗ Straße" << "διασταση straße";
    QTest::newRow("digits and signs") << "SIF 1234 - 12.345,678" << "sif 1234 - 12.345,678";
}

void OutlineSearchTest::foldingIgnoresCaseAccentsAndSpacing()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    std::vector<qsizetype> origin;
    QCOMPARE(foldForSearch(text, &origin), folded);
    // Every folded character points back at the character it came from.
    QCOMPARE(origin.size(), static_cast<std::size_t>(folded.size()) + 1);
    QCOMPARE(origin.back(), text.size());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QString source = text.at(origin[std::size_t(i)]);
        QVERIFY2(foldForSearch(source) == folded.at(i) || folded.at(i) == ' ',
                 qPrintable(QStringLiteral("%1 <- %2").arg(folded.at(i)).arg(source)));
    }
}

void OutlineSearchTest::searchFindsExactlyThePagesHoldingTheText()
{
    // Every group takes two pages (its list runs on, under its reprinted
    // header): group g on pages 2g and 2g + 1.
    Bench b({{"São Paulo", 1}, {"B", 1}, {"SAO PAULO leste", 1}, {"Conferência de\nExpedição", 1}, {"E", 1}}, 12);
    auto doc = b.report->run();
    QCOMPARE(doc->pageCount(), 10);
    TextSearch search(doc);
    struct Case {
        const char* text;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"sao paulo", {0, 1, 4, 5}},
        {"  SÃO   PAULO ", {0, 1, 4, 5}},
        {"conferencia de expedicao", {6, 7}},
        {"linha 12", {1, 3, 5, 7, 9}},
        {"linha 1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // "linha 1", "linha 10" or "linha 11"
        {"página 3 de 10", {2}},                      // resolved page numbers
        {"cabeçalho", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"não existe", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        QCOMPARE(search.pagesContaining(QString::fromUtf8(c.text)), c.pages);
}

void OutlineSearchTest::hitsMapBackToThePaintedCharacters()
{
    Bench b({{QString::fromUtf8("Sa\xcc\x83o Paulo SÃO"), 1}}, 2);
    auto doc = b.report->run();
    TextSearch search(doc);
    const auto hits = search.hitsOnPage("são", 0);
    QCOMPARE(hits.size(), std::size_t(2));
    for (const TextHit& h : hits)
        QCOMPARE(foldForSearch(doc->text(doc->primitives(0)[h.primitive], 0).mid(h.from, h.length)), "sao");
    QCOMPARE(hits[0].primitive, hits[1].primitive);
    QCOMPARE(hits[0].length, 4); // the decomposed form, its mark included

    // The boxes cover the painted glyphs of the hit and nothing of the rest:
    // the first hit starts at the text's left edge, the second ends where
    // the text ends.
    const Primitive& p = doc->primitives(0)[hits[0].primitive];
    const auto first = doc->textRangeBoxesMm(0, hits[0].primitive, hits[0].from, hits[0].length);
    const auto last = doc->textRangeBoxesMm(0, hits[1].primitive, hits[1].from, hits[1].length);
    QCOMPARE(first.size(), std::size_t(1));
    QCOMPARE(last.size(), std::size_t(1));
    QVERIFY(std::abs(first[0].left() - p.x) < 0.01);
    QVERIFY(first[0].right() < last[0].left());

    // Painted at 300 dpi: ink inside both boxes, none right of the last one
    // within the text's box.
    const double dpm = 300 / 0.0254;
    QImage img(qRound(100 * 300 / 25.4), qRound(100 * 300 / 25.4), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpm));
    img.setDotsPerMeterY(qRound(dpm));
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        doc->paintPage(0, painter);
    }
    auto ink = [&](QRectF mm) {
        const double s = 300 / 25.4;
        int n = 0;
        for (int y = int(mm.top() * s); y < int(mm.bottom() * s); ++y)
            for (int x = int(mm.left() * s); x < int(mm.right() * s); ++x)
                n += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    QVERIFY(ink(first[0]) > 20);
    QVERIFY(ink(last[0]) > 20);
    const QRectF after(last[0].right() + 0.2, last[0].top(), p.x + p.w - last[0].right() - 0.2, last[0].height());
    QCOMPARE(ink(after), 0);
}

QTEST_MAIN(OutlineSearchTest)
#include "tst_outline_search.moc"

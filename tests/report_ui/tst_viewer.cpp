#include "fixtures.h"

#include "platform/report_ui/report_viewer.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace kavro::report;
using fixtures::Bench;

namespace {

// The viewer's generation (on its worker thread), waited for.
bool generated(ReportViewer& viewer)
{
    QSignalSpy done(&viewer, &ReportViewer::generationFinished);
    return viewer.generate() && done.wait(60000) && done.first().first().toBool();
}

} // namespace

class ViewerTest : public QObject {
    Q_OBJECT
private slots:
    void navigationStaysWithinPagesAndSignals();
    void zoomSettings();
    void scrollBoxPositionsAreClipped();
    void viewerPaintsWhatThePdfGets();
    void alignmentAndWrapOnPaper();
    void shapesAndLinesOnPaper();
};

void ViewerTest::navigationStaysWithinPagesAndSignals()
{
    Bench b({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}, 1);
    ReportViewer viewer;
    viewer.resize(800, 600);
    viewer.setReport(b.report.get());
    QSignalSpy pages(&viewer, &ReportViewer::pageChanged);
    QSignalSpy statuses(&viewer, &ReportViewer::statusChanged);
    QCOMPARE(viewer.absolutePageNo(), 0);
    QVERIFY(generated(viewer));
    QCOMPARE(viewer.pageCount(), 4);
    QCOMPARE(viewer.absolutePageNo(), 1);
    QCOMPARE(viewer.status(), QStringLiteral("Página 1 de 4"));
    QCOMPARE(pages.count(), 1);
    QVERIFY(statuses.count() >= 1); // the page being generated, then the page shown

    struct Step { std::function<void()> action; int expected; };
    const std::vector<Step> steps = {
        {[&] { viewer.nextPage(); }, 2},   {[&] { viewer.lastPage(); }, 4},
        {[&] { viewer.nextPage(); }, 4},   {[&] { viewer.priorPage(); }, 3},
        {[&] { viewer.firstPage(); }, 1},  {[&] { viewer.priorPage(); }, 1},
        {[&] { viewer.gotoPage(3); }, 3},  {[&] { viewer.gotoPage(99); }, 4},
        {[&] { viewer.gotoPage(0); }, 1},  {[&] { viewer.gotoPage(-5); }, 1},
    };
    int expectedSignals = 1;
    int current = 1;
    for (const Step& s : steps) {
        s.action();
        QCOMPARE(viewer.absolutePageNo(), s.expected);
        if (s.expected != current)
            ++expectedSignals;
        current = s.expected;
        QCOMPARE(pages.count(), expectedSignals);
    }
    viewer.gotoPage(2);
    QCOMPARE(viewer.status(), QStringLiteral("Página 2 de 4"));
    // Paging does not run the report again.
    QCOMPARE(b.calls.value("HeaderBefore"), 4);
}

void ViewerTest::zoomSettings()
{
    Bench b({{"A", 1}}, 1);
    ReportViewer viewer;
    viewer.resize(900, 500);
    viewer.show();
    viewer.setReport(b.report.get());
    QVERIFY(generated(viewer));
    QCOMPARE(viewer.zoomSetting(), ZoomSetting::PageWidth); // the viewer's default
    const double pxPerMm = viewer.viewport()->logicalDpiX() / 25.4;
    const int avail = viewer.clientWidth() - 2 * viewer.deadSpace();
    QCOMPARE(viewer.zoomPercentage(), int(avail / (100 * pxPerMm) * 100));
    QVERIFY(viewer.verticalRange() > viewer.clientHeight()); // square page wider than tall window

    viewer.setZoomSetting(ZoomSetting::WholePage);
    const int whole = viewer.zoomPercentage();
    QVERIFY(whole < int(avail / (100 * pxPerMm) * 100));
    QCOMPARE(viewer.verticalScrollBar()->maximum(), 0); // the whole page fits

    viewer.setZoomPercentage(150);
    QCOMPARE(viewer.zoomSetting(), ZoomSetting::Percentage);
    QCOMPARE(viewer.zoomPercentage(), 150);
    QCOMPARE(viewer.verticalRange(), int(100 * pxPerMm * 1.5) + 2 * viewer.deadSpace());
}

void ViewerTest::scrollBoxPositionsAreClipped()
{
    Bench b({{"A", 1}}, 1);
    ReportViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    viewer.setReport(b.report.get());
    QVERIFY(generated(viewer));
    viewer.setZoomPercentage(300);
    const int bottom = viewer.verticalRange() - viewer.clientHeight();
    QVERIFY(bottom > 0);
    QVERIFY(viewer.verticalIncrement() > 0);
    viewer.setVerticalPosition(bottom + 1000);
    QCOMPARE(viewer.verticalPosition(), bottom);
    viewer.setVerticalPosition(viewer.verticalPosition() - 10 * viewer.verticalIncrement());
    QCOMPARE(viewer.verticalPosition(), bottom - 10 * viewer.verticalIncrement());
    viewer.setVerticalPosition(-3);
    QCOMPARE(viewer.verticalPosition(), 0);
    viewer.setHorizontalPosition(1 << 20);
    QCOMPARE(viewer.horizontalPosition(), viewer.horizontalRange() - viewer.clientWidth());
    // A new run starts at the top of its first page.
    viewer.setVerticalPosition(bottom);
    QVERIFY(generated(viewer));
    QCOMPARE(viewer.verticalPosition(), 0);
}

void ViewerTest::viewerPaintsWhatThePdfGets()
{
    // The page painted on an image has ink where the header label is.
    Bench b({{"A", 1}}, 1);
    auto doc = b.report->run();
    QImage image(400, 400, QImage::Format_RGB32); // 100 mm at ~101.6 dpi
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4000);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc->paintPage(0, painter);
    painter.end();
    // Header label at 10 mm, 10 mm (40 px): some dark pixels in its box.
    int dark = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 200; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    QVERIFY(dark > 20);
    // Above the top margin nothing is drawn.
    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 400; ++x)
            QCOMPARE(qGray(image.pixel(x, y)), 255);
}

namespace {

// Bounding box of the ink on an image.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage paintSingle(const QString& elementJson, const QString& text)
{
    const QByteArray json = QStringLiteral(R"({"pipeline":"P","page":{"width":100,"height":50,
        "margins":{"left":0,"top":0,"right":0,"bottom":0}},
        "detail":{"height":40,"elements":[%1]}})").arg(elementJson).toUtf8();
    MemoryPipeline p({"T"}, {{text}});
    Report report(parseDesign(json));
    report.setPipeline("P", &p);
    auto doc = report.run();
    QImage image(400, 200, QImage::Format_RGB32); // 4 px per mm
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4000);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc->paintPage(0, painter);
    return image;
}

} // namespace

void ViewerTest::alignmentAndWrapOnPaper()
{
    // Centred both ways in a 40 x 20 mm box at (10, 10): ink centre near (30, 20) mm.
    const QRect centred = inkBox(paintSingle(
        R"({"name":"A","kind":"dataText","field":"T","left":10,"top":10,"width":40,"height":20,
            "alignment":"center","verticalCenter":true,"font":{"size":10}})", "MMMM"));
    QVERIFY2(qAbs(centred.center().x() - 120) <= 4, qPrintable(QString::number(centred.center().x())));
    QVERIFY2(qAbs(centred.center().y() - 80) <= 4, qPrintable(QString::number(centred.center().y())));

    // Right aligned: ink ends at the box's right edge (50 mm = 200 px).
    const QRect right = inkBox(paintSingle(
        R"({"name":"A","kind":"dataText","field":"T","left":10,"top":10,"width":40,"height":20,
            "alignment":"right"})", "MMMM"));
    QVERIFY(right.right() <= 200 && right.right() >= 192);

    // A word longer than the box breaks inside with character wrap, and stays
    // on one clipped line without it.
    const QString longWord = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ");
    const QRect wrapped = inkBox(paintSingle(
        R"({"name":"A","kind":"dataText","field":"T","left":10,"top":10,"width":20,"height":20,
            "wordWrap":true,"charWrap":true,"font":{"size":8}})", longWord));
    const QRect clipped = inkBox(paintSingle(
        R"({"name":"A","kind":"dataText","field":"T","left":10,"top":10,"width":20,"height":20,
            "font":{"size":8}})", longWord));
    QVERIFY(wrapped.height() > 2 * clipped.height());

    // An auto-sized right-aligned text grows to the left of a box too small
    // for it (the page number "Página 10 de 12" in a narrow footer box).
    const QRect grown = inkBox(paintSingle(
        R"({"name":"A","kind":"dataText","field":"T","left":40,"top":10,"width":10,"height":5,
            "alignment":"right","autoSize":true})", "Página 10 de 12"));
    QVERIFY(grown.left() < 150);
    QVERIFY(grown.right() <= 200);
    QVERIFY(clipped.right() <= 120);
    QVERIFY(wrapped.right() <= 120);
}

void ViewerTest::shapesAndLinesOnPaper()
{
    // A silver rectangle with a black 1.5 pt pen at (10,10) 30 x 10 mm, and a
    // 3 pt line on the left edge of a box at x 60 mm (4 px per mm).
    const QImage image = paintSingle(
        R"({"name":"R","kind":"shape","shape":"rectangle","left":10,"top":10,"width":30,"height":10,
            "fillColor":"silver","penColor":"#000000","penWidth":1.5},
           {"name":"L","kind":"line","position":"left","weight":3,"left":60,"top":5,"width":10,"height":20})",
        QString());
    QCOMPARE(QColor(image.pixel(100, 60)), QColor(192, 192, 192)); // inside: fill
    QVERIFY(qGray(image.pixel(41, 60)) < 60);                      // left side: pen, inside the box
    QCOMPARE(qGray(image.pixel(38, 60)), 255);                     // outside the box: paper
    // The line's stroke lies inside its box: x 60..61 mm = 240..244 px.
    QVERIFY(qGray(image.pixel(241, 60)) < 60);
    QCOMPARE(qGray(image.pixel(237, 60)), 255);
    QCOMPARE(qGray(image.pixel(247, 60)), 255);
    QCOMPARE(qGray(image.pixel(241, 10)), 255); // above the line's box
}

QTEST_MAIN(ViewerTest)
#include "tst_viewer.moc"

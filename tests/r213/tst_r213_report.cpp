// The R213 report end to end on a small shipment database: report data, band
// handlers, layout, PDF read back with pdftotext, pages painted to images.

#include "fixture_db.h"

#include "platform/data/connection.h"
#include "platform/report/document.h"
#include "platform/report/pdf_device.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "support/pdf_tools.h"
#include "support/pdf_words.h"
#include "support/run_program.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using kavro::pre_embarque::Filtro;
using kavro::pre_embarque::PreEmbarqueData;
using kavro::pre_embarque::PreEmbarqueReport;
using namespace r213test;
using namespace testsupport;

#ifndef KAVRO_R213_TOOL
#error "the export tests run kavro-r213; it is built with the tests"
#endif

namespace {

// One printed records row as the band handlers left it.
struct RowTrace {
    int page = 0; // 1-based
    int list = 0; // which printing of the records list (0-based, over the run)
    int row = 0;  // the records query's row (0-based)
    QString tipo;
    bool captionShown = false;
    bool oneLine = false; // the caption printed on one line
    double ruleLeftMm = 0, ruleWidthMm = 0;
    bool ruleParentWidth = true;
};

// One report run over the fixture, with what the handlers did.
struct ReportRun {
    std::unique_ptr<PreEmbarqueData> data;
    std::unique_ptr<PreEmbarqueReport> report;
    std::shared_ptr<kavro::report::Document> document;
    std::vector<RowTrace> rows;
    std::vector<int> listSizes; // rows of the records query at each printing of the list
};

const QDateTime kPrintTime(QDate(2026, 3, 4), QTime(14, 5));

// Where the design puts its bands on the paper (mm).
constexpr double kMargin = 6.35;
constexpr double kGroupTop = kMargin + 24.871;       // group header, under the page header
constexpr double kRowsTop = kGroupTop + 29.369;      // first records row, under the group header
constexpr double kRowHeight = 4.233;
constexpr double kFooterTop = 210.0 - kMargin - 4.498;
constexpr double kTol = 0.3;
// Advance of a blank in Arial 10 (0.2778 em): right-aligned captions "Produto: "
// and "Volume: " end with one, which pdftotext leaves out of the word's box.
constexpr double kBlank10 = 0.2778 * 10 * 25.4 / 72;

enum class Anchor { Left, Right, Centre };

// Checks a phrase of a page against the box the design gives its element
// (band-relative left/top/width/height, band top on the paper): horizontally
// by the element's alignment, vertically by its top or, for vertically
// centred elements, its middle.
void checkPlaced(const PdfWords& pdf, int page, const QString& phrase, double bandTop, double left, double top,
                 double width, double height, Anchor anchor, bool vcentre, double rightInset = 0)
{
    PdfWord w;
    const double y = bandTop + top;
    QVERIFY2(pdf.find(page, phrase, &w, y - 2, y + height + 2),
             qPrintable(QStringLiteral("'%1' missing on page %2").arg(phrase).arg(page + 1)));
    const double x = kMargin + left;
    double got = 0, want = 0;
    switch (anchor) {
    case Anchor::Left: got = w.x0; want = x; break;
    case Anchor::Right: got = w.x1; want = x + width - rightInset; break;
    case Anchor::Centre: got = w.centreX(); want = x + width / 2; break;
    }
    QVERIFY2(qAbs(got - want) <= kTol, qPrintable(QStringLiteral("'%1' page %2: x %3 mm, expected %4")
                                                      .arg(phrase).arg(page + 1).arg(got).arg(want)));
    const double gotY = vcentre ? w.centreY() : w.y0;
    const double wantY = vcentre ? y + height / 2 : y;
    QVERIFY2(qAbs(gotY - wantY) <= kTol, qPrintable(QStringLiteral("'%1' page %2: y %3 mm, expected %4")
                                                        .arg(phrase).arg(page + 1).arg(gotY).arg(wantY)));
}

QImage paintPage(const kavro::report::Document& doc, int index, int dpi)
{
    const QSizeF mm = doc.pageSizeMm();
    QImage img(int(mm.width() * dpi / 25.4), int(mm.height() * dpi / 25.4), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    QPainter p(&img);
    doc.paintPage(index, p);
    return img;
}

// True when the painted page has ink at xMm within tolMm above or below yMm.
bool inkNear(const QImage& img, double xMm, double yMm, double tolMm = 0.25)
{
    const double pxPerMm = img.dotsPerMeterX() / 1000.0;
    const int x = int(xMm * pxPerMm);
    for (int y = int((yMm - tolMm) * pxPerMm); y <= int((yMm + tolMm) * pxPerMm); ++y)
        if (qGray(img.pixel(x, y)) < 128)
            return true;
    return false;
}

QString pageNo(int page, int count)
{
    return QStringLiteral("%1/%2").arg(page).arg(count);
}

} // namespace

class R213ReportTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString dbPath_;
    std::unique_ptr<kavro::data::Connection> connection_;

    void run(const QDate& date, ReportRun& r)
    {
        r.data = std::make_unique<PreEmbarqueData>(connection_.get());
        r.data->run(Filtro{double(kCompany), date, double(kDestination), 0});
        r.report = std::make_unique<PreEmbarqueReport>(r.data->Q_Relatorio, r.data->Q_Registros, &r.data->Q_Cabecalho);
        PreEmbarqueReport& rep = *r.report;
        auto& engine = rep.ppRelatorio();
        engine.setClock([] { return kPrintTime; });
        // The report's own handlers run; these wrappers only watch what they leave.
        engine.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [&r, &rep] {
            rep.ppDetailBand1BeforePrint();
            r.listSizes.push_back(r.data->Q_Registros.recordCount());
        });
        engine.setHandler(QStringLiteral("ppDetailBand2BeforePrint"), [&r, &rep, &engine] {
            rep.ppDetailBand2BeforePrint();
            const auto& caption = engine.element(QStringLiteral("ppDBText14"));
            const auto& oneLine = engine.element(QStringLiteral("ppLabel29"));
            const auto& rule = engine.element(QStringLiteral("ppLine2"));
            r.rows.push_back({engine.currentPageNo(), int(r.listSizes.size()) - 1, r.data->Q_Registros.row(),
                              rep.newTipo, caption.isVisible() || oneLine.isVisible(), oneLine.isVisible(),
                              rule.leftMm, rule.widthMm, rule.parentWidth});
        });
        rep.oldTipo.clear();
        r.document = rep.run();
    }

    // The run written to PDF and read back; empty, or why it could not be read.
    QString readBack(const ReportRun& r, const QString& name, PdfWords* pdf)
    {
        const QString path = dir_.filePath(name);
        kavro::report::writePdf(*r.document, path);
        return readPdf(path, pdf);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        dbPath_ = dir_.filePath(QStringLiteral("r213.db"));
        const QString error = buildFixtureDb(dbPath_);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        connection_ = std::make_unique<kavro::data::Connection>();
        connection_->params().setValue(QStringLiteral("Database"), dbPath_);
        connection_->params().setValue(QStringLiteral("User_Name"), QStringLiteral("TESTER"));
        connection_->open();
        connection_->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
    }

    // Page header, group header and footer texts on every page, at the
    // positions of the design, with one product per page group.
    void pdf_everyPageShowsHeaderGroupAndFooterInPlace()
    {
        ReportRun r;
        run(kLongDate, r);
        PdfWords pdf;
        const QString unread = readBack(r, QStringLiteral("long.pdf"), &pdf);
        QVERIFY2(unread.isEmpty(), qPrintable(unread));
        const int pages = r.document->pageCount();
        QCOMPARE(int(pdf.pages.size()), pages);
        QVERIFY2(pages >= 4, "the fixture's lists are meant to run over several pages");

        const QString title = PreEmbarqueReport::kTitlePrefix + QStringLiteral("CHINA");
        for (int p = 0; p < pages; ++p) {
            QVERIFY(qAbs(pdf.pages[size_t(p)].width() - 297.0) < 0.5);
            QVERIFY(qAbs(pdf.pages[size_t(p)].height() - 210.0) < 0.5);
            // page header
            checkPlaced(pdf, p, QStringLiteral("FRIGORÍFICO TESTE LTDA"), kMargin, 0.508, 3.175, 282.957, 3.979,
                        Anchor::Centre, true);
            checkPlaced(pdf, p, QStringLiteral("BARRETOS-SP"), kMargin, 0.508, 7.960, 282.957, 3.969, Anchor::Centre,
                        true);
            checkPlaced(pdf, p, QStringLiteral("SIF 1234"), kMargin, 0.508, 12.481, 282.957, 3.969, Anchor::Centre,
                        true);
            checkPlaced(pdf, p, title, kMargin, 0.508, 18.528, 282.957, 3.969, Anchor::Centre, true);
            // page footer
            checkPlaced(pdf, p, QStringLiteral("QUORVALE Software"), kFooterTop, 0, 0.529, 26.374, 3.260, Anchor::Left,
                        false);
            checkPlaced(pdf, p, QStringLiteral("Usuário:"), kFooterTop, 98.046, 0.529, 10.583, 3.175, Anchor::Right,
                        false);
            checkPlaced(pdf, p, QStringLiteral("TESTER"), kFooterTop, 109.423, 0.287, 46.038, 3.175, Anchor::Left,
                        false);
            checkPlaced(pdf, p, QStringLiteral("Emissão:"), kFooterTop, 231.781, 0.287, 11.642, 3.175, Anchor::Left,
                        false);
            checkPlaced(pdf, p, QStringLiteral("04/03/2026 14:05"), kFooterTop, 244.740, 0.529, 22.225, 3.704,
                        Anchor::Left, false);
            checkPlaced(pdf, p, pageNo(p + 1, pages), kFooterTop, 271.257, 0.529, 11.113, 3.175, Anchor::Right, false);
        }

        // ACEM (two orders, 5 cartons) fills the first pages, PICANHA starts a new one.
        int picanhaFirst = -1;
        for (int p = 0; p < pages && picanhaFirst < 0; ++p)
            if (pdf.find(p, QStringLiteral("PICANHA"), nullptr))
                picanhaFirst = p;
        QVERIFY(picanhaFirst > 0);
        struct Group {
            int page;
            QString code, description, volume, weight, order;
        };
        const Group groups[] = {
            {0, QStringLiteral("1001"), QStringLiteral("ACEM"), QStringLiteral("5"), QStringLiteral("1.250,625"),
             QStringLiteral("501")},
            {picanhaFirst, QStringLiteral("2002"), QStringLiteral("PICANHA"), QStringLiteral("2"),
             QStringLiteral("41,000"), QStringLiteral("501")},
        };
        for (const Group& g : groups) {
            const int p = g.page;
            checkPlaced(pdf, p, QStringLiteral("Produto:"), kGroupTop, 1.588, 1.323, 15.344, 4.233, Anchor::Right,
                        false, kBlank10);
            checkPlaced(pdf, p, g.code, kGroupTop, 17.772, 1.263, 17.788, 3.727, Anchor::Left, true);
            checkPlaced(pdf, p, g.description, kGroupTop, 36.788, 1.255, 231.550, 3.727, Anchor::Left, true);
            checkPlaced(pdf, p, QStringLiteral("Volume:"), kGroupTop, 1.323, 6.305, 15.344, 3.485, Anchor::Right,
                        false, kBlank10);
            checkPlaced(pdf, p, g.volume, kGroupTop, 17.840, 6.305, 17.788, 3.485, Anchor::Left, true);
            checkPlaced(pdf, p, QStringLiteral("Peso:"), kGroupTop, 77.334, 6.305, 8.995, 3.485, Anchor::Left, false);
            checkPlaced(pdf, p, g.weight, kGroupTop, 87.357, 6.305, 22.490, 3.485, Anchor::Left, true);
            checkPlaced(pdf, p, QStringLiteral("Pedido:"), kGroupTop, 1.323, 11.309, 15.344, 3.485, Anchor::Right,
                        false);
            checkPlaced(pdf, p, g.order, kGroupTop, 17.780, 11.325, 17.788, 3.485, Anchor::Left, true);
            struct Heading {
                const char* text;
                double left, top, width;
            };
            static const Heading headings[] = {
                {"Registros Analisados", 13.169, 20.728, 32.978}, {"Revisão do", 58.770, 18.265, 16.669},
                {"Registro", 58.770, 22.498, 16.669},             {"No. Código de", 79.330, 18.484, 31.221},
                {"Rastreabilidade", 79.330, 22.717, 31.221},      {"Animais / Meias", 118.322, 16.624, 25.897},
                {"Carcaças", 118.322, 21.099, 25.897},            {"Desclassificadas", 118.451, 25.129, 25.897},
                {"Habilitadas", 151.371, 25.272, 25.897},         {"Data de", 181.110, 18.484, 15.459},
                {"Produção", 181.110, 22.959, 15.459},            {"No. de", 198.111, 18.726, 17.727},
                {"Volumes", 198.111, 22.959, 17.727},             {"Peso Líquido", 217.864, 20.660, 20.147},
                {"Resultado", 240.037, 18.484, 17.795},           {"Conferência", 240.037, 22.959, 17.795},
                {"Rubrica Resp.", 259.132, 18.726, 24.342},       {"Revisão", 259.132, 22.959, 24.342},
            };
            for (const Heading& h : headings)
                checkPlaced(pdf, p, QString::fromUtf8(h.text), kGroupTop, h.left, h.top, h.width, 3.969,
                            Anchor::Centre, false);
        }
        for (int p = 0; p < picanhaFirst; ++p) {
            QVERIFY2(!pdf.find(p, QStringLiteral("PICANHA"), nullptr), "a page holds two products");
            // The header repeated on ACEM's further pages is the group's own,
            // with its first order, also where the list of order 502 runs.
            checkPlaced(pdf, p, QStringLiteral("501"), kGroupTop, 17.780, 11.325, 17.788, 3.485, Anchor::Left, true);
            QVERIFY(!pdf.find(p, QStringLiteral("502"), nullptr));
        }
        for (int p = picanhaFirst; p < pages; ++p)
            QVERIFY2(!pdf.find(p, QStringLiteral("ACEM"), nullptr), "a page holds two products");

        // Records rows: review date, traceability code, counts, production
        // date, volumes and weight in their columns. ACEM's deboning row is on
        // its second page; the first row of all is pen 12's slaughter schedule
        // (12 animals, none disqualified, slaughtered 19/02/2026).
        PdfWord w;
        QVERIFY(pdf.find(1, QStringLiteral("R-0001"), &w, kRowsTop));
        const double rowTop = w.y0 - 0.508;
        checkPlaced(pdf, 1, QStringLiteral("R-0001"), rowTop, 76.729, 0.508, 35.922, 3.440, Anchor::Right, false);
        checkPlaced(pdf, 1, QStringLiteral("01/03/2026"), rowTop, 59.267, 0.508, 15.301, 3.175, Anchor::Centre, false);
        checkPlaced(pdf, 1, QStringLiteral("03/03/26"), rowTop, 181.437, 0.508, 14.575, 3.175, Anchor::Centre, false);
        checkPlaced(pdf, 1, QStringLiteral("6"), rowTop, 198.173, 0.508, 16.611, 3.175, Anchor::Right, false);
        checkPlaced(pdf, 1, QStringLiteral("1.500,750"), rowTop, 217.223, 0.508, 19.724, 3.175, Anchor::Right, false);
        checkPlaced(pdf, 0, QStringLiteral("Escala Abate"), kRowsTop, 1.058, 0.507, 52.917, 3.175, Anchor::Left, false);
        checkPlaced(pdf, 0, QStringLiteral("18/02/2026"), kRowsTop, 59.267, 0.508, 15.301, 3.175, Anchor::Centre, false);
        checkPlaced(pdf, 0, QStringLiteral("12"), kRowsTop, 149.732, 0.508, 29.154, 3.175, Anchor::Centre, false);

        // "Resultado" / "Conferência" and "Rubrica Resp." / "Revisão" stay empty.
        for (const PdfWord& x : pdf.words)
            if (x.y0 > kRowsTop && x.y0 < kFooterTop)
                QVERIFY2(x.x0 < kMargin + 238.919, qPrintable(QStringLiteral("'%1' printed in the empty columns, page %2")
                                                                   .arg(x.text).arg(x.page + 1)));
    }

    // Captions print once per record type per list; a page break inside a
    // list continues it row by row and names the type again; each list starts
    // with its caption. The rule above each row spans the table for a new
    // type and starts at the second column for a continuing one.
    void captions_oncePerTypePerListAndAgainAfterAPageBreak()
    {
        ReportRun r;
        run(kLongDate, r);
        QCOMPARE(int(r.listSizes.size()), 3); // ACEM twice (two orders), PICANHA once
        const int perList = 4 * kSlaughterRowsPerType + 3;
        for (int n : r.listSizes)
            QCOMPARE(n, perList);
        QCOMPARE(int(r.rows.size()), 3 * perList);

        bool brokenInsideAType = false;
        for (size_t i = 0; i < r.rows.size(); ++i) {
            const RowTrace& x = r.rows[i];
            const bool listStart = i == 0 || r.rows[i - 1].list != x.list;
            const bool pageStart = i == 0 || r.rows[i - 1].page != x.page;
            // every row of every list, in order, none restarted or skipped
            QCOMPARE(x.row, listStart ? 0 : r.rows[i - 1].row + 1);
            const bool newType = listStart || r.rows[i - 1].tipo != x.tipo;
            if (pageStart && !newType)
                brokenInsideAType = true;
            const QString where = QStringLiteral("row %1 of list %2, page %3").arg(x.row).arg(x.list).arg(x.page);
            QVERIFY2(x.captionShown == (newType || pageStart), qPrintable(where));
            // A caption of two lines keeps them only where the next row, on
            // the same page, continues its type: the lines below are its own.
            const bool merged = i + 1 < r.rows.size() && r.rows[i + 1].list == x.list
                                && r.rows[i + 1].page == x.page && r.rows[i + 1].tipo == x.tipo;
            if (x.captionShown)
                QVERIFY2(x.oneLine == (x.tipo.contains(u'\r') && !merged), qPrintable(where));
            QVERIFY(!x.ruleParentWidth);
            if (x.captionShown) {
                QVERIFY2(qAbs(x.ruleLeftMm) < 0.01 && qAbs(x.ruleWidthMm - 283.030) < 0.01, qPrintable(where));
            } else {
                QVERIFY2(qAbs(x.ruleLeftMm - 58.080) < 0.01 && qAbs(x.ruleWidthMm - 224.780) < 0.01, qPrintable(where));
            }
        }
        QVERIFY2(brokenInsideAType, "the fixture is meant to break a list inside a record type");

        // On paper: the first page's rows 0 and 1 are both "Escala Abate"; row
        // 12 starts "Calha de Sangria". The rule above row 1 leaves the caption
        // column open; the one above row 12 crosses it.
        const QImage page1 = paintPage(*r.document, 0, 300);
        const double ruleY = 0.265 - 0.75 * 25.4 / 72 / 2;
        const double captionColumn = kMargin + 20, codeColumn = kMargin + 100;
        QVERIFY(inkNear(page1, captionColumn, kRowsTop + ruleY));
        QVERIFY(!inkNear(page1, captionColumn, kRowsTop + kRowHeight + ruleY, 0.1));
        QVERIFY(inkNear(page1, codeColumn, kRowsTop + kRowHeight + ruleY));
        QVERIFY(inkNear(page1, captionColumn, kRowsTop + 12 * kRowHeight + ruleY));
        // captions of two parts print on two lines
        const QStringList texts = r.document->pageTexts(1);
        QVERIFY(texts.contains(QStringLiteral("Verificação de PH\nPSO/PHS")));
        // the single rows of types 5 and 6 print theirs on one line
        QVERIFY(texts.contains(QStringLiteral("Síntese de Desossa (Produção)")));
        QVERIFY(texts.contains(QStringLiteral("Conferência de Expedição")));

        // Laying the report out again (a second preview, printing) without the
        // report action in between gives the same pages: nothing the handlers
        // keep from the last run decides what prints.
        QVERIFY(!r.report->oldTipo.isEmpty());
        const auto first = r.document;
        const auto again = r.report->run();
        QCOMPARE(again->pageCount(), first->pageCount());
        for (int p = 0; p < first->pageCount(); ++p)
            QCOMPARE(again->pageTexts(p), first->pageTexts(p));
    }

    // A list of one row printed twice (a product in two orders) shows its
    // caption both times, on one line since no row of its type follows; a
    // product without records shows the headings and then directly the rule
    // that closes the table.
    void shortLists_repeatedListKeepsCaptionAndEmptyListIsClosed()
    {
        ReportRun r;
        run(kShortDate, r);
        QCOMPARE(r.document->pageCount(), 2);
        QCOMPARE(r.listSizes, (std::vector<int>{1, 1, 0})); // COXAO 511, COXAO 512, CUPIM
        QCOMPARE(int(r.rows.size()), 2);
        for (const RowTrace& x : r.rows) {
            QCOMPARE(x.tipo, QStringLiteral("Síntese de Desossa\r(Produção)"));
            QVERIFY2(x.captionShown, "a records list began without its caption");
        }
        const QStringList coxao = r.document->pageTexts(0);
        QCOMPARE(coxao.count(QStringLiteral("Síntese de Desossa (Produção)")), 2);
        QVERIFY(coxao.contains(QStringLiteral("511")));  // the first row's order
        QVERIFY(!coxao.contains(QStringLiteral("512")));
        QVERIFY(coxao.contains(QStringLiteral("3")));       // cartons over both orders
        QVERIFY(coxao.contains(QStringLiteral("90,000")));  // their weight

        const QStringList cupim = r.document->pageTexts(1);
        QVERIFY(cupim.contains(QStringLiteral("CUPIM")));
        QVERIFY(cupim.contains(QStringLiteral("Registros Analisados")));
        QVERIFY(!cupim.contains(QStringLiteral("Síntese de Desossa (Produção)")));
        // the group footer's rule right under the headings (the empty list
        // takes the detail band's remaining 0.265 mm), and nothing below it
        const QImage page2 = paintPage(*r.document, 1, 300);
        const double rule = kRowsTop + (5.292 - 5.027) + 0.75 * 25.4 / 72 / 2;
        for (double x : {kMargin + 10, kMargin + 150, kMargin + 280})
            QVERIFY(inkNear(page2, x, rule));
        QVERIFY(!inkNear(page2, kMargin + 150, rule + 3, 2));
    }

    // A selection without shipments prints one page that names the
    // establishment, the destination chosen and the user and says that no
    // shipment matched; laid out by the engine itself, as the preview and the
    // printer do.
    void emptySelection_pageSaysWhatFoundNothing()
    {
        struct Case {
            const char* name;
            double destination, order;
            QString title, message;
        };
        const QString prefix = PreEmbarqueReport::kTitlePrefix;
        const Case cases[] = {
            {"destination", kDestination, 0, prefix + QStringLiteral("CHINA"),
             QStringLiteral("Não há embarque de carne fresca faturado em 06/03/2026 para CHINA.")},
            {"order", kDestination, 777, prefix + QStringLiteral("CHINA"),
             QStringLiteral("Não há embarque de carne fresca faturado em 06/03/2026 para CHINA no pedido 777.")},
            {"every destination", 0, 0, prefix + QStringLiteral("TODOS OS DESTINOS"),
             QStringLiteral("Não há embarque de carne fresca faturado em 06/03/2026 para nenhum destino.")},
        };
        for (const Case& c : cases) {
            PreEmbarqueData data(connection_.get());
            PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros, &data.Q_Cabecalho);
            // a report with shipments first: the empty one must not keep its header
            data.run(Filtro{double(kCompany), kShortDate, double(kDestination), 0});
            report.ppRelatorio().run();
            data.run(Filtro{double(kCompany), QDate(2026, 3, 6), c.destination, c.order});
            const auto doc = report.ppRelatorio().run();
            QCOMPARE(doc->pageCount(), 1);
            const QStringList texts = doc->pageTexts(0);
            for (const QString& want : {QStringLiteral("FRIGORÍFICO TESTE LTDA"), QStringLiteral("BARRETOS-SP"),
                                        QStringLiteral("SIF 1234"), c.title, QStringLiteral("Nenhum embarque encontrado"),
                                        c.message, QStringLiteral("TESTER")})
                QVERIFY2(texts.contains(want), qPrintable(QStringLiteral("%1: '%2' missing from %3")
                                                              .arg(QLatin1String(c.name), want, texts.join(u'|'))));
            // and the next report with shipments reads its own rows again
            data.run(Filtro{double(kCompany), kShortDate, double(kDestination), 0});
            const QStringList again = report.ppRelatorio().run()->pageTexts(0);
            QVERIFY(again.contains(QStringLiteral("COXAO")));
            QVERIFY(!again.contains(QStringLiteral("Nenhum embarque encontrado")));
        }
    }

    // kavro-r213 export renders without a display, writes the PDF and prints
    // the page count; bad input is one line on stderr and a failing exit.
    void exportCommand_writesPdfAndPrintsPageCount()
    {
        struct Case {
            QStringList args;
            int exitCode;
            QString out;
            QString errorHas;
        };
        const QString pdf = dir_.filePath(QStringLiteral("tool.pdf"));
        const QStringList base{QStringLiteral("export"), QStringLiteral("--db"), dbPath_, QStringLiteral("--company"),
                               QStringLiteral("1"), QStringLiteral("--destination"), QStringLiteral("2"),
                               QStringLiteral("--user"), QStringLiteral("TESTER")};
        const Case cases[] = {
            {base + QStringList{QStringLiteral("--date"), QStringLiteral("05/03/2026"), QStringLiteral("--pdf"), pdf},
             0, QStringLiteral("2\n"), {}},
            // nothing invoiced that day: no product groups, one page with its header and footer
            {base + QStringList{QStringLiteral("--date"), QStringLiteral("2026-03-06"), QStringLiteral("--pdf"), pdf},
             0, QStringLiteral("1\n"), {}},
            {base + QStringList{QStringLiteral("--date"), QStringLiteral("31/02/2026"), QStringLiteral("--pdf"), pdf},
             1, {}, QStringLiteral("malformed date")},
            {base + QStringList{QStringLiteral("--date"), QStringLiteral("2026-03-05")}, 1, {}, QStringLiteral("pdf")},
            {base + QStringList{QStringLiteral("--date"), QStringLiteral("2026-03-05"), QStringLiteral("--pdf"),
                                dir_.filePath(QStringLiteral("no/such/dir/x.pdf"))},
             1, {}, QStringLiteral("x.pdf")},
        };
        for (const Case& c : cases) {
            QFile::remove(pdf);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool picks its own platform
            env.remove(QStringLiteral("DISPLAY"));
            const ProgramRun tool = runProgram(QStringLiteral(KAVRO_R213_TOOL), c.args, RunOptions().withEnv(env).withTimeout(120000));
            const QString out = QString::fromUtf8(tool.out);
            const QString err = QString::fromUtf8(tool.err);
            QVERIFY2(tool.exitCode == c.exitCode, qPrintable(c.args.join(u' ') + QStringLiteral(": ") + tool.failure));
            if (c.exitCode == 0) {
                QCOMPARE(out, c.out);
                QVERIFY(QFileInfo(pdf).size() > 1000);
                // The title names the report, the company, the day and the destination.
                const Read<QString> info = pdfInfo(pdf);
                QVERIFY2(info.ok(), qPrintable(info.failure));
                const QString day = c.args.at(c.args.indexOf(QStringLiteral("--date")) + 1);
                const QDate date = QDate::fromString(day, day.contains(u'/') ? QStringLiteral("dd/MM/yyyy")
                                                                             : QStringLiteral("yyyy-MM-dd"));
                const QRegularExpression title(QStringLiteral("Title: +Controle Pré Embarque – \\S.* – %1 – \\S.*\n")
                                                   .arg(date.toString(QStringLiteral("dd-MM-yyyy"))));
                QVERIFY2(info.value.contains(title), qPrintable(info.value));
            } else {
                QVERIFY2(err.contains(c.errorHas), qPrintable(err));
                QVERIFY(!QFile::exists(pdf));
            }
        }
    }

    // A carton printed at exactly 12:00:00 (a whole Julian day, kept as an
    // integer by the DATE column) prints its production date as dd/mm/yy like
    // its neighbours, in the PDF of kavro-r213 export.
    void exportCommand_noonCartonPrintsItsDate()
    {
        const QString noonDb = dir_.filePath(QStringLiteral("noon.db"));
        QFile::remove(noonDb);
        QVERIFY(QFile::copy(dbPath_, noonDb));
        {
            kavro::data::Connection c;
            c.params().setValue(QStringLiteral("Database"), noonDb);
            c.open();
            c.execSQL(QStringLiteral("update kavro_pcp.lote_entrada set data_impressa = "
                                     "to_date('2026-03-03 12:00:00', 'YYYY-MM-DD HH24:MI:SS') "
                                     "where id_lote_entrada in (1, 90)"));
        }
        // Production-date cells of the export of a database, in page order; or
        // why there are none to read.
        const auto productionDates = [this](const QString& db, QString* text) -> Read<QStringList> {
            const QString pdf = dir_.filePath(QStringLiteral("dates.pdf"));
            const ProgramRun tool = runProgram(QStringLiteral(KAVRO_R213_TOOL),
                       {QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--company"),
                        QStringLiteral("1"), QStringLiteral("--destination"), QStringLiteral("2"), QStringLiteral("--user"),
                        QStringLiteral("TESTER"), QStringLiteral("--date"), QStringLiteral("04/03/2026"),
                        QStringLiteral("--pdf"), pdf}, RunOptions().withTimeout(120000));
            if (!tool.ok())
                return {{}, tool.failure};
            const Read<QString> read = pdfText(pdf);
            if (!read.ok())
                return {{}, read.failure};
            *text = read.value;
            QStringList dates;
            static const QRegularExpression dd(QStringLiteral("(?<![\\d/])\\d\\d/\\d\\d/\\d\\d(?![\\d/])"));
            for (auto it = dd.globalMatch(*text); it.hasNext();)
                dates << it.next().captured();
            return {dates, {}};
        };
        QString plainText, noonText;
        const Read<QStringList> plain = productionDates(dbPath_, &plainText);
        QVERIFY2(plain.ok(), qPrintable(plain.failure));
        const Read<QStringList> noon = productionDates(noonDb, &noonText);
        QVERIFY2(noon.ok(), qPrintable(noon.failure));
        QVERIFY2(plain.value.size() >= 5 && plain.value.count(QStringLiteral("03/03/26")) == plain.value.size(),
                 qPrintable(plain.value.join(u' ')));
        QCOMPARE(noon.value, plain.value);
        QVERIFY(!noonText.contains(QStringLiteral("2461103")));
    }
};

QTEST_MAIN(R213ReportTest)
#include "tst_r213_report.moc"

// Every report a clerk can export from the demo database — each permitted
// company × export destination × invoicing date, at scales 1 and 2 — written
// to PDF and read back with pdftotext -bbox: no two printed words overlap, the
// column headings and the record-type captions print whole, and a selection
// without shipments prints a page that says so, naming the destination and
// the user.

#include "platform/data/connection.h"
#include "platform/report/document.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "support/pdf_words.h"
#include "tools/demo_db/demo_db.h"

#include <QElapsedTimer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

using kavro::pre_embarque::Filtro;
using kavro::pre_embarque::PreEmbarqueData;
using kavro::pre_embarque::PreEmbarqueReport;
using namespace testsupport;

namespace {

constexpr double kMargin = 6.35;
constexpr double kGroupTop = kMargin + 24.871; // the group header, under the page header
// Words whose boxes share more than this in both directions overprint each
// other (pdftotext's boxes of neighbouring lines touch, they do not cross).
constexpr double kOverlap = 0.1;
// A glyph box may pass its element's box by this much before it counts as cut.
constexpr double kCut = 0.02;
const QString kUser = QStringLiteral("KAVRO_DEMO");

// A fixed-size text element of the design, with its box on the paper.
struct Box {
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The record types' captions as the records query gives them (two parts where
// the query breaks the line).
const QStringList kCaptions = {
    QStringLiteral("Escala Abate"),
    QStringLiteral("Calha de Sangria"),
    QStringLiteral("Síntese do Abate"),
    QStringLiteral("Verificação de PH\rPSO/PHS"),
    QStringLiteral("Síntese de Desossa\r(Produção)"),
    QStringLiteral("Conferência de \rExpedição"),
    QStringLiteral("Estoque de Produção"),
};

QString wordsOf(const std::vector<PdfWord>& ws)
{
    QStringList t;
    for (const PdfWord& w : ws)
        t << w.text;
    return t.join(u' ');
}

QDate julianToDate(double jd)
{
    return QDate::fromJulianDay(qint64(jd + 0.5));
}

// Invoicing dates of the demo database's orders.
QList<QDate> invoicingDates(const QString& path)
{
    QList<QDate> dates;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT DISTINCT data_faturamento FROM pedido", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const double jd = sqlite3_column_double(st, 0);
                // An order invoiced with a time of day matches no date filter.
                if (jd + 0.5 == double(qint64(jd + 0.5)) && !dates.contains(julianToDate(jd)))
                    dates.append(julianToDate(jd));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    std::sort(dates.begin(), dates.end());
    return dates;
}

QList<QPair<double, QString>> listOf(kavro::data::Query& q, const QString& key, const QString& text)
{
    QList<QPair<double, QString>> out;
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(key).asFloat(), q.fieldByName(text).asString()});
    q.close();
    return out;
}

// A PDF written as the export writes one (1200 dpi, the paper of the
// report, no margins), holding the pages of several reports in turn.
class PdfFile {
public:
    explicit PdfFile(const QString& path) : file_(path)
    {
        file_.open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(&file_);
        writer_->setResolution(1200);
    }
    ~PdfFile()
    {
        if (painter_.isActive())
            painter_.end();
    }
    int pages() const { return pages_; }
    void add(const kavro::report::Document& doc)
    {
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (!painter_.isActive()) {
                const QSizeF mm = doc.pageSizeMm();
                writer_->setPageLayout(QPageLayout(QPageSize(mm.transposed(), QPageSize::Millimeter),
                                                   QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                                                   QPageLayout::Millimeter));
                painter_.begin(writer_.get());
            } else {
                writer_->newPage();
            }
            doc.paintPage(i, painter_);
            ++pages_;
        }
    }

private:
    QFile file_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    int pages_ = 0;
};

} // namespace

class R213DemoPagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::vector<Box> headings_;  // the group header's fixed-size labels
    double captionLeft_ = 0, captionRight_ = 0;
    double captionHeight_ = 0;   // the two-line caption's box
    double oneLineHeight_ = 0;   // the one-line caption's box
    double rowsTop_ = 0;         // the records table's first row, under the group header
    double footerTop_ = 0;

    // Words of one page that overprint each other.
    static QString overlaps(std::vector<PdfWord> ws)
    {
        std::sort(ws.begin(), ws.end(), [](const PdfWord& a, const PdfWord& b) { return a.y0 < b.y0; });
        for (size_t i = 0; i < ws.size(); ++i)
            for (size_t j = i + 1; j < ws.size() && ws[j].y0 < ws[i].y1 - kOverlap; ++j) {
                const double w = std::min(ws[i].x1, ws[j].x1) - std::max(ws[i].x0, ws[j].x0);
                const double h = std::min(ws[i].y1, ws[j].y1) - std::max(ws[i].y0, ws[j].y0);
                if (w > kOverlap && h > kOverlap)
                    return QStringLiteral("'%1' and '%2' overprint at %3 mm, %4 mm")
                        .arg(ws[i].text, ws[j].text)
                        .arg(ws[i].x0, 0, 'f', 1)
                        .arg(ws[i].y0, 0, 'f', 1);
            }
        return {};
    }

    // Each heading of a page with the group header lies inside its box.
    QString headingsWhole(const std::vector<PdfWord>& ws) const
    {
        for (const Box& b : headings_) {
            // its words in a row, the first one starting near the box (two
            // headings share their texts in other columns)
            const QStringList parts = b.text.split(u' ', Qt::SkipEmptyParts);
            const PdfWord* first = nullptr;
            const PdfWord* last = nullptr;
            for (size_t i = 0; i + size_t(parts.size()) <= ws.size() && !first; ++i) {
                if (ws[i].y0 < b.y0 - 1 || ws[i].y0 > b.y1 || ws[i].x0 < b.x0 - 5 || ws[i].x0 > b.x1)
                    continue;
                bool match = true;
                for (qsizetype k = 0; k < parts.size() && match; ++k)
                    match = ws[i + size_t(k)].text == parts[k];
                if (match) {
                    first = &ws[i];
                    last = &ws[i + size_t(parts.size()) - 1];
                }
            }
            if (!first)
                return QStringLiteral("heading '%1' missing").arg(b.text);
            if (first->x0 < b.x0 - kCut || last->x1 > b.x1 + kCut)
                return QStringLiteral("heading '%1' cut: printed %2..%3 mm in a box %4..%5 mm")
                    .arg(b.text)
                    .arg(first->x0, 0, 'f', 2)
                    .arg(last->x1, 0, 'f', 2)
                    .arg(b.x0, 0, 'f', 2)
                    .arg(b.x1, 0, 'f', 2);
        }
        return {};
    }

    // Every text of the caption column is a record type's caption printed
    // whole: all its words, on one line or as its two parts on two lines,
    // inside the box of the element that printed it.
    QString captionsWhole(const std::vector<PdfWord>& ws, int* found) const
    {
        // the column's words of the records table, in lines from top to bottom
        std::vector<PdfWord> column;
        for (const PdfWord& w : ws)
            if (w.x0 < captionRight_ && w.y0 >= rowsTop_ && w.y0 < footerTop_)
                column.push_back(w);
        std::sort(column.begin(), column.end(), [](const PdfWord& a, const PdfWord& b) {
            return qAbs(a.y0 - b.y0) < 0.5 ? a.x0 < b.x0 : a.y0 < b.y0;
        });
        std::vector<std::vector<PdfWord>> lines;
        for (const PdfWord& w : column) {
            if (lines.empty() || qAbs(lines.back().front().y0 - w.y0) >= 0.5)
                lines.emplace_back();
            lines.back().push_back(w);
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::vector<PdfWord>& line = lines[i];
            static const std::vector<PdfWord> none;
            const std::vector<PdfWord>& below =
                i + 1 < lines.size() && lines[i + 1].front().y0 < line.front().y0 + 4.5 ? lines[i + 1] : none;
            bool known = false;
            for (const QString& caption : kCaptions) {
                const QStringList parts = caption.split(u'\r');
                const QString whole = parts.join(u' ').simplified();
                std::vector<PdfWord> got = line;
                if (wordsOf(line) != whole) {
                    if (parts.size() < 2 || wordsOf(line) != parts[0].simplified()
                        || wordsOf(below) != parts[1].simplified())
                        continue;
                    got.insert(got.end(), below.begin(), below.end());
                    ++i; // the second line is read
                }
                const double bottom = line.front().y0 + (got.size() > line.size() ? captionHeight_ : oneLineHeight_);
                for (const PdfWord& w : got)
                    if (w.x0 < captionLeft_ - kCut || w.x1 > captionRight_ + kCut || w.y1 > bottom + kCut)
                        return QStringLiteral("caption '%1' cut at '%2'").arg(whole, w.text);
                known = true;
                ++*found;
                break;
            }
            if (!known)
                return QStringLiteral("'%1' in the caption column is no whole caption").arg(wordsOf(line));
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const auto design = kavro::pre_embarque::loadPreEmbarqueDesign();
        QVERIFY(!design->groups.empty());
        for (const auto& e : design->groups.front().header.elements)
            if (e->kind == kavro::report::ElementKind::Label && !e->autoSize)
                headings_.push_back({e->caption, kMargin + e->leftMm, kGroupTop + e->topMm,
                                     kMargin + e->leftMm + e->widthMm, kGroupTop + e->topMm + e->heightMm});
        QCOMPARE(int(headings_.size()), 19);
        rowsTop_ = kGroupTop + design->groups.front().header.heightMm;
        footerTop_ = design->page.heightMm - design->page.marginBottomMm - design->pageFooter->heightMm;
        kavro::report::Report probe(design);
        const auto& caption = probe.element(QStringLiteral("ppDBText14"));
        captionLeft_ = kMargin + caption.leftMm;
        captionRight_ = captionLeft_ + caption.widthMm;
        captionHeight_ = caption.heightMm;
        oneLineHeight_ = probe.element(QStringLiteral("ppLabel29")).heightMm;
    }

    void everyExport_wordsApartHeadingsAndCaptionsWhole_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("scale 1") << 1;
        QTest::newRow("scale 2") << 2;
    }

    void everyExport_wordsApartHeadingsAndCaptionsWhole()
    {
        QFETCH(int, scale);
        QElapsedTimer clock;
        clock.start();
        kavro::tools::DemoDbOptions options;
        options.path = dir_.filePath(QStringLiteral("demo%1.db").arg(scale));
        options.scale = scale;
        options.user = kUser;
        options.rolePassword = QStringLiteral("x");
        kavro::tools::buildDemoDatabase(options);
        const qint64 built = clock.elapsed();

        kavro::data::Connection connection;
        connection.params().setValue(QStringLiteral("Database"), options.path);
        connection.params().setValue(QStringLiteral("User_Name"), kUser);
        connection.open();
        connection.execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
        PreEmbarqueData data(&connection);
        PreEmbarqueReport report(data.Q_Relatorio, data.Q_Registros, &data.Q_Cabecalho);
        report.ppRelatorio().setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(14, 5)); });

        const auto companies = listOf(data.Q_Empresa, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
        const auto destinations =
            listOf(data.Q_Destino, QStringLiteral("ID_DESTINO_ABATE"), QStringLiteral("DESCRICAO"));
        const QList<QDate> dates = invoicingDates(options.path);
        QVERIFY(companies.size() >= 4 && destinations.size() >= 4 && dates.size() >= 30);

        // The reports of one company and destination, every date, go into
        // one PDF through the painting path of the export (one pdftotext
        // run per file instead of per report keeps the test affordable).
        struct Exported {
            QString which;
            int firstPage = 0, pages = 0;
            bool empty = false;
            QString header; // what an empty selection's page must say
        };
        const QString pdfPath = dir_.filePath(QStringLiteral("exports.pdf"));
        int reports = 0, empty = 0, pages = 0, captions = 0;
        for (const auto& [company, companyName] : companies)
            for (const auto& [destination, destinationText] : destinations) {
                std::vector<Exported> exported;
                {
                    PdfFile file(pdfPath);
                    for (const QDate& date : dates) {
                        Exported e;
                        e.which = QStringLiteral("company %1, destination %2, %3")
                                      .arg(company)
                                      .arg(destination)
                                      .arg(date.toString(QStringLiteral("dd/MM/yyyy")));
                        data.run(Filtro{company, date, destination, 0});
                        report.oldTipo.clear();
                        const auto doc = report.run();
                        e.firstPage = file.pages();
                        e.pages = doc->pageCount();
                        file.add(*doc);
                        e.empty = data.Q_Relatorio.isEmpty();
                        if (e.empty) {
                            // One page naming the establishment, the destination
                            // chosen and the user, saying that nothing matched.
                            const QString name =
                                data.Q_Cabecalho.fieldByName(QStringLiteral("titulo_relatorio")).asString();
                            QVERIFY(destinationText.startsWith(name) && !name.isEmpty());
                            QCOMPARE(e.pages, 1);
                            e.header = QStringList{
                                data.Q_Cabecalho.fieldByName(QStringLiteral("ESTABELECIMENTO")).asString(),
                                PreEmbarqueReport::kTitlePrefix + name, QStringLiteral("Nenhum embarque encontrado"),
                                QStringLiteral("Não há embarque de carne fresca faturado em %1 para %2.")
                                    .arg(date.toString(QStringLiteral("dd/MM/yyyy")), name)}
                                           .join(u'|');
                        }
                        exported.push_back(e);
                    }
                }
                PdfWords pdf;
                const QString error = readPdf(pdfPath, &pdf);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                std::vector<std::vector<PdfWord>> byPage(pdf.pages.size());
                for (const PdfWord& w : pdf.words)
                    byPage[size_t(w.page)].push_back(w);
                for (const Exported& e : exported) {
                    ++reports;
                    empty += e.empty;
                    pages += e.pages;
                    QVERIFY(e.firstPage + e.pages <= int(byPage.size()));
                    for (int p = 0; p < e.pages; ++p) {
                        const std::vector<PdfWord>& ws = byPage[size_t(e.firstPage + p)];
                        const QString where = e.which + QStringLiteral(", page %1: ").arg(p + 1);
                        const QString text = wordsOf(ws);
                        QString fault = overlaps(ws);
                        QVERIFY2(fault.isEmpty(), qPrintable(where + fault));
                        QVERIFY2(text.contains(QStringLiteral("Usuário: ") + kUser),
                                 qPrintable(where + QStringLiteral("no user in the footer")));
                        if (text.contains(QStringLiteral("Registros Analisados"))) {
                            fault = headingsWhole(ws);
                            QVERIFY2(fault.isEmpty(), qPrintable(where + fault));
                        }
                        fault = captionsWhole(ws, &captions);
                        QVERIFY2(fault.isEmpty(), qPrintable(where + fault));
                        for (const QString& expected : e.header.split(u'|', Qt::SkipEmptyParts))
                            QVERIFY2(text.contains(expected.simplified()),
                                     qPrintable(where + QStringLiteral("'%1' missing from '%2'").arg(expected, text)));
                    }
                }
            }
        QVERIFY2(empty > 0 && empty < reports, "the demo database is meant to hold both kinds of selection");
        QVERIFY(captions > reports - empty);
        qInfo("scale %d: %d reports (%d without shipments), %d pages, %d captions checked; demo database %lld ms, "
              "whole run %lld ms",
              scale, reports, empty, pages, captions, built, clock.elapsed());
    }
};

QTEST_MAIN(R213DemoPagesTest)
#include "tst_r213_demo_pages.moc"

// Opens the preview window on a report and saves a picture of it: run under
// Xvfb to see the window as a user does.
//   xvfb-run -s "-screen 0 1280x800x24" ./preview_shot out.png [demo.db]
//   (KAVRO_SHOT_SEARCH=text: with that text searched; KAVRO_SHOT_SCREEN=1: the
//   whole screen, frame included, as a window manager maximises the window)
// With a demo database (kavro-r213 demo-db) it previews the R213 report for
// company 1, 04/03/2026, destination 2, every order; otherwise a sample report.
#include "forms/preview7.h"
#include "platform/report/design.h"
#include "platform/report/memory_pipeline.h"
#include "platform/report/report.h"
#ifdef KAVRO_SHOT_R213
#include "platform/data/connection.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTimer>

using namespace kavro::report;

// Sample landscape A4 design. A page header holds a title, the page number and column labels, and
// a detail band is bound by field name to the PRODUTO, CAIXAS and PESO columns of the pipeline
// named Linhas.
static const char* kDesign = R"json({
  "name": "ppAmostra", "units": "mm",
  "page": {"paper": "A4", "width": 297, "height": 210, "orientation": "landscape",
           "margins": {"left": 8, "top": 8, "right": 8, "bottom": 8}},
  "pipeline": "Linhas",
  "pageHeader": {"name": "ppHeaderBand1", "height": 24, "elements": [
    {"name": "ppLabel1", "kind": "label", "text": "Relatório de Expedição por Produto", "left": 0, "top": 0,
     "width": 200, "height": 8, "font": {"name": "Arial", "size": 14, "bold": true}},
    {"name": "ppSystemVariable1", "kind": "systemVariable", "variable": "pageNoDesc", "alignment": "right",
     "left": 230, "top": 1, "width": 51, "height": 5, "font": {"name": "Arial", "size": 8}},
    {"name": "ppLabel2", "kind": "label", "text": "Produto", "left": 0, "top": 16, "width": 120, "height": 5,
     "font": {"name": "Arial", "size": 9, "bold": true}},
    {"name": "ppLabel3", "kind": "label", "text": "Caixas", "alignment": "right", "left": 150, "top": 16,
     "width": 40, "height": 5, "font": {"name": "Arial", "size": 9, "bold": true}},
    {"name": "ppLabel4", "kind": "label", "text": "Peso Líquido (kg)", "alignment": "right", "left": 200,
     "top": 16, "width": 50, "height": 5, "font": {"name": "Arial", "size": 9, "bold": true}},
    {"name": "ppLine1", "kind": "line", "position": "bottom", "left": 0, "top": 21, "width": 281, "height": 2}
  ]},
  "detail": {"name": "ppDetailBand1", "height": 6, "elements": [
    {"name": "ppDBText1", "kind": "dataText", "field": "PRODUTO", "left": 0, "top": 0.5, "width": 140,
     "height": 5, "font": {"name": "Arial", "size": 9}},
    {"name": "ppDBText2", "kind": "dataText", "field": "CAIXAS", "displayFormat": ",0", "alignment": "right",
     "left": 150, "top": 0.5, "width": 40, "height": 5, "font": {"name": "Arial", "size": 9}},
    {"name": "ppDBText3", "kind": "dataText", "field": "PESO", "displayFormat": "#,##0.000",
     "alignment": "right", "left": 200, "top": 0.5, "width": 50, "height": 5, "font": {"name": "Arial", "size": 9}}
  ]}
})json";

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The default locale is set before any report is built, so everything formatted afterwards
    // uses Brazilian Portuguese.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The first argument is the output picture; without it the picture goes to preview.png.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("preview.png");

    // Ten product names, reused in turn for the sample rows.
    static const char* cuts[] = {"Contrafilé", "Picanha", "Alcatra", "Maminha", "Fraldinha",
                                 "Cupim", "Acém", "Patinho", "Coxão Mole", "Lagarto"};
    std::vector<std::vector<QVariant>> rows;
    // 90 rows of 6 mm detail each, far more than one page holds. For i = 3: name index 3, lot
    // 1203, boxes 40 + 111 % 260 = 151, weight 800 + 23757 % 5000 + 0.375 = 4557.375. Boxes always
    // fall between 40 and 299.
    for (int i = 0; i < 90; ++i)
        rows.push_back({QStringLiteral("%1 bovino resfriado a vácuo - lote %2")
                            .arg(QString::fromUtf8(cuts[i % 10])).arg(1200 + i),
                        40 + (i * 37) % 260, 800.0 + (i * 7919) % 5000 + 0.125 * (i % 8)});
    // The column names follow the same order as the values in each row.
    MemoryPipeline pipeline({"PRODUTO", "CAIXAS", "PESO"}, std::move(rows));
    Report report(parseDesign(kDesign));
    // The design's "pipeline" key names Linhas, so the data is registered under that name. The
    // pipeline lives until main returns, as long as the report that points at it.
    report.setPipeline(QStringLiteral("Linhas"), &pipeline);
    report.setDeviceType(DeviceType::Screen);

    // Points at the sample report unless the database branch below replaces it.
    Report* shown = &report;
#ifdef KAVRO_SHOT_R213
    // Declared outside the if, so the connection, the data and the report outlive the Execute call
    // that shows *shown.
    std::unique_ptr<kavro::data::Connection> connection;
    std::unique_ptr<kavro::pre_embarque::PreEmbarqueData> r213Data;
    std::unique_ptr<kavro::pre_embarque::PreEmbarqueReport> r213;
    // Only with a second argument, the database path, is the database report shown.
    if (argc > 2) {
        connection = std::make_unique<kavro::data::Connection>();
        connection->params().setValue(QStringLiteral("Database"), QString::fromLocal8Bit(argv[2]));
        connection->params().setValue(QStringLiteral("User_Name"), QStringLiteral("KAVRO_DEMO"));
        connection->open();
        connection->execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
        r213Data = std::make_unique<kavro::pre_embarque::PreEmbarqueData>(connection.get());
        // Runs the queries with the parameters the header lists: company 1, 04/03/2026,
        // destination 2, and 0.
        r213Data->run({1, QDate(2026, 3, 4), 2, 0});
        // The report is built on the two queries that run() filled.
        r213 = std::make_unique<kavro::pre_embarque::PreEmbarqueReport>(r213Data->Q_Relatorio,
                                                                          r213Data->Q_Registros);
        shown = &r213->ppRelatorio();
        // The database report gets the same screen device as the sample.
        shown->setDeviceType(DeviceType::Screen);
    }
#endif

    kavro::forms::TCF_Preview7 window;
    // The window is left for two seconds to appear and start generating before it is resized and
    // watched.
    QTimer::singleShot(2000, &window, [&] {
        const bool wholeScreen = qEnvironmentVariableIsSet("KAVRO_SHOT_SCREEN");
        // No window manager under Xvfb: give the window the screen as a maximised one gets it.
        if (const QScreen* screen = window.screen(); screen && !wholeScreen)
            window.setGeometry(screen->availableGeometry());
        window.AdrockComboBox1->setFocus();
        // With KAVRO_SHOT_SEARCH set, the picture shows that text searched
        // (once every page is laid out): the page of its first hit, marked.
        auto* wait = new QTimer(&window);
        QObject::connect(wait, &QTimer::timeout, &window, [&, wait] {
            // Polls every 200 ms until Execute has marked the window as executed and generation
            // has stopped, that is, until every page is laid out.
            if (!window.Executed || window.Generating())
                return;
            // The timer is stopped first, so the search and the capture happen only once.
            wait->stop();
            const QString search = qEnvironmentVariable("KAVRO_SHOT_SEARCH");
            if (!search.isEmpty()) {
                window.E_Pesquisa->setText(search);
                // The handler is called directly, just as pressing Enter in the search field would
                // call it.
                window.E_PesquisaEnter(window.E_Pesquisa);
            }
            // A further 500 ms lets the search result be painted before the grab.
            QTimer::singleShot(500, &window, [&] {
                if (qEnvironmentVariableIsSet("KAVRO_SHOT_SCREEN"))
                    window.screen()->grabWindow(0).save(out);
                else
                    window.grab().save(out);
                window.close();
            });
        });
        wait->start(200);
    });
    // No app.exec() follows, so the timers above can only fire while Execute runs the event loop,
    // and the program ends when Execute returns.
    window.Execute(*shown);
    return 0;
}

// print_timing DB: how long the R213 report of the demo filter takes from
// "&Imprime" (print dialog answered at once) until its job has reached a
// print service, against the headless export of the same report (PDF file).
// Runs its own cupsd like the printing tests; the jobs are held there.
// Times are wall and CPU milliseconds, best of BENCH_REPS (3) runs each.
// Not a test.
#include "cups_server.h"

#include "host/lifecycle.h"
#include "platform/data/connection.h"
#include "platform/report/pdf_device.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/print_dialog.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"
#include "tools/demo_db/demo_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTest>

#include <ctime>
#include <cstdio>

using namespace kavro;

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Timing {
    double wall = 1e300;
    double cpu = 1e300;
    void keepBest(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

class QueueDialog final : public ui::PrintDialog {
public:
    using ui::PrintDialog::execute;
    bool execute(QWidget*, QPrinter& printer, int) override
    {
        printer.setPrinterName(QString::fromLatin1(cupstest::CupsServer::a4Queue));
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_timing DEMO-DB\n");
        return 2;
    }
    const QString db = QString::fromLocal8Bit(argv[1]);
    const int reps = std::max(1, qEnvironmentVariableIntValue("BENCH_REPS") ? qEnvironmentVariableIntValue("BENCH_REPS") : 3);

    cupstest::CupsServer cups;
    const QString failure = cups.start();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "print service: %s\n", qPrintable(failure));
        return 1;
    }
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toLocal8Bit());

    Timing exportTime;
    Timing printTime;
    int pages = 0;
    try {
        host::startModule();
        const QByteArray block = "SERVER NAME=sqlite:" + db.toLocal8Bit() + "\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=x\r\nDEFAULT COMPANY="
                                 + QByteArray::number(tools::DemoFilter::company) + "\r\n";
        host::syncConnection(block.constData());
        const pre_embarque::Filtro filtro{double(tools::DemoFilter::company), tools::DemoFilter::date(),
                                          double(tools::DemoFilter::destination), 0};

        // The queue is paused: each job arrives and waits there, and no PDF
        // driver spends the machine's time on it while the next run is
        // measured. The flow's boxes (the paused queue: send anyway; the
        // confirmation) are answered without a modal loop.
        const QString paused = cups.admin(QStringLiteral("cupsdisable"), {QString::fromLatin1(cupstest::CupsServer::a4Queue)});
        if (!paused.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(paused));
            return 1;
        }
        ui::RecordingMessageBoxes boxes;
        for (int rep = 0; rep < reps; ++rep) {
            // The headless export: key sets, queries, layout, PDF file.
            QElapsedTimer wall;
            wall.start();
            double cpu = cpuMs();
            {
                data::Connection c;
                c.params().setValue(QStringLiteral("Database"), db);
                c.params().setValue(QStringLiteral("User_Name"), QStringLiteral("KAVRO_DEMO"));
                c.open();
                c.execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
                pre_embarque::PreEmbarqueData d(&c);
                d.run(filtro);
                pre_embarque::PreEmbarqueReport r(d.Q_Relatorio, d.Q_Registros);
                auto doc = r.run();
                pages = doc->pageCount();
                if (!report::writePdf(*doc, dir.filePath(QStringLiteral("export.pdf")))) {
                    std::fprintf(stderr, "the export's PDF was not written\n");
                    return 1;
                }
            }
            exportTime.keepBest(double(wall.elapsed()), cpuMs() - cpu);

            // "&Imprime" on the dialog, until the job is with the print service.
            auto* form = forms::CreateForm<pre_embarque::TF_RControlePreEmbarqueV2>(
                ui::applicationWindow(), session::Global_Library->DBXConnection);
            form->show();
            if (!QTest::qWaitForWindowExposed(form)) {
                delete form;
                std::fprintf(stderr, "the report dialog was never shown\n");
                return 1;
            }
            form->cxDateEditData->SetDate(tools::DemoFilter::date());
            form->DBLookupComboBox1->SetKeyValue(tools::DemoFilter::destination);
            form->PrintDialog1.reset(new QueueDialog);
            const auto jobsBefore = cups.jobs().size();
            wall.restart();
            cpu = cpuMs();
            QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
            printTime.keepBest(double(wall.elapsed()), cpuMs() - cpu);
            delete form;
            if (cups.jobs().size() != jobsBefore + 1) {
                std::fprintf(stderr, "no job reached the print service\n");
                return 1;
            }
        }
        host::exitModule();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    cups.stop();
    std::printf("pages %d\nexport        wall %.0f ms  cpu %.0f ms\nprint to CUPS wall %.0f ms  cpu %.0f ms\n"
                "ratio (wall) %.2f  ratio (cpu) %.2f\n",
                pages, exportTime.wall, exportTime.cpu, printTime.wall, printTime.cpu, printTime.wall / exportTime.wall,
                printTime.cpu / exportTime.cpu);
    return 0;
}

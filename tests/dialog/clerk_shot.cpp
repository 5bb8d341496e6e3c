// Takes the README's pictures of what a clerk sees besides the dialog: the
// print dialog in Portuguese, the preview while it generates a 353-page
// report, and both lookup grids; on a fresh --scale 2 demo database.
// Run under Xvfb with a window manager, so windows look as on a desktop:
//   xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'openbox & sleep 1; build/tests/dialog/clerk_shot docs/'
#include "forms/global_form7.h"
#include "forms/preview7.h"
#include "host/lifecycle.h"
#include "lookup/bound_columns_model.h"
#include "lookup/lookup_dialogs.h"
#include "lookup/pesquisa_global7.h"
#include "lookup/pesquisa_global7_report.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/ui/application.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"
#include "tools/demo_db/demo_db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace kavro;

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The screen around `windows` (their frames with a margin), or all of it.
bool saveScreen(const QString& path, std::initializer_list<const QWidget*> windows = {})
{
    QRect area;
    for (const QWidget* w : windows)
        area |= w->frameGeometry().adjusted(-12, -12, 12, 12);
    QScreen* screen = QGuiApplication::primaryScreen();
    area = area.isEmpty() ? screen->geometry() : area & screen->geometry();
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!picture.save(path)) {
        std::fprintf(stderr, "clerk_shot: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Calls `when` every 20 ms from the running loops until it returns true.
void poll(QObject* context, std::function<bool()> when)
{
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, when] {
        if (when()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: clerk_shot OUTPUT_DIR\n");
        return 64;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    const QString password = QStringLiteral("retrato-R213");
    qputenv("KAVRO_ROLE_PASSWORD", password.toUtf8());
    qputenv("KAVRO_SETTINGS", dir.filePath(QStringLiteral("none.ini")).toUtf8());
    bool ok = true;
    try {
        tools::DemoDbOptions options;
        options.path = dir.filePath(QStringLiteral("demo.db"));
        options.scale = 2;
        options.rolePassword = password;
        tools::buildDemoDatabase(options);
        host::startModule();
        const QByteArray block = "SERVER NAME=sqlite:" + options.path.toLocal8Bit()
                                 + "\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=x\r\nDEFAULT COMPANY="
                                 + QByteArray::number(tools::DemoFilter::company) + "\r\n";
        host::syncConnection(block.constData());

        auto* form = forms::CreateForm<pre_embarque::TF_RControlePreEmbarqueV2>(
            ui::applicationWindow(), session::Global_Library->DBXConnection);
        form->show();
        form->activateWindow();
        settle(500);
        form->cxDateEditData->SetDate(tools::DemoFilter::date());
        form->DBLookupComboBox1->SetKeyValue(tools::DemoFilter::destination);
        settle(300);

        // "&Imprime" with no print service here: the box that says so, answered
        // with a PDF file; then the print dialog on that file, cancelled once pictured.
        qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("sem-servico.sock")).toLocal8Bit());
        poll(form, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return false;
            settle(600);
            ok = saveScreen(out.filePath(QStringLiteral("print-no-service.png")), {box, form}) && ok;
            for (QAbstractButton* b : box->buttons())
                if (b->text().startsWith(QStringLiteral("Salvar")))
                    b->click();
            return true;
        });
        poll(form, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return false;
            settle(800);
            ok = saveScreen(out.filePath(QStringLiteral("print-dialog.png")), {dialog, form}) && ok;
            dialog->reject();
            return true;
        });
        form->B_Imprime->Click();

        // The preview while it lays out the report's pages.
        poll(form, [&] {
            forms::TCF_Preview7* w = forms::CF_Preview7;
            if (!w || !w->isVisible() || w->ppViewer1->pageCount() < 1 || !w->ppViewer1->generating())
                return false;
            settle(400); // the generation goes on meanwhile
            ok = saveScreen(out.filePath(QStringLiteral("preview-generating.png"))) && ok;
            w->close();
            return true;
        });
        form->B_Visualiza->Click();
        delete form;

        // Both lookups, over the demo companies and products.
        lookup::TF_PesquisaGlobal7* single = lookup::F_PesquisaGlobal7;
        poll(single, [&] {
            if (!single->isVisible())
                return false;
            single->move(40, 40);
            single->DBGrid1->setFocus();
            settle(600);
            ok = saveScreen(out.filePath(QStringLiteral("lookup-single.png")), {single}) && ok;
            single->reject();
            return true;
        });
        single->Open(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE, UF, SIF FROM KAVRO_FIS.EMPRESA"), 1, 2,
                     3, lookup::pgWordSearch, QStringLiteral("RAZAO_SOCIAL"));

        lookup::TF_PesquisaGlobal7Report* multi = lookup::F_PesquisaGlobal7Report;
        multi->parametrosPesquisa.Sql = QStringLiteral(
            "SELECT 0 AS SEL, CODIGO_PRODUTO, DESCRICAO, ESPECIE_VOLUME FROM KAVRO.PRODUTO ORDER BY DESCRICAO");
        multi->parametrosPesquisa.utilizaMultiplasSelecao = true;
        poll(multi, [&] {
            if (!multi->isVisible())
                return false;
            multi->move(40, 40);
            multi->resize(640, 420);
            // Rows 1 and 3 marked; the focused first row left unmarked, then marked.
            for (int row : {1, 3, 0})
                multi->cxGrid1DBTableView1->setData(multi->cxGrid1DBTableView1->index(row, 0), Qt::Checked,
                                                     Qt::CheckStateRole);
            multi->cxGrid1->setFocus();
            settle(600);
            ok = saveScreen(out.filePath(QStringLiteral("lookup-multi.png")), {multi}) && ok;
            multi->reject();
            return true;
        });
        multi->Open();
        host::exitModule();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clerk_shot: %s\n", e.what());
        return 1;
    }
    return ok ? 0 : 1;
}

// Takes the README's pictures of the R213 dialog and of the preview window over
// it, on a fresh demo database: dialog_shot OUTPUT_DIR (run under Xvfb).
#include "forms/global_form7.h"
#include "forms/preview7.h"
#include "host/lifecycle.h"
#include "platform/ui/application.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"
#include "tools/demo_db/demo_db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace kavro;

namespace {

// Spins the event loop for `ms` milliseconds, in slices of at most 20 ms, so that showing, layout
// and painting are done before a picture is taken; unlike a timer it blocks the caller until the
// time is up.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Writes the picture in the format its path's suffix names and prints the path on stdout; on
// failure it reports to stderr and returns false, and main then ends with 1 but still takes the
// remaining picture.
bool save(const QPixmap& picture, const QString& path)
{
    if (!picture.save(path)) {
        std::fprintf(stderr, "dialog_shot: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // 64 is the exit code for a wrong command line; everything else ends with 0 or 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_shot OUTPUT_DIR\n");
        return 64;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    const QString password = QStringLiteral("retrato-R213");
    // Both variables are set before the database is built and the module starts, and the settings
    // path lies inside the temporary directory, so the run reads no settings of the user's own.
    qputenv("KAVRO_ROLE_PASSWORD", password.toUtf8());
    qputenv("KAVRO_SETTINGS", dir.filePath(QStringLiteral("none.ini")).toUtf8());
    int rc = 0;
    try {
        tools::DemoDbOptions options;
        options.path = dir.filePath(QStringLiteral("demo.db"));
        options.rolePassword = password;
        tools::buildDemoDatabase(options);
        host::startModule();
        // The connection block is CRLF-separated NAME=value lines naming the SQLite file, the demo
        // user and the demo company as the default one.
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
        form->DBLookupComboBox1->setFocus();
        settle(300);
        // grab() pictures only the dialog's own widget area, without the window frame.
        if (!save(form->grab(), out.filePath(QStringLiteral("dialog.png"))))
            rc = 1;

        // The preview, once it has generated the report, with the dialog behind
        // it (moved aside so it shows beside the preview).
        form->move(16, 16);
        // The timer fires from inside the preview's own loop, which the click below enters and
        // which returns only when the preview closes, so it must be started before the click;
        // capturing main's locals by reference holds because they outlive that loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The preview generates in its own loop: wait for it from there.
            forms::TCF_Preview7* w = forms::CF_Preview7;
            if (!w || !w->isVisible())
                return;
            w->activateWindow();
            if (!w->Executed)
                return;
            // Stopped before settle(), whose event processing would otherwise run this handler
            // again.
            poll.stop();
            settle(800);
            // Grabs the whole screen, so the dialog moved to the corner shows next to the preview.
            if (!save(w->screen()->grabWindow(0), out.filePath(QStringLiteral("preview.png"))))
                rc = 1;
            // Closing the preview ends its loop, so Click() returns and the form can be deleted
            // before the module exits.
            w->close();
        });
        poll.start(50);
        form->B_Visualiza->Click();
        delete form;
        host::exitModule();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dialog_shot: %s\n", e.what());
        return 1;
    }
    return rc;
}

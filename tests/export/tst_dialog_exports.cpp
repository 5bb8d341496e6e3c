// What the R213 dialog writes besides paper: the preview's "Salva Planilha"
// (the sheet of the report shown, the export's sheet cell for cell, written
// off the window's thread and stopped by closing it), a sheet stopped half
// way, and the archival setting for the PDF the preview saves and the one
// printed to a file. On a demo database, with the real dialog and preview.
#include "forms/global_form7.h"
#include "forms/preview7.h"
#include "host/lifecycle.h"
#include "platform/data/connection.h"
#include "platform/report/document.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/print_dialog.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_sheet.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"
#include "support/demo_module.h"
#include "support/run_program.h"
#include "tools/demo_db/demo_db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>

using namespace kavro;
using pre_embarque::TF_RControlePreEmbarqueV2;

namespace {

const QString kRolePassword = QStringLiteral("Exporta-R213!");

struct FakeSaveDialogs final : forms::SavePdfDialogProvider {
    QString pdf, sheet;
    QStringList asked; // "pdf:" or "sheet:" and the suggested file
    QString askFileName(QWidget*, const QString& suggested) override
    {
        asked << QStringLiteral("pdf:") + suggested;
        return pdf;
    }
    QString askSheetFileName(QWidget*, const QString& suggested) override
    {
        asked << QStringLiteral("sheet:") + suggested;
        return sheet;
    }
};

using testsupport::PdfPrintDialog;

// Runs `step` from the modal preview's own loop every few milliseconds once
// the report is laid out, until it returns true; then closes the preview as
// a clerk does. Gives up (and closes) after a minute, so a test cannot hang.
void inPreview(QObject* context, std::function<bool(forms::TCF_Preview7*)> step, bool* finished)
{
    auto* timer = new QTimer(context);
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        auto* w = qobject_cast<forms::TCF_Preview7*>(QApplication::activeModalWidget());
        const bool late = since->elapsed() > 60000;
        if (!late && (!w || !w->Executed || w->Generating()))
            return;
        const bool done = !late && step(w);
        if (!done && !late)
            return;
        timer->stop();
        timer->deleteLater();
        delete since;
        *finished = done;
        if (w)
            QTest::mouseClick(w->B_Sair, Qt::LeftButton);
    });
    timer->start(10);
}

// A sheet as sheet_dump.py prints it (the print time masked); the reason when
// the dump fails or prints nothing.
testsupport::Read<QByteArray> dump(const QString& xlsx)
{
    const testsupport::ProgramOutput out = testsupport::programOutput(
        QStringLiteral(KAVRO_PYTHON3), {QStringLiteral(KAVRO_SHEET_DUMP), xlsx}, testsupport::RunOptions().withTimeout(120000));
    return {out.out, out.failure};
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the archival PDF names itself in its XMP metadata (Qt writes it unfiltered).
bool claimsPdfA1b(const QByteArray& pdf)
{
    return pdf.contains("pdfaid:part=\"1\"") && pdf.contains("pdfaid:conformance=\"B\"");
}

} // namespace

class TestDialogExports : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    ui::RecordingMessageBoxes* m_boxes = nullptr;
    TF_RControlePreEmbarqueV2* m_form = nullptr;

    void chooseDemoFilter()
    {
        m_form->cxDateEditData->SetDate(tools::DemoFilter::date());
        m_form->DBLookupComboBox1->SetKeyValue(tools::DemoFilter::destination);
    }

    // Presses "&Visualiza"; `step` runs in the preview (see inPreview).
    bool preview(std::function<bool(forms::TCF_Preview7*)> step)
    {
        bool finished = false;
        inPreview(this, std::move(step), &finished);
        QTest::keyClick(m_form, Qt::Key_V, Qt::AltModifier);
        return finished;
    }

private slots:
    void initTestCase()
    {
        qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("sem-servico.sock")).toLocal8Bit());
        qputenv("KAVRO_ROLE_PASSWORD", kRolePassword.toUtf8());
        qputenv("KAVRO_SETTINGS", m_dir.filePath(QStringLiteral("none.ini")).toUtf8());
        m_db = m_dir.filePath(QStringLiteral("r213.db"));
        try {
            testsupport::openModuleOnDemoDatabase(m_db, kRolePassword);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        m_boxes = new ui::RecordingMessageBoxes;
    }

    void cleanupTestCase()
    {
        delete m_boxes;
        host::exitModule();
    }

    void init()
    {
        qunsetenv("KAVRO_ARCHIVAL_PDF");
        m_boxes->shown.clear();
        m_form = forms::CreateForm<TF_RControlePreEmbarqueV2>(ui::applicationWindow(),
                                                             session::Global_Library->DBXConnection);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QApplication::setActiveWindow(m_form);
        chooseDemoFilter();
    }

    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
    }

    // Ctrl+L in the preview asks for a spreadsheet file and writes the
    // report shown: the sheet `kavro-r213 export --xlsx` writes, cell for cell.
    void previewSavesTheSheetTheExportWrites()
    {
        auto dialogs = std::make_shared<FakeSaveDialogs>();
        dialogs->sheet = m_dir.filePath(QStringLiteral("visualizado")); // .xlsx added
        QString status;
        int stage = 0;
        const bool done = preview([&](forms::TCF_Preview7* w) {
            if (stage++ == 0) {
                w->SaveDialogs = dialogs;
                // Beside "Salva PDF", in the toolbar's order, and ready.
                if (!w->B_SalvaPlanilha || w->B_SalvaPlanilha->geometry().left() != w->B_SalvaPDF->geometry().right() + 1
                    || !w->B_SalvaPlanilha->isEnabled() || w->B_SalvaPlanilha->text() != QStringLiteral("Salva P&lanilha"))
                    return true; // checked below
                QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
                return false;
            }
            if (w->SavingSheet())
                return false;
            status = w->L_Status->text();
            return true;
        });
        QVERIFY(done);
        QVERIFY2(stage > 1, "no 'Salva Planilha' button beside 'Salva PDF', enabled");
        QCOMPARE(dialogs->asked.size(), 1);
        QVERIFY2(dialogs->asked[0].startsWith(QStringLiteral("sheet:")) && dialogs->asked[0].endsWith(QStringLiteral(".xlsx")),
                 qPrintable(dialogs->asked[0]));
        const QString saved = dialogs->sheet + QStringLiteral(".xlsx");
        QCOMPARE(status, QStringLiteral("Planilha salva em %1").arg(saved));
        QVERIFY(m_boxes->shown.isEmpty());

        const QString exported = m_dir.filePath(QStringLiteral("exportado.xlsx"));
        const testsupport::ProgramRun tool = testsupport::runProgram(
            QStringLiteral(KAVRO_R213_TOOL),
            {QStringLiteral("export"), QStringLiteral("--db"), m_db, QStringLiteral("--company"),
             QString::number(tools::DemoFilter::company), QStringLiteral("--date"),
             tools::DemoFilter::date().toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--destination"),
             QString::number(tools::DemoFilter::destination), QStringLiteral("--xlsx"), exported},
            testsupport::RunOptions().withTimeout(120000));
        QVERIFY2(tool.ok(), qPrintable(tool.failure));
        const testsupport::Read<QByteArray> fromPreview = dump(saved);
        QVERIFY2(fromPreview.ok(), qPrintable(fromPreview.failure));
        QVERIFY(fromPreview.value.contains("Pedido:"));
        const testsupport::Read<QByteArray> fromTool = dump(exported);
        QVERIFY2(fromTool.ok(), qPrintable(fromTool.failure));
        QCOMPARE(fromPreview.value, fromTool.value);
    }

    // Closing the preview while a sheet is written stops the writer and
    // waits for it; nothing is reported afterwards.
    void closingThePreviewStopsTheSheet()
    {
        auto dialogs = std::make_shared<FakeSaveDialogs>();
        dialogs->sheet = m_dir.filePath(QStringLiteral("interrompido.xlsx"));
        std::atomic<bool> stopped{false};
        std::atomic<int> parts{0};
        int stage = 0;
        const bool done = preview([&](forms::TCF_Preview7* w) {
            if (stage++ == 0) {
                w->SaveDialogs = dialogs;
                // A writer that goes on until it is told to stop.
                w->SetSheetWriter([&](const QString&, const forms::SheetProgress& progress) {
                    for (int i = 1; i < 1000000000; ++i) {
                        parts = i;
                        if (!progress(i, 1000000000)) {
                            stopped = true;
                            return false;
                        }
                    }
                    return true;
                });
                QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
                return false;
            }
            return w->SavingSheet() && parts > 0; // then the window closes
        });
        QVERIFY(done);
        QVERIFY(stopped);
        QVERIFY(m_boxes->shown.isEmpty());
        QVERIFY(!QFile::exists(dialogs->sheet));
    }

    // A sheet stopped between product groups leaves no file and no scratch file.
    void sheetStoppedHalfWayLeavesNoFile()
    {
        data::Connection c;
        c.params().setValue(QStringLiteral("Database"), m_db);
        c.params().setValue(QStringLiteral("User_Name"), QStringLiteral("KAVRO_DEMO"));
        c.open();
        c.execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
        pre_embarque::PreEmbarqueData d(&c);
        d.run({double(tools::DemoFilter::company), tools::DemoFilter::date(), double(tools::DemoFilter::destination), 0});
        const QString folder = m_dir.filePath(QStringLiteral("parada"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("r213.xlsx"));
        const pre_embarque::SheetSource source{d.Q_Relatorio, &d.Q_Cabecalho,
                                               [&d](double produto) -> const data::ResultTable& {
                                                   d.openRegistros(produto);
                                                   return d.Q_Registros.result();
                                               },
                                               QDateTime::currentDateTime()};
        int groups = 0;
        QVERIFY(!pre_embarque::writePreEmbarqueSheet(path, source, [&](int done, int total) {
            groups = total;
            return done < 3;
        }));
        QVERIFY(groups > 3);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(pre_embarque::writePreEmbarqueSheet(path, source));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r213.xlsx")});
    }

    // The module's archival setting decides what the preview's "Salva PDF"
    // and printing to a file write.
    void archivalSettingGovernsThePdfFiles_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("archival");
        QTest::newRow("saved, setting on") << QByteArray("true") << false << true;
        QTest::newRow("saved, no setting") << QByteArray() << false << false;
        QTest::newRow("printed to a file, setting on") << QByteArray("sim") << true << true;
        QTest::newRow("printed to a file, setting off") << QByteArray("false") << true << false;
    }

    void archivalSettingGovernsThePdfFiles()
    {
        QFETCH(QByteArray, setting);
        QFETCH(bool, printed);
        QFETCH(bool, archival);
        if (!setting.isEmpty())
            qputenv("KAVRO_ARCHIVAL_PDF", setting);
        const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
        if (printed) {
            m_form->PrintDialog1.reset(new PdfPrintDialog(pdf));
            QTest::keyClick(m_form, Qt::Key_I, Qt::AltModifier);
        } else {
            auto dialogs = std::make_shared<FakeSaveDialogs>();
            dialogs->pdf = pdf;
            QVERIFY(preview([&](forms::TCF_Preview7* w) {
                w->SaveDialogs = dialogs;
                QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
                return true;
            }));
        }
        const QByteArray bytes = fileBytes(pdf);
        QVERIFY2(bytes.startsWith("%PDF-"), qPrintable(pdf));
        QCOMPARE(claimsPdfA1b(bytes), archival);
    }
};

QTEST_MAIN(TestDialogExports)
#include "tst_dialog_exports.moc"

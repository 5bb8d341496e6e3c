// The report dialog on a server, as the suite's host opens it through the
// library's exports: its preview and its printout hold the same pages as the
// report of the same filter on the embedded file.

#include "pg_fixture.h"

#include "forms/global_form7.h"
#include "forms/preview7.h"
#include "host/lifecycle.h"
#include "platform/data/connection.h"
#include "platform/report/report_viewer.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/print_dialog.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"
#include "tools/demo_db/demo_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace kavro;
using pre_embarque::TF_RControlePreEmbarqueV2;

namespace {

const QString kTool = QStringLiteral(KAVRO_BINARY_DIR "/src/tools/kavro-r213");

class PdfPrintDialog final : public ui::PrintDialog {
public:
    explicit PdfPrintDialog(QString path) : path_(std::move(path)) {}
    bool execute(QWidget*, QPrinter& printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        return true;
    }

private:
    QString path_;
};

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QRegularExpression(QStringLiteral(R"(\d\d/\d\d/\d\d\d\d \d\d:\d\d(:\d\d)?)")), QStringLiteral("<time>"));
    return text;
}

} // namespace

class TestServerDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    servertest::Cluster m_cluster;
    servertest::DemoPair m_demo;
    QByteArray m_block;
    TF_RControlePreEmbarqueV2* m_form = nullptr;

    // The demo report exported from the embedded file.
    QString fileExport(int* pages)
    {
        const QString pdf = m_dir.filePath(QStringLiteral("file.pdf"));
        QProcess p;
        p.setProcessEnvironment(m_demo.env);
        p.start(kTool, {QStringLiteral("export"), QStringLiteral("--db"), m_demo.file, QStringLiteral("--company"),
                        QString::number(tools::DemoFilter::company), QStringLiteral("--date"), QStringLiteral("04/03/2026"),
                        QStringLiteral("--destination"), QString::number(tools::DemoFilter::destination),
                        QStringLiteral("--user"), m_demo.user, QStringLiteral("--pdf"), pdf});
        p.waitForFinished(300000);
        *pages = p.readAllStandardOutput().trimmed().toInt();
        return pdfText(pdf);
    }

    void chooseDemoFilter()
    {
        m_form->cxDateEditData->setFocus();
        QTest::keyClick(m_form->cxDateEditData, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m_form->cxDateEditData, QStringLiteral("04032026"));
        m_form->DBLookupComboBox1->setFocus();
        QTest::keyClicks(m_form->DBLookupComboBox1, QStringLiteral("CHINA"));
        QCOMPARE(m_form->DBLookupComboBox1->KeyValue().toInt(), tools::DemoFilter::destination);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("KAVRO_SETTINGS", m_dir.filePath(QStringLiteral("none.ini")).toUtf8());
        try {
            m_cluster = servertest::Cluster::fromEnvFile(qEnvironmentVariable("KAVRO_PG_ENV"));
            m_demo = servertest::makeDemoPair(m_cluster, m_dir);
            m_block = "SERVER NAME=" + m_demo.url.toUtf8() + "\r\nUSER NAME=" + m_demo.user.toUtf8()
                      + "\r\nPASSWORD=" + m_demo.userPassword.toUtf8() + "\r\nDEFAULT COMPANY=1\r\n";
            host::startModule();
            host::syncConnection(m_block.constData());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(session::Global_Library->DBXConnection->connected());
        QCOMPARE(session::Global_Library->DBXConnection->backend(), data::Connection::Backend::Postgres);
    }

    void cleanupTestCase() { host::exitModule(); }

    void previewAndPrintoutHoldTheFilesPages()
    {
        int filePages = 0;
        const QString fileText = fileExport(&filePages);
        QVERIFY(filePages > 0);

        m_form = forms::CreateForm<TF_RControlePreEmbarqueV2>(ui::applicationWindow(), session::Global_Library->DBXConnection);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QApplication::setActiveWindow(m_form);
        chooseDemoFilter();

        // Preview: the pages the viewer holds.
        int previewPages = -1;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* w = qobject_cast<forms::TCF_Preview7*>(QApplication::activeModalWidget());
            if (!w) {
                if (waited.elapsed() > 60000)
                    poll.stop();
                return;
            }
            poll.stop();
            if (QTest::qWaitFor([w] { return w->Executed; }, 60000) && w->ppViewer1->document())
                previewPages = w->ppViewer1->document()->pageCount();
            QTest::mouseClick(w->B_Sair, Qt::LeftButton);
        });
        poll.start(10);
        QTest::mouseClick(m_form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(previewPages, filePages);

        // Printout: the same text as the file's report.
        const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
        m_form->PrintDialog1.reset(new PdfPrintDialog(pdf));
        QTest::mouseClick(m_form->B_Imprime, Qt::LeftButton);
        QCOMPARE(pdfText(pdf), fileText);
        delete m_form;
        m_form = nullptr;
    }

#if defined(KAVRO_C_HOST) && defined(KAVRO_R213_SHIPPED)
    // The plain C host connects the shipped library to the server and opens the
    // dialog (non-modally, so the call returns) without an error.
    void theCHostOpensTheDialogOnTheServer()
    {
        QProcess p;
        QProcessEnvironment env = m_demo.env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KAVRO_C_HOST), {QStringLiteral(KAVRO_R213_SHIPPED), QStringLiteral("sync"),
                                                QString::fromUtf8(m_block), QStringLiteral("empresa"), QStringLiteral("3"),
                                                QStringLiteral("report"), QStringLiteral("256"), QStringLiteral("exit"),
                                                QStringLiteral("unload")});
        QVERIFY(p.waitForFinished(120000));
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, err.constData());
        QVERIFY2(!err.contains("kavro_r213:"), err.constData());
        QVERIFY(!err.contains(m_demo.userPassword.toUtf8()));
    }
#endif
};

QTEST_MAIN(TestServerDialog)
#include "tst_server_dialog.moc"

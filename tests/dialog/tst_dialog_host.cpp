// kavro-host's window opening the R213 dialog through the shipped library's export,
// in-process (the library shares the test's Qt application object).
#include "host_params.h"
#include "host_window.h"
#include "r213_library.h"
#include "tools/demo_db/demo_db.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const char* const kDialogClass = "kavro::pre_embarque::TF_RControlePreEmbarqueV2";

// The library keeps its own copy of the dialog's class, so it is found by name.
QList<QWidget*> reportDialogs()
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), kDialogClass) == 0)
            found << w;
    return found;
}

} // namespace

class TestDialogHost : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    HostParams m_params;

private slots:
    void initTestCase()
    {
        const QString password = QStringLiteral("anfitriao-R213");
        qputenv("KAVRO_ROLE_PASSWORD", password.toUtf8());
        qputenv("KAVRO_SETTINGS", m_dir.filePath(QStringLiteral("none.ini")).toUtf8());
        kavro::tools::DemoDbOptions options;
        options.path = m_dir.filePath(QStringLiteral("demo.db"));
        options.rolePassword = password;
        try {
            kavro::tools::buildDemoDatabase(options);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QString library, error;
        QVERIFY2(parseHostParams({"kavro-host", "--server", "sqlite:" + options.path, "--user", "KAVRO_DEMO",
                                  "--password", "x", "--company", "1"},
                                 m_params, library, error),
                 qPrintable(error));
    }

    void hostWindowOpensTheDialogModallyAndNot()
    {
        R213Library lib;
        QVERIFY2(lib.load(QStringLiteral(KAVRO_R213_SHIPPED)), qPrintable(lib.errorString()));
        {
            HostWindow window(lib, m_params);
            window.show();
            window.connectModule();

            // Modal: the call returns when the user leaves the dialog, which is then gone.
            QString title, company;
            bool windowBlocked = false;
            // Polled, not waited for: the dialog's creation itself runs events.
            QTimer poll;
            QElapsedTimer waited;
            waited.start();
            connect(&poll, &QTimer::timeout, this, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || qstrcmp(modal->metaObject()->className(), kDialogClass) != 0) {
                    if (modal && waited.elapsed() > 20000)
                        modal->close(); // whatever came instead, so the test goes on
                    return;
                }
                poll.stop();
                title = modal->windowTitle();
                if (auto* box = modal->findChild<QComboBox*>(QStringLiteral("DBLookupComboBoxEmpresa")))
                    company = box->currentText();
                // Application-modal: the host's window takes no input meanwhile.
                windowBlocked = modal->windowModality() == Qt::ApplicationModal;
                if (auto* sair = modal->findChild<QAbstractButton*>(QStringLiteral("B_Sair")))
                    QTest::mouseClick(sair, Qt::LeftButton);
            });
            poll.start(20);
            window.openModal();
            QCOMPARE(title, QStringLiteral("R213 - Relatório Controle Pré Embarque"));
            QVERIFY2(company.contains(QStringLiteral("SANTA RITA")), qPrintable(company));
            QVERIFY(windowBlocked);
            QTRY_VERIFY(reportDialogs().isEmpty());

            // Non-modal: each call leaves a dialog open; LibExit takes them away.
            window.openModeless();
            window.openModeless();
            const QList<QWidget*> open = reportDialogs();
            QCOMPARE(open.size(), 2);
            for (QWidget* w : open)
                QVERIFY(w->isVisible() && !w->isModal());
            lib.LibExit();
            QTRY_VERIFY(reportDialogs().isEmpty());
        }
        lib.unload();
    }
};

QTEST_MAIN(TestDialogHost)
#include "tst_dialog_host.moc"

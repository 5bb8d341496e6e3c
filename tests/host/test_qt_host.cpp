// kavro-host's window driving the test build of the library in-process: the module shares
// the host's Qt application object, and the window's actions reach the exports.
#include "role_db_fixture.h"

#include "host_params.h"
#include "host_window.h"
#include "r213_library.h"

#include <QApplication>
#include <QInputDialog>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Loads the probe build in-process through R213Library and drives HostWindow, reading the module's
// state through probe exports.
class TestQtHost : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

    // Resolves a probe through a second QLibrary on the same file, which shares the module already
    // loaded. The QLibrary destructor does not unload, so the pointer stays valid while
    // R213Library keeps the module loaded.
    template <typename Fn>
    static Fn probe(const char* name)
    {
        QLibrary lib(QStringLiteral(KAVRO_R213_PROBE));
        return reinterpret_cast<Fn>(lib.resolve(name));
    }

private slots:
    void initTestCase()
    {
        m_db = m_dir.filePath("r213.db");
        QCOMPARE(createRoleDatabase(m_db, "segredo"), QString());
        // Set before the window connects, because the in-process module reads these variables from
        // this process's environment.
        qputenv("KAVRO_ROLE_PASSWORD", "segredo");
        qputenv("KAVRO_SETTINGS", m_dir.filePath("none.ini").toUtf8());
    }

    void parametersFromTheCommandLineMakeTheCanonicalBlock()
    {
        HostParams p;
        QString library, error;
        QVERIFY(parseHostParams({"kavro-host", "--server", "sqlite:x.db", "--user", "kavro", "--password",
                                 "pw", "--company", "12", "--library", "/l.so"},
                                p, library, error));
        // The command-line values become the CR LF block in fixed key order, and the company is
        // also kept as the number 12.0.
        QCOMPARE(p.block, QByteArray("SERVER NAME=sqlite:x.db\r\nUSER NAME=kavro\r\nPASSWORD=pw\r\n"
                                     "DEFAULT COMPANY=12\r\n"));
        QCOMPARE(p.empresa, 12.0);
        QCOMPARE(library, QString("/l.so"));
        QVERIFY(!parseHostParams({"kavro-host", "--bogus"}, p, library, error));
        QVERIFY(error.contains("--bogus"));
    }

    void windowConnectsSwitchesCompanyAndExits()
    {
        R213Library lib;
        QVERIFY2(lib.load(QStringLiteral(KAVRO_R213_PROBE)), qPrintable(lib.errorString()));
        const auto empresa = probe<int (*)()>("kavro_probe_empresa");
        const auto alive = probe<int (*)()>("kavro_probe_alive");
        QVERIFY(empresa && alive);

        HostParams params;
        QString library, error;
        QVERIFY(parseHostParams({"kavro-host", "--server", "sqlite:" + m_db, "--user", "kavro", "--company", "12"},
                                params, library, error));
        HostWindow w(lib, params);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Syncs with the block built from params and applies company 12, which the probe then
        // reads back.
        w.connectModule();
        QCOMPARE(empresa(), 12);

        // keyClick returns only after the dialog's modal loop ends. This timer polls every 20 ms,
        // enters 7 into the active input dialog and accepts it, so Ctrl+E completes.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [] {
            if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                d->setIntValue(7);
                d->accept();
            }
        });
        answer.start(20);
        QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
        answer.stop();
        QCOMPARE(empresa(), 7);

        // Closing the window calls LibExit, so the module reports not alive before it is unloaded.
        w.close();
        QCOMPARE(alive(), 0);
        lib.unload();
    }
};

QTEST_MAIN(TestQtHost)
#include "test_qt_host.moc"

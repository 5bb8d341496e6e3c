/*
 * Tests the settings lookups rolePassword, pdvPassword, archivalPdf and settingsFilePath. Each
 * test starts with no password or PDF variables, and KAVRO_SETTINGS points to a deleted r213.ini
 * in a temporary folder. Each test then writes only the INI text it needs, so every result comes
 * from what that test sets. Environment variables take priority over the file, key by key.
 */
#include "session/module_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace kavro::session;

class TestModuleSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Overwrites the whole settings file. A failed open records a failure, but the calling test
    // keeps running.
    void writeFile(const QByteArray& text)
    {
        QFile f(dir.filePath("r213.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init()
    {
        qunsetenv("KAVRO_ROLE_PASSWORD");
        qunsetenv("KAVRO_PDV_PASSWORD");
        qunsetenv("KAVRO_ARCHIVAL_PDF");
        qputenv("KAVRO_SETTINGS", dir.filePath("r213.ini").toUtf8());
        // Deleting the file makes each test start with nothing configured, whatever an earlier
        // test wrote.
        QFile::remove(dir.filePath("r213.ini"));
    }

    void nothingConfiguredGivesEmptyPasswords()
    {
        QCOMPARE(rolePassword(), QString());
        QCOMPARE(pdvPassword(), QString());
    }

    void settingsFileSuppliesBothPasswords()
    {
        // A quoted value keeps its comma and semicolon and loses the quotes. The unquoted PDV
        // value keeps its inner space.
        writeFile("[Database]\nRolePassword=\"s3gr3d0,com;sinais\"\nPdvPassword=pdv pass\n");
        QCOMPARE(rolePassword(), QString("s3gr3d0,com;sinais"));
        QCOMPARE(pdvPassword(), QString("pdv pass"));
    }

    void unquotedCommaKeepsTheWholeValue()
    {
        // Unquoted, the value comes back as one string rather than being split at the commas.
        writeFile("[Database]\nRolePassword=a,b,c\n");
        QCOMPARE(rolePassword(), QString("a,b,c"));
    }

    void environmentWinsOverTheFile()
    {
        writeFile("[Database]\nRolePassword=from-file\nPdvPassword=pdv-file\n");
        // Only the role password is set in the environment, so the PDV one still comes from the
        // file: priority is decided per key, not per source.
        qputenv("KAVRO_ROLE_PASSWORD", "from-env");
        QCOMPARE(rolePassword(), QString("from-env"));
        QCOMPARE(pdvPassword(), QString("pdv-file"));
    }

    // The archival-PDF switch: the file or the environment (which wins), a
    // handful of spellings, and a clear error for anything else.
    void archivalPdfSetting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<int>("expected"); // 1 on, 0 off, -1 refused
        QTest::newRow("set nowhere") << QByteArray() << QByteArray() << 0;
        QTest::newRow("file true") << QByteArray("true") << QByteArray() << 1;
        QTest::newRow("file sim") << QByteArray("Sim") << QByteArray() << 1;
        QTest::newRow("file 0") << QByteArray("0") << QByteArray() << 0;
        QTest::newRow("env on wins") << QByteArray("false") << QByteArray("on") << 1;
        QTest::newRow("env não wins") << QByteArray("true") << QByteArray("não") << 0;
        QTest::newRow("misspelt") << QByteArray("verdadeiro") << QByteArray() << -1;
    }

    void archivalPdfSetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, env);
        QFETCH(int, expected);
        // An empty column leaves that source unset, so the set-nowhere row reads neither the file
        // nor the environment and gives off.
        if (!file.isEmpty())
            writeFile("[Report]\nArchivalPdf=" + file + "\n");
        if (!env.isEmpty())
            qputenv("KAVRO_ARCHIVAL_PDF", env);
        if (expected < 0) {
            try {
                archivalPdf();
                QFAIL("a misspelt value was taken");
            } catch (const std::runtime_error& e) {
                // The error must name the Report/ArchivalPdf key so the user knows which setting
                // to correct.
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("Report/ArchivalPdf")), e.what());
            }
            return;
        }
        QCOMPARE(archivalPdf(), expected == 1);
    }

    void defaultPathFollowsXdgConfigHome()
    {
        // With KAVRO_SETTINGS unset, the path is XDG_CONFIG_HOME/kavro/r213.ini. Without
        // XDG_CONFIG_HOME, it falls back to HOME/.config/kavro/r213.ini.
        qunsetenv("KAVRO_SETTINGS");
        qputenv("XDG_CONFIG_HOME", "/srv/conf");
        QCOMPARE(settingsFilePath(), QString("/srv/conf/kavro/r213.ini"));
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", "/home/op");
        QCOMPARE(settingsFilePath(), QString("/home/op/.config/kavro/r213.ini"));
    }
};

QTEST_GUILESS_MAIN(TestModuleSettings)
#include "test_module_settings.moc"

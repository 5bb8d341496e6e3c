#include "session/module_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavro::session;

class TestModuleSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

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
        qputenv("KAVRO_SETTINGS", dir.filePath("r213.ini").toUtf8());
        QFile::remove(dir.filePath("r213.ini"));
    }

    void nothingConfiguredGivesEmptyPasswords()
    {
        QCOMPARE(rolePassword(), QString());
        QCOMPARE(pdvPassword(), QString());
    }

    void settingsFileSuppliesBothPasswords()
    {
        writeFile("[Database]\nRolePassword=\"s3gr3d0,com;sinais\"\nPdvPassword=pdv pass\n");
        QCOMPARE(rolePassword(), QString("s3gr3d0,com;sinais"));
        QCOMPARE(pdvPassword(), QString("pdv pass"));
    }

    void unquotedCommaKeepsTheWholeValue()
    {
        writeFile("[Database]\nRolePassword=a,b,c\n");
        QCOMPARE(rolePassword(), QString("a,b,c"));
    }

    void environmentWinsOverTheFile()
    {
        writeFile("[Database]\nRolePassword=from-file\nPdvPassword=pdv-file\n");
        qputenv("KAVRO_ROLE_PASSWORD", "from-env");
        QCOMPARE(rolePassword(), QString("from-env"));
        QCOMPARE(pdvPassword(), QString("pdv-file"));
    }

    void defaultPathFollowsXdgConfigHome()
    {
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

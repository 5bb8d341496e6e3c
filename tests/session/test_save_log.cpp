/*
 * Tests SaveLog, which appends a message to a Latin-1 log file under a LogPDV folder of a base
 * directory, named by prefix and day. A fixed kNow supplies the timestamp. readAll and filesUnder
 * inspect the results: the file's bytes, and the whole tree under a temporary folder. The cases
 * cover INICIO/FIM formatting, one file per prefix and day, creation of missing folders, and
 * prefixes flattened to stay inside LogPDV. They also cover a silent return when the folder can't
 * be made, EInOutError when the file can't be opened, and the default base folder.
 */
#include "session/save_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavro::session;

namespace {

// A fixed clock makes file names and timestamps known in advance. The file suffix is this day as
// two-digit year, month and day.
const QDateTime kNow(QDate(2026, 12, 13), QTime(21, 45, 7));

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns the marker text <missing> rather than empty bytes, so a missing file can't pass for
    // an empty one in a comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesUnder(const QString& dir)
{
    QStringList out;
    QDir d(dir);
    // Hidden entries are included so a stray dot file would show up. Folders appear with a
    // trailing slash, followed by their contents prefixed with the folder name, giving a flat list
    // of relative paths.
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        out << fi.fileName() + (fi.isDir() ? QStringLiteral("/") : QString());
        if (fi.isDir())
            for (const QString& s : filesUnder(fi.filePath()))
                out << fi.fileName() + QLatin1Char('/') + s;
    }
    return out;
}

} // namespace

class TestSaveLog : public QObject {
    Q_OBJECT

private slots:
    void entryFollowsTheMarkerRules_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QByteArray>("expected");
        // A line containing INICIO is written bare, and one containing FIM is bare and followed by
        // an empty line. With both words, only a single bare line is written. Matching is
        // case-sensitive and works inside a word. Other lines get a day/month/year time prefix and
        // a dash, and non-ASCII text is written as Latin-1 bytes.
        QTest::newRow("INICIO alone, no timestamp") << "INICIO" << QByteArray("INICIO\r\n");
        QTest::newRow("FIM followed by an empty line") << "FIM" << QByteArray("FIM\r\n\r\n");
        QTest::newRow("both words: once, no empty line") << "FIM do INICIO"
                                                         << QByteArray("FIM do INICIO\r\n");
        QTest::newRow("marker inside a word still counts") << "Processo FIMx"
                                                           << QByteArray("Processo FIMx\r\n\r\n");
        QTest::newRow("lower-case inicio is an ordinary line")
            << "inicio" << QByteArray("13/12/2026 21:45:07 - inicio\r\n");
        QTest::newRow("timestamped line") << "Pedido enviado"
                                          << QByteArray("13/12/2026 21:45:07 - Pedido enviado\r\n");
        QTest::newRow("text outside ASCII is Latin-1")
            << QString::fromUtf8("Ação concluída") << QByteArray("13/12/2026 21:45:07 - A\xe7\xe3o conclu\xed" "da\r\n");
    }

    void entryFollowsTheMarkerRules()
    {
        QFETCH(QString, msg);
        QFETCH(QByteArray, expected);
        QTemporaryDir base;
        // An empty prefix falls back to Notificacoes_, as the expected file name shows.
        SaveLog(msg, QString(), base.path(), kNow);
        QCOMPARE(readAll(base.filePath("LogPDV/Notificacoes_261213.txt")), expected);
    }

    void entriesAppendToOneFilePerPrefixAndDay()
    {
        QTemporaryDir base;
        SaveLog("INICIO", "Pedidos_", base.path(), kNow);
        SaveLog("Pedido enviado", "Pedidos_", base.path(), kNow);
        SaveLog("FIM", "Pedidos_", base.path(), kNow);
        // The next day's entry goes to a new file, while the three same-day entries, markers
        // included, share one file in call order.
        SaveLog("outro dia", "Pedidos_", base.path(), kNow.addDays(1));
        QCOMPARE(readAll(base.filePath("LogPDV/Pedidos_261213.txt")),
                 QByteArray("INICIO\r\n13/12/2026 21:45:07 - Pedido enviado\r\nFIM\r\n\r\n"));
        QCOMPARE(readAll(base.filePath("LogPDV/Pedidos_261214.txt")),
                 QByteArray("14/12/2026 21:45:07 - outro dia\r\n"));
    }

    void missingParentFoldersAreCreated()
    {
        QTemporaryDir tmp;
        // The base is three folders that don't exist yet, and SaveLog must create them all, not
        // just LogPDV.
        const QString base = tmp.filePath("a/b/c");
        SaveLog("x", QString(), base, kNow);
        QVERIFY(QFile::exists(base + "/LogPDV/Notificacoes_261213.txt"));
    }

    void prefixCannotLeaveTheLogFolder_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("fileName");
        // Slashes and backslashes in the prefix become underscores while dots stay. So ../fora_
        // turns into .._fora_ and the file lands inside LogPDV instead of its parent, and a bare
        // .. becomes an ordinary file name.
        QTest::newRow("parent folder") << "../fora_" << ".._fora_261213.txt";
        QTest::newRow("absolute path") << "/tmp/x_" << "_tmp_x_261213.txt";
        QTest::newRow("backslash") << "..\\..\\y" << ".._.._y261213.txt";
        QTest::newRow("just dots") << ".." << "..261213.txt";
    }

    void prefixCannotLeaveTheLogFolder()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, fileName);
        QTemporaryDir tmp;
        const QString base = tmp.filePath("host");
        SaveLog("entrada", prefix, base, kNow);
        // The whole tree is compared, so any file written outside host/LogPDV fails the row.
        QCOMPARE(filesUnder(tmp.path()), (QStringList{"host/", "host/LogPDV/", "host/LogPDV/" + fileName}));
    }

    void folderThatCannotBeCreatedReturnsSilently()
    {
        QTemporaryDir tmp;
        QFile blocker(tmp.filePath("plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Nothing is created and nothing is thrown: the tree check shows that only the blocking
        // file remains.
        SaveLog("x", QString(), blocker.fileName(), kNow); // LogPDV would live under a file
        QCOMPARE(filesUnder(tmp.path()), QStringList{"plain-file"});
    }

    void fileThatCannotBeOpenedRaisesAnIoError()
    {
        QTemporaryDir tmp;
        // A folder with the log file's exact name makes the open fail. That must throw
        // EInOutError, unlike the folder failure above, which returns silently.
        QVERIFY(QDir().mkpath(tmp.filePath("LogPDV/Notificacoes_261213.txt")));
        QVERIFY_THROWS_EXCEPTION(EInOutError, SaveLog("x", QString(), tmp.path(), kNow));
    }

    void defaultFolderIsTheProgramsOwn()
    {
        // For a test binary, this is the folder of the test executable itself.
        QCOMPARE(hostExecutableDir(), QCoreApplication::applicationDirPath());
    }
};

QTEST_GUILESS_MAIN(TestSaveLog)
#include "test_save_log.moc"

// The host's text block and modal flag, read as the exports read them.
#include "host/connection_block.h"
#include "host/lifecycle.h"
#include "platform/data/param_list.h"

#include <QTest>

using namespace kavro;

// Tests the block parsing and modal-flag helpers directly, without loading the library.
class TestHostCore : public QObject {
    Q_OBJECT

private slots:
    void blockSplitsAtEveryKindOfLineEnd_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("A=1\r\nB=2\r\n") << QStringList{"A=1", "B=2"};
        QTest::newRow("LF, no final end") << QByteArray("A=1\nB=2") << QStringList{"A=1", "B=2"};
        QTest::newRow("CR only") << QByteArray("A=1\rB=2\r") << QStringList{"A=1", "B=2"};
        // LF followed by CR counts as two line ends and leaves an empty line between them; only CR
        // LF counts as one.
        QTest::newRow("LF CR is two ends") << QByteArray("A=1\n\rB=2") << QStringList{"A=1", "", "B=2"};
        QTest::newRow("blanks kept") << QByteArray(" A = 1 \r\n") << QStringList{" A = 1 "};
        // Byte 0xE3 alone is not valid UTF-8 yet reads as ã, so the block is decoded as Latin-1.
        QTest::newRow("Latin-1 bytes") << QByteArray("USER NAME=Jo\xe3o") << QStringList{QString::fromUtf8("USER NAME=João")};
        QTest::newRow("empty") << QByteArray("") << QStringList{};
    }

    void blockSplitsAtEveryKindOfLineEnd()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        QCOMPARE(host::connectionBlockLines(text.constData()), lines);
    }

    // A null pointer gives the same empty list as an empty string.
    void nullBlockReadsAsEmpty() { QCOMPARE(host::connectionBlockLines(nullptr), QStringList{}); }

    void blockEntriesLandInTheConnectionInOrder()
    {
        // An empty "default company=" removes the existing DEFAULT COMPANY=9, and Password is
        // replaced. Database and User_Name are appended in block order, keys match regardless of
        // case, and the second USER NAME is ignored.
        data::ParamList connection(QStringList{"DriverID=Ora", "DEFAULT COMPANY=9", "Password=old"});
        const data::ParamList block(host::connectionBlockLines(
            "default company=\npassword=p=w\nServer Name=sqlite:/x.db\nUSER NAME=u\nUSER NAME=second\n"));
        host::applyConnectionBlock(block, connection);
        QCOMPARE(connection.lines(),
                 (QStringList{"DriverID=Ora", "Password=p=w", "Database=sqlite:/x.db", "User_Name=u"}));
    }

    // Only the low byte decides: 0x7FFFFF01 and -1 (low byte 0xFF) are modal, while 0x100 (low
    // byte 0) is not.
    void onlyTheLowByteOfTheModalFlagCounts()
    {
        QVERIFY(host::isModalFlag(1));
        QVERIFY(host::isModalFlag(0x7FFFFF01));
        QVERIFY(!host::isModalFlag(0));
        QVERIFY(!host::isModalFlag(0x100));
        QVERIFY(host::isModalFlag(-1));
    }
};

QTEST_APPLESS_MAIN(TestHostCore)
#include "test_host_core.moc"

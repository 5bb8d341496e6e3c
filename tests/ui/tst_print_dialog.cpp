// The "Pages" field of the print dialog: what it accepts as a list of pages.
#include "platform/ui/print_dialog.h"

#include <QTest>

class TestPrintDialog : public QObject {
    Q_OBJECT
private slots:
    void pageList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pages"); // "invalid" when refused
        QTest::newRow("one page") << "1" << "1";
        QTest::newRow("a range") << "2-3" << "2-3";
        QTest::newRow("a list") << "2-3,5" << "2-3,5";
        QTest::newRow("spaces") << " 2 - 3 , 5 " << "2-3,5";
        QTest::newRow("out of order") << "7,2-3" << "2-3,7";
        QTest::newRow("overlapping ranges merge") << "1-3,2-5" << "1-5";
        QTest::newRow("empty") << "" << "invalid";
        QTest::newRow("page 0") << "0-2" << "invalid";
        QTest::newRow("backwards range") << "5-2" << "invalid";
        QTest::newRow("open range") << "3-" << "invalid";
        QTest::newRow("empty item") << "1,,2" << "invalid";
        QTest::newRow("words") << "todas" << "invalid";
        QTest::newRow("semicolons") << "1;2" << "invalid";
        QTest::newRow("a huge number") << "1-99999999999" << "invalid";
    }

    void pageList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pages);
        const auto parsed = kavro::ui::parsePageList(typed);
        QCOMPARE(parsed ? parsed->toString() : QStringLiteral("invalid"), pages);
    }
};

QTEST_MAIN(TestPrintDialog)
#include "tst_print_dialog.moc"

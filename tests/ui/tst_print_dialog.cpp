// The print dialog's range message and the printer, paper and orientation
// remembered between prints.
#include "platform/ui/print_dialog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestPrintDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Points user settings at the temporary folder, so the remembered choices start empty and
        // never touch the real user's settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

    void rangeProblem_data()
    {
        QTest::addColumn<int>("lastChosen");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QString>("message");
        QTest::newRow("within the report") << 13 << 13 << "";
        // A page count of 0 means the count is not known yet, and no page number is flagged then,
        // however large.
        QTest::newRow("count not known yet") << 700 << 0 << "";
        QTest::newRow("past the end")
            << 20 << 13 << "O relatório tem 13 páginas: a página 20 não existe. Escolha páginas de 1 a 13.";
        // One page uses the singular wording; the range still reads 1 to 1.
        QTest::newRow("one-page report")
            << 2 << 1 << "O relatório tem 1 página: a página 2 não existe. Escolha páginas de 1 a 1.";
    }

    void rangeProblem()
    {
        QFETCH(int, lastChosen);
        QFETCH(int, pageCount);
        QFETCH(QString, message);
        QCOMPARE(kavro::ui::pageRangeProblem(lastChosen, pageCount), message);
    }

    void choicesComeBackOnTheNextPrinter()
    {
        QPrinter used;
        used.setPageSize(QPageSize(QPageSize::Letter));
        used.setPageOrientation(QPageLayout::Portrait);
        // A printer this machine does not have (the test runs without a
        // print service) is not offered again; paper and orientation are.
        used.setPrinterName(QStringLiteral("fila-que-nao-existe"));
        // Stores printer, paper and orientation, which are then restored onto a printer set up
        // with different paper and orientation.
        kavro::ui::rememberPrintChoices(used);

        QPrinter next;
        next.setPageSize(QPageSize(QPageSize::A4));
        next.setPageOrientation(QPageLayout::Landscape);
        // Captured so the check can show that restoring left the name as it was, while Letter and
        // portrait replace A4 and landscape.
        const QString before = next.printerName();
        kavro::ui::restorePrintChoices(next);
        QCOMPARE(next.printerName(), before);
        QCOMPARE(next.pageLayout().pageSize().id(), QPageSize::Letter);
        QCOMPARE(next.pageLayout().orientation(), QPageLayout::Portrait);
    }
};

QTEST_MAIN(TestPrintDialog)
#include "tst_print_dialog.moc"

// Printing the R213 report through a real print service: the test's own
// cupsd with PDF queues. Each job the queue prints is compared with the
// headless export of the same report (pages, paper, text with the print time
// masked); a cancelled print leaves no job. A service that is stopped before
// the dialog or while the pages are drawn, a paused queue and a queue that
// refuses jobs each get their message and no job the clerk did not choose.
// Qt's real print dialog is driven on the same queues.
#include "cups_server.h"

#include "host/lifecycle.h"
#include "platform/data/connection.h"
#include "platform/report/file_name.h"
#include "platform/report/pdf_device.h"
#include "platform/report_ui/print_service.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/print_dialog.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/pre_embarque_data.h"
#include "reports/pre_embarque/pre_embarque_report.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"
#include "support/demo_module.h"
#include "support/pdf_tools.h"
#include "tools/demo_db/demo_db.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace kavro;
using cupstest::CupsServer;
using pre_embarque::TF_RControlePreEmbarqueV2;

namespace {

// The same value goes into KAVRO_ROLE_PASSWORD and to openModuleOnDemoDatabase in initTestCase, so
// both read one value.
const QString kRolePassword = QStringLiteral("Impressao-R213!");

// The text of each page of a PDF as the letters it holds, in sorted order
// (how pdftotext splits words and lines depends on the scale of the page),
// the print date and time masked. Text off the paper is not read.
testsupport::Read<QList<QString>> pageLetters(const QString& pdf)
{
    // The page list starts empty and takes over the text read's failure, so a failed read yields
    // no pages together with its reason.
    const testsupport::Read<QString> text = testsupport::reportText(pdf);
    testsupport::Read<QList<QString>> pages{{}, text.failure};
    // Static, so the pattern is compiled once for every PDF read.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Taken by value because each page is stripped and sorted in place. After this, "ab c\nd" and
    // "a bcd" both become "abcd". Only which letters a page holds, and how often, is compared, not
    // their order.
    for (QString page : testsupport::pdfPages(text.value)) {
        page.remove(space);
        std::sort(page.begin(), page.end());
        pages.value.append(page);
    }
    return pages;
}

// One printed sheet as pdfinfo reports it: width and height in points, and the rotation in degrees
// (0 when pdfinfo gives no "rot" line for the page).
struct Sheet {
    QSizeF sizePt;
    int rotation = 0;
};

// Reads every page's size from pdfinfo's per-page lines. The sheet count is what tests compare
// against the number of chosen pages.
testsupport::Read<QList<Sheet>> sheets(const QString& pdf)
{
    // Matches lines such as "Page    1 size: 595 x 842 pts": capture 2 is the width, capture 3 the
    // height. The page number in capture 1 is not used, since lines arrive in page order.
    static const QRegularExpression size(QStringLiteral(R"(^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)"));
    static const QRegularExpression rot(QStringLiteral(R"(^Page\s+(\d+) rot:\s+(\d+))"));
    // The first/last page range makes pdfinfo print a size and rotation line for each page instead
    // of one for the document. 9999 covers any report these tests print.
    const testsupport::Read<QString> info = testsupport::pdfInfo(pdf, {"-f", "1", "-l", "9999"});
    testsupport::Read<QList<Sheet>> out{{}, info.failure};
    for (const QString& line : info.value.split('\n')) {
        // A rotation line belongs to the sheet appended last. One seen before any size line has no
        // sheet and is dropped.
        if (const auto m = size.match(line); m.hasMatch())
            out.value.append({QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()), 0});
        else if (const auto r = rot.match(line); r.hasMatch() && !out.value.isEmpty())
            out.value.last().rotation = r.captured(2).toInt();
    }
    // A read that ran but found no size line becomes a failure, so a caller never takes an
    // unparsable file for a PDF with zero pages.
    if (out.ok() && out.value.isEmpty())
        out.failure = QStringLiteral("pdfinfo names no page size in %1").arg(pdf);
    return out;
}

// The PDF's title as pdfinfo reads it; why not, when it cannot.
QString pdfTitle(const QString& pdf)
{
    // Reads the document-wide pdfinfo output, without a page range.
    const testsupport::Read<QString> info = testsupport::pdfInfo(pdf);
    if (!info.ok())
        return QStringLiteral("(unread: %1)").arg(info.failure);
    // mid(6) skips the six characters of "Title:" and trimmed() drops pdfinfo's padding. With no
    // Title line the result is empty, not a failure text.
    for (const QString& line : info.value.split('\n'))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return {};
}

// The module's print dialog answered as a clerk answers it: a queue (none:
// the printer as the dialog got it), then whatever else `choose` sets.
class QueueDialog final : public ui::PrintDialog {
public:
    using ui::PrintDialog::execute;
    // Records how the flow opened the dialog (call count, page count offered, output file preset),
    // then sets the queue and applies `choose`. Returning `accept` as false makes the flow see a
    // cancelled dialog.
    bool execute(QWidget*, QPrinter& printer, int pageCount) override
    {
        ++calls;
        // The page count the flow knew when it opened the dialog. The tests expect 0, because the
        // dialog opens before layout ends.
        offeredPages = pageCount;
        // The printer's output file when the dialog opened. When the service is unreachable and
        // the clerk saves, it holds the suggested PDF path.
        offeredFile = printer.outputFileName();
        // An empty queue leaves the printer name as the flow set it, which is how the save-to-file
        // path is observed.
        if (!queue.isEmpty())
            printer.setPrinterName(queue);
        if (choose)
            choose(printer);
        return accept;
    }
    // By default each print goes to the A4 queue.
    QString queue = QString::fromLatin1(CupsServer::a4Queue);
    std::function<void(QPrinter&)> choose;
    bool accept = true;
    // Times the flow opened the dialog. The service-stopped test uses it to tell "gave up" (0)
    // from "saved" (1).
    int calls = 0;
    // -1 until the dialog is opened, so a flow that never asked is told apart from one that
    // offered 0 pages.
    int offeredPages = -1;
    QString offeredFile;
};

// The print flow's progress box while it is open.
QDialog* progressBox()
{
    // Any visible top-level dialog holding a progress bar counts. Between prints none is open, so
    // callers get nullptr and wait for the next timer tick.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(w); box && box->isVisible() && box->findChild<QProgressBar*>())
            return box;
    return nullptr;
}

} // namespace

// One cupsd and one temporary folder serve the whole run. init and cleanup give each test a fresh
// report form. The recording message boxes answer every box without a modal loop and keep what was
// shown, so each test checks its messages after the click returns. QtTest runs the slots in the
// order they are declared.
class TestPrintCups : public QObject {
    Q_OBJECT

    CupsServer m_cups;
    // Holds tmp (TMPDIR), home (HOME), config (QSettings), the demo database and the export PDF.
    // All of it goes when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_db;
    // Path of the headless export written in initTestCase. It is the reference every printed job
    // is compared with.
    QString m_export;
    // Letters of each export page, in page order: index 0 is page 1, so a report page p is found
    // at p - 1.
    QList<QString> m_exportLetters;
    // Created at the end of initTestCase and deleted in cleanupTestCase. init clears `shown` so
    // each test counts only its own boxes.
    ui::RecordingMessageBoxes* m_boxes = nullptr;
    TF_RControlePreEmbarqueV2* m_form = nullptr;

    // Dereferences the module's global connection. This is valid only after
    // openModuleOnDemoDatabase has run in initTestCase.
    data::Connection& session() { return *session::Global_Library->DBXConnection; }

    // The folder TMPDIR points at, so the print flow's spool files land here and noSpoolLeft can
    // look for them.
    QString tempDir() const { return m_dir.filePath(QStringLiteral("tmp")); }

    // The same date and destination the export used. Without them the printed report would not
    // match m_export page for page.
    void chooseDemoFilter()
    {
        m_form->cxDateEditData->SetDate(tools::DemoFilter::date());
        m_form->DBLookupComboBox1->SetKeyValue(tools::DemoFilter::destination);
    }

    // "&Imprime" with the dialog answered by `dialog`; the job it made, or 0.
    int print(QueueDialog* dialog)
    {
        // Jobs are listed before the dialog is installed and clicked, so a job made by this click
        // is the only difference afterwards.
        const QList<CupsServer::Job> before = m_cups.jobs();
        m_form->PrintDialog1.reset(dialog);
        // The click runs the whole flow before returning: dialog, layout, messages (answered by
        // the recording boxes) and submission.
        QTest::mouseClick(m_form->B_Imprime, Qt::LeftButton);
        // (The service may be gone by now: then no job is known.)
        const QList<CupsServer::Job> after = m_cups.jobs();
        // jobs() is sorted by id, so the last entry is the newest. When the count did not grow,
        // for example because the service was stopped and jobs() came back empty, the result is 0.
        if (after.size() <= before.size())
            return 0;
        return after.last().id;
    }

    QString reportName() const
    {
        // Built from the company and destination texts the form shows and the demo date. The job
        // title and the PDF title are both expected to equal it.
        return pre_embarque::NomeDoRelatorio(m_form->DBLookupComboBoxEmpresa->currentText(), tools::DemoFilter::date(),
                                             m_form->DBLookupComboBox1->currentText());
    }

    // start() runs again on the same CupsServer and folder, rewriting the settings and waiting for
    // both queues. QFAIL leaves only this helper, but the calling test is still marked failed.
    void restartService()
    {
        const QString failure = m_cups.start();
        if (!failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the print service did not start again: ") + failure));
    }

    // No spool file of an unfinished print is left behind.
    bool noSpoolLeft() const
    {
        // Matches only the flow's files named "kavro-r213-*" in tempDir(). Other files in that
        // folder do not count.
        return QDir(tempDir()).entryList({QStringLiteral("kavro-r213-*")}, QDir::Files).isEmpty();
    }

private slots:
    // The service starts first, before the module or Qt looks for printers. TMPDIR, HOME and the
    // settings paths are set before the module opens, so everything the flow writes stays in
    // m_dir.
    void initTestCase()
    {
        const QString failure = m_cups.start();
        if (!failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the print service did not start: ") + failure));
        QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
        // The print flow's unfinished spool files go here; noSpoolLeft checks this folder.
        qputenv("TMPDIR", tempDir().toLocal8Bit());
        // The files offered to save into and the remembered printer stay in the test's folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
        // Unset so the user configuration is found under the HOME set above, not in the runner's
        // own folder.
        qunsetenv("XDG_CONFIG_HOME");
        // QSettings in user scope, where the remembered printer is stored, is kept in the test's
        // folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));

        qputenv("KAVRO_ROLE_PASSWORD", kRolePassword.toUtf8());
        // Points at a file in the test's folder that this test never writes.
        qputenv("KAVRO_SETTINGS", m_dir.filePath(QStringLiteral("none.ini")).toUtf8());
        m_db = m_dir.filePath(QStringLiteral("r213.db"));
        try {
            // Opens the module on a fresh demo database at m_db, with the same value put into
            // KAVRO_ROLE_PASSWORD above.
            testsupport::openModuleOnDemoDatabase(m_db, kRolePassword);

            // The headless export of the same report, on a session of its own.
            data::Connection c;
            c.params().setValue(QStringLiteral("Database"), m_db);
            c.params().setValue(QStringLiteral("User_Name"), QStringLiteral("KAVRO_DEMO"));
            c.open();
            c.execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
            pre_embarque::PreEmbarqueData d(&c);
            // The same company, date and destination that chooseDemoFilter puts into the form.
            d.run({double(tools::DemoFilter::company), tools::DemoFilter::date(), double(tools::DemoFilter::destination), 0});
            pre_embarque::PreEmbarqueReport r(d.Q_Relatorio, d.Q_Registros);
            m_export = m_dir.filePath(QStringLiteral("export.pdf"));
            // A failing check here returns from initTestCase, and QtTest then skips every test.
            QVERIFY(report::writePdf(*r.run(), m_export));
        } catch (const std::exception& e) {
            // An exception from opening the module or building the report fails the whole run with
            // its message.
            QFAIL(e.what());
        }
        const testsupport::Read<QList<QString>> letters = pageLetters(m_export);
        QVERIFY2(letters.ok(), qPrintable(letters.failure));
        m_exportLetters = letters.value;
        // The rest of the file assumes 13 pages: the data rows, the expected messages and the
        // whole-job checks.
        QCOMPARE(m_exportLetters.size(), 13);
        m_boxes = new ui::RecordingMessageBoxes;
    }

    // Boxes first, then the module, then the scheduler. The service outlives the module so nothing
    // in the module finds it gone while closing.
    void cleanupTestCase()
    {
        delete m_boxes;
        host::exitModule();
        m_cups.stop();
    }

    // Each test starts with no recorded boxes and a newly shown form holding the demo filter.
    // Waiting for exposure lets clicks reach a mapped window.
    void init()
    {
        m_boxes->shown.clear();
        m_form = forms::CreateForm<TF_RControlePreEmbarqueV2>(ui::applicationWindow(), &session());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        chooseDemoFilter();
    }

    // Deleting the form also drops the dialog held in PrintDialog1.
    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
        // A test that failed while the service was stopped must not take the
        // next ones down with it.
        if (!m_cups.running())
            restartService();
    }

    // Each row is one choice a clerk makes in the dialog, with what must reach the queue and what
    // the queue must print.
    void printsThroughThePrintService_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("choice");   // what the clerk changes in the dialog
        QTest::addColumn<QList<int>>("pages");  // report pages, 1-based, in paper order
        QTest::addColumn<int>("copies");
        QTest::addColumn<QSizeF>("paperPt");   // portrait
        QTest::addColumn<bool>("landscape");

        const QString a4 = QString::fromLatin1(CupsServer::a4Queue);
        // A4 in PostScript points, portrait. Letter is 612 x 792.
        const QSizeF a4Pt(595, 842);
        QList<int> all;
        for (int i = 1; i <= 13; ++i)
            all << i;
        // Built from reverse iterators, so it runs from 13 down to 1: the order sheets must arrive
        // in for "last page first".
        const QList<int> reversed(all.rbegin(), all.rend());
        // "landscape" true means the report's own orientation reaches the queue, so the submitted
        // sheets must be 842 x 595 (A4 turned).
        QTest::newRow("every page") << a4 << "" << all << 1 << a4Pt << true;
        QTest::newRow("from 3 to 5") << a4 << "range" << QList<int>{3, 4, 5} << 1 << a4Pt << true;
        QTest::newRow("2 copies collated") << a4 << "copies" << all << 2 << a4Pt << true;
        QTest::newRow("last page first") << a4 << "reverse" << reversed << 1 << a4Pt << true;
        // The Letter queue as the dialog leaves it: its own paper, the report's orientation.
        QTest::newRow("Letter queue") << QString::fromLatin1(CupsServer::letterQueue) << "letter" << all << 1
                                      << QSizeF(612, 792) << true;
        // The only row where the clerk turns the paper to portrait, so submitted sheets keep 595 x
        // 842.
        QTest::newRow("portrait") << a4 << "portrait" << all << 1 << a4Pt << false;
    }

    // Checks three layers in turn: the message the clerk sees, the file cupsd keeps as submitted,
    // and the PDF the queue wrote.
    void printsThroughThePrintService()
    {
        QFETCH(QString, queue);
        QFETCH(QString, choice);
        QFETCH(QList<int>, pages);
        QFETCH(int, copies);
        QFETCH(QSizeF, paperPt);
        QFETCH(bool, landscape);

        // Kept as a raw pointer after print() hands it to the form, so offeredPages can be read
        // back afterwards.
        auto* dialog = new QueueDialog;
        dialog->queue = queue;
        // `choice` is captured by value, since the lambda runs inside the click after this
        // function's locals are set up.
        dialog->choose = [choice](QPrinter& p) {
            if (choice == QLatin1String("range")) {
                p.setPrintRange(QPrinter::PageRange);
                p.setFromTo(3, 5);
            } else if (choice == QLatin1String("copies")) {
                p.setCopyCount(2);
                p.setCollateCopies(true);
            } else if (choice == QLatin1String("reverse")) {
                p.setPageOrder(QPrinter::LastPageFirst);
            } else if (choice == QLatin1String("letter")) {
                p.setPageSize(QPageSize(QPageSize::Letter));
            } else if (choice == QLatin1String("portrait")) {
                p.setPageOrientation(QPageLayout::Portrait);
            }
        };
        const int job = print(dialog);
        QCOMPARE(m_boxes->shown.size(), 1);
        // The expected text is built the same way the flow builds it. For example, "from 3 to 5"
        // gives jobSentMessage(queue, 3), and two copies append " (2 cópias)".
        QString sent = report::jobSentMessage(queue, int(pages.size()));
        if (copies > 1)
            sent += QStringLiteral(" (%1 cópias)").arg(copies);
        QCOMPARE(m_boxes->shown[0].kind, ui::ShownMessage::Information);
        QCOMPARE(m_boxes->shown[0].text, sent);
        QCOMPARE(dialog->offeredPages, 0); // opened at once, while the report is still laid out
        QVERIFY(job > 0);
        QVERIFY(noSpoolLeft());

        // What reached the service: one set of the chosen pages, each whole
        // on the chosen paper (text outside the paper would not be read back).
        const QString submitted = m_cups.submittedFile(job);
        // Submitted sheets are compared in the report's orientation: for landscape A4, 842 x 595.
        // The printed output below is compared with the portrait size.
        const QSizeF sheetPt = landscape ? paperPt.transposed() : paperPt;
        const testsupport::Read<QList<Sheet>> submittedRead = sheets(submitted);
        QVERIFY2(submittedRead.ok(), qPrintable(submittedRead.failure));
        const QList<Sheet>& submittedSheets = submittedRead.value;
        // The submitted file holds one sheet per chosen page. Copies are not repeated here; they
        // appear only in what the queue printed.
        QCOMPARE(submittedSheets.size(), pages.size());
        for (const Sheet& s : submittedSheets)
            QVERIFY2(std::abs(s.sizePt.width() - sheetPt.width()) < 1.5 && std::abs(s.sizePt.height() - sheetPt.height()) < 1.5,
                     qPrintable(QStringLiteral("%1 x %2 pt").arg(s.sizePt.width()).arg(s.sizePt.height())));
        const testsupport::Read<QList<QString>> lettersRead = pageLetters(submitted);
        QVERIFY2(lettersRead.ok(), qPrintable(lettersRead.failure));
        const QList<QString>& letters = lettersRead.value;
        QCOMPARE(letters.size(), pages.size());
        // Sheet i must hold report page pages[i]. For "last page first", sheet 1 is compared with
        // export index 12, which is page 13.
        for (int i = 0; i < letters.size(); ++i) {
            QVERIFY2(letters[i] == m_exportLetters[pages[i] - 1],
                     qPrintable(QStringLiteral("sheet %1 is not page %2 of the export (%3 letters, the export %4)")
                                    .arg(i + 1)
                                    .arg(pages[i])
                                    .arg(letters[i].size()).arg(m_exportLetters[pages[i] - 1].size())));
        }

        // What the queue printed: every copy, on its paper.
        const QString output = m_cups.waitForOutput(job);
        // An empty path means the job was aborted or cancelled, or did not end within
        // waitForOutput's time. The scheduler's error log is then shown.
        QVERIFY2(!output.isEmpty(), qPrintable(m_cups.log()));
        const testsupport::Read<QList<Sheet>> printedRead = sheets(output);
        QVERIFY2(printedRead.ok(), qPrintable(printedRead.failure));
        const QList<Sheet>& printed = printedRead.value;
        // Every copy is printed. For "2 copies collated" that is 13 × 2 = 26 sheets.
        QCOMPARE(printed.size(), pages.size() * copies);
        for (const Sheet& s : printed)
            QVERIFY2(std::abs(s.sizePt.width() - paperPt.width()) < 1.5 && std::abs(s.sizePt.height() - paperPt.height()) < 1.5,
                     qPrintable(QStringLiteral("%1 x %2 pt").arg(s.sizePt.width()).arg(s.sizePt.height())));
    }

    // Cancelling in the progress box mid-report must leave no job, no spool file and no message,
    // and the form must still print afterwards.
    void cancelAtAMiddlePageSubmitsNothing()
    {
        const int jobsBefore = int(m_cups.jobs().size());
        // "Cancelar" in the progress box once page 7 of 13 is being printed.
        int cancelledAt = 0;
        // Interval 0 runs the check on every pass of the event loop the print flow spins inside
        // mouseClick, so the progress value is seen as it changes.
        QTimer watcher;
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, this, [&] {
            QDialog* box = progressBox();
            // The bar's value is taken as zero-based: value 6 is page 7. cancelledAt is set once,
            // so only one click is sent.
            if (!box || cancelledAt || box->findChild<QProgressBar*>()->value() < 6)
                return;
            cancelledAt = box->findChild<QProgressBar*>()->value() + 1;
            // The box's first push button is clicked as its cancel button.
            QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        });
        watcher.start();
        auto* dialog = new QueueDialog;
        QCOMPARE(print(dialog), 0);
        watcher.stop();
        // The cancel must land before the last page: between page 7 and page 12.
        QVERIFY(cancelledAt >= 7 && cancelledAt < 13);
        QCOMPARE(int(m_cups.jobs().size()), jobsBefore);
        QVERIFY(noSpoolLeft());
        QVERIFY(m_boxes->shown.isEmpty());

        // The dialog stays usable: the next print goes out whole.
        QVERIFY(!m_form->BotaoClicado());
        const int job = print(new QueueDialog);
        QVERIFY(job > 0);
        // The submitted file of the print after the cancel must hold all 13 sheets.
        const testsupport::Read<QList<Sheet>> whole = sheets(m_cups.submittedFile(job));
        QVERIFY2(whole.ok(), qPrintable(whole.failure));
        QCOMPARE(whole.value.size(), 13);
    }

    // The report's name must reach the clerk's job list and the submitted PDF.
    void jobAndPdfCarryTheReportsName()
    {
        const int job = print(new QueueDialog);
        QVERIFY(job > 0);
        const QString name = reportName();
        // Checks the name's prefix and the demo date as it is formatted there, before comparing
        // the job and file titles with it.
        QVERIFY2(name.startsWith(QStringLiteral("Controle Pré Embarque – "))
                     && name.contains(QStringLiteral(" – 04-03-2026 – ")),
                 qPrintable(name));
        // jobs() is sorted by id, so last() is the job just made.
        QCOMPARE(m_cups.jobs().last().title, name);
        QCOMPARE(pdfTitle(m_cups.submittedFile(job)), name);
    }

    // The answer is the index of the button the clerk presses, in the order checked below: 0 saves
    // a PDF file, 1 cancels.
    void serviceStoppedBeforeTheDialog_data()
    {
        QTest::addColumn<int>("answer"); // 0: save as a PDF file, 1: give up
        QTest::newRow("the clerk gives up") << 1;
        QTest::newRow("the clerk saves a PDF file") << 0;
    }

    // The service is stopped before the click, so the flow finds it unreachable before opening any
    // dialog.
    void serviceStoppedBeforeTheDialog()
    {
        QFETCH(int, answer);
        const int jobsBefore = int(m_cups.jobs().size());
        m_cups.stop();
        m_boxes->answers = {answer};
        auto* dialog = new QueueDialog;
        // With no queue set, the dialog keeps what the flow put into the printer, so offeredFile
        // shows the path the flow offered.
        dialog->queue.clear();
        m_form->PrintDialog1.reset(dialog);
        QTest::mouseClick(m_form->B_Imprime, Qt::LeftButton);

        // Said in Portuguese, with the service's own words only in the details,
        // and the file offered as a choice, not put in the printer's place.
        QVERIFY(!m_boxes->shown.isEmpty());
        const ui::ShownMessage said = m_boxes->shown[0];
        QCOMPARE(said.kind, ui::ShownMessage::Warning);
        QCOMPARE(said.text, report::serviceUnreachableMessage());
        // The details name the socket CUPS_SERVER points at, so they must begin with "CUPS (" and
        // that path.
        QVERIFY2(said.details.startsWith(QStringLiteral("CUPS (") + m_cups.socket()), qPrintable(said.details));
        QCOMPARE(said.buttons, (QStringList{QStringLiteral("Salvar em arquivo PDF..."), QStringLiteral("Cancelar")}));
        QVERIFY(said.title.contains(ui::moduleTitle()));
        // Expected under the HOME set in initTestCase, which the absolutePath check below
        // confirms.
        const QString file = report::suggestedPdfPath(reportName());
        if (answer == 1) {
            // Giving up at the warning means the dialog is never opened and no file is written.
            QCOMPARE(dialog->calls, 0);
            QVERIFY(!QFile::exists(file));
        } else {
            // Saving opens the dialog once, with the suggested path already set as the printer's
            // output file.
            QCOMPARE(dialog->calls, 1);
            QCOMPARE(dialog->offeredFile, file);
            QCOMPARE(QFileInfo(file).absolutePath(), m_dir.filePath(QStringLiteral("home")));
            const testsupport::Read<QList<Sheet>> saved = sheets(file);
            QVERIFY2(saved.ok(), qPrintable(saved.failure));
            QCOMPARE(saved.value.size(), 13);
            QCOMPARE(pdfTitle(file), reportName());
            // Removed so the other row does not find a file left by this one.
            QFile::remove(file);
        }
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(noSpoolLeft());
        // The service starts again before the job count is read, since jobs() returns nothing
        // while cupsd is down.
        restartService();
        QCOMPARE(int(m_cups.jobs().size()), jobsBefore);
    }

    // Stopping cupsd while pages are drawn must be noticed, with an error, before the last page is
    // reached.
    void serviceStoppedWhileDrawingIsFoundBeforeTheLastPage()
    {
        const int jobsBefore = int(m_cups.jobs().size());
        int stoppedAt = 0;
        int lastSeen = 0;
        QTimer watcher;
        watcher.setInterval(0);
        // lastSeen is the page being drawn (value + 1). From page 4 on, the scheduler is stopped
        // once; stop() can block for seconds inside this callback.
        connect(&watcher, &QTimer::timeout, this, [&] {
            QDialog* box = progressBox();
            if (!box)
                return;
            lastSeen = box->findChild<QProgressBar*>()->value() + 1;
            if (!stoppedAt && lastSeen >= 4) {
                stoppedAt = lastSeen;
                m_cups.stop();
            }
        });
        watcher.start();
        QCOMPARE(print(new QueueDialog), 0);
        watcher.stop();
        QVERIFY(stoppedAt >= 4);
        // The flow must notice before page 13, not only when it submits.
        QVERIFY2(lastSeen < 13, qPrintable(QString::number(lastSeen)));
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].kind, ui::ShownMessage::Error);
        QCOMPARE(m_boxes->shown[0].text, report::serviceLostMessage());
        QVERIFY2(m_boxes->shown[0].details.startsWith(QStringLiteral("CUPS (")), qPrintable(m_boxes->shown[0].details));
        QVERIFY(noSpoolLeft());
        restartService();
        QCOMPARE(int(m_cups.jobs().size()), jobsBefore);
    }

    // The condition is stored as an int and cast back to QueueState::Condition in the test.
    void queueThatWillNotPrintNowIsNamedFirst_data()
    {
        QTest::addColumn<QString>("command"); // what the queue's administrator did
        QTest::addColumn<int>("answer");      // 0: send it anyway, 1: give up
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("jobMade");
        QTest::newRow("paused, the clerk gives up") << "cupsdisable" << 1 << int(report::QueueState::Paused) << false;
        QTest::newRow("paused, the clerk sends it") << "cupsdisable" << 0 << int(report::QueueState::Paused) << true;
        QTest::newRow("refusing jobs") << "cupsreject" << 0 << int(report::QueueState::Rejecting) << false;
    }

    // A paused or refusing queue must be named, with the administrator's reason, before anything
    // is sent. Only the paused queue lets the clerk send anyway.
    void queueThatWillNotPrintNowIsNamedFirst()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(int, condition);
        QFETCH(bool, jobMade);
        const QString queue = QString::fromLatin1(CupsServer::a4Queue);
        // Jobs of earlier tests still printing would overwrite the queue's state message.
        for (const CupsServer::Job& j : m_cups.jobs())
            if (j.state < IPP_JSTATE_STOPPED)
                m_cups.waitForOutput(j.id);
        // The "-r" reason set here must reappear in the message's details.
        QString failure = m_cups.admin(command, {QStringLiteral("-r"), QStringLiteral("em manutenção"), queue});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_boxes->answers = {answer};
        const int job = print(new QueueDialog);
        // The queue is restored right after the print and before any check, so a failing check
        // does not leave it paused or refusing for the tests that follow.
        failure = m_cups.admin(command == QLatin1String("cupsdisable") ? QStringLiteral("cupsenable")
                                                                       : QStringLiteral("cupsaccept"),
                               {queue});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QVERIFY(!m_boxes->shown.isEmpty());
        const ui::ShownMessage said = m_boxes->shown[0];
        QCOMPARE(said.kind, ui::ShownMessage::Warning);
        QCOMPARE(said.text, report::queueMessage(queue, report::QueueState::Condition(condition)));
        QVERIFY2(said.details.contains(QStringLiteral("em manutenção")), qPrintable(said.details));
        QVERIFY(noSpoolLeft());
        if (!jobMade) {
            QCOMPARE(job, 0);
            QCOMPARE(m_boxes->shown.size(), 1);
            return;
        }
        QVERIFY(job > 0);
        // Sending anyway gives two boxes: the queue warning, then the job sent with all 13 pages.
        QCOMPARE(m_boxes->shown.size(), 2);
        QCOMPARE(m_boxes->shown[1].text, report::jobSentMessage(queue, 13));
        // The output can only appear because cupsenable ran above.
        QVERIFY(!m_cups.waitForOutput(job).isEmpty()); // printed once the queue is resumed
    }

    // After a print to the Letter queue on Letter portrait, Qt's dialog must open on that printer,
    // paper and orientation.
    void lastPrinterPaperAndOrientationAreOfferedAgain()
    {
        auto* dialog = new QueueDialog;
        dialog->queue = QString::fromLatin1(CupsServer::letterQueue);
        dialog->choose = [](QPrinter& p) {
            p.setPageSize(QPageSize(QPageSize::Letter));
            p.setPageOrientation(QPageLayout::Portrait);
        };
        QVERIFY(print(dialog) > 0);

        // The next "&Imprime" opens Qt's own dialog on them; the clerk closes it.
        m_form->PrintDialog1.reset(new ui::QtPrintDialog);
        QString offeredPrinter;
        QPageLayout offeredLayout;
        QTimer answer;
        answer.setInterval(0);
        // The timer checks the active modal widget until the print dialog is up, records what it
        // offers, then stops and presses Escape. The rejected dialog must submit nothing and show
        // no box.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* shown = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible())
                return;
            answer.stop();
            offeredPrinter = shown->printer()->printerName();
            offeredLayout = shown->printer()->pageLayout();
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        answer.start();
        const int jobsBefore = int(m_cups.jobs().size());
        m_boxes->shown.clear();
        QTest::mouseClick(m_form->B_Imprime, Qt::LeftButton);
        answer.stop();
        QCOMPARE(offeredPrinter, QString::fromLatin1(CupsServer::letterQueue));
        QCOMPARE(offeredLayout.pageSize().id(), QPageSize::Letter);
        QCOMPARE(offeredLayout.orientation(), QPageLayout::Portrait);
        QCOMPARE(int(m_cups.jobs().size()), jobsBefore);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // A dialog that returns false must be asked once and leave no job, spool file or message.
    void cancelledPrintDialogSubmitsNothing()
    {
        const int jobsBefore = int(m_cups.jobs().size());
        auto* dialog = new QueueDialog;
        dialog->accept = false;
        QCOMPARE(print(dialog), 0);
        QCOMPARE(dialog->calls, 1);
        QCOMPARE(int(m_cups.jobs().size()), jobsBefore);
        QVERIFY(noSpoolLeft());
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // A range past the report's 13 pages gives one message naming the range and the count, and no
    // job.
    void pagesBeyondTheReportGetAMessage()
    {
        const int jobsBefore = int(m_cups.jobs().size());
        auto* dialog = new QueueDialog;
        dialog->choose = [](QPrinter& p) {
            p.setPrintRange(QPrinter::PageRange);
            p.setFromTo(20, 30);
        };
        QCOMPARE(print(dialog), 0);
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].text, QStringLiteral("As páginas escolhidas (20-30) não estão todas no relatório, "
                                                        "que tem 13 página(s). Nada foi impresso."));
        QCOMPARE(int(m_cups.jobs().size()), jobsBefore);
    }

    // --- Qt's print dialog on the service's queues ---------------------------

    // The "from / to" boxes as a clerk types into them.
    static void typeInto(QSpinBox* box, const QString& text)
    {
        // The box takes focus first so the key clicks reach it.
        box->setFocus(Qt::TabFocusReason);
        // Ctrl+A selects the current number, so the typed text replaces it rather than being added
        // to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }

    // The page boxes keep an out-of-range number as typed. Pressing OK then warns, keeps the
    // dialog open with focus on "to", and accepts once the range is corrected.
    void pageBoxesRefuseAPageBeyondTheReport()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString::fromLatin1(CupsServer::a4Queue));
        ui::ReportPrintDialog dialog(&printer, 13);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
        auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(range && from && to && ok);
        QTest::mouseClick(range, Qt::LeftButton);
        typeInto(from, QStringLiteral("2"));
        typeInto(to, QStringLiteral("20"));
        QCOMPARE(to->value(), 20); // what was typed, not cut to 13 on the way

        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].kind, ui::ShownMessage::Warning);
        QCOMPARE(m_boxes->shown[0].text,
                 QStringLiteral("O relatório tem 13 páginas: a página 20 não existe. Escolha páginas de 1 a 13."));
        QVERIFY(dialog.isVisible()); // the clerk corrects the range where it was typed
        QCOMPARE(QApplication::focusWidget(), to);

        typeInto(to, QStringLiteral("5"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // Still one box: the corrected range is accepted with no further message.
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(printer.printRange(), QPrinter::PageRange);
        QCOMPARE(printer.pageRanges().toString(), QStringLiteral("2-5"));
    }

    // The dialog opens with 0 pages known. 700 is typed, then 693 arrives, and the Return key is
    // checked against 693.
    void pageBoxesTakeTheCountThatArrivesWhileOpen()
    {
        // Opened while the report is still laid out: the count that arrives
        // while the dialog is open is the one the range is checked against.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString::fromLatin1(CupsServer::a4Queue));
        ui::ReportPrintDialog dialog(&printer, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("printRange")), Qt::LeftButton);
        typeInto(to, QStringLiteral("700"));
        dialog.setPageCount(693);
        QTest::keyClick(to, Qt::Key_Return);
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(m_boxes->shown[0].text.startsWith(QStringLiteral("O relatório tem 693 páginas: a página 700 não existe.")));
        QVERIFY(dialog.isVisible());
        typeInto(to, QStringLiteral("693"));
        QTest::keyClick(to, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // "from" was never typed, so it stays at 1 and the range reads "1-693".
        QCOMPARE(printer.pageRanges().toString(), QStringLiteral("1-693"));
    }

    // A 5 ms clerk timer watches the dialog's progress line and acts once it gives the final
    // length. The deadline closes whatever is in front so a broken flow fails rather than hangs.
    void printDialogFollowsTheLayoutAndRefusesPagesPastItsEnd()
    {
        // "&Imprime" opens Qt's dialog while the report is laid out: its line
        // ends on the report's length, and with that known "de 1 a 9999" is
        // refused there, the focus back in the number box; the corrected
        // range is what the queue gets.
        m_form->PrintDialog1.reset(new ui::QtPrintDialog);
        QStringList lines;
        QString refused, queue;
        bool openAfterRefusal = false, focusInTo = false, done = false;
        QDeadlineTimer deadline(20000);
        QTimer clerk;
        clerk.setInterval(5);
        connect(&clerk, &QTimer::timeout, this, [&] {
            // QPointer becomes null if the dialog is destroyed during the clicks below, which the
            // openAfterRefusal check relies on.
            QPointer<ui::ReportPrintDialog> shown = qobject_cast<ui::ReportPrintDialog*>(QApplication::activeModalWidget());
            if (deadline.hasExpired()) { // a flow that went wrong fails instead of hanging
                clerk.stop();
                if (QWidget* front = QApplication::activeModalWidget())
                    front->close();
                return;
            }
            // The clerk types once the dialog has the keys.
            if (!shown || !shown->isVisible() || QApplication::activeWindow() != shown)
                return;
            // Until the progress line exists and is shown, there is nothing to read.
            const auto* line = shown->findChild<QLabel*>(QStringLiteral("preparacao"));
            if (!line || !line->isVisible())
                return;
            // Each distinct text is kept once, so the list is the sequence of texts the line
            // showed.
            if (lines.isEmpty() || lines.last() != line->text())
                lines << line->text();
            // Only the final length starts the clerk's typing.
            if (line->text() != QStringLiteral("O relatório tem 13 páginas"))
                return;
            // Stopped first so the callback does not run again while its own clicks spin the event
            // loop.
            clerk.stop();
            auto* to = shown->findChild<QSpinBox*>(QStringLiteral("to"));
            QPushButton* ok = shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(shown->findChild<QRadioButton*>(QStringLiteral("printRange")), Qt::LeftButton);
            typeInto(shown->findChild<QSpinBox*>(QStringLiteral("from")), QStringLiteral("1"));
            typeInto(to, QStringLiteral("9999"));
            QTest::mouseClick(ok, Qt::LeftButton);
            // The refusal is the last recorded box right after the OK click.
            refused = m_boxes->shown.isEmpty() ? QString() : m_boxes->shown.last().text;
            openAfterRefusal = shown && shown->isVisible();
            focusInTo = QApplication::focusWidget() == to;
            typeInto(to, QStringLiteral("5"));
            // The printer name is read before the final OK closes the dialog.
            queue = shown->printer()->printerName();
            QTest::mouseClick(ok, Qt::LeftButton);
            done = true;
        });
        clerk.start();
        const QList<CupsServer::Job> before = m_cups.jobs();
        QTest::mouseClick(m_form->B_Imprime, Qt::LeftButton);
        clerk.stop();
        QVERIFY2(done, qPrintable(QStringLiteral("the dialog's line never gave the length; it read: ") + lines.join(" | ")));
        QCOMPARE(lines.last(), QStringLiteral("O relatório tem 13 páginas"));
        // Every text before the last must be a progress line.
        for (const QString& line : lines.mid(0, lines.size() - 1))
            QVERIFY2(line.startsWith(QStringLiteral("Preparando o relatório: página ")), qPrintable(line));
        QCOMPARE(refused,
                 QStringLiteral("O relatório tem 13 páginas: a página 9999 não existe. Escolha páginas de 1 a 13."));
        QVERIFY(openAfterRefusal);
        QVERIFY(focusInTo);

        // Two boxes: the refusal of 9999, then the job sent with pages 1 to 5.
        QCOMPARE(m_boxes->shown.size(), 2);
        QCOMPARE(m_boxes->shown[1].text, report::jobSentMessage(queue, 5));
        const QList<CupsServer::Job> after = m_cups.jobs();
        QCOMPARE(after.size(), before.size() + 1);
        const testsupport::Read<QList<QString>> letters = pageLetters(m_cups.submittedFile(after.last().id));
        QVERIFY2(letters.ok(), qPrintable(letters.failure));
        // The job holds export pages 1 to 5, in order.
        QCOMPARE(letters.value, m_exportLetters.mid(0, 5));
    }
};

// Creates the application object and runs every private slot in declaration order. Each data row
// runs in the order it was added.
QTEST_MAIN(TestPrintCups)
#include "tst_print_cups.moc"

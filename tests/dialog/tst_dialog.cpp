// The R213 report dialog on a demo database: the export's clock check and
// lifetimes, the dialog's controls, and both report actions end to end with
// real widgets, real key and mouse events, the preview window and a PDF printer.
#include "controls/num_edit.h"
#include "forms/global_form7.h"
#include "forms/preview7.h"
#include "host/lifecycle.h"
#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/report_ui/print_service.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/print_dialog.h"
#include "reports/pre_embarque/date_edit.h"
#include "reports/pre_embarque/db_lookup_combo_box.h"
#include "reports/pre_embarque/ex_rcontrole_pre_embarque_v2.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"
#include "support/demo_module.h"
#include "support/run_program.h"
#include "tools/demo_db/demo_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

#include <functional>

using namespace kavro;
using pre_embarque::TF_RControlePreEmbarqueV2;

namespace {

// The same password builds the demo database's role and goes into KAVRO_ROLE_PASSWORD, so the
// module can log in.
const QString kRolePassword = QStringLiteral("Dialogo-R213!");

// Fixed readings of the two clocks.
class FixedClocks final : public pre_embarque::Relogios {
public:
    // Registers itself as the report's clocks for as long as it lives and unregisters on
    // destruction, so each test's instance affects only that test and must outlive every export
    // call it is meant to answer.
    FixedClocks() { pre_embarque::setRelogios(this); }
    ~FixedClocks() override { pre_embarque::setRelogios(nullptr); }
    FixedClocks(const FixedClocks&) = delete;
    FixedClocks& operator=(const FixedClocks&) = delete;
    // Counts the read before it may throw, so a failing read still shows in serverReads.
    QDateTime Servidor() override
    {
        ++serverReads;
        if (failServer)
            throw data::DataError(QStringLiteral("ORA-03113: fim de arquivo no canal de comunicação"));
        return server;
    }
    QDateTime Local() override { return local; }

    // Both readings start equal; tests move `server` by an offset from `local`.
    QDateTime server = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    QDateTime local = server;
    bool failServer = false;
    int serverReads = 0;
};

// A printer dialog that confirms and sends the pages to a PDF file.
class PdfPrintDialog final : public ui::PrintDialog {
public:
    explicit PdfPrintDialog(QString path) : path_(std::move(path)) {}
    using ui::PrintDialog::execute;
    // Confirms at once without showing anything and redirects the printer to the PDF path, so the
    // printed pages can be counted from the file.
    bool execute(QWidget*, QPrinter& printer, int) override
    {
        ++calls;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        return true;
    }
    int calls = 0;

private:
    QString path_;
};

// Counts page objects in the PDF by matching "/Type /Page" when no letter follows, so "/Type
// /Pages" tree nodes are skipped: "/Type/Page>>" counts, "/Type /Pages" does not. Latin-1 keeps
// every byte as one character. Returns -1 if the file cannot be opened.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// Shows of report dialogs, counted application-wide.
class ShowCounter : public QObject {
public:
    // Filters every object's events for the counter's lifetime; declared on the stack it counts
    // only inside one test.
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Counts Show events of report dialogs only, and returns false so that every event still
        // reaches its target.
        if (e->type() == QEvent::Show && qobject_cast<TF_RControlePreEmbarqueV2*>(o))
            ++shows;
        return false;
    }
};

// Runs action once, from the modal loop, as soon as a visible T is the modal
// window; gives up after timeoutMs so that a test cannot hang. The watcher it
// returns is gone once it has acted or given up.
template <class T>
QPointer<QTimer> onModal(QObject* context, std::function<void(T*)> action, int timeoutMs = 20000)
{
    // The timer is parented to context, so it dies with it; the elapsed clock lives on the heap
    // because the copied lambda must share one clock across calls.
    auto* timer = new QTimer(context);
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, context, [timer, elapsed, action, timeoutMs] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        // Every 10 ms: keeps waiting while no T is the active modal widget and the time is not up.
        if (!modal && elapsed->elapsed() < timeoutMs)
            return;
        // Stops before acting, because the action may enter a nested loop that would fire this
        // handler again; deleteLater because the timer is inside its own slot. The returned
        // QPointer becomes null once it is deleted, which tests wait on.
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        if (modal)
            action(modal);
    });
    timer->start(10);
    return timer;
}

} // namespace

class TestDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    // Holds every message box the code shows, for the tests to read back from `shown`; created
    // once in initTestCase and cleared in init.
    ui::RecordingMessageBoxes* m_boxes = nullptr;
    // Created and shown in init, deleted in cleanup.
    TF_RControlePreEmbarqueV2* m_form = nullptr;

    data::Connection& session() { return *session::Global_Library->DBXConnection; }

    // The report of a filter as the headless export lays it out, on a session of its own.
    int headlessPages(double empresa, const QDate& date, double destino, double pedido)
    {
        // A connection of its own on the same database file, so the reference count does not go
        // through the dialog's session.
        data::Connection c;
        c.params().setValue(QStringLiteral("Database"), m_db);
        c.params().setValue(QStringLiteral("User_Name"), QStringLiteral("KAVRO_DEMO"));
        c.open();
        c.execSQL(QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;"));
        pre_embarque::PreEmbarqueData d(&c);
        d.run({empresa, date, destino, pedido});
        pre_embarque::PreEmbarqueReport r(d.Q_Relatorio, d.Q_Registros);
        r.oldTipo.clear();
        return r.run()->pageCount();
    }

    // Key-set rows of the session, "chave:numero" sorted.
    QStringList keySets()
    {
        // Used to check whether an action rewrote kavro.clausula_in: equal lists before and after
        // mean no rows changed there.
        data::Query q(&session());
        q.setSql(QStringLiteral("select chave, numero from kavro.clausula_in order by chave, numero"));
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.field(0).asString() + ':' + q.field(1).asString();
        return rows;
    }

    // The demo filter chosen the way a user chooses it.
    void chooseDemoFilter()
    {
        // Click, Ctrl+A and typing replace the whole date; the digits are day, month and year in
        // that order (the date test types 25122026 for 25 December 2026).
        QTest::mouseClick(m_form->cxDateEditData, Qt::LeftButton);
        QTest::keyClick(m_form->cxDateEditData, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m_form->cxDateEditData, QStringLiteral("04032026"));
        m_form->DBLookupComboBox1->setFocus();
        // Typing the name chooses the destination by its text; the compare checks that it picked
        // the demo destination's key.
        QTest::keyClicks(m_form->DBLookupComboBox1, QStringLiteral("CHINA"));
        QCOMPARE(m_form->DBLookupComboBox1->KeyValue().toInt(), tools::DemoFilter::destination);
        QCOMPARE(m_form->cxDateEditData->Date(), tools::DemoFilter::date());
    }

    void typeOrder(qint64 pedido)
    {
        // Ctrl+A first, so the typed number replaces any earlier one instead of being appended.
        QTest::mouseClick(m_form->EditPedido, Qt::LeftButton);
        QTest::keyClick(m_form->EditPedido, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m_form->EditPedido, QString::number(pedido));
    }

    // Presses "&Visualiza" (click or Alt+V) and returns the pages the preview
    // showed; the preview is closed as a user closes it.
    int previewPages(bool byKey, QPointer<forms::TCF_Preview7>* seen = nullptr)
    {
        // Stays -1 when the preview did not finish within 20 s or had no document.
        int pages = -1;
        QPointer<forms::TCF_Preview7> window;
        // Registered before the press, because the press blocks in the preview's modal loop and
        // only a watcher run from that loop can act.
        onModal<forms::TCF_Preview7>(this, [&](forms::TCF_Preview7* w) {
            window = w;
            if (!w->isActiveWindow())
                QApplication::setActiveWindow(w);
            // The report is generated by the preview's own loop, between
            // events: wait for it from that loop, not inside this call.
            auto* poll = new QTimer(w);
            auto* since = new QElapsedTimer;
            since->start();
            // Capturing `pages` by reference holds because the press below does not return until
            // this handler has closed the preview; the poll timer is parented to the preview
            // window, so it goes with it.
            QObject::connect(poll, &QTimer::timeout, w, [&pages, w, poll, since] {
                if (!w->Executed && since->elapsed() < 20000)
                    return;
                poll->stop();
                delete since;
                if (w->Executed && w->ppViewer1->document())
                    pages = w->ppViewer1->document()->pageCount();
                // Closing with Sair ends the preview's loop, which lets the press return.
                QTest::mouseClick(w->B_Sair, Qt::LeftButton);
            });
            poll->start(10);
        });
        if (byKey)
            QTest::keyClick(m_form, Qt::Key_V, Qt::AltModifier);
        else
            QTest::mouseClick(m_form->B_Visualiza, Qt::LeftButton);
        // A QPointer, so the caller can check whether this window was released after the preview.
        if (seen)
            *seen = window;
        return pages;
    }

    void press(bool imprime, bool byKey)
    {
        if (byKey)
            QTest::keyClick(m_form, imprime ? Qt::Key_I : Qt::Key_V, Qt::AltModifier);
        else
            QTest::mouseClick(imprime ? m_form->B_Imprime : m_form->B_Visualiza, Qt::LeftButton);
    }

    // The one box of a print on this machine: no print service, a file offered.
    bool onlyNoPrintService() const
    {
        // Exactly one box, a warning, with the print service's "unreachable" text, since
        // CUPS_SERVER points at a socket path in the temporary directory.
        return m_boxes->shown.size() == 1 && m_boxes->shown[0].kind == ui::ShownMessage::Warning
               && m_boxes->shown[0].text == report::serviceUnreachableMessage();
    }

private slots:
    void initTestCase()
    {
        // No print service here: "&Imprime" says so and the clerk saves to a
        // file (the box's first button), which the dialogs below choose.
        qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("sem-servico.sock")).toLocal8Bit());
        qputenv("KAVRO_ROLE_PASSWORD", kRolePassword.toUtf8());
        qputenv("KAVRO_SETTINGS", m_dir.filePath(QStringLiteral("none.ini")).toUtf8());
        m_db = m_dir.filePath(QStringLiteral("r213.db"));
        try {
            // QFAIL returns from this function, so a failed start ends the test case with the
            // exception's text.
            testsupport::openModuleOnDemoDatabase(m_db, kRolePassword);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // Created after the module opened.
        m_boxes = new ui::RecordingMessageBoxes;
    }

    void cleanupTestCase()
    {
        // Freed before the module exits.
        delete m_boxes;
        host::exitModule();
    }

    void init()
    {
        // Each test sees only the boxes it caused.
        m_boxes->shown.clear();
        m_form = forms::CreateForm<TF_RControlePreEmbarqueV2>(ui::applicationWindow(), &session());
        m_form->show();
        // The window must be exposed and active before synthesized keys reach its focused control.
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QApplication::setActiveWindow(m_form);
    }

    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
    }

    // --- the export -------------------------------------------------------

    void modalShowingFollowsTheClocks_data()
    {
        // The limit is three hours either way: exactly ±3 h still shows the dialog, one second
        // more does not.
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<bool>("shown");
        QTest::newRow("same time") << 0 << true;
        QTest::newRow("server 3 h ahead") << 3 * 3600 << true;
        QTest::newRow("server 3 h behind") << -3 * 3600 << true;
        QTest::newRow("server 3 h 1 s ahead") << 3 * 3600 + 1 << false;
        QTest::newRow("server 3 h 1 s behind") << -3 * 3600 - 1 << false;
        QTest::newRow("server a day behind") << -86400 << false;
    }

    void modalShowingFollowsTheClocks()
    {
        QFETCH(int, offsetSeconds);
        QFETCH(bool, shown);
        FixedClocks clocks;
        clocks.server = clocks.local.addSecs(offsetSeconds);
        ShowCounter counter;
        QVariant companyOnShow;
        // The watcher closes the dialog through Sair; where no dialog is expected it gives up
        // after 300 ms instead of 20 s.
        const QPointer<QTimer> watcher = onModal<TF_RControlePreEmbarqueV2>(
            this,
            [&](TF_RControlePreEmbarqueV2* f) {
                companyOnShow = f->DBLookupComboBoxEmpresa->KeyValue();
                QTest::mouseClick(f->B_Sair, Qt::LeftButton);
            },
            shown ? 20000 : 300);
        // A nonzero low byte of the second argument makes the dialog modal, so this call blocks
        // until the watcher clicks Sair.
        pre_embarque::Ex_F_RControlePreEmbarqueV2(0, 1);
        // A dialog wrongly shown is seen by the watcher before it gives up.
        QTRY_VERIFY_WITH_TIMEOUT(watcher.isNull(), 20000);

        // The export frees the dialog whether it showed it or refused it for the clocks.
        QVERIFY(pre_embarque::F_RControlePreEmbarqueV2.isNull()); // freed either way
        // The clocks are read exactly once per call.
        QCOMPARE(clocks.serverReads, 1);
        QCOMPARE(counter.shows, shown ? 1 : 0);
        if (shown) {
            QVERIFY(m_boxes->shown.isEmpty());
            QCOMPARE(companyOnShow.toInt(), tools::DemoFilter::company);
        } else {
            QCOMPARE(m_boxes->shown.size(), 1);
            QCOMPARE(m_boxes->shown[0].kind, ui::ShownMessage::Warning);
            QCOMPARE(m_boxes->shown[0].text, pre_embarque::kRelogioDivergente);
        }
    }

    void lowByteZeroShowsNonModallyWithoutTheClockCheck()
    {
        FixedClocks clocks;
        clocks.server = clocks.local.addDays(-2);
        // 0x100 and 0x7F00 have a zero low byte: each call returns at once, leaving a non-modal
        // dialog open, and the server clock two days off raises no box.
        pre_embarque::Ex_F_RControlePreEmbarqueV2(0, 0x100);
        const QPointer<TF_RControlePreEmbarqueV2> first = pre_embarque::F_RControlePreEmbarqueV2;
        pre_embarque::Ex_F_RControlePreEmbarqueV2(0, 0x7F00);
        const QPointer<TF_RControlePreEmbarqueV2> second = pre_embarque::F_RControlePreEmbarqueV2;

        // Each call makes a dialog of its own; the global pointer names the latest.
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && !first->isModal());
        QVERIFY(second->isVisible() && !second->isModal());
        QCOMPARE(clocks.serverReads, 2); // read, not compared
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(first->parentWidget(), ui::applicationWindow());

        first->close();
        second->close();
        // QTRY because the dialogs are freed after close() returns, not inside it.
        QTRY_VERIFY(first.isNull() && second.isNull());
    }

    void clockErrorLeavesTheExportAndFreesTheDialog_data()
    {
        QTest::addColumn<int>("modal");
        QTest::newRow("modal") << 1;
        QTest::newRow("non-modal") << 0;
    }

    void clockErrorLeavesTheExportAndFreesTheDialog()
    {
        // For both modal and non-modal calls, a failing server read throws DataError out of the
        // export with nothing shown, no box and the dialog pointer null.
        QFETCH(int, modal);
        FixedClocks clocks;
        clocks.failServer = true;
        ShowCounter counter;
        QVERIFY_THROWS_EXCEPTION(data::DataError, pre_embarque::Ex_F_RControlePreEmbarqueV2(0, modal));
        QVERIFY(pre_embarque::F_RControlePreEmbarqueV2.isNull());
        QCOMPARE(counter.shows, 0);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void clockReadingsCompareAsWallClocks()
    {
        // The server's reading carries no zone: only date and time of day count.
        const QDateTime local(QDate(2026, 3, 4), QTime(23, 30), Qt::LocalTime);
        // 23:30 local on 4 March against 02:30 on 5 March read as wall clocks is exactly 3 h, so
        // not divergent; 02:30:01 is 3 h 1 s, so divergent. The UTC tag plays no part.
        QVERIFY(!pre_embarque::relogiosDivergem(QDateTime(QDate(2026, 3, 5), QTime(2, 30), Qt::UTC), local));
        QVERIFY(pre_embarque::relogiosDivergem(QDateTime(QDate(2026, 3, 5), QTime(2, 30, 1), Qt::UTC), local));
    }

#if defined(KAVRO_C_HOST) && defined(KAVRO_R213_SHIPPED)
    // Runs the shipped library in the C host. The first report (256 is 0x100) comes before "sync"
    // and is the only call expected to write a "kavro_r213:" error line; the later two, after the
    // connection, write none.
    void shippedLibraryOpensTheDialogThroughTheExport()
    {
        // A modal flag would wait for the user; 0x100 and 0x300 have a zero low
        // byte, so each call returns at once with a dialog left open. Before the
        // connection, the clock query's error stays inside the export.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child open its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString block = "SERVER NAME=sqlite:" + m_db
                              + "\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=x\r\nDEFAULT COMPANY=1\r\n";
        const testsupport::ProgramRun p = testsupport::runProgram(
            QStringLiteral(KAVRO_C_HOST),
            {QStringLiteral(KAVRO_R213_SHIPPED), "report", "256", "sync", block, "report", "256", "report", "0x300",
             "exit", "unload"},
            testsupport::RunOptions().withEnv(env).withTimeout(60000));
        QVERIFY2(p.ok(), qPrintable(p.failure));
        const QStringList errors = QString::fromUtf8(p.err)
                                       .split('\n', Qt::SkipEmptyParts)
                                       .filter(QStringLiteral("kavro_r213:"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("kavro_r213: Ex_F_RControlePreEmbarqueV2: ")),
                 qPrintable(errors[0]));
    }
#endif

    // --- the dialog ---------------------------------------------------------

    void designPlacesEveryControl()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("R213 - Relatório Controle Pré Embarque"));
        QCOMPARE(m_form->width(), 508);
        const struct {
            QWidget* w;
            QRect rect;
        } placed[] = {
            {m_form->Label1, {54, 70, 41, 13}},    {m_form->Label2, {8, 93, 85, 13}},
            {m_form->Label3, {59, 120, 36, 13}},   {m_form->Label4, {62, 144, 33, 13}},
            {m_form->lbPedido, {232, 144, 264, 13}}, {m_form->DBLookupComboBoxEmpresa, {99, 66, 353, 21}},
            {m_form->cxDateEditData, {99, 91, 140, 21}}, {m_form->DBLookupComboBox1, {99, 116, 353, 21}},
            {m_form->EditPedido, {99, 140, 100, 21}},
        };
        // Labels other than lbPedido may be wider than designed, but only leftwards: right edge,
        // top and height as designed, width at least the text's size hint. Every other control
        // must sit exactly on its rectangle.
        for (const auto& p : placed) {
            // Captions may grow leftwards to fit their text; the right edge stays.
            const QRect g = p.w->geometry();
            const bool caption = qobject_cast<QLabel*>(p.w) && p.w != m_form->lbPedido;
            QVERIFY2(caption ? g.right() == p.rect.right() && g.top() == p.rect.top()
                                   && g.height() == p.rect.height() && g.left() <= p.rect.left()
                                   && g.width() >= p.w->sizeHint().width()
                             : g == p.rect,
                     qPrintable(p.w->objectName()));
        }
        QCOMPARE(m_form->lbPedido->font().bold(), true);
        QCOMPARE(m_form->EditPedido->Alignment(), controls::TAlignment::taRightJustify);

        // Tab order from the company box on: date, destination, order, back to company.
        const QList<QWidget*> order{m_form->cxDateEditData, m_form->DBLookupComboBox1, m_form->EditPedido,
                                    m_form->DBLookupComboBoxEmpresa};
        // Starting on the company box, each Tab must land on the next control in the list; the
        // last step wraps back to the company box.
        m_form->DBLookupComboBoxEmpresa->setFocus();
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void showSelectsSessionCompanyAndToday()
    {
        QCOMPARE(m_form->DBLookupComboBoxEmpresa->KeyValue().toInt(), tools::DemoFilter::company);
        QVERIFY(m_form->DBLookupComboBoxEmpresa->currentText().contains(QStringLiteral("SANTA RITA")));
        QCOMPARE(m_form->cxDateEditData->Date(), QDate::currentDate());
        QVERIFY(m_form->DBLookupComboBox1->KeyValue().isNull());
        QCOMPARE(m_form->DBLookupComboBox1->currentIndex(), -1);
        QVERIFY(m_form->DBLookupComboBox1->count() > 0);
        QCOMPARE(m_form->EditPedido->Value(), 0.0);
        QVERIFY(m_form->lbPedido->isVisible());
        QCOMPARE(m_form->lbPedido->text(), QStringLiteral("<Todos>"));
    }

    void focusedCompanyBoxShowsItsFocusMark()
    {
        // The company box has the focus as the dialog opens (no key pressed
        // yet): its text shows highlighted; the destination box's does not.
        auto highlighted = [](QWidget* w) {
            // Counts pixels exactly equal to the palette's highlight colour; a focused box with
            // its text highlighted gives more than 100.
            const QImage image = w->grab().toImage();
            const QRgb mark = w->palette().color(QPalette::Highlight).rgb();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixel(x, y) == mark;
            return n;
        };
        // QTRY because the focus arrives among the events after the show.
        QTRY_VERIFY(m_form->DBLookupComboBoxEmpresa->hasFocus());
        QVERIFY(highlighted(m_form->DBLookupComboBoxEmpresa) > 100);
        QCOMPARE(highlighted(m_form->DBLookupComboBox1), 0);
        m_form->DBLookupComboBox1->setFocus();
        QCOMPARE(highlighted(m_form->DBLookupComboBoxEmpresa), 0);
    }

    void orderCaptionFollowsTheValueAsTyped()
    {
        // The caption hides as soon as a nonzero digit is typed and shows again once the value is
        // back to zero, whether the field is emptied or 0 is typed.
        QTest::mouseClick(m_form->EditPedido, Qt::LeftButton);
        QTest::keyClick(m_form->EditPedido, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_form->EditPedido, Qt::Key_4);
        QVERIFY(!m_form->lbPedido->isVisible()); // while typing, not on leaving
        QTest::keyClick(m_form->EditPedido, Qt::Key_2);
        QVERIFY(!m_form->lbPedido->isVisible());
        QTest::keyClick(m_form->EditPedido, Qt::Key_Backspace);
        QTest::keyClick(m_form->EditPedido, Qt::Key_Backspace);
        QVERIFY(m_form->lbPedido->isVisible());
        QTest::keyClick(m_form->EditPedido, Qt::Key_0);
        QVERIFY(m_form->lbPedido->isVisible());
    }

    void dateFieldKeepsADateOrNothing_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty field leaves a null value; an incomplete or impossible date goes back to the
        // date set before typing.
        QTest::addColumn<QDate>("value"); // after the focus leaves; invalid = null
        QTest::newRow("a date") << "25122026" << QDate(2026, 12, 25);
        QTest::newRow("nothing") << "" << QDate();
        QTest::newRow("half a date goes back") << "2512" << QDate(2026, 3, 4);
        QTest::newRow("no such day goes back") << "31022026" << QDate(2026, 3, 4);
    }

    void dateFieldKeepsADateOrNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, value);
        // A known earlier date, so a typed value that is refused can be told from it.
        m_form->cxDateEditData->SetDate(QDate(2026, 3, 4));
        QTest::mouseClick(m_form->cxDateEditData, Qt::LeftButton);
        QTest::keyClick(m_form->cxDateEditData, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_form->cxDateEditData, Qt::Key_Delete);
        QTest::keyClicks(m_form->cxDateEditData, typed);
        QTest::keyClick(m_form->cxDateEditData, Qt::Key_Tab);
        // The value is read only after Tab has moved the focus on to the destination box.
        QCOMPARE(QApplication::focusWidget(), m_form->DBLookupComboBox1);
        const QVariant v = m_form->cxDateEditData->EditValue();
        QCOMPARE(v.isNull(), !value.isValid());
        if (value.isValid())
            QCOMPARE(v.toDate(), value);
    }

    void previewShowsTheReportOfTheChosenFilter_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Alt+V") << true;
    }

    void previewShowsTheReportOfTheChosenFilter()
    {
        QFETCH(bool, byKey);
        chooseDemoFilter();
        // The expected count comes from the headless export with order 0; requiring more than one
        // page makes sure the filter gives a real multi-page report.
        const int expected = headlessPages(tools::DemoFilter::company, tools::DemoFilter::date(),
                                           tools::DemoFilter::destination, 0);
        QVERIFY(expected > 1);

        // Focus on the order field, to check that it comes back there after the preview.
        m_form->EditPedido->setFocus(Qt::TabFocusReason);
        QPointer<forms::TCF_Preview7> window;
        QCOMPARE(previewPages(byKey, &window), expected);
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(m_form->focusWidget(), m_form->EditPedido); // back where the clerk was
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->BotaoClicado());
        // QTRY because the preview window is freed after it closes.
        QTRY_VERIFY(window.isNull()); // released after the preview

        // Every choice is kept.
        QCOMPARE(m_form->DBLookupComboBoxEmpresa->KeyValue().toInt(), tools::DemoFilter::company);
        QCOMPARE(m_form->cxDateEditData->Date(), tools::DemoFilter::date());
        QCOMPARE(m_form->DBLookupComboBox1->KeyValue().toInt(), tools::DemoFilter::destination);
        QCOMPARE(m_form->EditPedido->Value(), 0.0);
    }

    void secondPreviewRecomputesEverything()
    {
        chooseDemoFilter();
        QPointer<forms::TCF_Preview7> first;
        QVERIFY(previewPages(false, &first) > 0);
        // One order of the shown report, chosen for the next preview.
        m_form->Q_Relatorio.first();
        const qint64 pedido = m_form->Q_Relatorio.fieldByName(QStringLiteral("sequencial_pedido")).asLargeInt();
        typeOrder(pedido);
        QVERIFY(!m_form->lbPedido->isVisible());
        // Stale key sets would show in the report; the action must rebuild them.
        session().execSQL(QStringLiteral("delete from kavro.clausula_in"));

        const int expected =
            headlessPages(tools::DemoFilter::company, tools::DemoFilter::date(), tools::DemoFilter::destination,
                          double(pedido));
        QPointer<forms::TCF_Preview7> second;
        QCOMPARE(previewPages(false, &second), expected);
        // The second preview is a new window, not the first one shown again.
        QVERIFY(second && second != first); // a window of its own
        const QStringList keys = keySets();
        // Key sets 1 and 2 were both written again by the second action.
        QVERIFY(!keys.filter(QRegularExpression(QStringLiteral("^1:"))).isEmpty());
        QVERIFY(!keys.filter(QRegularExpression(QStringLiteral("^2:"))).isEmpty());
        QCOMPARE(m_form->Q_Relatorio.fieldByName(QStringLiteral("sequencial_pedido")).asLargeInt(), pedido);
        QTRY_VERIFY(second.isNull());
    }

    void printSendsTheSamePagesToThePrinter_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Alt+I") << true;
    }

    void printSendsTheSamePagesToThePrinter()
    {
        QFETCH(bool, byKey);
        chooseDemoFilter();
        // The name carries byKey (0 or 1), so the two data rows write different files.
        const QString pdf = m_dir.filePath(QStringLiteral("impresso-%1.pdf").arg(byKey));
        auto* printDialog = new PdfPrintDialog(pdf);
        // The form takes ownership of the dialog through reset().
        m_form->PrintDialog1.reset(printDialog);
        press(true, byKey);
        // With no print service, the recorded warning is answered with its first button, saving to
        // a file, and the print dialog is then asked exactly once.
        QCOMPARE(printDialog->calls, 1);
        QVERIFY(onlyNoPrintService());
        QCOMPARE(pdfPageCount(pdf), headlessPages(tools::DemoFilter::company, tools::DemoFilter::date(),
                                                  tools::DemoFilter::destination, 0));
        // Printing leaves no preview window showing.
        QVERIFY(forms::CF_Preview7.isNull() || !forms::CF_Preview7->isVisible());
    }

    void menuShortcutsDoNothingHere()
    {
        chooseDemoFilter();
        // A print dialog scripted to decline; calls stays 0 unless something asks it.
        auto* printDialog = new ui::ScriptedPrintDialog(false);
        m_form->PrintDialog1.reset(printDialog);
        bool previewOpened = false;
        const QPointer<QTimer> watcher = onModal<forms::TCF_Preview7>(
            this,
            [&](forms::TCF_Preview7* w) {
                previewOpened = true;
                w->close();
            },
            500);
        // Closed so that any action that ran would have reopened it, which the last check looks
        // for.
        m_form->Q_Relatorio.close();
        for (QWidget* target : {static_cast<QWidget*>(m_form->EditPedido), static_cast<QWidget*>(m_form)}) {
            QTest::keyClick(target, Qt::Key_I, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
        }
        QTRY_VERIFY_WITH_TIMEOUT(watcher.isNull(), 20000); // a preview opened is seen before it gives up
        QVERIFY(!previewOpened);
        QCOMPARE(printDialog->calls, 0);
        QVERIFY(!m_form->Q_Relatorio.active()); // no action ran
    }

    void missingInputStopsBeforeAnyStatement_data()
    {
        QTest::addColumn<bool>("imprime");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("no destination, preview") << false << "destination" << TF_RControlePreEmbarqueV2::kFaltaDestino;
        QTest::newRow("no destination, print") << true << "destination" << TF_RControlePreEmbarqueV2::kFaltaDestino;
        QTest::newRow("empty date, preview") << false << "date" << TF_RControlePreEmbarqueV2::kFaltaData;
        QTest::newRow("empty date, print") << true << "date" << TF_RControlePreEmbarqueV2::kFaltaData;
        // A session company the user may not work with is not in the list.
        QTest::newRow("company not in the list") << false << "company" << TF_RControlePreEmbarqueV2::kFaltaEmpresa;
    }

    void missingInputStopsBeforeAnyStatement()
    {
        QFETCH(bool, imprime);
        QFETCH(QString, missing);
        QFETCH(QString, message);
        // Key sets of an earlier report are in place.
        chooseDemoFilter();
        // A successful print first, so key sets of an earlier report exist that a wrongly run
        // statement would change.
        m_form->PrintDialog1.reset(new PdfPrintDialog(m_dir.filePath(QStringLiteral("antes.pdf"))));
        press(true, false);
        const QStringList keysBefore = keySets();
        QVERIFY(!keysBefore.isEmpty());
        // Closed, so that a statement run by the next press would show as an open query.
        m_form->Q_Relatorio.close();

        if (missing == QLatin1String("date")) {
            QTest::mouseClick(m_form->cxDateEditData, Qt::LeftButton);
            QTest::keyClick(m_form->cxDateEditData, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(m_form->cxDateEditData, Qt::Key_Delete);
        } else if (missing == QLatin1String("destination")) {
            // A fresh dialog: nothing chosen in the destination box.
            delete m_form;
            init();
            QVERIFY(m_form->DBLookupComboBox1->KeyValue().isNull());
        } else {
            // The session company is changed only while the dialog is created, then restored, so
            // only the company box is left without a value and the other fields are chosen as
            // usual.
            session::Global_Library->SetEmpresa(tools::DemoFilter::unpermittedCompany);
            delete m_form;
            init();
            session::Global_Library->SetEmpresa(tools::DemoFilter::company);
            QVERIFY(m_form->DBLookupComboBoxEmpresa->KeyValue().isNull());
            chooseDemoFilter();
        }
        // Scripted to confirm, so zero calls proves that the action stopped before printing rather
        // than being declined.
        auto* printDialog = new ui::ScriptedPrintDialog(true);
        m_form->PrintDialog1.reset(printDialog);
        m_boxes->shown.clear();
        press(imprime, false);

        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].kind, ui::ShownMessage::Error);
        QCOMPARE(m_boxes->shown[0].text, message);
        // The clerk goes on in the field the message names.
        QWidget* named = missing == QLatin1String("date")          ? static_cast<QWidget*>(m_form->cxDateEditData)
                         : missing == QLatin1String("destination") ? static_cast<QWidget*>(m_form->DBLookupComboBox1)
                                                                   : static_cast<QWidget*>(m_form->DBLookupComboBoxEmpresa);
        // (The window's focus field: under the offscreen platform a closed
        // modal box leaves no window active.)
        QCOMPARE(m_form->focusWidget(), named);
        // Unchanged key sets and a closed query show that no statement ran.
        QCOMPARE(keySets(), keysBefore);
        QVERIFY(!m_form->Q_Relatorio.active());
        QCOMPARE(printDialog->calls, 0);
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->BotaoClicado());
    }

    void databaseErrorShowsTheBoxAndTheNextPressWorks()
    {
        chooseDemoFilter();
        const QString pdf = m_dir.filePath(QStringLiteral("depois.pdf"));
        auto* printDialog = new PdfPrintDialog(pdf);
        m_form->PrintDialog1.reset(printDialog);
        // The key table refuses every new row.
        // (Made on the file itself: the module runs no DDL.)
        sqlite3_exec(session().sqliteHandle(),
                     "create temp trigger clausula_in_somente_leitura before insert on clausula_in "
                     "begin select raise(abort, 'tabela de chaves somente para leitura'); end",
                     nullptr, nullptr, nullptr);
        press(true, false);
        sqlite3_exec(session().sqliteHandle(), "drop trigger temp.clausula_in_somente_leitura", nullptr, nullptr, nullptr);

        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].kind, ui::ShownMessage::Error);
        // The box carries the database's own message text.
        QVERIFY2(m_boxes->shown[0].text.contains(QStringLiteral("somente para leitura")),
                 qPrintable(m_boxes->shown[0].text));
        QCOMPARE(printDialog->calls, 0);
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->BotaoClicado());

        m_boxes->shown.clear();
        // The same dialog prints normally after the error, reaching the print service's warning
        // and then the print dialog once.
        press(true, false);
        QVERIFY(onlyNoPrintService());
        QCOMPARE(printDialog->calls, 1);
        QVERIFY(pdfPageCount(pdf) > 0);
    }
};

// Creates the application object and runs each private slot in turn, with init and cleanup around
// every test function and every data row.
QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"

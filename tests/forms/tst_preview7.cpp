/*
 * Exercises the preview window under Qt Test by opening it over a generated report and driving it
 * with keys and clicks. Each test builds a Fixture: an in-memory pipeline feeds a design that lays
 * out one row per page, and a counter records each documentReady. Tests open the window through
 * `opened` (shown and activated, without the modal loop), through Execute, or from the print
 * dialog. They then check the viewer's page, scroll position, zoom, focus, status label and how
 * many times the report was generated. The Fixture's beforeDetail hook runs inside the detail
 * band's before-print handler, so a test can throw there or hold the layout worker at a chosen row
 * through a Gate.
 */
#include "controls/num_edit.h"
#include "forms/preview7.h"
#include "forms/print_form7.h"
#include "platform/report/design.h"
#include "platform/report/memory_pipeline.h"
#include "platform/report_ui/printer_device.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/ui/beeper.h"
#include "platform/ui/message_boxes.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <stdexcept>

#include "worker_gate.h"

using namespace kavro::forms;
using namespace kavro::report;
using fixtures::Gate;

namespace {

// One page per row: a detail band as tall as the printable area of an A4
// landscape sheet, showing the row number.
std::shared_ptr<ReportDesign> pagePerRowDesign()
{
    // Printable height is 210 - 10 - 10 = 190 mm. A 185 mm detail band fits once per page, and a
    // second one (370 mm) never does, so N rows give exactly N pages.
    return parseDesign(R"({
      "name": "ppPaginas", "units": "mm",
      "page": {"paper": "A4", "width": 297, "height": 210, "orientation": "landscape",
               "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
      "pipeline": "Linhas",
      "detail": {"name": "ppDetailBand1", "height": 185, "beforePrint": "ppDetailBand1BeforePrint",
                 "elements": [
        {"name": "ppDBText1", "kind": "dataText", "field": "N", "left": 10, "top": 10,
         "width": 100, "height": 20, "font": {"name": "Arial", "size": 28, "bold": true}}]}
    })");
}

// `rows` is declared before `report`, so `report` is destroyed first and never outlives the
// pipeline it was given by pointer.
struct Fixture {
    MemoryPipeline rows;
    Report report;
    // Incremented once per documentReady; tests compare it with 1 to prove that refocusing,
    // zooming or printing did not lay the report out again.
    int generated = 0;
    // Read at every detail band, so a test may set or clear it after construction. It can run on
    // the layout worker thread, which is why the tests count through std::atomic.
    std::function<void()> beforeDetail;

    // Row i holds "Página de teste i", which gives exactly `pages` pages; the search test relies
    // on this text.
    explicit Fixture(int pages) : report(pagePerRowDesign())
    {
        std::vector<std::vector<QVariant>> data;
        data.reserve(size_t(pages));
        for (int i = 1; i <= pages; ++i)
            data.push_back({QStringLiteral("Página de teste %1").arg(i)});
        rows.setData({QStringLiteral("N")}, std::move(data));
        report.setPipeline(QStringLiteral("Linhas"), &rows);
        // The key must match the design's "beforePrint" name, or the hook never runs.
        report.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [this] {
            if (beforeDetail)
                beforeDetail();
        });
        QObject::connect(&report, &Report::documentReady, [this] { ++generated; });
        // Screen output, as the viewer shows it; the direct run() at the end of the Esc test also
        // uses this setting.
        report.setDeviceType(DeviceType::Screen);
    }
};

// Answers the print dialog with Cancel and counts how often it was asked.
struct CancellingPrintDialogs : PrintDialogProvider {
    // Counts calls to the dialog; `pages` keeps the last page count offered.
    int asked = 0;
    int pages = 0;
    bool execPrintDialog(QPrinter&, int pageCount, QWidget*) override
    {
        ++asked;
        pages = pageCount;
        // Returning false answers Cancel, so no printing or progress object is ever needed.
        return false;
    }
    std::unique_ptr<PrintProgress> createProgress(int, QWidget*) override { return nullptr; }
};

// The window shown as Execute shows it, without the modal loop.
std::unique_ptr<TCF_Preview7> opened(Report& report)
{
    auto w = std::make_unique<TCF_Preview7>();
    w->ppViewer1->setReport(&report);
    w->resize(900, 600);
    w->show();
    // Activation makes the page field receive focus, and the comment below ties generation to that
    // focus being handled.
    QApplication::setActiveWindow(w.get());
    // qFatal stops the whole run, because QVERIFY returns from the function and cannot be used in
    // a helper that returns a value.
    if (!QTest::qWaitForWindowActive(w.get()))
        qFatal("preview did not activate");
    // The report is generated once the page field's focus has been handled.
    if (!QTest::qWaitFor([&] { return !w->Generating(); }, 20000))
        qFatal("preview did not finish generating");
    return w;
}

// The item must be in the list. The box takes focus first so callers can check that choosing hands
// focus back to the page field.
void choose(QComboBox* box, const QString& item)
{
    box->setFocus();
    const int index = box->findText(item);
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is raised by hand to reach the window's handler.
    emit box->activated(index);
}

} // namespace

class TestPreview7 : public QObject {
    Q_OBJECT
private slots:
    // pt-BR formatting drives the expected texts: "1.000" uses a dot as the group separator, and
    // "2,5" uses a comma as the decimal mark.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void openingGeneratesOnceAndRefocusingDoesNot();
    void typedPageAndEnterGoesToPage();
    void tabOutOfPageFieldGoesToPage();
    void pageKeysCrossPageBoundaries();
    void ctrlHomeAndEndGoToFirstAndLastPage();
    void zoomChoices();
    void navigationButtonsUpdatePageField();
    void generationErrorLeavesExecutedFalse();
    void fractionalPageIsRefusedWithError();
    void ctrlPPrintsTheShownReport();
    void escClosesModalPreview();
    void escInSearchClearsItAndKeepsTheWindow();
    void everyToolbarButtonIsReachable_data();
    void everyToolbarButtonIsReachable();
    void windowPaintsStatusBeforeFirstPage();
    void escWhileGeneratingStopsAndCloses();
    void previewFromPrintDialog();
};

// One generation on opening, with focus in the page field. Ctrl+Z and Tab move focus to the zoom
// box, Ctrl+G and Backtab move it back, and none of these moves generates again.
void TestPreview7::openingGeneratesOnceAndRefocusingDoesNot()
{
    Fixture f(5);
    auto w = opened(f.report);
    QCOMPARE(w->windowTitle(), QStringLiteral("Visualização"));
    QVERIFY(w->NumEdit1->hasFocus());
    QVERIFY(w->Executed);
    QCOMPARE(f.generated, 1);
    QCOMPARE(w->ppViewer1->pageCount(), 5);
    QCOMPARE(w->L_Status->text(), w->ppViewer1->status());
    QCOMPARE(w->AdrockComboBox1->currentIndex(), 0);
    // The divider between the buttons and the page group draws its line.
    const QImage divider = w->ToolButton7->grab().toImage();
    // A pixel next to the middle of the divider must differ from its left edge; otherwise no line
    // was drawn.
    QVERIFY(divider.pixel(divider.width() / 2 - 1, divider.height() / 2) != divider.pixel(0, divider.height() / 2));

    QTest::keyClick(w->NumEdit1, Qt::Key_Tab);
    QVERIFY(w->AdrockComboBox1->hasFocus());
    QTest::keyClick(w->AdrockComboBox1, Qt::Key_Backtab);
    QVERIFY(w->NumEdit1->hasFocus());
    QTest::keyClick(w->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(w->AdrockComboBox1->hasFocus());
    QTest::keyClick(w->AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(w->NumEdit1->hasFocus());
    choose(w->AdrockComboBox1, QStringLiteral("50%"));
    QVERIFY(w->NumEdit1->hasFocus());
    QCOMPARE(f.generated, 1);
}

void TestPreview7::typedPageAndEnterGoesToPage()
{
    Fixture f(5);
    auto w = opened(f.report);
    kavro::ui::BeepCounter beep;
    QTest::keyClick(w->NumEdit1, Qt::Key_3);
    QTest::keyClick(w->NumEdit1, Qt::Key_Return);
    QCOMPARE(w->ppViewer1->absolutePageNo(), 3);
    // The digit is accepted silently, so the single beep comes from the Enter.
    QCOMPARE(beep.count(), 1); // the field's filter still rejects the Enter
    QVERIFY(w->NumEdit1->hasFocus());
    QCOMPARE(w->L_Status->text(), w->ppViewer1->status());
}

void TestPreview7::tabOutOfPageFieldGoesToPage()
{
    Fixture f(5);
    auto w = opened(f.report);
    QTest::keyClick(w->NumEdit1, Qt::Key_4);
    QTest::keyClick(w->NumEdit1, Qt::Key_Tab);
    QCOMPARE(w->ppViewer1->absolutePageNo(), 4);
    QVERIFY(w->AdrockComboBox1->hasFocus());
}

// At 150% a page is taller than the view. PageDown scrolls by ten line increments within the page,
// and only moves to the next page once at the bottom. `bottom` is the largest scroll position,
// range minus visible height.
void TestPreview7::pageKeysCrossPageBoundaries()
{
    Fixture f(3);
    auto w = opened(f.report);
    choose(w->AdrockComboBox1, QStringLiteral("150%"));
    ReportViewer* v = w->ppViewer1;
    const int bottom = v->verticalRange() - v->clientHeight();
    QVERIFY2(bottom > 10 * v->verticalIncrement(), "page must be taller than the view");

    QTest::keyClick(w->NumEdit1, Qt::Key_PageDown);
    QCOMPARE(v->absolutePageNo(), 1);
    QCOMPARE(v->verticalPosition(), 10 * v->verticalIncrement());
    QTest::keyClick(w->NumEdit1, Qt::Key_End);
    QCOMPARE(v->verticalPosition(), bottom);
    QCOMPARE(v->absolutePageNo(), 1);
    QTest::keyClick(w->NumEdit1, Qt::Key_PageDown);
    QCOMPARE(v->absolutePageNo(), 2);
    // Crossing down lands at the top of the new page, and the page field follows it to 2.
    QCOMPARE(v->verticalPosition(), 0);
    QCOMPARE(w->NumEdit1->Value(), 2.0);

    QTest::keyClick(w->NumEdit1, Qt::Key_PageUp);
    QCOMPARE(v->absolutePageNo(), 1);
    // Crossing up lands at the bottom of the previous page, not at its top.
    QCOMPARE(v->verticalPosition(), bottom);
    QTest::keyClick(w->NumEdit1, Qt::Key_Up);
    QCOMPARE(v->verticalPosition(), bottom - v->verticalIncrement());
    QTest::keyClick(w->NumEdit1, Qt::Key_Home);
    QCOMPARE(v->verticalPosition(), 0);
    QTest::keyClick(w->NumEdit1, Qt::Key_Down);
    QCOMPARE(v->verticalPosition(), v->verticalIncrement());
}

// Ctrl+End jumps to page 4. Ctrl+Shift+Home then only scrolls to the top of the current page, and
// plain Ctrl+Home goes to page 1.
void TestPreview7::ctrlHomeAndEndGoToFirstAndLastPage()
{
    Fixture f(4);
    auto w = opened(f.report);
    choose(w->AdrockComboBox1, QStringLiteral("150%"));
    ReportViewer* v = w->ppViewer1;
    QTest::keyClick(w->NumEdit1, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(v->absolutePageNo(), 4);
    QTest::keyClick(w->NumEdit1, Qt::Key_Down);
    QTest::keyClick(w->NumEdit1, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(v->absolutePageNo(), 4); // only scrolls to the top
    QCOMPARE(v->verticalPosition(), 0);
    QTest::keyClick(w->NumEdit1, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(v->absolutePageNo(), 1);
}

// "Tamanho Normal" and "100%" must give the same setting and 100 percent. After any choice, the
// page field has focus with its whole text selected, ready to be overwritten.
void TestPreview7::zoomChoices()
{
    Fixture f(2);
    auto w = opened(f.report);
    ReportViewer* v = w->ppViewer1;
    choose(w->AdrockComboBox1, QStringLiteral("Tamanho Normal"));
    const int normal = v->zoomPercentage();
    const ZoomSetting normalSetting = v->zoomSetting();
    QVERIFY(w->NumEdit1->hasFocus());
    QCOMPARE(w->NumEdit1->selectedText(), w->NumEdit1->text());
    choose(w->AdrockComboBox1, QStringLiteral("Página Inteira"));
    QCOMPARE(v->zoomSetting(), ZoomSetting::WholePage);
    choose(w->AdrockComboBox1, QStringLiteral("100%"));
    QCOMPARE(v->zoomPercentage(), normal);
    QCOMPARE(v->zoomSetting(), normalSetting);
    QCOMPARE(normal, 100);
    choose(w->AdrockComboBox1, QStringLiteral("Largura da Página"));
    QCOMPARE(v->zoomSetting(), ZoomSetting::PageWidth);
}

// With 1000 pages the buttons act as follows: SpeedButton6 goes to the last page, SpeedButton4 one
// back, SpeedButton5 one forward and SpeedButton3 to the first page.
void TestPreview7::navigationButtonsUpdatePageField()
{
    Fixture f(1000);
    auto w = opened(f.report);
    QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    QCOMPARE(w->ppViewer1->absolutePageNo(), 1000);
    QCOMPARE(w->NumEdit1->Value(), 1000.0);
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    QCOMPARE(w->NumEdit1->Value(), 999.0);
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    QTest::keyClick(w->NumEdit1, Qt::Key_Tab);
    // Once the field is left it shows the pt-BR grouped form, while the typed text below stays
    // "1000".
    QCOMPARE(w->NumEdit1->DisplayText(), QStringLiteral("1.000"));
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    QCOMPARE(w->ppViewer1->absolutePageNo(), 1);
    QCOMPARE(w->NumEdit1->Value(), 1.0);

    // A four-digit page number fits the field as the design sizes it.
    kavro::ui::BeepCounter beep;
    w->NumEdit1->setFocus();
    QTest::keyClicks(w->NumEdit1, QStringLiteral("1000"));
    QCOMPARE(w->NumEdit1->text(), QStringLiteral("1000"));
    QTest::keyClick(w->NumEdit1, Qt::Key_Return);
    QCOMPARE(w->ppViewer1->absolutePageNo(), 1000);
    QCOMPARE(beep.count(), 1); // the Enter only
}

// An exception from a band handler reaches the user as exactly one message box with its text, and
// Executed stays false.
void TestPreview7::generationErrorLeavesExecutedFalse()
{
    Fixture f(2);
    kavro::ui::RecordingMessageBoxes boxes;
    f.beforeDetail = [] { throw std::runtime_error("ORA-00942: a tabela ou view não existe"); };
    auto w = opened(f.report);
    QVERIFY(!w->Executed);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("ORA-00942: a tabela ou view não existe"));

    f.beforeDetail = nullptr;
    // With the hook cleared, leaving the page field and re-entering it retries generation. QTRY
    // waits because the retry finishes asynchronously.
    QTest::keyClick(w->NumEdit1, Qt::Key_Tab);
    QTest::keyClick(w->AdrockComboBox1, Qt::Key_Backtab);
    QTRY_VERIFY(w->Executed);
    QCOMPARE(w->ppViewer1->pageCount(), 2);
}

void TestPreview7::fractionalPageIsRefusedWithError()
{
    Fixture f(3);
    kavro::ui::RecordingMessageBoxes boxes;
    auto w = opened(f.report);
    // Goes from page 1 to page 2, so the refused value below can be seen to leave the page at 2.
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    // setText bypasses the field's key filter, so the comma value reaches the Enter handler, as
    // pasted text would.
    w->NumEdit1->setText(QStringLiteral("2,5")); // as pasted
    QTest::keyClick(w->NumEdit1, Qt::Key_Return);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("'2,5' não é um valor inteiro válido"));
    QCOMPARE(w->ppViewer1->absolutePageNo(), 2);
    // Leaving the field with it: the message, and the clerk is back in the field it names.
    QTest::keyClick(w->NumEdit1, Qt::Key_Tab);
    QCOMPARE(boxes.shown.size(), 2);
    QVERIFY(w->NumEdit1->hasFocus());
}

// Ctrl+P and B_Imprime each open the print dialog with the 3 laid-out pages, and neither generates
// again.
void TestPreview7::ctrlPPrintsTheShownReport()
{
    Fixture f(3);
    auto dialogs = std::make_shared<CancellingPrintDialogs>();
    auto w = opened(f.report);
    w->ppViewer1->setPrintDialogProvider(dialogs);
    QTest::keyClick(w->NumEdit1, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(dialogs->asked, 1);
    QCOMPARE(dialogs->pages, 3);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QCOMPARE(dialogs->asked, 2);
    QCOMPARE(f.generated, 1); // printing uses the pages already laid out
}

// Execute runs a modal loop and returns only when the window closes, so the checks and the Esc
// have to come from a timer inside that loop.
void TestPreview7::escClosesModalPreview()
{
    Fixture f(2);
    TCF_Preview7 w;
    bool sawIt = false;
    QTimer poll;
    poll.setInterval(10);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        // Waits up to 200 ticks of 10 ms. After that it presses Esc anyway, so the loop always
        // ends and a failure shows as sawIt being false instead of a hang.
        if ((!w.isActiveWindow() || w.Generating()) && ++ticks < 200)
            return; // the window opens and generates asynchronously
        poll.stop();
        sawIt = w.isVisible() && w.isModal() && w.isMaximized() && w.Executed;
        // Keys go to the focused widget when there is one, as a real key press would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
    });
    poll.start();
    w.Execute(f.report);
    QVERIFY(sawIt);
    QVERIFY(!w.isVisible());
    QCOMPARE(f.generated, 1);
}

void TestPreview7::escInSearchClearsItAndKeepsTheWindow()
{
    Fixture f(3);
    auto w = opened(f.report);
    QTest::keyClick(w->NumEdit1, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->E_Pesquisa->hasFocus());
    // "teste 2" matches the row text on page 2.
    QTest::keyClicks(w->E_Pesquisa, QStringLiteral("teste 2"));
    QTest::keyClick(w->E_Pesquisa, Qt::Key_Return);
    QCOMPARE(w->ppViewer1->absolutePageNo(), 2);
    QCOMPARE(w->ppViewer1->highlightText(), QStringLiteral("teste 2"));

    // Esc clears the search and its marks; on an empty field it hands the
    // focus back to the page field; only there does Esc close the window.
    QTest::keyClick(w->E_Pesquisa, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(w->E_Pesquisa->text().isEmpty());
    QVERIFY(w->ppViewer1->highlightText().isEmpty());
    QVERIFY(w->E_Pesquisa->hasFocus());
    QTest::keyClick(w->E_Pesquisa, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(w->NumEdit1->hasFocus());
    QCOMPARE(w->ppViewer1->absolutePageNo(), 2);
    QTest::keyClick(w->NumEdit1, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestPreview7::everyToolbarButtonIsReachable_data()
{
    QTest::addColumn<int>("width");
    // The 1024 row fits every button. At 860 the last two buttons move into the "»" menu.
    QTest::addColumn<int>("inMenu"); // buttons reached through "»"
    QTest::newRow("1024 x 700") << 1024 << 0;
    QTest::newRow("narrower than the buttons") << 860 << 2;
}

void TestPreview7::everyToolbarButtonIsReachable()
{
    QFETCH(int, width);
    QFETCH(int, inMenu);
    Fixture f(3);
    auto w = opened(f.report);
    // A button added after "Salva PDF", as a later export would add one.
    int extraClicks = 0;
    // Per the test's comment, the new button is placed after B_SalvaPDF, so it must come before
    // B_Indice in the row and in the menu.
    TSpeedButton* extra = w->NewToolbarButton(QStringLiteral("B_Extra"), QStringLiteral("Salva &Extra"),
                                              QStringLiteral("Outro formato"), QIcon(), w->B_SalvaPDF);
    extra->OnClick = [&](QObject*) { ++extraClicks; };
    w->showNormal();
    w->resize(width, 700);
    // QTRY because the resize reaches the toolbar's layout asynchronously.
    QTRY_COMPARE(w->ToolBar1->width(), width);

    // The search follows pagination and zoom without a gap.
    QCOMPARE(w->Panel5->x(), w->Panel4->geometry().right() + 1 + 8);
    const QList<TSpeedButton*> ends{w->B_SalvaPDF, extra, w->B_Indice};
    int shown = 0;
    int right = w->Panel5->geometry().right();
    for (TSpeedButton* b : ends) {
        if (b->isHidden())
            continue;
        ++shown;
        QCOMPARE(b->x(), right + 1); // in their order, one after the other
        right = b->geometry().right();
        QVERIFY(right < width);
    }
    // For 860 only B_SalvaPDF stays (3 - 2 = 1), and the extra button and B_Indice go into the
    // menu.
    QCOMPARE(shown, int(ends.size()) - inMenu);
    QCOMPARE(w->B_Mais->isVisible(), inMenu > 0);
    if (!inMenu)
        return;
    QVERIFY(w->B_Mais->geometry().right() < width);
    // Emitting aboutToShow fills the menu without opening a popup that would block the test.
    emit w->M_Mais->aboutToShow();
    const QList<QAction*> items = w->M_Mais->actions();
    QCOMPARE(int(items.size()), inMenu);
    // The hidden ones are the last ones, and their menu items act as the buttons.
    QCOMPARE(items.last()->text(), w->B_Indice->text());
    const bool indexShown = w->TV_Indice->isVisible();
    items.last()->trigger();
    QCOMPARE(w->TV_Indice->isVisible(), !indexShown);
    if (inMenu > 1) {
        // The first overflow item is the extra button, so triggering it must run its OnClick.
        items.first()->trigger();
        QCOMPARE(extraClicks, 1);
    }
}

// The print dialog opens the preview modally, so a timer finds it through CF_Preview7, waits for
// Executed and closes it with B_Sair.
void TestPreview7::previewFromPrintDialog()
{
    Fixture f(2);
    std::unique_ptr<TCF_Print_Form7> dialog(CreateForm<TCF_Print_Form7>());
    QPointer<TCF_Preview7> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        seen = CF_Preview7;
        if (!seen || !seen->Executed)
            return;
        poll.stop();
        QTest::mouseClick(seen->B_Sair, Qt::LeftButton);
    });
    poll.start(10);
    dialog->Preview(dialog.get(), f.report);
    QVERIFY(seen);
    QCOMPARE(f.generated, 1);
    // The window is released by deferred delete. Flushing those events must clear the QPointer,
    // which shows the window was destroyed and not merely hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!seen); // released once the event was handled
}

namespace {

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returns false so the paint still reaches the widget; the filter only counts.
        return false;
    }
};

} // namespace

void TestPreview7::windowPaintsStatusBeforeFirstPage()
{
    // The pages are laid out on a worker thread. Held while it lays out
    // page 2, the window has painted, names the page being generated, shows
    // page 1 (its page count not known yet) and still answers the clerk.
    Fixture f(3);
    // Per the test's comment, the worker waits at the gate while laying out page 2, and
    // gate.arrived() confirms it got there.
    Gate gate;
    // Atomic because the band handler runs on the worker thread.
    std::atomic<int> row = 0;
    f.beforeDetail = [&] {
        if (++row == 2)
            gate.pass();
    };
    TCF_Preview7 w;
    PaintCounter statusPaints(w.L_Status);
    PaintCounter windowPaints(&w);
    w.ppViewer1->setReport(&f.report);
    w.resize(900, 600);
    w.show();
    // Opens the gate on any return, including a failed QVERIFY, so the worker is never left
    // waiting when the test ends.
    const auto release = qScopeGuard([&] { gate.open(); });
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(gate.arrived());

    QTRY_COMPARE(w.ppViewer1->pageCount(), 1);
    QTRY_COMPARE(w.L_Status->text(), QStringLiteral("Gerando página 2 ..."));
    QTRY_VERIFY(statusPaints.paints > 0 && windowPaints.paints > 0);
    QVERIFY(w.windowHandle()->isExposed());
    QVERIFY(w.Generating());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(!w.B_Imprime->isEnabled());
    QVERIFY(!w.ppViewer1->document()->finished()); // its page count is not known yet
    // The zoom box still responds while the layout is held, and documentReady has not fired yet.
    choose(w.AdrockComboBox1, QStringLiteral("50%"));
    QCOMPARE(w.ppViewer1->zoomPercentage(), 50);
    QCOMPARE(f.generated, 0);

    gate.open();
    // Opening the gate lets the remaining rows finish. After that, the status shows the real
    // count, printing is enabled and the wait cursor is gone.
    QTRY_VERIFY_WITH_TIMEOUT(w.Executed, 20000);
    QCOMPARE(f.generated, 1);
    QCOMPARE(w.L_Status->text(), QStringLiteral("Página 1 de 3"));
    QVERIFY(w.ppViewer1->document()->finished());
    QVERIFY(w.B_Imprime->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Of 200 rows, the worker is held at row 5 until the first page arrives. Esc is pressed there,
// then the gate opens, so the stop is seen at the next band.
void TestPreview7::escWhileGeneratingStopsAndCloses()
{
    // Esc as soon as the first page has arrived: the worker is held on the
    // fifth row until then, so the layout is surely under way. The window goes
    // once the worker has stopped, at its next band; nothing of the run is kept.
    Fixture f(200);
    Gate gate;
    std::atomic<int> rows = 0;
    f.beforeDetail = [&] {
        if (++rows == 5)
            gate.pass();
    };
    TCF_Preview7 w;
    bool waitedForTheWorker = false;
    bool pressed = false;
    // The context object &w makes this run on the GUI thread, and `pressed` limits it to a single
    // Esc.
    QObject::connect(w.ppViewer1, &ReportViewer::pagesAdded, &w, [&](int pages) {
        if (pressed || pages < 1)
            return;
        pressed = true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
        // Right after Esc the window must still be visible and generating, because it waits for
        // the worker to stop before closing.
        waitedForTheWorker = w.isVisible() && w.Generating();
        gate.open();
    });
    const auto release = qScopeGuard([&] { gate.open(); });
    w.Execute(f.report);
    QVERIFY(pressed);
    QVERIFY(waitedForTheWorker);
    QVERIFY(!w.isVisible());
    // The worker was held on row 5, so at most row 6 runs before the stop takes effect.
    QVERIFY(rows.load() <= 6); // stopped at the band after the one it was on
    QVERIFY(!w.Executed);
    QVERIFY(!w.Generating());
    QCOMPARE(f.generated, 0);
    QVERIFY(!f.report.running());
    // A stopped run leaves no document, no pages and no report still running.
    QVERIFY(!f.report.document());
    QCOMPARE(w.ppViewer1->pageCount(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());

    // The same report generates whole afterwards.
    f.beforeDetail = nullptr;
    // With the hook cleared, a direct run of the same report gives all 200 pages.
    QCOMPARE(f.report.run()->pageCount(), 200);
}

QTEST_MAIN(TestPreview7)
#include "tst_preview7.moc"

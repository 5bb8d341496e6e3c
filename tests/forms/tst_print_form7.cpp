/*
 * Tests TCF_Print_Form7 through ReportDialog, a subclass that sends both the preview and the print
 * button to one handler. That handler logs which Sender fired and then runs an optional callback
 * that each test sets. Each test gets a shown, active dialog from shown() and drives it with real
 * mouse clicks, access keys and shortcuts. It then checks the ordered log, the recorded message
 * boxes and whether the dialog is still visible. Together they pin down the toolbar layout, the
 * BotaoClicado guard around handlers, error reporting, the order of field exits, cancelling with
 * Sair and shortcuts that work only once the menu is attached.
 */
#include "controls/num_edit.h"
#include "forms/print_form7.h"
#include "platform/ui/message_boxes.h"

#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace kavro::forms;

// A report dialog as the suite writes them: one handler for both buttons,
// telling them apart by Sender, and a parameter field.
class ReportDialog : public TCF_Print_Form7 {
public:
    ReportDialog()
    {
        // The preview button is pointed at the same handler as print, so the Sender comparison in
        // B_ImprimeClick is the only thing that tells the two apart.
        B_Visualiza->OnClick = Bind(this, &ReportDialog::B_ImprimeClick);
        field = new QLineEdit(this);
        field->setGeometry(10, 60, 120, 21);
        number = new kavro::controls::TNumEdit(this);
        number->setGeometry(10, 90, 120, 21);
        // The line edit reports leaving through editingFinished and the TNumEdit through its
        // OnExit callback; both write to the same log, so a test can check that the exit is logged
        // before the action.
        connect(field, &QLineEdit::editingFinished, this, [this] { log << QStringLiteral("exit field"); });
        number->OnExit = [this](kavro::controls::TNumEdit*) { log << QStringLiteral("exit number"); };
    }

    void B_ImprimeClick(QObject* Sender) override
    {
        TCF_Print_Form7::B_ImprimeClick(Sender); // the inherited hook does nothing
        // The entry is logged before work runs, so a throwing work still leaves "print" in the
        // log, as failingHandlerShowsErrorAndNextClickWorks expects.
        log << (Sender == B_Visualiza ? QStringLiteral("preview") : QStringLiteral("print"));
        if (work)
            work(Sender);
    }

    QLineEdit* field;
    kavro::controls::TNumEdit* number;
    QStringList log;
    // Empty by default; tests set it to record the Sender, to inject nested presses or to throw.
    std::function<void(QObject*)> work;
};

class TestPrintForm7 : public QObject {
    Q_OBJECT
private slots:
    void toolbarDesign();
    void designHandlersRunBehindTheGuard();
    void clickDeliveredWhileActionRunsDoesNothing();
    void failingHandlerShowsErrorAndNextClickWorks();
    void focusedFieldExitRunsBeforeAction();
    void accessKeysClickTheButtons();
    void sairEndsModalDialogWithCancel();
    void menuShortcutsActOnlyWhenMenuAttached();
    void configureShowsPrintDialog();

private:
    std::unique_ptr<ReportDialog> shown();
};

std::unique_ptr<ReportDialog> TestPrintForm7::shown()
{
    // The dialog must be the active window before the tests run, because access keys and shortcuts
    // go to the active window; qFatal stops the whole run instead of failing one test.
    std::unique_ptr<ReportDialog> d(CreateForm<ReportDialog>());
    d->show();
    QApplication::setActiveWindow(d.get());
    if (!QTest::qWaitForWindowActive(d.get()))
        qFatal("dialog did not activate");
    return d;
}

void TestPrintForm7::toolbarDesign()
{
    auto d = shown();
    QCOMPARE(d->size(), QSize(481, 199));
    QCOMPARE(d->windowTitle(), QStringLiteral("Relatorio"));
    struct Expected {
        TSpeedButton* button;
        const char16_t* caption;
        const char16_t* hint;
        int left;
    };
    // The lefts follow from 65-pixel buttons: 5 + 65 = 70, 70 + 65 = 135 where the 8-wide
    // separator starts, and 135 + 8 = 143 for Sair.
    const Expected expected[] = {
        {d->B_Visualiza, u"&Visualiza", u"Exibir o relatório em vídeo", 5},
        {d->B_Imprime, u"&Imprime", u"Imprimir o relatório", 70},
        {d->B_Sair, u"&Sair", u"Fechar a janela", 143},
    };
    for (const Expected& e : expected) {
        QCOMPARE(e.button->parentWidget(), d->ToolBar1);
        QCOMPARE(e.button->text(), QString::fromUtf16(e.caption));
        QCOMPARE(e.button->toolTip(), QString::fromUtf16(e.hint));
        QCOMPARE(e.button->geometry(), QRect(e.left, 2, 65, 26));
        QVERIFY(e.button->font().bold());
        QCOMPARE(e.button->palette().color(QPalette::ButtonText), QColor(0, 0, 0x80));
        QCOMPARE(e.button->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(d->Print_PopupMenu->actions().size(), 4);
    QCOMPARE(d->Imprime1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // With no actions on the form, the menu's shortcuts stay inactive until SetPopupMenu attaches
    // it.
    QVERIFY(d->actions().isEmpty()); // the menu is not attached

    // The divider between the actions and "&Sair" draws its line.
    QCOMPARE(d->Template_Separator2->geometry(), QRect(135, 2, 8, 26));
    // A uniform fill would give one distinct colour, so at least two shows that a line was drawn
    // over the background.
    const QImage divider = d->Template_Separator2->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < divider.height(); ++y)
        for (int x = 0; x < divider.width(); ++x)
            colours.insert(divider.pixel(x, y));
    QVERIFY(colours.size() >= 2);
}

void TestPrintForm7::designHandlersRunBehindTheGuard()
{
    auto d = shown();
    QObject* sender = nullptr;
    d->work = [&](QObject* s) {
        sender = s;
        // The guard is set while the handler runs and cleared once it returns, which the check
        // after both clicks confirms.
        QVERIFY(d->BotaoClicado());
    };
    QTest::mouseClick(d->B_Visualiza, Qt::LeftButton);
    QCOMPARE(sender, d->B_Visualiza);
    QTest::mouseClick(d->B_Imprime, Qt::LeftButton);
    QCOMPARE(sender, d->B_Imprime);
    QCOMPARE(d->log, (QStringList{"preview", "print"}));
    QVERIFY(!d->BotaoClicado());
}

void TestPrintForm7::clickDeliveredWhileActionRunsDoesNothing()
{
    auto d = shown();
    kavro::ui::RecordingMessageBoxes boxes;
    int nested = 0;
    d->work = [&](QObject*) {
        // Only the first call injects presses. If any of the three got through, the log would hold
        // more than "preview".
        if (nested++ > 0)
            return;
        // Messages are processed while the action runs (a modal preview does
        // this): a second press arrives, by mouse, access key and directly.
        QTest::mouseClick(d->B_Imprime, Qt::LeftButton);
        QTest::keyClick(d.get(), Qt::Key_V, Qt::AltModifier);
        d->B_Visualiza->Click();
    };
    QTest::mouseClick(d->B_Visualiza, Qt::LeftButton);
    QCOMPARE(d->log, QStringList{"preview"});
    QVERIFY(boxes.shown.isEmpty()); // refused silently
    QTest::mouseClick(d->B_Imprime, Qt::LeftButton);
    QCOMPARE(d->log, (QStringList{"preview", "print"}));
}

void TestPrintForm7::failingHandlerShowsErrorAndNextClickWorks()
{
    auto d = shown();
    kavro::ui::RecordingMessageBoxes boxes;
    d->work = [](QObject*) { throw std::runtime_error("ORA-01017: falha"); };
    QTest::mouseClick(d->B_Imprime, Qt::LeftButton);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].kind, kavro::ui::ShownMessage::Error);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("ORA-01017: falha"));
    QVERIFY(!d->BotaoClicado());
    QVERIFY(d->isVisible());

    d->work = nullptr;
    QTest::mouseClick(d->B_Visualiza, Qt::LeftButton);
    QCOMPARE(d->log, (QStringList{"print", "preview"}));
}

void TestPrintForm7::focusedFieldExitRunsBeforeAction()
{
    auto d = shown();
    d->field->setFocus();
    QTest::keyClicks(d->field, QStringLiteral("abc"));
    QTest::mouseClick(d->B_Visualiza, Qt::LeftButton);
    QCOMPARE(d->log, (QStringList{"exit field", "preview"}));

    d->log.clear();
    d->number->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->number, Qt::Key_I, Qt::AltModifier);
    QCOMPARE(d->log, (QStringList{"exit number", "print"}));
}

void TestPrintForm7::accessKeysClickTheButtons()
{
    auto d = shown();
    d->field->setFocus();
    // The access key is sent to the focused line edit, not to the dialog, and still has to reach
    // the button.
    QTest::keyClick(d->field, Qt::Key_V, Qt::AltModifier);
    QTest::keyClick(d.get(), Qt::Key_I, Qt::AltModifier);
    QCOMPARE(d->log, (QStringList{"preview", "print"}));
    QTest::keyClick(d.get(), Qt::Key_S, Qt::AltModifier);
    QVERIFY(!d->isVisible());
}

void TestPrintForm7::sairEndsModalDialogWithCancel()
{
    std::unique_ptr<ReportDialog> d(CreateForm<ReportDialog>());
    bool clicked = false;
    // A zero-delay timer fires only once exec's modal loop is running, so the dialog can be
    // checked as visible and modal before Sair is clicked inside that loop.
    QTimer::singleShot(0, d.get(), [&] {
        clicked = d->isVisible() && d->isModal();
        QTest::mouseClick(d->B_Sair, Qt::LeftButton);
    });
    QCOMPARE(d->exec(), int(QDialog::Rejected));
    QVERIFY(clicked);
}

void TestPrintForm7::menuShortcutsActOnlyWhenMenuAttached()
{
    auto d = shown();
    d->field->setFocus();
    // Ctrl+I, Ctrl+P and Ctrl+F4 must do nothing while the menu is detached: no log entry and the
    // dialog stays open.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_I, Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_F4})
        QTest::keyClick(d->field, key.key(), key.keyboardModifiers());
    QVERIFY(d->log.isEmpty());
    QVERIFY(d->isVisible());

    // The same keys act once a derived dialog attaches the menu.
    d->SetPopupMenu(d->Print_PopupMenu);
    QTest::keyClick(d->field, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(d->field, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(d->log, (QStringList{"preview", "print"}));
    QTest::keyClick(d.get(), Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(!d->isVisible());
}

void TestPrintForm7::configureShowsPrintDialog()
{
    auto d = shown();
    auto* dialog = new kavro::ui::ScriptedPrintDialog(false);
    // PrintDialog1 takes ownership, and the raw pointer is read only while d is alive; calls
    // counts how often the dialog was run.
    d->PrintDialog1.reset(dialog);
    d->B_ConfiguraClick(d->B_Imprime);
    QCOMPARE(dialog->calls, 1);
    // Called directly with a null Sender, this closes the dialog.
    d->ToolButton6Click(nullptr);
    QVERIFY(!d->isVisible());
}

QTEST_MAIN(TestPrintForm7)
#include "tst_print_form7.moc"

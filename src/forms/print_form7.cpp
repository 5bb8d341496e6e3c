/*
 * Builds the base report dialog: three toolbar buttons and a popup menu whose items click those
 * buttons, so a menu item, its shortcut and the button all run the same OnClick. FormCreate moves
 * the preview and print handlers behind Executa. Executa takes the focus to the window, refuses a
 * second entry while BotaoClicado_ is set, and gives the user's field its focus back when the
 * action ends. Preview opens a TCF_Preview7 modally and schedules it for deletion once Execute
 * returns. The printer is created on first use and is what the set-up dialog configures.
 */
#include "forms/print_form7.h"

#include "forms/preview7.h"
#include "forms/tool_divider.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/silent_abort.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPrinter>

namespace kavro::forms {
namespace {

// Places a fixed 65×26 button at `left`, 2 pixels below the toolbar's top. The callers' offsets
// step by that width: 5, then 70, then the 8-pixel divider at 135, then 143.
TSpeedButton* toolbarButton(QWidget* toolbar, const QString& name, int left, const QString& caption,
                            const QString& hint)
{
    auto* button = new TSpeedButton(toolbar);
    button->setObjectName(name);
    button->setGeometry(left, 2, 65, 26);
    button->setText(caption);
    button->setToolTip(hint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    f.setBold(true);
    button->setFont(f);
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x80)); // navy
    button->setPalette(pal);
    return button;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget* parent) : TCF_Global_Form7(parent)
{
    setObjectName(QStringLiteral("CF_Print_Form7"));
    setWindowTitle(QStringLiteral("Relatorio"));
    SetClientSize(481, 199);

    B_Visualiza = toolbarButton(ToolBar1, QStringLiteral("B_Visualiza"), 5, QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = toolbarButton(ToolBar1, QStringLiteral("B_Imprime"), 70, QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    Template_Separator2 = new TToolDivider(ToolBar1);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    Template_Separator2->setGeometry(135, 2, 8, 26);
    B_Sair = toolbarButton(ToolBar1, QStringLiteral("B_Sair"), 143, QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a janela"));
    B_Visualiza->OnClick = Bind(this, &TCF_Print_Form7::B_VisualizaClick);
    B_Imprime->OnClick = Bind(this, &TCF_Print_Form7::B_ImprimeClick);
    B_Sair->OnClick = Bind(this, &TCF_Print_Form7::B_SairClick);

    PrintDialog1 = std::make_unique<kavro::ui::QtPrintDialog>();

    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    Visualiza1 = menuItem(Print_PopupMenu, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"),
                          QKeySequence(Qt::CTRL | Qt::Key_I));
    Imprime1 = menuItem(Print_PopupMenu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = Print_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = menuItem(Print_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                     QKeySequence(Qt::CTRL | Qt::Key_F4));
    // Each item runs under the same guarded wrapper as the toolbar. Its handler clicks the button
    // rather than doing the work, so the dispatchers FormCreate installs also cover menu and
    // shortcut use.
    connect(Visualiza1, &QAction::triggered, this,
            [this] { kavro::ui::guarded(this, [this] { Visualiza1Click(Visualiza1); }); });
    connect(Imprime1, &QAction::triggered, this,
            [this] { kavro::ui::guarded(this, [this] { Imprime1Click(Imprime1); }); });
    connect(Sair1, &QAction::triggered, this,
            [this] { kavro::ui::guarded(this, [this] { Sair1Click(Sair1); }); });
}

TCF_Print_Form7::~TCF_Print_Form7() = default;

// Runs after the constructors have bound their handlers. It captures whatever OnClick holds at
// that point (the base's virtual handlers or a derived dialog's own binding) and puts the re-entry
// guard in front of it.
void TCF_Print_Form7::FormCreate(QObject* Sender)
{
    TCF_Global_Form7::FormCreate(Sender);
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = Bind(this, &TCF_Print_Form7::ExecutaVisualizaFilho);
    B_Imprime->OnClick = Bind(this, &TCF_Print_Form7::ExecutaImprimeFilho);
    BotaoClicado_ = false;
}

void TCF_Print_Form7::ExecutaVisualizaFilho(QObject* Sender)
{
    Executa(EventoVisualizaFilho, Sender);
}

void TCF_Print_Form7::ExecutaImprimeFilho(QObject* Sender)
{
    Executa(EventoImprimeFilho, Sender);
}

// The field is captured before setFocus takes the focus away from it. When the window itself had
// the focus, nothing is remembered.
void TCF_Print_Form7::Executa(const TNotifyEvent& handler, QObject* Sender)
{
    // Taking the focus to the window first lets the field being edited run its
    // exit handling before the action reads it.
    const QPointer<QWidget> lastField = focusWidget() != this ? focusWidget() : nullptr;
    setFocus(Qt::OtherFocusReason);
    // A click arriving while an action still runs (for example, from inside a preview's modal
    // loop) is refused before the flag is touched. The running action therefore keeps its flag.
    if (BotaoClicado_)
        kavro::ui::abortSilently();
    BotaoClicado_ = true;
    // When the action ends (a preview closed, a print sent or given up) the
    // field the user was in gets the focus back, unless the action put it on
    // a field of its own (one a warning names).
    struct Reset {
        TCF_Print_Form7* form;
        QPointer<QWidget> lastField;
        ~Reset()
        {
            form->BotaoClicado_ = false;
            QWidget* now = form->focusWidget();
            // Focus goes back only to a field that still exists, is enabled and is visible, and
            // only when the focus is nowhere, on the dialog itself, or in another window such as
            // the just-closed preview. A field of this dialog that the action focused keeps the
            // focus.
            if (lastField && lastField->isEnabled() && lastField->isVisible()
                && (!now || now == form || now->window() != form))
                lastField->setFocus(Qt::OtherFocusReason);
        }
    } reset{this, lastField};
    // An empty handler (the base's B_VisualizaClick with nothing bound) still passes through the
    // guard and the focus handling.
    if (handler)
        handler(Sender);
}

void TCF_Print_Form7::ToolButton6Click(QObject*)
{
    close();
}

void TCF_Print_Form7::B_ConfiguraClick(QObject*)
{
    // The choice is kept in the printer; the answer itself is not used.
    PrintDialog1->execute(this, Printer());
}

void TCF_Print_Form7::B_SairClick(QObject*)
{
    close();
}

void TCF_Print_Form7::B_VisualizaClick(QObject*) {}

void TCF_Print_Form7::B_ImprimeClick(QObject*) {}

void TCF_Print_Form7::Preview(QObject*, kavro::report::Report& Report)
{
    // CF_Preview7 always points at the newest preview. Being a QPointer, it reads null once that
    // window is deleted.
    auto* window = new TCF_Preview7(kavro::ui::applicationWindow());
    CF_Preview7 = window;
    // The window is released by deferred deletion in a destructor. This happens when Execute
    // returns or throws.
    struct Release {
        TCF_Preview7* w;
        ~Release() { w->deleteLater(); }
    } release{window};
    window->Execute(Report);
}

void TCF_Print_Form7::Visualiza1Click(QObject*)
{
    B_Visualiza->Click();
}

void TCF_Print_Form7::Imprime1Click(QObject*)
{
    B_Imprime->Click();
}

void TCF_Print_Form7::Sair1Click(QObject*)
{
    B_Sair->Click();
}

void TCF_Print_Form7::SetPopupMenu(QMenu* menu)
{
    // The old menu's actions are taken off the window so their shortcuts stop acting. addActions
    // copies the menu's current list, so items added to the menu later get no window-wide
    // shortcut.
    if (popupMenu_)
        for (QAction* a : popupMenu_->actions())
            removeAction(a);
    popupMenu_ = menu;
    if (popupMenu_)
        addActions(popupMenu_->actions());
}

void TCF_Print_Form7::contextMenuEvent(QContextMenuEvent* event)
{
    if (popupMenu_)
        popupMenu_->exec(event->globalPos());
    else
        TCF_Global_Form7::contextMenuEvent(event);
}

QPrinter& TCF_Print_Form7::Printer()
{
    // Created on first use, then kept for the dialog's lifetime so the set-up choices persist
    // between prints.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

} // namespace kavro::forms

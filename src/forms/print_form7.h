#pragma once

#include "forms/global_form7.h"
#include "forms/speed_button.h"
#include "platform/ui/print_dialog.h"

#include <memory>

class QAction;
class QMenu;
class QPrinter;

namespace kavro::report {
class Report;
}

namespace kavro::forms {

// Base of the report dialogs: "&Visualiza", "&Imprime" and "&Sair" on the
// toolbar, with the preview and print actions guarded against re-entry.
//
// A derived dialog binds its work to B_Visualiza / B_Imprime in its constructor
// (B_Visualiza->OnClick = Bind(this, &Derived::B_ImprimeClick)), or overrides
// the virtual B_VisualizaClick / B_ImprimeClick that the base design binds.
// FormCreate (run by CreateForm) then captures those handlers and puts the
// guarded dispatchers in front of them.
class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Print_Form7(QWidget* parent = nullptr);
    ~TCF_Print_Form7() override;

    // Published handlers.
    void ToolButton6Click(QObject* Sender);
    void B_ConfiguraClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    // Shows Report in a new preview window, modally; returns when it is closed.
    void Preview(QObject* Sender, kavro::report::Report& Report);
    void Visualiza1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Attaches a popup menu to the window: its items' shortcuts act anywhere in
    // the dialog and it opens on a right click. The base design attaches none.
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return popupMenu_; }

    // True while a guarded preview or print action runs.
    bool BotaoClicado() const { return BotaoClicado_; }

    // The printer the set-up dialog configures (created on first use).
    QPrinter& Printer();

    // Components.
    TSpeedButton* B_Visualiza;
    TSpeedButton* B_Imprime;
    QWidget* Template_Separator2;
    TSpeedButton* B_Sair;
    std::unique_ptr<kavro::ui::PrintDialog> PrintDialog1;
    QMenu* Print_PopupMenu;
    QAction* Visualiza1;
    QAction* Imprime1;
    QAction* N2;
    QAction* Sair1;

protected:
    void FormCreate(QObject* Sender) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ExecutaVisualizaFilho(QObject* Sender);
    void ExecutaImprimeFilho(QObject* Sender);
    void Executa(const TNotifyEvent& handler, QObject* Sender);

    bool BotaoClicado_ = false;
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;
    QMenu* popupMenu_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace kavro::forms

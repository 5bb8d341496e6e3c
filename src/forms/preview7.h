#pragma once

#include "forms/speed_button.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;

namespace kavro::controls {
class TNumEdit;
}

namespace kavro::report {
class Report;
class ReportViewer;
}

namespace kavro::forms {

// The on-screen report preview: a maximised modal window with the engine's
// viewer, page navigation, a go-to-page field, a zoom list, printing and a
// status line. The report is generated into the viewer the first time the page
// field gets the focus in a showing: right after that focus change has been
// handled, so the window and its status paint first, with a wait cursor; the
// pages show as they are laid out, and closing the window (Esc) stops it.
class TCF_Preview7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* parent = nullptr);
    ~TCF_Preview7() override;

    // Binds the viewer to Report (set up for the screen by the caller) and shows
    // the window modally; returns when it is closed.
    void Execute(kavro::report::Report& Report);

    // Handlers.
    void FormShow(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void AdrockComboBox1Change(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // True once the report has been generated in the current showing.
    bool Executed = false;
    // True from the page field's first focus until the generation ends.
    bool Generating() const;

    // Components.
    QWidget* ToolBar1;
    TSpeedButton* B_Sair;
    TSpeedButton* B_Imprime;
    QWidget* ToolButton7;
    QWidget* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    kavro::controls::TNumEdit* NumEdit1;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    kavro::report::ReportViewer* ppViewer1;
    QWidget* Panel1;
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* N3;
    QAction* Sair1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void GenerateReport();
    bool generationQueued_ = false;
};

// The preview window of the running preview (the newest one created).
extern QPointer<TCF_Preview7> CF_Preview7;

} // namespace kavro::forms

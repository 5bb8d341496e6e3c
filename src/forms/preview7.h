#pragma once

#include "forms/save_pdf_dialog.h"
#include "forms/sheet_job.h"
#include "forms/speed_button.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kavro::controls {
class TNumEdit;
}

namespace kavro::report {
class Document;
class Report;
class ReportViewer;
class TextSearch;
}

namespace kavro::forms {

// The on-screen report preview: a maximised modal window with the engine's
// viewer, page navigation, a go-to-page field, a zoom list, printing and a
// status line. The report is generated into the viewer the first time the page
// field gets the focus in a showing: laid out on a worker thread, so the window
// keeps painting and answering, with a wait cursor, while the pages show as
// they arrive; closing the window (Esc) stops it and keeps nothing.
// Beside the design's controls: an index of the report's outline (shown by
// itself when the report has more than one group), a text search over the
// laid-out pages and saving them as PDF.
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
    void B_SalvaPDFClick(QObject* Sender);
    void B_IndiceClick(QObject* Sender);
    void SpeedButton7Click(QObject* Sender);
    void SpeedButton8Click(QObject* Sender);
    void E_PesquisaEnter(QObject* Sender);
    void TV_IndiceClick(QObject* Sender);
    void SalvaPDF1Click(QObject* Sender);
    void Indice1Click(QObject* Sender);
    void Pesquisa1Click(QObject* Sender);
    void ProximaOcorrencia1Click(QObject* Sender);
    void OcorrenciaAnterior1Click(QObject* Sender);
    void B_SalvaPlanilhaClick(QObject* Sender);
    void SalvaPlanilha1Click(QObject* Sender);

    // A report with a spreadsheet of its own gives its writer before
    // Execute: "Salva Planilha" then follows "Salva PDF" in the toolbar (and
    // "Salva Planilha ..." the menu), asks for the file through SaveDialogs
    // and writes the report shown on a worker thread, the window staying
    // live; closing the window stops it and leaves no file.
    void SetSheetWriter(SheetWriter writer);
    // True while a spreadsheet is being written.
    bool SavingSheet() const;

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
    // Search, saving and the index.
    QWidget* ToolButton8;
    QFrame* Panel5;
    QLabel* Label4;
    QLineEdit* E_Pesquisa;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton8;
    QLabel* L_Pesquisa;
    TSpeedButton* B_SalvaPDF;
    TSpeedButton* B_Indice;
    // The buttons the window is too narrow for, as a menu.
    QToolButton* B_Mais;
    QMenu* M_Mais;
    QSplitter* Splitter1;
    QTreeWidget* TV_Indice;
    QAction* SalvaPDF1;
    QAction* Pesquisa1;
    QAction* ProximaOcorrencia1;
    QAction* OcorrenciaAnterior1;
    QAction* Indice1;
    // Only with a sheet writer (SetSheetWriter); nullptr otherwise.
    TSpeedButton* B_SalvaPlanilha = nullptr;
    QAction* SalvaPlanilha1 = nullptr;

    // Where "Salva PDF" and "Salva Planilha" ask for the file name (tests put their own).
    std::shared_ptr<SavePdfDialogProvider> SaveDialogs;

    // A button of the toolbar's end group (where "Salva PDF" and "Índice"
    // are), placed after `after` (nullptr: last). Made a child of ToolBar1 in
    // the toolbar's look; when the window is too narrow for it, it is reached
    // through "»". The caller binds its OnClick.
    TSpeedButton* NewToolbarButton(const QString& name, const QString& caption, const QString& hint,
                                   const QIcon& icon, TSpeedButton* after = nullptr);

    // Closing waits for a generation under way to stop (the band it is on):
    // the window goes, and Execute returns, once the worker has let go of
    // the report and its data.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutToolbar();
    void FillOverflowMenu();
    std::vector<TSpeedButton*> toolbarButtons_;
    void GenerateReport();
    void Search(bool forward);
    void SyncIndice();
    void FollowPage();
    void SetIndiceVisible(bool visible);
    void SetOutputEnabled(bool enabled);
    void SheetSaved(bool written, std::exception_ptr error);
    void ShowSheetProgress();
    bool generationQueued_ = false;
    SheetWriter sheetWriter_;
    QPointer<SheetJob> sheetJob_;
    QPointer<QTimer> sheetStatus_;
    void GenerationEnded(bool complete);
    bool waitCursor_ = false;
    std::optional<int> closeAfterStop_; // the result done() was asked for while generating

    // Search state: the pages holding the text searched last.
    std::unique_ptr<kavro::report::TextSearch> search_;
    QString searchedText_;
    int searchedPages_ = -1;
    std::vector<int> hitPages_;

    // The index shows the outline of this document, its first entries.
    const kavro::report::Document* indiceDocument_ = nullptr;
    std::vector<QTreeWidgetItem*> indiceItems_;
    std::vector<QTreeWidgetItem*> indiceParents_; // the last item of each level, for the next entry
    std::vector<int> indicePages_; // 0-based, ascending
    bool indiceChosen_ = false;    // the user showed or hid it
    bool following_ = false;       // the index's current item is being set to the page
};

// The preview window of the running preview (the newest one created).
extern QPointer<TCF_Preview7> CF_Preview7;

} // namespace kavro::forms

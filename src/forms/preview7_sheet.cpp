// The preview's "Salva Planilha": the report shown, written as a spreadsheet
// by the writer its report gave, on a worker thread while the window stays live.

#include "forms/glyphs.h"
#include "forms/preview7.h"
#include "platform/report/document.h"
#include "platform/report/file_name.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace kavro::forms {

// The writer is always stored, but the button and menu item are added only once. A later call only
// replaces what they run. With a null writer nothing is added, and any existing button does
// nothing, because B_SalvaPlanilhaClick checks sheetWriter_.
void TCF_Preview7::SetSheetWriter(SheetWriter writer)
{
    sheetWriter_ = std::move(writer);
    if (!sheetWriter_ || B_SalvaPlanilha)
        return;
    B_SalvaPlanilha = NewToolbarButton(QStringLiteral("B_SalvaPlanilha"), QStringLiteral("Salva P&lanilha"),
                                       QStringLiteral("Salvar o relatório em planilha (Excel)"), SheetGlyph(),
                                       B_SalvaPDF);
    B_SalvaPlanilha->OnClick = Bind(this, &TCF_Preview7::B_SalvaPlanilhaClick);
    SalvaPlanilha1 = new QAction(QStringLiteral("Salva Planilha ..."), PopupMenu1);
    SalvaPlanilha1->setObjectName(QStringLiteral("SalvaPlanilha1"));
    SalvaPlanilha1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    PopupMenu1->insertAction(N1, SalvaPlanilha1); // after "Salva PDF ..."
    addAction(SalvaPlanilha1);                     // its shortcut anywhere in the window
    connect(SalvaPlanilha1, &QAction::triggered, this,
            [this] { kavro::ui::guarded(this, [this] { SalvaPlanilha1Click(SalvaPlanilha1); }); });
    // The new controls copy the PDF controls' enabled state. Given while output is disabled, they
    // start disabled too.
    B_SalvaPlanilha->setEnabled(B_SalvaPDF->isEnabled());
    SalvaPlanilha1->setEnabled(SalvaPDF1->isEnabled());
}

bool TCF_Preview7::SavingSheet() const
{
    // sheetJob_ is a QPointer, so a deleted job reads as not saving. running() stays true until
    // the job's finished handler has joined the worker.
    return sheetJob_ && sheetJob_->running();
}

void TCF_Preview7::SalvaPlanilha1Click(QObject*)
{
    if (B_SalvaPlanilha)
        B_SalvaPlanilha->Click();
}

void TCF_Preview7::B_SalvaPlanilhaClick(QObject*)
{
    const std::shared_ptr<kavro::report::Document> doc = ppViewer1->document();
    // Only a fully laid-out document, with no generation under way, is written, and only one job
    // runs at a time.
    if (!sheetWriter_ || SavingSheet() || !doc || !doc->finished() || ppViewer1->generating())
        return;
    const QFileInfo pdf(kavro::report::suggestedPdfPath(doc->documentName()));
    // The PDF suggestion with its extension swapped: "/rel/Vendas.pdf" gives "/rel/Vendas.xlsx".
    // completeBaseName keeps inner dots, so "a.b.pdf" gives "a.b.xlsx".
    const QString suggested = QDir(pdf.path()).filePath(pdf.completeBaseName() + QStringLiteral(".xlsx"));
    const QString path = withXlsxSuffix(SaveDialogs->askSheetFileName(this, suggested));
    if (path.isEmpty())
        return;
    // The job is a child of the window, so its destructor stops the writer and waits when the
    // window goes.
    sheetJob_ = new SheetJob(
        sheetWriter_, path, [this](bool written, std::exception_ptr error) { SheetSaved(written, error); }, this);
    B_SalvaPlanilha->setEnabled(false);
    SalvaPlanilha1->setEnabled(false);
    L_Status->setText(QStringLiteral("Gravando a planilha ..."));
    L_Status->adjustSize();
    sheetStatus_ = new QTimer(this);
    connect(sheetStatus_, &QTimer::timeout, this, [this] { ShowSheetProgress(); });
    sheetStatus_->start(100);
    sheetJob_->start();
}

void TCF_Preview7::ShowSheetProgress()
{
    // partCount is 0 until the writer first reports, so no division happens and "Gravando a
    // planilha ..." stays. With 3 of 8 parts done, integer division shows 37%.
    if (!sheetJob_ || sheetJob_->partCount() == 0)
        return;
    L_Status->setText(QStringLiteral("Gravando a planilha: %1% ...")
                          .arg(100 * sheetJob_->partsDone() / sheetJob_->partCount()));
    L_Status->adjustSize();
}

void TCF_Preview7::SheetSaved(bool written, std::exception_ptr error)
{
    // The path is read before the job is released just below.
    const QString path = sheetJob_ ? sheetJob_->path() : QString();
    // Deferred deletion is used because this runs from inside the job's own finished handler,
    // while that handler is still executing.
    if (sheetJob_)
        sheetJob_->deleteLater();
    sheetJob_ = nullptr;
    if (sheetStatus_)
        sheetStatus_->deleteLater();
    sheetStatus_ = nullptr;
    // The buttons stay off if a generation started while the file was written.
    const bool ready = !Generating();
    B_SalvaPlanilha->setEnabled(ready);
    SalvaPlanilha1->setEnabled(ready);
    // A stopped or failed writing clears the status line instead of naming a file.
    L_Status->setText(written ? QStringLiteral("Planilha salva em %1").arg(QDir::toNativeSeparators(path)) : QString());
    L_Status->adjustSize();
    // The writer's exception is rethrown only after the controls and status are restored. It is
    // rethrown under the same guarded wrapper the action handlers use.
    if (error)
        kavro::ui::guarded(this, [&error] { std::rethrow_exception(error); });
}

} // namespace kavro::forms

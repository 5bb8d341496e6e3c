#include "platform/ui/print_dialog.h"

#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

namespace kavro::ui {

namespace {

// The "from / to" boxes take numbers up to this whatever the report's length,
// so a number typed is never cut to the last page while it is being typed.
constexpr int kLastTypablePage = 999999;

QSettings printSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kavro"), QStringLiteral("r213"));
}

const QString kPrinterKey = QStringLiteral("Impressao/Impressora");
const QString kPaperKey = QStringLiteral("Impressao/Papel");
const QString kOrientationKey = QStringLiteral("Impressao/Orientacao");

QPageSize pageSizeByKey(const QString& key)
{
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        if (size.key() == key)
            return size;
    }
    return {};
}

} // namespace

void ReportPreparation::setPagesPrepared(int pages)
{
    pagesPrepared_ = pages;
    emit changed();
}

void ReportPreparation::setPageCount(int pageCount)
{
    pagesPrepared_ = pageCount;
    pageCount_ = pageCount;
    emit changed();
}

void ReportPreparation::abandon()
{
    abandoned_ = true;
    emit changed();
}

QString preparationText(const ReportPreparation& preparation)
{
    if (preparation.pageCount() > 0)
        return preparation.pageCount() == 1
                   ? QStringLiteral("O relatório tem 1 página")
                   : QStringLiteral("O relatório tem %1 páginas").arg(preparation.pageCount());
    return QStringLiteral("Preparando o relatório: página %1 ...").arg(preparation.pagesPrepared() + 1);
}

QString pageRangeProblem(int lastChosen, int pageCount)
{
    if (pageCount <= 0 || lastChosen <= pageCount)
        return {};
    return QStringLiteral("O relatório tem %1 %2: a página %3 não existe. Escolha páginas de 1 a %1.")
        .arg(pageCount)
        .arg(pageCount == 1 ? QStringLiteral("página") : QStringLiteral("páginas"))
        .arg(lastChosen);
}

ReportPrintDialog::ReportPrintDialog(QPrinter* printer, int pageCount, QWidget* parent)
    : QPrintDialog(printer, parent), pageCount_(pageCount)
{
    installQtTranslations();
    setWindowTitle(QStringLiteral("Imprimir - %1").arg(moduleTitle()));
    setOption(QAbstractPrintDialog::PrintPageRange, true);
    setMinMax(1, kLastTypablePage);
    // The number boxes the clerk typed in last, for the focus to go back to
    // when the range is refused.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (qobject_cast<QAbstractSpinBox*>(now) && isAncestorOf(now))
            lastNumberBox_ = now;
    });
}

void ReportPrintDialog::setPageCount(int pageCount)
{
    pageCount_ = pageCount;
}

void ReportPrintDialog::follow(ReportPreparation& preparation)
{
    if (!preparationLine_) {
        preparationLine_ = new QLabel(this);
        preparationLine_->setObjectName(QStringLiteral("preparacao"));
        // Just above the dialog's buttons, where the clerk looks before
        // confirming; a dialog without a layout of its own gets it at the end.
        if (auto* column = qobject_cast<QBoxLayout*>(layout()); column && column->count() > 0)
            column->insertWidget(column->count() - 1, preparationLine_);
        else if (layout())
            layout()->addWidget(preparationLine_);
    }
    connect(&preparation, &ReportPreparation::changed, this, [this, &preparation] { showPreparation(preparation); });
    showPreparation(preparation);
}

void ReportPrintDialog::showPreparation(const ReportPreparation& preparation)
{
    if (preparation.abandoned()) {
        // Nothing left to print: whoever runs the layout says why.
        reject();
        return;
    }
    if (preparation.pageCount() > 0)
        setPageCount(preparation.pageCount());
    preparationLine_->setText(preparationText(preparation));
}

void ReportPrintDialog::done(int result)
{
    // Qt has put the choice on the printer by now; a range past the report's
    // end keeps the dialog open for the user to correct it.
    if (result == QDialog::Accepted && printer()->printRange() == QPrinter::PageRange) {
        const QString problem = pageRangeProblem(printer()->pageRanges().lastPage(), pageCount_);
        if (!problem.isEmpty()) {
            messageBoxes().warning(this, problem);
            if (lastNumberBox_)
                lastNumberBox_->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QPrintDialog::done(result);
}

bool QtPrintDialog::execute(QWidget* parent, QPrinter& printer, int pageCount)
{
    restorePrintChoices(printer);
    ReportPrintDialog dialog(&printer, pageCount, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrintDialog::executeDuringLayout(QWidget* parent, QPrinter& printer, ReportPreparation& preparation)
{
    if (preparation.abandoned())
        return false;
    restorePrintChoices(printer);
    ReportPrintDialog dialog(&printer, preparation.pageCount(), parent);
    dialog.follow(preparation);
    return dialog.exec() == QDialog::Accepted;
}

void restorePrintChoices(QPrinter& printer)
{
    const QSettings settings = printSettings();
    const QString name = settings.value(kPrinterKey).toString();
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    const QPageSize paper = pageSizeByKey(settings.value(kPaperKey).toString());
    if (paper.isValid())
        printer.setPageSize(paper);
    const QString orientation = settings.value(kOrientationKey).toString();
    if (orientation == QLatin1String("retrato"))
        printer.setPageOrientation(QPageLayout::Portrait);
    else if (orientation == QLatin1String("paisagem"))
        printer.setPageOrientation(QPageLayout::Landscape);
}

void rememberPrintChoices(const QPrinter& printer)
{
    QSettings settings = printSettings();
    settings.setValue(kPrinterKey, printer.printerName());
    const QPageLayout layout = printer.pageLayout();
    // Kept by Qt's name for the size: a queue may call it its own way ("AnsiA" for Letter).
    const QPageSize::PageSizeId paper = layout.pageSize().id();
    if (paper != QPageSize::Custom)
        settings.setValue(kPaperKey, QPageSize(paper).key());
    settings.setValue(kOrientationKey, layout.orientation() == QPageLayout::Portrait ? QStringLiteral("retrato")
                                                                                     : QStringLiteral("paisagem"));
}

} // namespace kavro::ui

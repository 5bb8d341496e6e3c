#include "platform/ui/print_dialog.h"

#include "platform/ui/message_boxes.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>

namespace kavro::ui {

namespace {

// Where Qt's CUPS support keeps the job options on a printer.
constexpr auto kJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The page-set choices of the dialog's combo box, by the order Qt fills it.
QString pageSetName(const QVariant& choice)
{
    switch (choice.toInt()) {
    case 1: return QStringLiteral("odd");
    case 2: return QStringLiteral("even");
    default: return {};
    }
}

} // namespace

QStringList printJobOptions(const QPrinter& printer)
{
    QPrintEngine* engine = printer.printEngine();
    return engine ? engine->property(kJobOptions).toStringList() : QStringList();
}

QString printJobOption(const QPrinter& printer, const QString& name)
{
    const QStringList options = printJobOptions(printer);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (options[i] == name)
            return options[i + 1];
    return {};
}

void setPrintJobOption(QPrinter& printer, const QString& name, const QString& value)
{
    QPrintEngine* engine = printer.printEngine();
    if (!engine)
        return;
    QStringList options = printJobOptions(printer);
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options[i] == name)
            options.remove(i, 2);
        else
            i += 2;
    }
    if (!value.isEmpty())
        options << name << value;
    engine->setProperty(kJobOptions, options);
}

std::optional<QPageRanges> parsePageList(const QString& text)
{
    static const QRegularExpression part(QStringLiteral(R"(^\s*(\d{1,6})\s*(?:-\s*(\d{1,6})\s*)?$)"));
    QPageRanges ranges;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& p : parts) {
        const QRegularExpressionMatch m = part.match(p);
        if (!m.hasMatch())
            return std::nullopt;
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (from < 1 || to < from)
            return std::nullopt;
        ranges.addRange(from, to);
    }
    return ranges;
}

ReportPrintDialog::ReportPrintDialog(QPrinter* printer, int pageCount, QWidget* parent)
    : QPrintDialog(printer, parent), pageCount_(pageCount)
{
    setOption(QAbstractPrintDialog::PrintPageRange, true);
    setMinMax(1, pageCount > 0 ? pageCount : 9999);
}

void ReportPrintDialog::accept()
{
    auto* pagesButton = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    auto* pagesField = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
    auto* allButton = findChild<QRadioButton*>(QStringLiteral("printAll"));
    auto* pageSet = findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
    const bool pageList = pagesButton && pagesField && allButton && pagesButton->isEnabled() && pagesButton->isChecked();

    std::optional<QPageRanges> pages;
    if (pageList) {
        pages = parsePageList(pagesField->text());
        if (!pages) {
            messageBoxes().warning(this, QStringLiteral("\"%1\" não é uma lista de páginas. Use números e intervalos "
                                                        "separados por vírgula, por exemplo 1-3,5.")
                                             .arg(pagesField->text()));
            pagesField->setFocus();
            return;
        }
        if (pageCount_ > 0 && pages->lastPage() > pageCount_) {
            messageBoxes().warning(this, QStringLiteral("O relatório tem %1 página(s): a página %2 não existe.")
                                             .arg(pageCount_)
                                             .arg(pages->lastPage()));
            pagesField->setFocus();
            return;
        }
        // Qt closes as for every page; the list goes on the printer below.
        allButton->setChecked(true);
    }
    QPrintDialog::accept();
    if (result() != QDialog::Accepted) {
        if (pageList)
            pagesButton->setChecked(true);
        return;
    }
    if (pages) {
        printer()->setPrintRange(QPrinter::PageRange);
        printer()->setPageRanges(*pages);
    }
    // Qt swaps odd and even for a range starting on an even page (it counts
    // the job's own pages); the printing counts the report's.
    if (pageSet && pageSet->isEnabled())
        setPrintJobOption(*printer(), QStringLiteral("page-set"), pageSetName(pageSet->currentData()));
}

bool QtPrintDialog::execute(QWidget* parent, QPrinter& printer, int pageCount)
{
    ReportPrintDialog dialog(&printer, pageCount, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kavro::ui

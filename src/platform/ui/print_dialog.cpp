#include "platform/ui/print_dialog.h"

#include <QDialog>
#include <QPrintDialog>

namespace kavro::ui {

bool QtPrintDialog::execute(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kavro::ui

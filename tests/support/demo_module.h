#pragma once

// The module opened on a demo database built in a test's folder, as the
// suite's host opens it, and a print dialog that confirms into a PDF file:
// the set-up the dialog, export and print tests share.

#include "host/lifecycle.h"
#include "platform/ui/print_dialog.h"
#include "tools/demo_db/demo_db.h"

#include <QByteArray>
#include <QPrinter>
#include <QString>
#include <utility>

namespace testsupport {

// Builds the demo database at `db` and opens the module on it with the demo
// login; throws what building or opening throws.
inline void openModuleOnDemoDatabase(const QString& db, const QString& rolePassword)
{
    kavro::tools::DemoDbOptions options;
    options.path = db;
    options.rolePassword = rolePassword;
    kavro::tools::buildDemoDatabase(options);
    kavro::host::startModule();
    const QByteArray block = "SERVER NAME=sqlite:" + db.toLocal8Bit()
                             + "\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=x\r\nDEFAULT COMPANY="
                             + QByteArray::number(kavro::tools::DemoFilter::company) + "\r\n";
    kavro::host::syncConnection(block.constData());
}

// A print dialog that confirms and prints to a PDF file.
class PdfPrintDialog final : public kavro::ui::PrintDialog {
public:
    explicit PdfPrintDialog(QString path) : path_(std::move(path)) {}
    using kavro::ui::PrintDialog::execute;
    bool execute(QWidget*, QPrinter& printer, int) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        return true;
    }

private:
    QString path_;
};

} // namespace testsupport

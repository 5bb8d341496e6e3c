#include "reports/pre_embarque/ex_rcontrole_pre_embarque_v2.h"

#include "forms/global_form7.h"
#include "host/module_parts.h"
#include "platform/data/data_error.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "reports/pre_embarque/tf_rcontrole_pre_embarque_v2.h"
#include "session/global_library.h"

#include <memory>

namespace kavro::pre_embarque {

QPointer<TF_RControlePreEmbarqueV2> F_RControlePreEmbarqueV2;

namespace {

constexpr qint64 kToleranciaMs = 3 * 60 * 60 * 1000; // 0.125 day

class RelogiosReais final : public Relogios {
public:
    QDateTime Servidor() override { return session::GetDataHoraServidor(); }
    QDateTime Local() override { return QDateTime::currentDateTime(); }
};

Relogios*& relogiosInstalados()
{
    static Relogios* installed = nullptr;
    return installed;
}

// The same date and time of day on one time line, so only the wall clocks are
// compared (the server's reading carries no time zone).
QDateTime relogioDeParede(const QDateTime& t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

data::Connection* conexaoPrincipal()
{
    if (!session::Global_Library || !session::Global_Library->DBXConnection)
        throw data::DataError(QStringLiteral("the module has been released (LibExit) or did not start"));
    return session::Global_Library->DBXConnection;
}

// The export is the report dialog's way in from the host library.
const bool registrado = [] {
    host::setReportOpener([](bool modal) { Ex_F_RControlePreEmbarqueV2(0, modal ? 1 : 0); });
    return true;
}();

} // namespace

Relogios& relogios()
{
    static RelogiosReais reais;
    Relogios* installed = relogiosInstalados();
    return installed ? *installed : reais;
}

void setRelogios(Relogios* clocks)
{
    relogiosInstalados() = clocks;
}

bool relogiosDivergem(const QDateTime& servidor, const QDateTime& local)
{
    const qint64 diferenca = relogioDeParede(local).msecsTo(relogioDeParede(servidor));
    return diferenca > kToleranciaMs || diferenca < -kToleranciaMs;
}

void Ex_F_RControlePreEmbarqueV2(int, int modal)
{
    (void)registrado;
    const bool isModal = (static_cast<unsigned>(modal) & 0xFFu) != 0;
    std::unique_ptr<TF_RControlePreEmbarqueV2> form(
        forms::CreateForm<TF_RControlePreEmbarqueV2>(ui::applicationWindow(), conexaoPrincipal()));
    F_RControlePreEmbarqueV2 = form.get();

    const QDateTime servidor = relogios().Servidor();
    const QDateTime local = relogios().Local();

    if (isModal) {
        if (relogiosDivergem(servidor, local)) {
            ui::messageBoxes().warning(nullptr, kRelogioDivergente);
        } else {
            form->PrepareShow();
            form->exec();
        }
        return; // the dialog is freed here, in both cases
    }
    form->PrepareShow();
    // Closed by the user, a non-modal dialog is not used again: it goes then.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Its queries run on the session module's connection: it cannot outlive LibExit.
    QObject::connect(session::Global_Library, &QObject::destroyed, form.get(), [f = form.get()] {
        f->hide();
        f->deleteLater();
    });
    form->show();
    form.release();
}

} // namespace kavro::pre_embarque

#pragma once

#include <QDateTime>
#include <QPointer>

namespace kavro::pre_embarque {

class TF_RControlePreEmbarqueV2;

// The two clocks compared before the dialog is shown modally. The real ones
// read the database server (GetDataHoraServidor on the session's main
// connection) and this computer; tests install their own.
class Relogios {
public:
    virtual ~Relogios() = default;
    virtual QDateTime Servidor() = 0;
    virtual QDateTime Local() = 0;
};

// The clocks in force; setRelogios(nullptr) restores the real ones (not owned).
Relogios& relogios();
void setRelogios(Relogios* clocks);

// True when the two readings, taken as wall-clock date-times, are more than
// 0.125 day (three hours) apart either way; exactly three hours still agree.
bool relogiosDivergem(const QDateTime& servidor, const QDateTime& local);

// The newest report dialog the export created (nothing else reads it).
extern QPointer<TF_RControlePreEmbarqueV2> F_RControlePreEmbarqueV2;

// The warning shown instead of a modal dialog when the clocks disagree.
inline const QString kRelogioDivergente =
    QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// The body of the host's export: creates a report dialog owned by the module's
// application window, reads both clocks, and for a nonzero low byte of modal
// either warns about the clocks or shows the dialog modally, freeing it after
// both; a zero low byte shows it non-modally without comparing the clocks.
// Errors of the clock query or of the show handler leave the call.
void Ex_F_RControlePreEmbarqueV2(int reservado, int modal);

} // namespace kavro::pre_embarque

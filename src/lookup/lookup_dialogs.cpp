/*
 * Creates and frees the two process-wide lookup dialogs that the header declares. Creating keeps
 * any dialog that already exists, and freeing clears each reference before deleting.
 */
#include "lookup/lookup_dialogs.h"

#include "lookup/pesquisa_global7.h"
#include "lookup/pesquisa_global7_report.h"

namespace kavro::lookup {

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

void createLookupDialogs(QWidget* owner, data::Connection* connection)
{
    if (!F_PesquisaGlobal7)
        F_PesquisaGlobal7 = new TF_PesquisaGlobal7(connection, owner);
    if (!F_PesquisaGlobal7Report)
        F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(connection, owner);
}

void freeLookupDialogs()
{
    // The global is cleared before the delete, so anything reached while the dialog is destroyed
    // already finds no dialog behind the reference.
    TF_PesquisaGlobal7* single = F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete single;
    TF_PesquisaGlobal7Report* multi = F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
    delete multi;
}

} // namespace kavro::lookup

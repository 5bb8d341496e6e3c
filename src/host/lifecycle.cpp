/*
 * Manages the module's lifetime around the single session pointer Global_Library. startModule
 * builds it at load, the connection and company calls reach it through sessionModule, and
 * exitModule and stopModule take it down. Once exitModule has run, those calls throw DataError
 * instead of using freed objects.
 */
#include "host/lifecycle.h"

#include "host/connection_block.h"
#include "host/module_parts.h"
#include "integration/mapa_dados_para_json.h"
#include "lookup/lookup_dialogs.h"
#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/param_list.h"
#include "platform/ui/application.h"
#include "session/format_settings.h"
#include "session/global_library.h"

#include <stdexcept>

namespace kavro::host {
namespace {

session::TGlobal_Library& sessionModule()
{
    // A failed start-up and a released module look the same here: the pointer is null in both
    // cases.
    if (!session::Global_Library)
        throw data::DataError(QStringLiteral("the module has been released (LibExit) or did not start"));
    return *session::Global_Library;
}

} // namespace

void startModule()
{
    // A second start-up while the session module exists changes nothing.
    if (session::Global_Library)
        return;
    // The field maps are built before the application check, so a failed check leaves the maps in
    // place but no session module.
    integration::CriarMapeamentos();
    if (!ui::ensureApplication())
        throw std::runtime_error("the host's Qt application object is not a QApplication: "
                                 "the module's dialogs cannot be created");
    session::Global_Library = new session::TGlobal_Library;
    // The lookup dialogs take the module's connection, so they can only be made once the module
    // exists.
    lookup::createLookupDialogs(ui::applicationWindow(), session::Global_Library->DBXConnection);
    session::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

void syncConnection(const char* dados)
{
    session::TGlobal_Library& module = sessionModule();
    ui::applicationWindow();
    const data::ParamList block(connectionBlockLines(dados));
    applyConnectionBlock(block, module.DBXConnection->params());
    module.DBXConnection->open();
}

void setCompany(double codigoEmpresa)
{
    sessionModule().SetEmpresa(codigoEmpresa);
}

void exitModule()
{
    lookup::freeLookupDialogs();
    session::TGlobal_Library* module = session::Global_Library;
    session::Global_Library = nullptr;
    delete module;
}

void stopModule()
{
    // The session module and dialogs go before the field maps and the application object they may
    // use.
    exitModule();
    integration::LiberarMapeamentos();
    ui::releaseApplication();
}

} // namespace kavro::host

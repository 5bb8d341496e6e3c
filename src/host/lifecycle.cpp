#include "host/lifecycle.h"

#include "host/connection_block.h"
#include "host/module_parts.h"
#include "integration/mapa_dados_para_json.h"
#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/param_list.h"
#include "platform/ui/application.h"
#include "session/format_settings.h"
#include "session/global_library.h"

namespace kavro::host {
namespace {

session::TGlobal_Library& sessionModule()
{
    if (!session::Global_Library)
        throw data::DataError(QStringLiteral("the module has been released (LibExit) or did not start"));
    return *session::Global_Library;
}

} // namespace

void startModule()
{
    if (moduleStarted())
        return;
    integration::CriarMapeamentos();
    ui::ensureApplication();
    session::Global_Library = new session::TGlobal_Library;
    setModuleStarted(true);
    createLookupDialogs();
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
    releaseLookupDialogs();
    session::TGlobal_Library* module = session::Global_Library;
    session::Global_Library = nullptr;
    delete module;
}

void stopModule()
{
    exitModule();
    setModuleStarted(false);
    integration::LiberarMapeamentos();
    ui::releaseApplication();
}

} // namespace kavro::host

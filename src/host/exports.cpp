#include "host/exports.h"

#include "host/lifecycle.h"
#include "host/module_parts.h"

#include <cstdio>
#include <exception>

namespace {

// A C++ exception must not unwind into a C or Pascal host: the error is reported on
// standard error and the export returns.
template <typename Body>
void atBoundary(const char* exportName, Body&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavro_r213: %s: %s\n", exportName, e.what());
    } catch (...) {
        std::fprintf(stderr, "kavro_r213: %s: unknown error\n", exportName);
    }
    std::fflush(stderr);
}

} // namespace

extern "C" {

KAVRO_R213_API void KAVRO_REGCALL DBSyncXE(int, int, const char* dados)
{
    atBoundary("DBSyncXE", [dados] { kavro::host::syncConnection(dados); });
}

KAVRO_R213_API void KAVRO_REGCALL SetEmpresa(double codigo_empresa)
{
    atBoundary("SetEmpresa", [codigo_empresa] { kavro::host::setCompany(codigo_empresa); });
}

KAVRO_R213_API void KAVRO_REGCALL Ex_F_RControlePreEmbarqueV2(int, int modal)
{
    const bool isModal = kavro::host::isModalFlag(modal);
    atBoundary("Ex_F_RControlePreEmbarqueV2", [isModal] { kavro::host::openReport(isModal); });
}

KAVRO_R213_API void KAVRO_REGCALL LibExit(void)
{
    atBoundary("LibExit", [] { kavro::host::exitModule(); });
}

} // extern "C"

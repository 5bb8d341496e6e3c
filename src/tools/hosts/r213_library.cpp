/*
 * Holds libkavro_r213.so through QLibrary and resolves its four exports on an all-or-nothing
 * basis: load fails and unloads the library if any export is missing. Each forwarding method does
 * nothing while its export is unresolved. LibExit reaches the library at most once per successful
 * load, and unload calls it before unmapping the library. defaultPath picks the file in this
 * order: environment variable, a copy beside the executable, the build's library, then the
 * installed module.
 */
#include "r213_library.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

template <typename Fn>
Fn resolveExport(QLibrary& lib, const char* name)
{
    // QLibrary::resolve returns a generic function pointer, or null when the symbol is absent; the
    // cast gives it the export's real signature.
    return reinterpret_cast<Fn>(lib.resolve(name));
}

} // namespace

QString R213Library::defaultPath()
{
    // An empty variable counts as unset.
    const QString fromEnv = qEnvironmentVariable("KAVRO_R213_LIBRARY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString besideTool = QCoreApplication::applicationDirPath() + QStringLiteral("/libkavro_r213.so");
    if (QFileInfo::exists(besideTool))
        return besideTool;
    // A host built with the module uses that build's library; otherwise the one
    // the package installed where hosts look for modules.
    if (QFileInfo::exists(QStringLiteral(KAVRO_R213_BUILT_LIBRARY)))
        return QStringLiteral(KAVRO_R213_BUILT_LIBRARY);
    return QStringLiteral(KAVRO_R213_INSTALLED_LIBRARY);
}

bool R213Library::load(const QString& path)
{
    m_lib.setFileName(path);
    if (!m_lib.load()) {
        m_error = m_lib.errorString();
        return false;
    }
    m_DBSyncXE = resolveExport<kavro_DBSyncXE_fn>(m_lib, "DBSyncXE");
    m_SetEmpresa = resolveExport<kavro_SetEmpresa_fn>(m_lib, "SetEmpresa");
    m_Ex_F = resolveExport<kavro_Ex_F_RControlePreEmbarqueV2_fn>(m_lib, "Ex_F_RControlePreEmbarqueV2");
    m_LibExit = resolveExport<kavro_LibExit_fn>(m_lib, "LibExit");
    // All four exports must be present. Clearing m_LibExit makes loaded() report false after a
    // partial load.
    if (!m_DBSyncXE || !m_SetEmpresa || !m_Ex_F || !m_LibExit) {
        m_error = QStringLiteral("%1 lacks one of the four exports").arg(path);
        m_lib.unload();
        m_LibExit = nullptr;
        return false;
    }
    // Re-arms LibExit for this load, so each load and unload pair calls it once.
    m_exited = false;
    return true;
}

void R213Library::unload()
{
    if (!m_lib.isLoaded())
        return;
    // LibExit has to run while the library is still mapped, so it comes before m_lib.unload();
    // clearing m_LibExit afterwards turns later LibExit calls into no-ops.
    LibExit();
    m_lib.unload();
    m_LibExit = nullptr;
}

void R213Library::DBSyncXE(const QByteArray& latin1Block)
{
    if (m_DBSyncXE)
        m_DBSyncXE(0, 0, latin1Block.constData());
}

void R213Library::SetEmpresa(double empresa)
{
    if (m_SetEmpresa)
        m_SetEmpresa(empresa);
}

void R213Library::Ex_F_RControlePreEmbarqueV2(bool modal)
{
    if (m_Ex_F)
        m_Ex_F(0, modal ? 1 : 0);
}

void R213Library::LibExit()
{
    // m_exited is set before the call, so a nested or later call, such as the one from unload
    // after closeEvent, never reaches the library twice.
    if (m_LibExit && !m_exited) {
        m_exited = true;
        m_LibExit();
    }
}

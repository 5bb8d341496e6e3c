#pragma once

// Start-up, the exports' work and shut-down of the module, behind the C entry points.
namespace kavro::host {

// Load-time start-up: field maps, application object, session module (second connection
// disconnected, main one closed), lookup dialogs, short date format "dd/mm/yyyy".
void startModule();

// DBSyncXE: connection parameters from the host's text block, then open the connection.
void syncConnection(const char* dados);

// The modal flag of Ex_F_RControlePreEmbarqueV2: only its low byte counts.
constexpr bool isModalFlag(int modal) { return (static_cast<unsigned>(modal) & 0xFFu) != 0; }

// SetEmpresa on the session module's main connection.
void setCompany(double codigoEmpresa);

// LibExit: lookup dialogs, then the session module; each reference cleared before its
// object is freed, so a second call frees nothing.
void exitModule();

// Unload: whatever LibExit left, the field maps, and the application object if the
// module created it.
void stopModule();

} // namespace kavro::host

#pragma once

#include <QString>

namespace kavro::session {

// The module's two secrets: the database role password and the offline (PDV) account
// password. They come from the environment (KAVRO_ROLE_PASSWORD, KAVRO_PDV_PASSWORD) or,
// when a variable is unset or empty, from the settings file (keys Database/RolePassword
// and Database/PdvPassword). Neither is ever compiled in, logged or put in an error text.

// $KAVRO_SETTINGS, else $XDG_CONFIG_HOME/kavro/r213.ini ($HOME/.config when unset).
QString settingsFilePath();

// Empty when configured nowhere.
QString rolePassword();
QString pdvPassword();

// Whether the PDF files the module writes from its dialog (the preview's
// "Salva PDF", printing to a file) are archival, PDF/A-1b: KAVRO_ARCHIVAL_PDF
// or the settings file's Report/ArchivalPdf, "true" or "false" (also 1/0,
// yes/no, on/off, sim/não); false when set nowhere. Throws std::runtime_error
// naming the setting when it holds anything else.
bool archivalPdf();

} // namespace kavro::session

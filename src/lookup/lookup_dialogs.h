#pragma once

class QWidget;

namespace kavro::data {
class Connection;
}

namespace kavro::lookup {

class TF_PesquisaGlobal7;
class TF_PesquisaGlobal7Report;

// The module's two lookup dialogs: created hidden at library start-up, reused
// by every lookup, freed by LibExit. Null before creation and after freeing.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

// Creates both dialogs, in that order, hidden, owned by owner (the module's
// application window) and running their lookups on connection (the session's
// main connection). Dialogs that already exist are kept.
void createLookupDialogs(QWidget* owner, data::Connection* connection);

// Clears each reference, then frees its dialog; a second call frees nothing.
void freeLookupDialogs();

} // namespace kavro::lookup

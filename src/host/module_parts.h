#pragma once

#include <functional>

// Parts of the module that live in other folders plug into the library's start-up,
// its exports and LibExit here, so the host does not depend on them.
namespace kavro::host {

// Opens the R213 report dialog, modal or not (set by the report dialog's unit).
using ReportOpener = std::function<void(bool modal)>;
void setReportOpener(ReportOpener opener);
// Runs the registered opener; throws std::runtime_error when none is registered.
void openReport(bool modal);

// Creation (at start-up) and release (in LibExit, before the session module) of the
// lookup dialogs. Registering while the module is already started creates them at once.
struct LookupDialogHooks {
    std::function<void()> create;
    std::function<void()> release;
};
void setLookupDialogHooks(LookupDialogHooks hooks);

// Used by the library's start-up and LibExit.
void createLookupDialogs();
void releaseLookupDialogs();
void setModuleStarted(bool started);
bool moduleStarted();

} // namespace kavro::host

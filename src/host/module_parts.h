#pragma once

#include <functional>

// The report dialog plugs into the export Ex_F_RControlePreEmbarqueV2 here, so the host
// does not depend on it. Its unit registers the opener from a static initialiser and adds
// its library target to the global property KAVRO_R213_PARTS, which links it whole into
// libkavro_r213.so (so the initialiser runs when the library loads).
namespace kavro::host {

// Opens the R213 report dialog, modal or not (set by the report dialog's unit).
using ReportOpener = std::function<void(bool modal)>;
void setReportOpener(ReportOpener opener);
// Runs the registered opener; throws std::runtime_error when none is registered.
void openReport(bool modal);

} // namespace kavro::host

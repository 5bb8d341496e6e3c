#include "host/module_parts.h"

#include <stdexcept>
#include <utility>

namespace kavro::host {
namespace {

// Function-local state: registrations may run from static initialisers in any order.
struct Parts {
    ReportOpener opener;
};

Parts& parts()
{
    static Parts p;
    return p;
}

} // namespace

void setReportOpener(ReportOpener opener) { parts().opener = std::move(opener); }

void openReport(bool modal)
{
    if (!parts().opener)
        throw std::runtime_error("the R213 report dialog is not part of this build");
    parts().opener(modal);
}

} // namespace kavro::host

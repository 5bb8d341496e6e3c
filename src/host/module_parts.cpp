#include "host/module_parts.h"

#include <stdexcept>
#include <utility>

namespace kavro::host {
namespace {

// Function-local state: registrations may run from static initialisers in any order.
struct Parts {
    ReportOpener opener;
    LookupDialogHooks lookup;
    bool started = false;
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

void setLookupDialogHooks(LookupDialogHooks hooks)
{
    parts().lookup = std::move(hooks);
    if (parts().started && parts().lookup.create)
        parts().lookup.create();
}

void createLookupDialogs()
{
    if (parts().lookup.create)
        parts().lookup.create();
}

void releaseLookupDialogs()
{
    if (parts().lookup.release)
        parts().lookup.release();
}

void setModuleStarted(bool started) { parts().started = started; }
bool moduleStarted() { return parts().started; }

} // namespace kavro::host

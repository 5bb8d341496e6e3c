/*
 * Throws SilentAbort, which guarded() swallows without any message.
 */
#include "platform/ui/silent_abort.h"

namespace kavro::ui {

void abortSilently()
{
    throw SilentAbort();
}

} // namespace kavro::ui

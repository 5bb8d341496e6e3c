// The embedded engine's translation of any text: the front end refuses it with
// an Oracle error, or every SQLite statement printed from its tree prepares.
#include "front_end_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kavro::fuzz::throughFrontEnd(data, size);
    return 0;
}

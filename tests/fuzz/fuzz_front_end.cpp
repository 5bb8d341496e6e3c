// The Oracle front end on any text: parse, analysis and printing never crash
// or hang; an accepted statement prints SQL SQLite prepares.
#include "front_end_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kavro::fuzz::throughFrontEnd(data, size);
    return 0;
}

// Load-time start-up and unload of libkavro_r213.so. This object is linked after every
// other part of the library so that their static initialisers have run before start-up
// (and its unload step runs before their static destructors).
#include "host/lifecycle.h"

#include <cstdio>
#include <exception>

namespace {

template <typename Body>
void reportingErrors(const char* step, Body&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavro_r213: %s: %s\n", step, e.what());
    } catch (...) {
        std::fprintf(stderr, "kavro_r213: %s: unknown error\n", step);
    }
}

__attribute__((constructor)) void kavroR213Load()
{
    reportingErrors("start-up", [] { kavro::host::startModule(); });
}

__attribute__((destructor)) void kavroR213Unload()
{
    reportingErrors("unload", [] { kavro::host::stopModule(); });
}

} // namespace

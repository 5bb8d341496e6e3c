#pragma once
// Small helpers shared by the fuzz targets: the libFuzzer entry points and a
// failure that stops the run with the input that broke an invariant.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace kavro::fuzz {

// An invariant broken: abort so that libFuzzer (or the replay) keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

} // namespace kavro::fuzz

#pragma once
// A NUMBER as bytes that sort as the numbers do: for an engine that orders,
// groups or removes duplicates by comparing bytes (memcmp, then length),
// where a double would keep only 15 of a NUMBER's digits.

#include "platform/data/oracle/lib/number.h"

#include <cstddef>

namespace kavro::oracle {

// At most kMaxOrderKey bytes; two keys are equal exactly when the numbers are.
inline constexpr std::size_t kMaxOrderKey = 52;
std::size_t orderKey(const Number& n, unsigned char* out);

} // namespace kavro::oracle

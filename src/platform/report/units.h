#pragma once

namespace kavro::report {

// Designs store millimetres; run-time positions are given in the report's
// units, inches. Conversions kept in one place so every setter agrees.
constexpr double kMmPerInch = 25.4;
constexpr double kMmPerPoint = 25.4 / 72.0;

constexpr double inchesToMm(double inches) { return inches * kMmPerInch; }
constexpr double mmToInches(double mm) { return mm / kMmPerInch; }
constexpr double pointsToMm(double pt) { return pt * kMmPerPoint; }

} // namespace kavro::report

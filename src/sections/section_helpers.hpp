#pragma once
// Classify and measure section type codes.

#include <string>
#include <vector>

#include "geometry/vector.hpp"

namespace structifc {

/// True for the tapered types: 21 <= kind <= 23, 30, 50, 51.
bool IsTaper(double kind);

/// The vertical extent used to drop a beam's axis from its top to mid-height.
/// IndexError / ValueError for a missing or non-numeric field.
double getHeightOfSect(double kind, const std::vector<std::string>& paras);

/// v corrected for a tapered section whose height differs at its two ends: v plus
/// (0, 0, (h1 - h2) / 2); v itself is unchanged.
Vector reviseDirection(const Vector& v, double kind, const std::vector<std::string>& paras);

}  // namespace structifc

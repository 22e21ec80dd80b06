#pragma once
// What a length, thickness or depth written into IFC must be.

#include <cmath>
#include <limits>

namespace structifc {

/// Above zero, finite and a normal real: other readers cannot parse a subnormal one, and a
/// size that small is no size at all.
inline bool positiveMeasure(double d) {
  return d >= std::numeric_limits<double>::min() && std::isfinite(d);
}

}  // namespace structifc

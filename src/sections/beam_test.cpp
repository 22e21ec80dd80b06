#include "sections/beam_test.hpp"

#include <cmath>

#include "core/fields.hpp"

namespace structifc::Beam {

bool isHorizontal(const Record& beam) {
  // Both tops lie at the storey height plus the two offsets of their end.
  constexpr double kLevelTol = 1e-6;
  const Fields f(beam, "beam");
  const double z1 = f.number(12, "HDiff1") + f.number(14, "ZDiff1");
  const double z2 = f.number(13, "HDiff2") + f.number(15, "ZDiff2");
  return std::abs(z1 - z2) <= kLevelTol;
}

}  // namespace structifc::Beam

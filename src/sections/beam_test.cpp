#include "sections/beam_test.hpp"

#include <cmath>

#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc::Beam {

bool isHorizontal(double top1, double top2) {
  constexpr double kLevelTol = 1e-6;
  return std::abs(top1 - top2) <= kLevelTol;
}

bool isHorizontal(const Record& beam) {
  // Both tops lie at the storey height plus the two offsets of their end.
  constexpr const RecordTable& T = tables::beam;
  const Fields f(beam, T);
  const double z1 = f.number(T["hDiff1"]) + f.number(T["zDiff1"]);
  const double z2 = f.number(T["hDiff2"]) + f.number(T["zDiff2"]);
  return isHorizontal(z1, z2);
}

}  // namespace structifc::Beam

#include "members/slabs/slab_thickness.hpp"

#include "core/fields.hpp"

namespace structifc {

namespace {
constexpr double kFloorDefault = 9999.0;
constexpr double kNoThickness = 0.0;
constexpr int kVirtualThickness = 10;
}  // namespace

Value getSlabThick(const Record& slab, const Value& flr_tk) {
  const Fields f(slab, "slab", 6);
  const double code = f.number(4, "thickness code");
  if (code == kFloorDefault) return flr_tk;
  if (code == kNoThickness) return Value(kVirtualThickness);
  return f.at(4, "thickness code");
}

}  // namespace structifc

/*
 * Picks the thickness a slab is built with from its code; both getSlabThick overloads end in
 * slabThickness, so decoded panels and raw records follow the same rule.
 */
#include "members/slabs/slab_thickness.hpp"

#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {

namespace {
constexpr double kFloorDefault = 9999.0;
constexpr double kNoThickness = 0.0;
constexpr int kVirtualThickness = 10;
}  // namespace

Value slabThickness(double code, const Value& written, const Value& flr_tk) {
  // The match is exact: a code of 9998.5 falls through and is returned as written.
  if (code == kFloorDefault) return flr_tk;
  if (code == kNoThickness) return Value(kVirtualThickness);
  return written;
}

Value getSlabThick(const SlabRecord& slab, const Value& flr_tk) {
  return slabThickness(slab.thicknessCode, slab.thicknessText, flr_tk);
}

Value getSlabThick(const Record& slab, const Value& flr_tk) {
  constexpr const FieldSpec& code = tables::slab["thicknessCode"];
  const Fields f(slab, tables::slab);
  return slabThickness(f.number(code), f.at(code), flr_tk);
}

}  // namespace structifc

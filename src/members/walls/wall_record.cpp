#include "members/walls/wall_record.hpp"

#include <cstdint>

#include "core/errors.hpp"
#include "core/measure.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

// zDiff + hDiff + flr_height - hDiffB, left to right: integer arithmetic while every term is
// an integer (and nothing overflows), real arithmetic otherwise.
Value heightAbove(const Value& zDiff, const Value& hDiff, const Value& floor, const Value& base) {
  if (zDiff.is_int() && hDiff.is_int() && floor.is_int() && base.is_int()) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(zDiff.as_int(), hDiff.as_int(), &sum) &&
        !__builtin_add_overflow(sum, floor.as_int(), &sum) &&
        !__builtin_sub_overflow(sum, base.as_int(), &sum))
      return Value(sum);
  }
  return Value(zDiff.as_real() + hDiff.as_real() + floor.as_real() - base.as_real());
}

// The field as written, once it is known to be a number.
const Value& numberField(const Fields& f, const FieldSpec& spec) {
  f.number(spec);
  return f.record()[spec.index];
}

}  // namespace

WallPlan readWallPlan(const Fields& f) {
  return WallPlan{
      .id = f.at(tables::wall["id"]),
      .ecc = f.number(tables::wall["eccentricity"]),
      .joint1 = f.at(tables::wall["joint1"]),
      .joint2 = f.at(tables::wall["joint2"]),
      .x1 = f.number(tables::wall["x1"]),
      .y1 = f.number(tables::wall["y1"]),
      .x2 = f.number(tables::wall["x2"]),
      .y2 = f.number(tables::wall["y2"]),
      .width = f.number(tables::wall["width"]),
  };
}

WallRecord decodeWall(const Record& wall) {
  const Fields f(wall, tables::wall);
  constexpr const FieldSpec& width = tables::wall["width"];
  WallRecord w{.plan = readWallPlan(f)};
  if (!(w.plan.width > 0.0)) f.fail<ValueError>(width, text(f.at(width)) + " is not positive");
  w.width = f.at(width);
  w.hDiff1 = numberField(f, tables::wall["hDiff1"]);
  w.hDiff2 = numberField(f, tables::wall["hDiff2"]);
  w.hDiffB = numberField(f, tables::wall["hDiffB"]);
  w.zDiff1 = numberField(f, tables::wall["zDiff1"]);
  w.zDiff2 = numberField(f, tables::wall["zDiff2"]);
  w.base = w.hDiffB.as_real();
  w.arc = f.number(tables::wall["arcFlag"]) < 0.0;
  if (w.arc) {
    w.x0 = f.number(tables::wall["x0"]);
    w.y0 = f.number(tables::wall["y0"]);
  }
  return w;
}

WallHeights wallHeights(const WallRecord& wall, const FloorRecord& floor) {
  const Value h1 = heightAbove(wall.zDiff1, wall.hDiff1, floor.height, wall.hDiffB);
  const Value h2 = heightAbove(wall.zDiff2, wall.hDiff2, floor.height, wall.hDiffB);
  WallHeights out{h1.as_real(), h2.as_real(), {}};
  out.height = out.height2 > out.height1 ? h2 : h1;
  // A top below the base at either end would make the clipping plane cut the wall inside out.
  if (!positiveMeasure(out.height1) || !positiveMeasure(out.height2))
    throw GeometryError("its top lies " + text(h1) + " above its base at end 1 and " + text(h2) +
                        " at end 2; a wall needs height at both ends");
  return out;
}

}  // namespace structifc

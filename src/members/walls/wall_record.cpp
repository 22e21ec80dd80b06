#include "members/walls/wall_record.hpp"

#include <cstdint>

#include "core/errors.hpp"
#include "sections/sect.hpp"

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

}  // namespace

WallHeights readWallHeights(const Fields& wall, const Record& stdFlr) {
  const Fields floor(stdFlr, "standard floor", 0);
  // Read as numbers first so that a bad field is reported before any arithmetic.
  floor.number(1, "floor height");
  for (const auto& [i, name] : {std::pair<std::size_t, const char*>{13, "hDiff1"},
                                {14, "hDiff2"},
                                {15, "hDiffB"},
                                {16, "zDiff1"},
                                {17, "zDiff2"}})
    wall.number(i, name);
  const Value& flr = floor.at(1, "floor height");
  const Value& base = wall.at(15, "hDiffB");
  const Value h1 = heightAbove(wall.at(16, "zDiff1"), wall.at(13, "hDiff1"), flr, base);
  const Value h2 = heightAbove(wall.at(17, "zDiff2"), wall.at(14, "hDiff2"), flr, base);
  WallHeights out{h1.as_real(), h2.as_real(), {}};
  out.height = out.height2 > out.height1 ? h2 : h1;
  if (!(out.height.as_real() > 0.0))
    throw GeometryError(wall.label() + ": its top lies " + text(h1) +
                        " above its base at end 1 and " + text(h2) +
                        " at end 2; a wall needs some height");
  return out;
}

double positiveField(const Fields& record, std::size_t i, std::string_view name) {
  const double d = record.number(i, name);
  if (!(d > 0.0))
    throw ValueError(record.where(i, name) + ": " + text(record.at(i, name)) + " is not positive");
  return d;
}

ifc::Entity rectangleProfile(ifc::File& file, const Value& x, const Value& y,
                             const std::string& owner) {
  const std::string shape = "1," + text(x) + "," + text(y);
  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(file, 1, shape);
  if (profiles.empty())
    throw GeometryError(owner + ": the section catalogue has no rectangle \"" + shape + "\"");
  return profiles.front();
}

}  // namespace structifc

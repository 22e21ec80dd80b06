#pragma once
// The parts of a wall record that wall creation and wall openings share.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/fields.hpp"
#include "core/value.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Heights of a wall from its bottom to its top at each end. `height` is the larger of the
/// two, kept as an integer when every term of it is one, so that section strings show it as
/// the model gives it (2950, not 2950.0).
struct WallHeights {
  double height1 = 0.0;
  double height2 = 0.0;
  Value height;
};

/// Reads the top offsets (13, 14, 16, 17), the base elevation (15) and the floor height
/// (stdFlr[1]). TypeError / IndexError name the record and field at fault; GeometryError
/// when the top lies nowhere above the base.
WallHeights readWallHeights(const Fields& wall, const Record& stdFlr);

/// A dimension field that must be above zero (a thickness, a width); ValueError naming the
/// record, the field and the value otherwise.
double positiveField(const Fields& record, std::size_t i, std::string_view name);

/// The centred rectangle of the catalogue, `x` along the profile's x axis and `y` along its
/// y axis, asked for as "1,x,y" with both in their text form. Throws GeometryError naming
/// `owner` when the catalogue has no rectangle.
ifc::Entity rectangleProfile(ifc::File& file, const Value& x, const Value& y,
                             const std::string& owner);

}  // namespace structifc

#pragma once
// The rectangular section of a wall body or a wall opening.

#include "core/value.hpp"
#include "ifc/entity.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// The centred rectangle of the catalogue, `x` along the profile's x axis and `y` along its
/// y axis, asked for as "1,x,y" with both in their text form. Throws GeometryError
/// (unlabelled: the caller names the member) when the catalogue has no rectangle.
ifc::Entity rectangleProfile(ifc::File& file, const Value& x, const Value& y);

}  // namespace structifc

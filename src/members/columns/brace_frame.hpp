#pragma once
// Where a brace runs and how its section is turned about its own axis.

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "members/columns/brace_record.hpp"

namespace structifc {

struct BraceEnds {
  Vector start;           // end 1, eccentricity and height offset applied
  Vector end;             // end 2
  double rotation = 0.0;  // turn of the section about the axis, radians
};

/// The ends of a decoded brace: a height code of 1 stands for the storey height, any other
/// code is a height above the storey base; the two height offsets count only when the two
/// end references differ.
BraceEnds braceEnds(const BraceRecord& brace, const FloorRecord& floor);

/// The same from the positional records, decoded first, so that a short or malformed
/// record fails here before anything is created, named "brace 4".
BraceEnds braceEnds(const Record& brace, const Record& stdFlr);

/// Below this sine of the angle between a brace's axis and its turned reference axis, the
/// reference gives no usable section x axis (its part square to the axis is rounding
/// noise), so the global y axis is turned instead.
inline constexpr double kRefParallelSine = 1e-6;

/// The section's reference direction for a brace along `axis`, turned by `theta` radians
/// about it (right-hand rule): the global x axis turned, or for a brace (nearly) along x
/// the global y axis turned. Never parallel to `axis`; not in general square to it.
/// GeometryError for a zero axis.
Vector braceRefDirection(const Vector& axis, double theta);

}  // namespace structifc

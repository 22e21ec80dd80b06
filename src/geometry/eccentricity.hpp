#pragma once
// Plan geometry of eccentric members: a beam or wall whose real centre line runs beside the
// line between its two nodes. All work is in the horizontal plane (z = 0).

#include <string_view>
#include <utility>

#include "core/value.hpp"
#include "geometry/vector.hpp"

namespace structifc {

/// The crossing (px, py) of the line through (x1, y1), (x2, y2) with the line through
/// (x3, y3), (x4, y4). Throws ZeroDivisionError for parallel lines (determinant exactly 0);
/// nearly parallel lines give a far-away point.
std::pair<double, double> findIntersection(double x1, double y1, double x2, double y2, double x3,
                                           double y3, double x4, double y4);

/// The member's end points moved onto its real centre line, by its eccentricity (index 2,
/// positive to the left of end 1 -> end 2), both with z = 0. `type` "beam" reads the ends at
/// indices 5..8, any other word (walls pass "wall") at 6..9. Throws GeometryError naming the
/// member when its ends coincide, IndexError / TypeError for a short or malformed record.
std::pair<Vector, Vector> getCentLineOffset(const Record& element, std::string_view type);

/// The signed distance from the end of `target` at joint `jt` to the crossing of the two
/// shifted centre lines: negative when the crossing lies inside the target (pull the end
/// back), positive beyond it (push the end out). `jt` is the target's start joint (index 3
/// for "beam", 4 otherwise) or else taken to be its end joint. Both records have the layout
/// `type` selects. Throws ZeroDivisionError for parallel centre lines and GeometryError for a
/// member without direction, naming the target, the joint and the reference.
double reviseEcc(const Record& target, const Record& reference, const Value& jt,
                 std::string_view type);

}  // namespace structifc

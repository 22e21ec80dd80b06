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

/// A member's plan ends and its sideways shift (positive to the left of end 1 -> end 2).
struct PlanLine {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  double ecc = 0.0;
};

/// The ends of `line` moved onto its real centre line, both with z = 0. Throws GeometryError
/// when the ends coincide (the caller names the member).
std::pair<Vector, Vector> centLineOffset(const PlanLine& line);

/// The member's end points moved onto its real centre line, by its eccentricity, both with
/// z = 0. `type` "beam" reads the record as a beam, any other word (walls pass "wall") as a
/// wall. Throws GeometryError naming the member when its ends coincide, IndexError /
/// TypeError for a short or malformed record.
std::pair<Vector, Vector> getCentLineOffset(const Record& element, std::string_view type);

/// reviseEcc for centre lines already shifted (centLineOffset): `atStart` when the joint is
/// the target's end 1. Throws ZeroDivisionError for parallel lines; the caller names the
/// members and the joint.
double reviseEcc(const std::pair<Vector, Vector>& target,
                 const std::pair<Vector, Vector>& reference, bool atStart);

/// The signed distance from the end of `target` at joint `jt` to the crossing of the two
/// shifted centre lines: negative when the crossing lies inside the target (pull the end
/// back), positive beyond it (push the end out). `jt` is the target's joint1 or else taken to
/// be its joint2. Both records are of the kind `type` selects, as for getCentLineOffset. Throws
/// ZeroDivisionError for parallel centre lines and GeometryError for a member without direction,
/// labelled "wall 4: at joint A with wall 5: ...".
double reviseEcc(const Record& target, const Record& reference, const Value& jt,
                 std::string_view type);

}  // namespace structifc

#pragma once
// The boolean operands of a folded slab: a pocket sunk into the slab's top face over the
// drop region and an extension below the slab's underside carrying the sunk floor.

#include <span>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc/file.hpp"
#include "members/slabs/plan_polygon.hpp"

namespace structifc {

struct BooleanSolids {
  ifc::Entity cut;     // the pocket, to subtract from the slab body
  ifc::Entity union_;  // the extension, to unite with it (before the cut); null when the
                       // sunk floor ends within the slab
};

/// The pocket and the extension of a folded slab as IfcExtrudedAreaSolids in the slab's local
/// system (extruded from z = 0 to z = tk, the outline in the top face). `points` holds the
/// slab's first two outline points p0, p1 (local x from p0 toward p1, p0 on the local z
/// axis); empty when the local axes are the global plan axes. `flr_height` and `cc` do not
/// change the result. The extension (depth z_diff + tk_fd - tk) is left out, union_ null,
/// when that depth is not positive. Errors of readDropRegion and offsetEdges propagate,
/// naming `label` (none when it is empty); the pocket's entities all precede the extension's.
BooleanSolids createBooleanSolids(ifc::File& ifcfile, std::span<const Record> slabProps, double tk,
                                  double flr_height, double cc,
                                  const std::vector<Vector>& points = {},
                                  std::string_view label = "folded slab");

/// One extruded solid over the plan polygon `verts`, its base at local height z_diff and its
/// depth tk, the vertices taken relative to the reference points as createBooleanSolids
/// describes (the x axis turned by the plan direction of p1 - p0). The first point is not repeated
/// at the end of the outline.
ifc::Entity createSolid(ifc::File& ifcFile, const std::vector<PlanPoint>& verts, double z_diff,
                        double tk, const std::vector<Vector>& points);

}  // namespace structifc

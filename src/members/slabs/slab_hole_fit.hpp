#pragma once
// Where a slab panel's openings lie in its plan: outside it, partly outside, overlapping.

#include <string>
#include <vector>

#include "geometry/opening_fit.hpp"
#include "members/slabs/slab_hole_record.hpp"
#include "members/slabs/slab_record.hpp"

namespace structifc {

/// The hole's rectangle in plan, as the slab-hole operation places it.
FaceRing slabHoleRing(const SlabHoleRecord& hole);

/// The fit of each hole in the plan of the panel's outline, with a message naming the panel and
/// the hole (`labels[i]`, e.g. "slab 7 hole 3") for one that lies wholly outside (inside == 0:
/// the caller leaves it out), one partly outside (cut as given; the net quantities take out
/// only the part within) and one overlapping an earlier hole (the overlap is taken out once).
/// A panel without vertices (a curved outline) compares its holes with one another only.
std::vector<OpeningFit> fitSlabHoles(const SlabRecord& slab,
                                     const std::vector<SlabHoleRecord>& holes,
                                     const std::vector<std::string>& labels);

}  // namespace structifc

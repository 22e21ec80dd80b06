#pragma once
// The structural analysis model beside the physical one: curve members for beams,
// secondary beams, columns and braces, surface members for walls and slab panels, point
// connections at the nodes where they meet (shared across storeys), rigid supports at the
// base of the lowest storey, all grouped in one IfcStructuralAnalysisModel that serves the
// building. Built after every storey, from the records of the elements that were built.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "export/model.hpp"
#include "export/spatial_frame.hpp"
#include "export/stable_ids.hpp"
#include "export/storey_build.hpp"
#include "ifc/file.hpp"
#include "ifc/guid.hpp"

namespace structifc {

struct AnalysisSummary {
  std::size_t curveMembers = 0, surfaceMembers = 0, nodes = 0, supports = 0;
  /// How the stable GlobalIds of its entities derive: members from their elements'.
  DerivedIds ids;
};

/// Two member ends closer than this in every axis share a node: 1 mm in the model's unit.
double analysisTolerance(const Model& model);

/// Appends the analysis model of the elements built in `storeys` to `file`: each storey's
/// part built on up to `workers` threads into a file of its own, merged in storey order (the
/// file is the same whatever their number). Each part draws its GlobalIds from `ids`: with a
/// seed, from a sequence of its own.
/// `onPlanned` is called once every member is planned: from then on the model's member
/// records are read no more.
AnalysisSummary buildAnalysisModel(ifc::File& file, const SpatialFrame& frame, const Model& model,
                                   const std::vector<StoreyResult>& storeys, unsigned workers = 1,
                                   const GuidSource& ids = {},
                                   const std::function<void()>& onPlanned = {});

/// What an analytical member is made of, given the material definition its physical element
/// is associated with: the material itself, or the set a usage stands on (an analytical
/// member has no body to lay a usage out on).
ifc::Entity memberMaterial(const ifc::Entity& elementMaterial);

}  // namespace structifc

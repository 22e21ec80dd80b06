#pragma once
// The volume of a body item as written, for the NetVolume of clipped and Boolean bodies:
// extrusions clipped by half-spaces (the swept solid as a closed triangle mesh, cut plane by
// plane), and Boolean unions, differences and intersections of extrusions along one axis
// (slice by slice between the operands' ends, each slice a plane Boolean). Planar faces are
// exact to rounding; arcs are sampled finely enough to stay within 1e-6 of their area.

#include <optional>

#include "ifc/entity.hpp"

namespace structifc::ifc {

/// nullopt for an item it cannot measure exactly: tapered or revolved solids inside a
/// Boolean, bounded half-spaces, or extrusions of one Boolean along different axes.
std::optional<double> solidVolume(const Entity& item);

}  // namespace structifc::ifc

#pragma once
// The element builders: a profile, a length or angle and a frame in, a placed and
// represented IFC element out.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/vector.hpp"
#include "ifc/file.hpp"
#include "ifc/vec_arg.hpp"

namespace structifc {

/// A half-space clipping: (point, normal) in the element's local system; the part of the
/// solid on the side the normal points to is kept.
using ClipPlane = std::pair<Vector, Vector>;
using ClipPlanes = std::vector<ClipPlane>;

struct StraightOptions {
  VecArg solid_position = std::array<double, 3>{0.0, 0.0, 0.0};
  VecArg solid_refDirection = std::array<double, 3>{1.0, 0.0, 0.0};
  VecArg solid_direction = std::array<double, 3>{0.0, 0.0, 1.0};
  ClipPlanes clip_planes = {};
  ifc::Entity section2 = {};  // end profile: the solid is tapered to it
  ifc::Entity cut = {};       // subtracted from the solid
  ifc::Entity union_ = {};    // united with the solid (before the cut)
};

/// Builds one straight element ("Beam", "Column", "Wall", "Slab", "VirtualElement",
/// "Opening", "Brace"). The solid shares config.placement only when solid_position is the
/// plain triple (0, 0, 0) and both solid directions are the axes Z and X; otherwise it gets
/// a placement of its own. Throws before creating anything: IndexError when the file has
/// no IfcOwnerHistory, IfcGeometricRepresentationContext or config entities; SchemaError
/// for another word or a missing profile; ValueError for a length that is not positive;
/// GeometryError for a zero direction or clip normal, or a direction parallel to its
/// reference direction.
ifc::Entity CreateStraightStructure(ifc::File& ifcFile, std::string_view structureType,
                                    const std::string& Name, ifc::Entity section, double L,
                                    VecArg position, VecArg direction, VecArg refDirection,
                                    StraightOptions options = {});

/// The direction entity for a direction argument: a shared config direction when the
/// (normalised, for a Vector) components equal an axis exactly, otherwise a new one.
/// GeometryError for a zero vector.
ifc::Entity createDirection(ifc::File& ifcFile, VecArg direction);

/// Builds one curved element ("Beam", "Wall" or "Slab") as `section` revolved by `angle`
/// degrees about `axis` (an IfcAxis1Placement in the element's local system). The
/// directions are written as given, never shared or normalised. Throws before creating
/// anything: IndexError for a file without its frame entities, SchemaError for another
/// word, a missing profile or axis, GeometryError for a zero or parallel direction pair.
ifc::Entity CreateArcStructure(ifc::File& ifcFile, std::string_view structureType,
                               const std::string& Name, ifc::Entity section, ifc::Entity axis,
                               double angle, VecArg position, VecArg direction,
                               VecArg refDirection);

}  // namespace structifc

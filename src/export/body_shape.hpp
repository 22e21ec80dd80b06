#pragma once
// What the BIM parts of the export read of an element's body: its representation items and
// the swept solid under them (through the Boolean results that cut it).

#include <array>
#include <optional>
#include <vector>

#include "ifc/file.hpp"

namespace structifc {

struct BodyShape {
  ifc::Entity shape;                         // IfcProductDefinitionShape
  std::vector<ifc::Entity> representations;  // its representations, the 'Body' one among them
  std::vector<ifc::Entity> items;            // of the 'Body' representation
  ifc::Entity solid;                         // the first item's swept solid; null when none
  ifc::Entity profile;                       // its SweptArea
};

/// The element's body; none when it has no 'Body' representation.
std::optional<BodyShape> bodyOf(ifc::Entity element);
/// The same into `body`, whose lists are reused (false, and `body` left in no particular
/// state, when there is none): for a pass over every element.
bool readBody(ifc::Entity element, BodyShape& body);

using Point3 = std::array<double, 3>;

/// A point or direction of an IfcAxis2Placement3D (unset axes are Z and X).
struct Frame3 {
  Point3 origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  static Frame3 of(ifc::Entity axis2Placement3D);
  Point3 point(const Point3& local) const;
  Point3 direction(const Point3& local) const;
};

/// An extruded solid's placement, its extrusion's direction as stored (in that placement,
/// not made unit) and its depth; none for any other solid.
struct Extrusion {
  Frame3 frame;
  Point3 direction{0, 0, 1};
  double depth = 0.0;
};
std::optional<Extrusion> extrusionOf(ifc::Entity solid);

/// The profile's extent in its own plane (xmin, ymin, xmax, ymax), where it can be read
/// (parameterised profiles centred on their position, polyline outlines); none otherwise.
std::optional<std::array<double, 4>> profileExtent(ifc::Entity profile);

}  // namespace structifc

/*
 * Creates the three axis directions, an origin point and a placement built from them, and keeps
 * the directions and the placement in the file's config for sharing.
 */
#include "ifc/file.hpp"

namespace structifc::ifc {

void add_config(File& file) {
  Config c;
  c.directionX = file.create("IfcDirection", {List{1.0, 0.0, 0.0}});
  c.directionY = file.create("IfcDirection", {List{0.0, 1.0, 0.0}});
  c.directionZ = file.create("IfcDirection", {List{0.0, 0.0, 1.0}});
  const Entity origin = file.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  c.placement = file.create("IfcAxis2Placement3D", {origin, c.directionZ, c.directionX});
  file.config() = c;
}

}  // namespace structifc::ifc

/*
 * Creates the spatial skeleton of an IFC file: project, site, building and storeys. The public
 * function calls the project setup first, because its owner history and context feed the later
 * entities. Placements then form a chain, each relative to its parent's, and containment is
 * recorded last through separate aggregation relations. The returned frame holds entity indices
 * rather than the entities themselves.
 */
#include "app/spatial_frame.hpp"

#include <vector>

#include "app/georeference.hpp"
#include "ifc/guid.hpp"
#include "ifc/project_setup.hpp"

namespace structifc {
namespace {

// Returns a placement relative to the given parent. At elevation 0 it reuses the file's configured
// placement instead of creating identical axes; an elevation of 3.5 creates a point (0, 0, 3.5)
// with axes of its own.
ifc::Entity localPlacement(ifc::File& file, ifc::Entity relativeTo, double elevation) {
  const ifc::Entity axes =
      elevation == 0.0
          ? file.config().placement
          : file.create("IfcAxis2Placement3D",
                        {file.create("IfcCartesianPoint", {ifc::List{0.0, 0.0, elevation}})});
  return file.create("IfcLocalPlacement", {relativeTo, axes});
}

// Placement nesting does not state containment in IFC, so each whole needs this relation to its
// parts as well.
void aggregate(ifc::File& file, ifc::Entity history, ifc::Entity whole,
               const std::vector<ifc::Entity>& parts) {
  file.create("IfcRelAggregates",
              {create_guid(), history, nullptr, nullptr, whole, ifc::Attr(parts)});
}

// Weights are written in the project's mass unit, which IFC4 leaves undefined unless the
// project assigns one: kilograms, unless a mass unit is there already.
void addMassUnit(ifc::File& file, const ifc::Entity& project) {
  const ifc::Attr context = project.get("UnitsInContext");
  // Without a reference to a unit assignment there is no list to extend, and the project stays as
  // it is.
  if (context.kind() != ifc::Attr::Kind::Ref) return;
  const ifc::Entity assignment = context.as_entity();
  std::vector<ifc::Entity> units = assignment.get("Units").as_entities();
  for (const ifc::Entity& u : units)
    if (u.is_a("IfcNamedUnit") && u.get("UnitType").as_text() == "MASSUNIT") return;
  // The first attribute is derived in the IFC schema, so it is marked as such rather than given a
  // value. The prefix KILO on GRAM makes the kilogram.
  units.push_back(file.create("IfcSIUnit", {ifc::Attr::derived(), "MASSUNIT", "KILO", "GRAM"}));
  // The units were collected into a local vector, so the longer list has to be set back on the
  // assignment.
  assignment.set("Units", ifc::Attr(units));
}

}  // namespace

SpatialFrame buildSpatialFrame(ifc::File& file, const Model& model, const FrameSettings& settings) {
  const ifc::ProjectEntities p = ifc::setupProject(file, {.projectName = model.name,
                                                          .lengthUnit = model.lengthUnit,
                                                          .version = settings.version,
                                                          .creationDate = settings.creationDate});
  addMassUnit(file, p.project);
  SpatialFrame frame;
  frame.ownerHistory = p.ownerHistory.index();
  frame.project = p.project.index();

  // The site is the root of the placement chain, hence the empty parent.
  const ifc::Entity sitePlacement = localPlacement(file, {}, 0.0);
  const ifc::Entity site =
      file.create("IfcSite", {create_guid(), p.ownerHistory, "Site", nullptr, nullptr,
                              sitePlacement, nullptr, nullptr, "ELEMENT"});
  const ifc::Entity buildingPlacement = localPlacement(file, sitePlacement, 0.0);
  const ifc::Entity building =
      file.create("IfcBuilding", {create_guid(), p.ownerHistory, model.name, nullptr, nullptr,
                                  buildingPlacement, nullptr, nullptr, "ELEMENT"});
  if (model.site) applyGeoreference(file, *model.site, site, p.context, model.lengthUnit);
  frame.site = site.index();
  frame.building = building.index();

  std::vector<ifc::Entity> storeys;
  storeys.reserve(model.storeys.size());
  for (const Storey& s : model.storeys) {
    // Every storey is placed relative to the building, not to the storey below: elevations 3 and 6
    // end up at 3 and 6, not at 3 and 9.
    const ifc::Entity placement = localPlacement(file, buildingPlacement, s.elevation);
    const ifc::Entity storey =
        file.create("IfcBuildingStorey", {create_guid(), p.ownerHistory, s.name, nullptr, nullptr,
                                          placement, nullptr, nullptr, "ELEMENT", s.elevation});
    storeys.push_back(storey);
    // Pushed in model order, so frame.storeys[i] belongs to model.storeys[i].
    frame.storeys.push_back({storey.index(), placement.index()});
  }

  aggregate(file, p.ownerHistory, p.project, {site});
  aggregate(file, p.ownerHistory, site, {building});
  aggregate(file, p.ownerHistory, building, storeys);
  return frame;
}

}  // namespace structifc

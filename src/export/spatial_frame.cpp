/*
 * Writes the project, site, building and storeys of a model into an IFC file, and words the
 * messages about names that were shortened. buildSpatialFrame sets up the project first, because
 * the later entities refer to its owner history and context; it then places each level relative to
 * the one that holds it, links the levels, and attaches full names last. It works with entity
 * handles but returns only their positions. shortenedNameMessages creates nothing; it tests the
 * same fullName fields, so the messages match the properties written.
 */
#include "export/spatial_frame.hpp"

#include <vector>

#include "export/georeference.hpp"
#include "export/label_fit.hpp"
#include "ifc/guid.hpp"
#include "ifc/project_setup.hpp"

namespace structifc {
namespace {

// The elevation is measured from relativeTo, not from the ground. At exactly 0 the file's
// configured axes are reused; at 3000 a new point (0, 0, 3000) and axes of its own are made.
ifc::Entity localPlacement(ifc::File& file, ifc::Entity relativeTo, double elevation) {
  const ifc::Entity axes =
      elevation == 0.0
          ? file.config().placement
          : file.create("IfcAxis2Placement3D",
                        {file.create("IfcCartesianPoint", {ifc::List{0.0, 0.0, elevation}})});
  return file.create("IfcLocalPlacement", {relativeTo, axes});
}

void aggregate(ifc::File& file, ifc::Entity history, ifc::Entity whole,
               const std::vector<ifc::Entity>& parts) {
  file.create("IfcRelAggregates",
              {create_guid(), history, nullptr, nullptr, whole, ifc::Attr(parts)});
}

// Weights are written in the project's mass unit, which IFC4 leaves undefined unless the
// project assigns one: kilograms, unless a mass unit is there already.
void addMassUnit(ifc::File& file, const ifc::Entity& project) {
  // A project whose UnitsInContext is not a reference has no unit assignment to extend and is left
  // as it is.
  const ifc::Attr context = project.get("UnitsInContext");
  if (context.kind() != ifc::Attr::Kind::Ref) return;
  const ifc::Entity assignment = context.as_entity();
  // This is a copy of the list, so the new unit reaches the file only when the whole list is set
  // again below.
  std::vector<ifc::Entity> units = assignment.get("Units").as_entities();
  // The class is tested before UnitType is read, because a unit assignment may also hold an
  // IfcMonetaryUnit, which has no such attribute.
  for (const ifc::Entity& u : units)
    if (u.is_a("IfcNamedUnit") && u.get("UnitType").as_text() == "MASSUNIT") return;
  // The first attribute, Dimensions, is derived in the schema for IfcSIUnit and so is written as
  // derived, not as unset.
  units.push_back(file.create("IfcSIUnit", {ifc::Attr::derived(), "MASSUNIT", "KILO", "GRAM"}));
  assignment.set("Units", ifc::Attr(units));
}

// A name shortened to fit its label keeps its whole text in a property of the objects it
// names (IfcText has no bound).
void addFullName(ifc::File& file, ifc::Entity history, const std::string& text,
                 const std::vector<ifc::Entity>& objects) {
  // The value is typed as IfcText explicitly; as an IfcLabel it would meet the same length bound
  // that cut the name.
  const ifc::Entity value = file.create(
      "IfcPropertySingleValue", {"FullName", nullptr, file.typed("IfcText", text), nullptr});
  const ifc::Entity set =
      file.create("IfcPropertySet", {create_guid(), history, std::string(kFullNameSet), nullptr,
                                     ifc::Attr(std::vector<ifc::Entity>{value})});
  // One relation ties the single set to all the objects, so the project and the building share it
  // rather than each having a copy.
  file.create("IfcRelDefinesByProperties",
              {create_guid(), history, nullptr, nullptr, ifc::Attr(objects), set});
}

}  // namespace

std::vector<std::string> shortenedNameMessages(const Model& model) {
  std::vector<std::string> out;
  // The ellipsis takes one character of the label itself, hence the minus one: a bound of 255
  // leaves the first 254 characters of the name.
  const auto say = [&](const std::string& field, const std::string& whole, const char* on) {
    out.push_back(field + ": " + std::to_string(characterCount(whole)) +
                  " characters, more than the " + std::to_string(kLabelCharacters) +
                  " an IfcLabel holds; written as its first " +
                  std::to_string(kLabelCharacters - 1) + " and \"\u2026\", the whole name in " +
                  "the property FullName of " + std::string(kFullNameSet) + " on " + on);
  };
  if (model.fullName) say("project.name", *model.fullName, "the project and the building");
  // Storeys are named by their index from 0, as in "storeys[0].name", and follow the project in
  // model order.
  for (std::size_t i = 0; i < model.storeys.size(); ++i)
    if (model.storeys[i].fullName)
      say("storeys[" + std::to_string(i) + "].name", *model.storeys[i].fullName, "the storey");
  return out;
}

SpatialFrame buildSpatialFrame(ifc::File& file, const Model& model, const FrameSettings& settings) {
  const ifc::ProjectEntities p = ifc::setupProject(file, {.projectName = model.name,
                                                          .lengthUnit = model.lengthUnit,
                                                          .version = settings.version,
                                                          .creationDate = settings.creationDate});
  // This has to come after setupProject, whose unit assignment it extends.
  addMassUnit(file, p.project);
  SpatialFrame frame;
  frame.ownerHistory = p.ownerHistory.index();
  frame.project = p.project.index();

  // The site is the root of the placements and is relative to nothing. Site and building both lie
  // at 0, so a storey's elevation, given relative to the building, is also its height above the
  // root.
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
  // The elevation is written twice, in the placement and in the storey's Elevation attribute, and
  // the two must agree. Both storeys and frame.storeys are filled in model order, so one index
  // serves all three lists.
  for (const Storey& s : model.storeys) {
    const ifc::Entity placement = localPlacement(file, buildingPlacement, s.elevation);
    const ifc::Entity storey =
        file.create("IfcBuildingStorey", {create_guid(), p.ownerHistory, s.name, nullptr, nullptr,
                                          placement, nullptr, nullptr, "ELEMENT", s.elevation});
    storeys.push_back(storey);
    frame.storeys.push_back({storey.index(), placement.index()});
  }

  aggregate(file, p.ownerHistory, p.project, {site});
  aggregate(file, p.ownerHistory, site, {building});
  aggregate(file, p.ownerHistory, building, storeys);

  // The building carries the project's name, so both get the full text. This comes last because
  // the relations need the objects to exist already.
  if (model.fullName) addFullName(file, p.ownerHistory, *model.fullName, {p.project, building});
  for (std::size_t i = 0; i < model.storeys.size(); ++i)
    if (model.storeys[i].fullName)
      addFullName(file, p.ownerHistory, *model.storeys[i].fullName, {storeys[i]});
  return frame;
}

}  // namespace structifc

/*
 * Builds the entities every new file starts from, bottom up, so that each refers only to ones
 * already created. Person and organisation lead to the owner history, then come the contexts and
 * the units, and the project ties these together at the end. The length unit is checked before the
 * first create, so a rejected one leaves the file unchanged.
 */
#include "ifc/project_setup.hpp"

#include <ctime>

#include "core/measure.hpp"
#include "ifc/guid.hpp"

namespace structifc::ifc {

ProjectEntities setupProject(File& file, const ProjectSetup& setup) {
  if (setup.lengthUnit != "mm" && setup.lengthUnit != "m")
    throw ValueError("length unit \"" + setup.lengthUnit + "\": expected \"mm\" or \"m\"");
  // One value serves as both the modification and the creation time of the owner history, so the
  // two agree.
  const long now = setup.creationDate.value_or(static_cast<long>(std::time(nullptr)));
  ProjectEntities p;
  const Entity person = file.create("IfcPerson", {nullptr, setup.person});
  const Entity organisation = file.create("IfcOrganization", {nullptr, setup.organisation});
  const Entity who = file.create("IfcPersonAndOrganization", {person, organisation});
  const Entity application = file.create(
      "IfcApplication", {organisation, setup.version, setup.application, setup.application});
  p.ownerHistory = file.create("IfcOwnerHistory",
                               {who, application, nullptr, "ADDED", now, nullptr, nullptr, now});
  // Must come before the context, which takes its placement from the config.
  add_config(file);
  const Config& c = file.config();
  p.context = file.create("IfcGeometricRepresentationContext",
                          {nullptr, "Model", 3, kModelPrecision, c.placement,
                           // TrueNorth of a context must be 2-D (IFC4 rule North2D).
                           file.create("IfcDirection", {List{0.0, 1.0}})});
  // The derived attributes are written as '*': a sub-context takes them from its parent context.
  p.bodyContext = file.create("IfcGeometricRepresentationSubContext",
                              {"Body", "Model", Attr::derived(), Attr::derived(), Attr::derived(),
                               Attr::derived(), p.context, nullptr, "MODEL_VIEW"});
  // Only the length unit follows the setup. Areas and volumes stay in metres, so a face of 1000 mm
  // by 1000 mm has area 1.
  List units;
  if (setup.lengthUnit == "mm")
    units.emplace_back(file.create("IfcSIUnit", {Attr::derived(), "LENGTHUNIT", "MILLI", "METRE"}));
  else
    units.emplace_back(file.create("IfcSIUnit", {Attr::derived(), "LENGTHUNIT", nullptr, "METRE"}));
  units.emplace_back(
      file.create("IfcSIUnit", {Attr::derived(), "AREAUNIT", nullptr, "SQUARE_METRE"}));
  units.emplace_back(
      file.create("IfcSIUnit", {Attr::derived(), "VOLUMEUNIT", nullptr, "CUBIC_METRE"}));
  // Revolution angles and circle trims are written in degrees.
  const Entity radian =
      file.create("IfcSIUnit", {Attr::derived(), "PLANEANGLEUNIT", nullptr, "RADIAN"});
  const Entity dims = file.create("IfcDimensionalExponents", {0, 0, 0, 0, 0, 0, 0});
  // One degree in radians, pi / 180: 90 degrees times this is about 1.5708. The radian serves only
  // as the base of the conversion and is not itself added to the units.
  const Entity factor = file.create(
      "IfcMeasureWithUnit", {file.typed("IfcPlaneAngleMeasure", 0.017453292519943295), radian});
  units.emplace_back(
      file.create("IfcConversionBasedUnit", {dims, "PLANEANGLEUNIT", "DEGREE", factor}));
  const Entity assignment = file.create("IfcUnitAssignment", {units});
  p.project = file.create("IfcProject", {create_guid(), p.ownerHistory, setup.projectName, nullptr,
                                         nullptr, nullptr, nullptr, List{p.context}, assignment});
  return p;
}

}  // namespace structifc::ifc

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "core/errors.hpp"
#include "core/value.hpp"
#include "ifc/builder_parts.hpp"
#include "ifc/builders.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/schema_index.hpp"

namespace structifc {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kStraightTypes{{
    {"Beam", "IfcBeam"},
    {"Column", "IfcColumn"},
    {"Wall", "IfcWall"},
    {"Slab", "IfcSlab"},
    {"VirtualElement", "IfcVirtualElement"},
    {"Opening", "IfcOpeningElement"},
    {"Brace", "IfcMember"},
}};

// The position of the word in kStraightTypes.
std::size_t straightIndex(std::string_view word) {
  for (std::size_t i = 0; i < kStraightTypes.size(); ++i)
    if (kStraightTypes[i].first == word) return i;
  throw SchemaError("CreateStraightStructure: unknown element word \"" + std::string(word) +
                    "\" (Beam, Column, Wall, Slab, VirtualElement, Opening or Brace)");
}

// The element types of kStraightTypes, in its order.
template <std::size_t... i>
std::array<ifc::EntityType, sizeof...(i)> elementTypes(std::index_sequence<i...>) {
  return {ifc::EntityType(kStraightTypes[i].second)...};
}

// The types every straight member creates and the attributes it sets, looked up once.
struct Types {
  ifc::EntityType point{"IfcCartesianPoint"}, direction{"IfcDirection"},
      placement{"IfcAxis2Placement3D"}, extrusion{"IfcExtrudedAreaSolid"};
  std::array<ifc::EntityType, kStraightTypes.size()> elements =
      elementTypes(std::make_index_sequence<kStraightTypes.size()>());
  std::size_t axis = ifc::SchemaIndex::get().declaredPosition("IfcAxis2Placement3D", "Axis");
  std::size_t refDirection =
      ifc::SchemaIndex::get().declaredPosition("IfcAxis2Placement3D", "RefDirection");
};
const Types& types() {
  static const Types t;
  return t;
}

// A unit direction square to n, for the RefDirection of a plane's placement: the axis
// least aligned with n, with its n component removed.
Vector squareTo(const Vector& n) {
  const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
  const Vector e = (ax <= ay && ax <= az) ? Vector(1, 0, 0)
                   : (ay <= az)           ? Vector(0, 1, 0)
                                          : Vector(0, 0, 1);
  return unit(e - n * (e.dot(n) / n.dot(n)));
}

// Subtracts the half space behind the plane (the side opposite to the normal).
ifc::Entity clip(ifc::File& file, ifc::Entity solid, const ClipPlane& plane) {
  const auto& [point, normal] = plane;
  const ifc::Entity location = file.create("IfcCartesianPoint", {point});
  const ifc::Entity axis = file.create("IfcDirection", {normal});
  // IFC4 AxisAndRefDirProvision: an Axis needs a RefDirection.
  const ifc::Entity ref = file.create("IfcDirection", {squareTo(normal)});
  const ifc::Entity placement = file.create("IfcAxis2Placement3D", {location, axis, ref});
  const ifc::Entity surface = file.create("IfcPlane", {placement});
  const ifc::Entity halfSpace = file.create("IfcHalfSpaceSolid", {surface, true});
  return file.create("IfcBooleanClippingResult", {"DIFFERENCE", solid, halfSpace});
}

// True when the two axes are far from parallel beyond doubt (more than 60 degrees apart, in
// the range where products neither overflow nor lose bits): then their unit vectors' cross
// product is nowhere near zero, and the frame check has nothing to find.
bool clearlyApart(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  constexpr double kLeast = 1e-200, kCos2 = 0.25;
  const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
  const double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  const double both = aa * bb;
  return std::isfinite(both) && aa > kLeast && bb > kLeast && both > kLeast &&
         ab * ab < kCos2 * both;
}

// Every argument that would make an invalid entity is refused before anything is created,
// so a failed call leaves no half-built element behind. Gives the element word's position.
std::size_t checkArguments(std::string_view structureType, const std::string& Name,
                           ifc::Entity section, double L, const VecArg& direction,
                           const VecArg& refDirection, const StraightOptions& options) {
  constexpr std::string_view kBuilder = "CreateStraightStructure";
  const std::size_t kind = straightIndex(structureType);
  ifc::detail::requireProfile(kBuilder, Name, "section", section);
  if (options.section2) ifc::detail::requireProfile(kBuilder, Name, "section2", options.section2);
  // IfcExtrudedAreaSolid.Depth is an IfcPositiveLengthMeasure.
  if (!(L > 0.0) || !std::isfinite(L))
    throw ValueError(std::string(kBuilder) + " \"" + Name + "\": extrusion length " +
                     formatReal(L) + " is not a positive number");
  const auto frameAxes = [&](std::string_view axisWhat, const VecArg& axis,
                             std::string_view refWhat, const VecArg& ref) {
    const std::array<double, 3> a = axis.triple(), r = ref.triple();
    ifc::detail::requireDirection(kBuilder, Name, axisWhat, a);
    ifc::detail::requireDirection(kBuilder, Name, refWhat, r);
    if (!clearlyApart(a, r)) ifc::detail::requireFrameAxes(kBuilder, Name, axisWhat, a, refWhat, r);
  };
  frameAxes("direction", direction, "refDirection", refDirection);
  frameAxes("solid_direction", options.solid_direction, "solid_refDirection",
            options.solid_refDirection);
  for (const ClipPlane& plane : options.clip_planes)
    ifc::detail::requireDirection(kBuilder, Name, "clip plane normal", plane.second.triple());
  return kind;
}

}  // namespace

namespace {

// The ratios createDirection writes: a Vector normalised in place, a triple as given.
std::array<double, 3> directionRatios(VecArg& direction) {
  if (direction.isVector()) direction.vector().normalize();
  const std::array<double, 3> t = direction.triple();
  ifc::detail::requireDirection("createDirection", "", "direction", t);
  return t;
}

// The config's direction for a true axis (exact comparison), or none.
ifc::Entity sharedDirection(const ifc::Config& c, const std::array<double, 3>& t) {
  if (t == std::array<double, 3>{1.0, 0.0, 0.0}) return c.directionX;
  if (t == std::array<double, 3>{0.0, 1.0, 0.0}) return c.directionY;
  if (t == std::array<double, 3>{0.0, 0.0, 1.0}) return c.directionZ;
  return {};
}

}  // namespace

ifc::Entity createDirection(ifc::File& ifcFile, VecArg direction) {
  const std::array<double, 3> t = directionRatios(direction);
  if (const ifc::Entity shared = sharedDirection(ifcFile.config(), t)) return shared;
  return ifcFile.create(types().direction, {t});
}

ifc::Entity CreateStraightStructure(ifc::File& ifcFile, std::string_view structureType,
                                    const std::string& Name, ifc::Entity section, double L,
                                    VecArg position, VecArg direction, VecArg refDirection,
                                    StraightOptions options) {
  const ifc::detail::FileFrame frame =
      ifc::detail::requireFrame(ifcFile, "CreateStraightStructure");
  const std::size_t kind =
      checkArguments(structureType, Name, section, L, direction, refDirection, options);
  const ifc::Config& c = ifcFile.config();

  const Types& types = structifc::types();
  const ifc::Entity element =
      ifc::detail::createElement(ifcFile, frame, types.elements[kind], Name);
  const ifc::Entity location = ifcFile.create(types.point, {position.triple()});
  // Most members run along a true axis, or lie level: a shared direction goes into the
  // placement as it is made, and only a direction of its own is made after it.
  const std::array<double, 3> axisRatios = directionRatios(direction);
  const std::array<double, 3> refRatios = directionRatios(refDirection);
  const ifc::Entity sharedAxis = sharedDirection(c, axisRatios);
  const ifc::Entity sharedRef = sharedDirection(c, refRatios);
  const ifc::Entity placement = ifcFile.create(types.placement, {location, sharedAxis, sharedRef});
  if (!sharedAxis)
    ifc::setValue(placement, types.axis, ifcFile.create(types.direction, {axisRatios}));
  if (!sharedRef)
    ifc::setValue(placement, types.refDirection, ifcFile.create(types.direction, {refRatios}));
  ifc::detail::placeElement(ifcFile, element, placement);

  // Only the plain origin triple means "the shared placement"; a Vector always gets its own.
  ifc::Entity solidPlacement;
  if (options.solid_position.isVector() ||
      options.solid_position.triple() != std::array<double, 3>{0.0, 0.0, 0.0}) {
    const ifc::Entity solidLocation =
        ifcFile.create(types.point, {options.solid_position.triple()});
    solidPlacement = ifcFile.create(types.placement, {solidLocation});
    ifc::setValue(solidPlacement, types.axis, createDirection(ifcFile, options.solid_direction));
    ifc::setValue(solidPlacement, types.refDirection,
                  createDirection(ifcFile, options.solid_refDirection));
  } else if (!options.solid_direction.isVector() && !options.solid_refDirection.isVector() &&
             options.solid_direction.triple() == std::array<double, 3>{0.0, 0.0, 1.0} &&
             options.solid_refDirection.triple() == std::array<double, 3>{1.0, 0.0, 0.0}) {
    // The default axes, as nearly every member has them: the shared placement, as below.
    solidPlacement = c.placement;
  } else {
    const ifc::Entity axis = createDirection(ifcFile, options.solid_direction);
    const ifc::Entity ref = createDirection(ifcFile, options.solid_refDirection);
    if (axis == c.directionZ && ref == c.directionX) {
      solidPlacement = c.placement;
    } else {
      // Turning the shared placement would turn every other solid that uses it: a solid
      // at the origin with axes of its own gets a placement of its own.
      const ifc::Entity origin =
          ifcFile.create("IfcCartesianPoint", {std::array<double, 3>{0.0, 0.0, 0.0}});
      solidPlacement = ifcFile.create("IfcAxis2Placement3D", {origin});
      ifc::setValue(solidPlacement, types.axis, axis);
      ifc::setValue(solidPlacement, types.refDirection, ref);
    }
  }

  // IFC4 CorrectItemsForType: the representation type names the final item's kind.
  const bool tapered = static_cast<bool>(options.section2);
  ifc::Entity solid =
      tapered ? ifcFile.create(
                    "IfcExtrudedAreaSolidTapered",
                    {section, solidPlacement, ifcFile.config().directionZ, L, options.section2})
              : ifcFile.create(types.extrusion,
                               {section, solidPlacement, ifcFile.config().directionZ, L});
  std::string_view type = tapered ? "AdvancedSweptSolid" : "SweptSolid";

  for (const ClipPlane& plane : options.clip_planes) {
    solid = clip(ifcFile, solid, plane);
    type = "Clipping";
  }
  if (options.union_) {
    solid = ifcFile.create("IfcBooleanResult", {"UNION", solid, options.union_});
    type = "CSG";
  }
  if (options.cut) {
    solid = ifcFile.create("IfcBooleanResult", {"DIFFERENCE", solid, options.cut});
    type = "CSG";
  }

  ifc::detail::representElement(ifcFile, frame, element, solid, type);
  return element;
}

}  // namespace structifc

/*
 * Checks a builder's input and writes the instances that surround an element's geometry.
 * requireFrame yields the owner history and context that createElement and representElement put
 * into what they create. The element has to exist before placeElement and representElement, which
 * build their helper instances first and then set one attribute on it to point at them. The
 * require functions write nothing to the file and throw with the builder's name at the front of
 * the message. Schema lookups are kept in function statics, so they run once per process.
 */
#include "ifc/builder_parts.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/guid.hpp"
#include "ifc/schema_index.hpp"

namespace structifc::ifc::detail {

namespace {

// The first instance of a type or of any subtype, as File::first finds it, without looking
// the name up: every member reads two.
Entity firstOf(const File& file, const std::vector<int>& concrete) {
  // The largest uint32 means that no instance was found and becomes a null Entity, which need
  // turns into an error.
  const std::uint32_t i = file.impl().firstOf(concrete);
  return i == std::numeric_limits<std::uint32_t>::max() ? Entity()
                                                        : Entity(const_cast<File*>(&file), i);
}

// Holds references to the schema's own lists, not copies, so those lists must stay in place as
// long as the static in requireFrame.
struct FrameTypes {
  const std::vector<int>& history = concreteOf("IfcOwnerHistory");
  const std::vector<int>& context = concreteOf("IfcGeometricRepresentationContext");
  static const std::vector<int>& concreteOf(std::string_view name) {
    const SchemaIndex& schema = SchemaIndex::get();
    return schema.concreteDescendants(schema.entity(name));
  }
};

}  // namespace

FileFrame requireFrame(const File& file, std::string_view builder) {
  const auto need = [&](Entity e, std::string_view what) {
    if (!e) throw IndexError(std::string(builder) + ": the file has no " + std::string(what));
    return e;
  };
  static const FrameTypes types;
  // Braces evaluate left to right, so a file that lacks both is reported as having no
  // IfcOwnerHistory.
  FileFrame frame{need(firstOf(file, types.history), "IfcOwnerHistory"),
                  need(firstOf(file, types.context), "IfcGeometricRepresentationContext")};
  const Config& c = file.config();
  if (!c.directionX || !c.directionY || !c.directionZ || !c.placement)
    throw IndexError(std::string(builder) + ": the file has no shared config entities");
  return frame;
}

namespace {

std::string show(const std::array<double, 3>& t) {
  return "(" + formatReal(t[0]) + ", " + formatReal(t[1]) + ", " + formatReal(t[2]) + ")";
}

// Builder "addBeam" with name "B1" gives: addBeam "B1": and with an empty name just addBeam:
std::string where(std::string_view builder, const std::string& name) {
  return std::string(builder) + (name.empty() ? ": " : " \"" + name + "\": ");
}

}  // namespace

void requireDirection(std::string_view builder, const std::string& name, std::string_view what,
                      const std::array<double, 3>& d) {
  if (d[0] == 0.0 && d[1] == 0.0 && d[2] == 0.0)
    throw GeometryError(where(builder, name) + std::string(what) + " " + show(d) +
                        " is the zero vector");
}

void requireFrameAxes(std::string_view builder, const std::string& name, std::string_view axisWhat,
                      const std::array<double, 3>& axis, std::string_view refWhat,
                      const std::array<double, 3>& ref) {
  // Compared as unit vectors, as the IFC rule does, so that the scale does not matter.
  const Vector a = unit(Vector(axis));
  // The length drops out: (0,0,2) and (0,0,5) both become (0,0,1), whose cross product is zero.
  // Opposite directions are rejected as well, since their cross product is zero too.
  const Vector r = unit(Vector(ref));
  if (a.cross(r) == Vector())
    throw GeometryError(where(builder, name) + std::string(axisWhat) + " " + show(axis) + " and " +
                        std::string(refWhat) + " " + show(ref) +
                        " are parallel: they give no x axis");
}

void requireProfile(std::string_view builder, const std::string& name, std::string_view what,
                    Entity profile) {
  // Must come first: the lines below read the profile's file, which a null Entity does not have.
  if (!profile) throw SchemaError(where(builder, name) + "no " + std::string(what) + " profile");
  // Every member's profile is asked: the type is looked up once.
  static const int kProfileDef = SchemaIndex::get().entity("IfcProfileDef");
  const File::Impl& m = profile.file().impl();
  // The index is checked against the entity table before it is used to read the type from it.
  const bool isProfile =
      profile.index() < m.entities.size()
          ? m.schema.isSubtype(m.entities[profile.index()].type, kProfileDef)
          : profile.is_a("IfcProfileDef");  // past the file's end: it throws, as it did
  if (!isProfile)
    throw SchemaError(where(builder, name) + std::string(what) + " #" +
                      std::to_string(profile.id()) + " is an " + std::string(profile.type()) +
                      ", not a profile definition");
}

namespace {

// The types every element creates and the attributes it sets, looked up once.
struct Types {
  EntityType local{"IfcLocalPlacement"}, representation{"IfcShapeRepresentation"},
      shape{"IfcProductDefinitionShape"};
  // Positions rather than names, because setValue below takes the attribute by position; both
  // attributes are declared on IfcProduct, so one lookup serves each product type.
  std::size_t objectPlacement =
      SchemaIndex::get().declaredPosition("IfcProduct", "ObjectPlacement");
  std::size_t representationOf =
      SchemaIndex::get().declaredPosition("IfcProduct", "Representation");
};
const Types& types() {
  static const Types t;
  return t;
}

}  // namespace

Entity createElement(File& file, const FileFrame& frame, std::string_view ifcType,
                     const std::string& name) {
  return createElement(file, frame, EntityType(ifcType), name);
}

Entity createElement(File& file, const FileFrame& frame, const EntityType& ifcType,
                     const std::string& name) {
  // The values go by position, in the order IfcRoot declares them: GlobalId, OwnerHistory, Name.
  // Each call draws a new GUID, so elements with equal names stay distinct.
  return file.create(ifcType, {create_guid(), frame.ownerHistory, name});
}

void placeElement(File& file, Entity element, Entity axisPlacement) {
  // The null is PlacementRelTo: the axis placement is not relative to another object's placement.
  const Entity local = file.create(types().local, {nullptr, axisPlacement});
  setValue(element, types().objectPlacement, local);
}

void representElement(File& file, const FileFrame& frame, Entity element, Entity item,
                      std::string_view type) {
  // Built from the inside out, since each instance refers to the one before: item, representation,
  // shape, element. measureBody looks for the identifier "Body" and measures the first item, so
  // changing either here changes what it finds.
  const Entity representation = file.create(
      types().representation, {frame.context, "Body", type, std::span<const Entity>(&item, 1)});
  const Entity shape =
      file.create(types().shape, {nullptr, nullptr, std::span<const Entity>(&representation, 1)});
  setValue(element, types().representationOf, shape);
}

}  // namespace structifc::ifc::detail

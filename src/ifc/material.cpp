/*
 * Appends a material association or an element assembly to an existing file, each tied in by a
 * relationship entity with its own GlobalId. Both functions fetch the shared owner history before
 * their first create, so that a failed lookup leaves no half-built group behind.
 */
#include "ifc/material.hpp"

#include "core/errors.hpp"
#include "ifc/guid.hpp"

namespace structifc {

namespace {
// A missing shared entity is an IndexError, as for the element builders.
ifc::Entity ownerHistory(ifc::File& f, const char* operation) {
  const ifc::Entity h = f.first("IfcOwnerHistory");
  if (!h) throw IndexError(std::string(operation) + ": the file has no IfcOwnerHistory");
  return h;
}
}  // namespace

void AddMaterial(ifc::File& ifcfile, ifc::Entity element, const Value& /*mat*/) {
  const ifc::Entity history = ownerHistory(ifcfile, "AddMaterial");
  // Asks for a new material on each call, without looking for one already in the file.
  const ifc::Entity material = ifcfile.create("IfcMaterial", {"Concrete"});
  ifcfile.create("IfcRelAssociatesMaterial",
                 {create_guid(), history, nullptr, nullptr, ifc::List{element}, material});
}

ifc::Entity CreateAssembly(ifc::File& ifcfile, const std::string& name, const Elements& elements) {
  const ifc::Entity history = ownerHistory(ifcfile, "CreateAssembly");
  const ifc::Entity assembly = ifcfile.create("IfcElementAssembly", {create_guid(), history, name});
  // The assembly entity has no list of its parts; this relation alone joins it to them.
  ifcfile.create("IfcRelAggregates",
                 {create_guid(), history, "Assembly", nullptr, assembly, ifc::Attr(elements)});
  return assembly;
}

}  // namespace structifc

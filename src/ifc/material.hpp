#pragma once

#include <string>

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Associates `element` with a new "Concrete" material; `mat` is accepted and not used.
/// Throws IndexError before creating anything when the file has no IfcOwnerHistory.
void AddMaterial(ifc::File& ifcfile, ifc::Entity element, const Value& mat);

/// Groups `elements` under a new IfcElementAssembly named `name` (no placement, no shape).
/// Throws IndexError before creating anything when the file has no IfcOwnerHistory.
ifc::Entity CreateAssembly(ifc::File& ifcfile, const std::string& name, const Elements& elements);

}  // namespace structifc

#pragma once
// Braces: straight members of any inclination between two end points.

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Builds one brace record of a standard floor: one IfcMember, or one IfcElementAssembly
/// holding the main and the steel IfcMember of a composite section. An undefined section
/// type sends one message and gives an empty result; a brace whose ends coincide gives an
/// empty result silently (after the profiles were made).
/// Throws IndexError before creating anything for a record shorter than 20 fields or a
/// standard floor without its height, TypeError/ValueError for a field that is not a
/// number (or text for the section string).
Elements CreateBrace(ifc::File& ifcfile, const Record& brace, const Record& stdFlr);

}  // namespace structifc

#pragma once
// Columns: vertical members from their base height to the storey top plus a top offset.

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Builds one column record of a standard floor: one IfcColumn (plain or tapered), or one
/// IfcElementAssembly holding the main and the steel IfcColumn of a composite section.
/// An undefined section type sends one message and gives an empty result.
/// Throws IndexError before creating anything for a record shorter than 13 fields or a
/// standard floor without its height, TypeError/ValueError for a field that is not a
/// number (or text for the section string), ValueError before creating anything when the
/// base is not below the top, and IndexError when a tapered section type gives a single
/// profile.
Elements CreateColumn(ifc::File& ifcfile, const Record& column, const Record& stdFlr);

}  // namespace structifc

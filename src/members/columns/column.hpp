#pragma once
// Columns: vertical members from their base height to the storey top plus a top offset.

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "members/columns/column_record.hpp"

namespace structifc {

/// Builds one decoded column: one IfcColumn (plain or tapered), or one IfcElementAssembly
/// holding the main and the steel IfcColumn of a composite section. An undefined section
/// type sends one message and is skipped (SkipReason::UndefinedSection).
/// Throws, labelled "column 7", ValueError before creating anything when the base is not
/// below the top, and IndexError when a tapered section type gives a single profile.
MemberOutcome buildColumn(ifc::File& ifcfile, const ColumnRecord& column, const FloorRecord& floor);

/// Decodes a column record of a standard floor and builds it; the elements of buildColumn,
/// none for a skipped column. Throws, labelled "column 7", before creating anything for a
/// short or malformed record (a section string whose first field is not the section type
/// included) or a standard floor without its height, and what buildColumn throws.
Elements CreateColumn(ifc::File& ifcfile, const Record& column, const Record& stdFlr);

}  // namespace structifc

#pragma once
// Braces: straight members of any inclination between two end points.

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "members/columns/brace_record.hpp"

namespace structifc {

/// Builds one decoded brace: one IfcMember, or one IfcElementAssembly holding the main and
/// the steel IfcMember of a composite section. An undefined section type sends one message
/// and is skipped (SkipReason::UndefinedSection); a brace whose ends coincide is skipped
/// silently (SkipReason::EndsCoincide), after the profiles were made. Errors below it are
/// labelled "brace 4".
MemberOutcome buildBrace(ifc::File& ifcfile, const BraceRecord& brace, const FloorRecord& floor);

/// Decodes a brace record of a standard floor and builds it; the elements of buildBrace,
/// none for a skipped brace. Throws, labelled "brace 4", before creating anything for a
/// short or malformed record (a section string whose first field is not the section type
/// included) or a standard floor without its height.
Elements CreateBrace(ifc::File& ifcfile, const Record& brace, const Record& stdFlr);

}  // namespace structifc

#pragma once
// Floor slab panels: flat, sloped, warped (split into two triangles) and folded.

#include <optional>
#include <vector>

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "members/slabs/slab_record.hpp"

namespace structifc {

/// Builds one decoded slab panel as IfcSlab elements, as CreateSlab describes. Skipped with
/// SkipReason::NoOutline for a panel without vertices or a sloped panel without outline
/// pieces, OutlineConflict for vertex offsets that conflict with the grid, OutlineNotPlanar
/// for a warped outline that is not four-sided (the one-line messages are sent as ever).
/// Every error names the panel once ("slab 7: ...").
MemberOutcome buildSlab(ifc::File& ifcfile, const SlabRecord& slab, const FloorRecord& floor,
                        const Value& flr_tk, const Value& cords,
                        const std::vector<Record>& adj_beams, const std::vector<Record>& slabProps);

/// Builds one slab panel as IfcSlab elements (IfcVirtualElement for a thickness of 10) named
/// "Slab_{id}", each with its outline in the top face. A panel whose outline pieces `cords`
/// include an arc goes to createCurvedSlab. Returns one element for a planar panel, two
/// ("_1", "_2") for a warped four-sided one; an empty sequence when the record has no vertex
/// lists or a sloped panel has no outline pieces; nothing when the panel is not built (an
/// offset conflict or a warped outline of another size, reported as one-line messages).
/// Non-empty `slabProps` make a folded slab (createBooleanSolids).
/// IndexError for short records or lists and fewer than three points, TypeError / ValueError
/// for fields that are not numbers, ValueError for a thickness that is not positive,
/// GeometryError for an outline without a plane, each naming the panel; errors of the
/// section provider, the grid module and the builder propagate.
std::optional<Elements> CreateSlab(ifc::File& ifcfile, const Record& slab, const Record& stdFlr,
                                   const Value& flr_tk, const Value& cords,
                                   const std::vector<Record>& adj_beams,
                                   const std::vector<Record>& slabProps);

}  // namespace structifc

#pragma once
// GlobalIds derived from what each entity is, not from when or in which order it was made:
// a re-export of an unchanged model gives every entity the id it had, and an edit moves
// only the ids of what it touched. Each id is a name-based UUID (SHA-1, RFC 4122 version 5)
// of a key such as "storey/F1/beams/7#0/whole#0" in the project's namespace.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/derived_ids.hpp"
#include "export/model.hpp"
#include "export/name_uuid.hpp"
#include "export/spatial_frame.hpp"
#include "export/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// The namespace of a project's ids: its own `guid` when the model gives one (32
/// hexadecimal digits), otherwise derived from the project's name.
Uuid projectNamespace(const Model& model);

/// The stable ids of the elements of `storeys` (by storey name, member kind, identifier, its
/// order among members of that identifier, and the part of the member), storey by storey on
/// up to `workers` threads: worked out from the model's member records, so while they are
/// there.
struct ElementIds {
  std::vector<std::vector<std::pair<std::uint32_t, Uuid>>> byStorey;  // entity position, id
};
ElementIds stableElementIds(const SpatialFrame& frame, const Model& model,
                            const std::vector<StoreyResult>& storeys, unsigned workers = 1);

/// Gives every rooted entity of `file` its stable GlobalId: the spatial frame, the elements
/// of `storeys` (see stableElementIds), and the relations and property sets by what they
/// relate, `derived` as it says. Ids stay unique: a key met twice takes an ordinal. The
/// storeys' elements and the property sets are worked out on up to `workers` threads; the
/// ids are the same whatever their number.
void assignStableIds(ifc::File& file, const SpatialFrame& frame, const Model& model,
                     const std::vector<StoreyResult>& storeys, unsigned workers = 1,
                     DerivedIds derived = {});
/// The same with the elements' ids worked out before: of the model, only its name, its guid
/// and its storeys' names are read (its member records may be gone).
void assignStableIds(ifc::File& file, const SpatialFrame& frame, const Model& model,
                     ElementIds elements, unsigned workers = 1, DerivedIds derived = {});

}  // namespace structifc

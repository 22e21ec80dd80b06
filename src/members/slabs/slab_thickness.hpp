#pragma once
// The thickness a slab record's thickness code stands for.

#include "core/value.hpp"
#include "members/slabs/slab_record.hpp"

namespace structifc {

/// The thickness to build for the code `code` (written `written`): `flr_tk` itself (the
/// floor's default, unchanged) for 9999, the integer 10 for 0 (a slab without thickness,
/// built as a thin virtual element), otherwise `written` itself. Comparisons are numeric
/// (9999.0 is 9999).
Value slabThickness(double code, const Value& written, const Value& flr_tk);

/// slabThickness of a decoded panel.
Value getSlabThick(const SlabRecord& slab, const Value& flr_tk);

/// slabThickness of the record's field thicknessCode (index 4). IndexError when the record
/// has no field 4, TypeError when it is not a number, naming the panel.
Value getSlabThick(const Record& slab, const Value& flr_tk);

}  // namespace structifc

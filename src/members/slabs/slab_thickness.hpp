#pragma once
// The thickness a slab record's thickness code stands for.

#include "core/value.hpp"

namespace structifc {

/// The thickness to build for slab[4]: `flr_tk` itself (the floor's default, unchanged) for
/// 9999, the integer 10 for 0 (a slab without thickness, built as a thin virtual element),
/// otherwise slab[4] itself. Comparisons are numeric (9999.0 is 9999).
/// IndexError when the record has no field 4, TypeError when it is not a number.
Value getSlabThick(const Record& slab, const Value& flr_tk);

}  // namespace structifc

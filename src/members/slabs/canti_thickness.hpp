#pragma once
// The thickness of a cantilever slab, which may be borrowed from the floor slab beside it.

#include <vector>

#include "core/value.hpp"

namespace structifc {

/// The thickness of a cantilever slab from its thickness code cs[7]: 9999 is the floor's
/// default `flr_tk`; 0 borrows the thickness of the first slab of `slabs` whose field 7
/// (grid identifiers, text or a list of texts) holds the text form of cs[12], and without
/// such a slab reports "CantiSlab_{id}, 板厚为0但无邻接板" and uses `flr_tk`. Any other
/// code is the thickness itself. IndexError when cs or a scanned slab is too short,
/// TypeError for a code that is not a number or a field 7 that is neither text nor a list.
Value getCantiSlabThick(const Record& cs, const Value& flr_tk, const std::vector<Record>& slabs);

}  // namespace structifc

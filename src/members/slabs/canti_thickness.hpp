#pragma once
// The thickness of a cantilever slab, which may be borrowed from the floor slab beside it.

#include <vector>

#include "core/value.hpp"
#include "members/slabs/canti_slab_record.hpp"

namespace structifc {

/// The thickness of a decoded cantilever slab from its thickness code: 9999 is the floor's
/// default `flr_tk`; 0 borrows the thickness of the first slab of `slabs` whose field grids
/// (text or a list of texts) holds the text form of the slab's grid, and without such a
/// slab reports "CantiSlab_{id}, 板厚为0但无邻接板" and uses `flr_tk`. Any other code is
/// the thickness itself. IndexError when a scanned slab is too short, TypeError for a
/// grids field that is neither text nor a list, naming that slab.
Value getCantiSlabThick(const CantiSlabRecord& cs, const Value& flr_tk,
                        const std::vector<Record>& slabs);

/// The same for a cantilever slab record (decodeCantiSlab's errors).
Value getCantiSlabThick(const Record& cs, const Value& flr_tk, const std::vector<Record>& slabs);

}  // namespace structifc

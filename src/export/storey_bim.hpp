#pragma once
// The BIM parts of one storey's elements, made on the worker that built the storey (so a
// storey copied from it copies them too): Tags, 'Axis' representations, a styled item on
// every body item, and what each element takes of the shared material sets and types.

#include "export/spatial_frame.hpp"
#include "export/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Adds them to the storey's elements in `file` (which holds `frame`'s axis context and
/// styles, or is a clone of the file that does) and fills `storey.bimUses`.
void addStoreyBim(ifc::File& file, const SpatialFrame& frame, StoreyResult& storey);

}  // namespace structifc

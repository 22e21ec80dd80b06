#pragma once
// The fields of a member's record that its place in the analysis model is worked out from,
// read where they lie: a built member's record was decoded whole when it was built, and
// decoding it whole again (labels, section strings, identifiers) cost more than the
// analysis took of it. A field that cannot be read throws as the full decoder does.

#include "core/value.hpp"
#include "members/beams/beam_record.hpp"
#include "members/beams/sub_beam_record.hpp"
#include "members/columns/column_record.hpp"
#include "members/slabs/slab_record.hpp"

namespace structifc {

/// The ends, level offsets, eccentricity and arc of a beam; the rest left unset.
BeamRecord beamPlace(const Record& beam);
/// The ends and level offsets of a secondary beam.
SubBeamRecord subBeamPlace(const Record& subBeam);
/// The node, rotation, eccentricities and level offsets of a column.
ColumnRecord columnPlace(const Record& column);
/// The vertex lists of a slab panel (empty where it has none) and its thickness code, into
/// `into` (whose lists keep their room from one panel to the next).
void slabPlace(const Record& slab, SlabRecord& into);

}  // namespace structifc

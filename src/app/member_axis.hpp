#pragma once
// The 'Axis' representation structural users expect of every linear member and wall (the
// line the member runs along, an arc for arc members), in an 'Axis' sub-context of the
// model context, and each element's Tag: the identifier of the member it stands for.

#include <vector>

#include "app/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Adds an 'Axis' representation to every beam, secondary beam, column, brace and wall
/// element (composite parts included) whose body is a swept solid: from end to end of the
/// body along the line the profile is swept along (walls: the wall's own axis at its base,
/// the eccentricity off the body's middle), a trimmed circle for revolved bodies. Sets the
/// Tag of every element built. Points that repeat are shared.
void addAxesAndTags(ifc::File& file, const std::vector<StoreyResult>& storeys);

}  // namespace structifc

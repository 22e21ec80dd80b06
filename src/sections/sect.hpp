#pragma once
// The section catalogue: profiles by section type code and section string.

#include <functional>
#include <string>
#include <vector>

#include "geometry/vector.hpp"
#include "ifc/file.hpp"

namespace structifc::Sect {

/// The profiles of a section, created in `file`: [0] the swept area; [1] the end profile
/// for a tapered type, or the embedded steel part of a composite type. Empty for an
/// unknown code. Throws (naming the code and the string) for dimensions that cannot make
/// a profile.
std::vector<ifc::Entity> makeProfiles(ifc::File& file, double kind, const std::string& shapeValue);

/// Makes the profiles of one code from the split section string.
using ProfileMaker = std::function<std::vector<ifc::Entity>(
    ifc::File& file, const std::vector<std::string>& paras, const std::string& shapeValue)>;

/// Registers (or replaces) the maker of a code.
void registerProfile(int code, ProfileMaker maker);

/// The profile of a planar slab outline in the panel's own system: origin points[0],
/// x towards points[1], z along v.
ifc::Entity Polygon_Section(ifc::File& file, const Vector& v, const std::vector<Vector>& points);

}  // namespace structifc::Sect

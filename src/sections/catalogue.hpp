#pragma once
// The built-in codes of the section catalogue, added to the registry by family.

#include <map>

#include "sections/sect.hpp"

namespace structifc::Sect::detail {

using Registry = std::map<int, ProfileMaker>;

/// 1 to 12: rectangle, I, circle, polygon, box, U, T, tube, L, cross, bored bar.
void addPlainProfiles(Registry& r);
/// 21, 22, 23, 30, 50, 51: start and end profiles of tapered sections.
void addTaperedProfiles(Registry& r);
/// 101 to 105: concrete part, then steel part.
void addCompositeProfiles(Registry& r);

}  // namespace structifc::Sect::detail

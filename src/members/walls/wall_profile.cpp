/*
 * Fetches a rectangle from the section catalogue by a text key; 2950 by 200 asks for "1,2950,200".
 */
#include "members/walls/wall_profile.hpp"

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "sections/sect.hpp"

namespace structifc {

ifc::Entity rectangleProfile(ifc::File& file, const Value& x, const Value& y) {
  const std::string shape = "1," + text(x) + "," + text(y);
  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(file, 1, shape);
  // Must precede front(), which is undefined on an empty vector.
  if (profiles.empty())
    throw GeometryError("the section catalogue has no rectangle \"" + shape + "\"");
  return profiles.front();
}

}  // namespace structifc

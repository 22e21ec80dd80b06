#pragma once
// The rectangular openings of a straight wall.

#include <vector>

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "members/walls/wall_hole_record.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {

/// One IfcOpeningElement "Wall_Hole" per decoded hole, in order: a box `width` along the
/// wall's recorded axis and `height` high, through the wall's thickness with 20 to spare on
/// each face. Placement code 1 puts it flush with end 1, 0 centres it, -1 puts it flush with
/// end 2, another positive value starts it that far from end 1, another negative value ends
/// it that far before end 2. Relating the openings to the wall is the caller's business.
/// Throws GeometryError for a wall whose ends coincide, labelled with the hole
/// ("wall 7 hole 1"); openings created before a failure stay in the file.
Elements buildHolesInWall(ifc::File& ifcfile, const WallRecord& wall,
                          const std::vector<WallHoleRecord>& wallHoles);

/// Decodes the wall and its hole records (placement code, bottom elevation, width, height)
/// and builds the openings. Throws before creating anything: IndexError / TypeError /
/// ValueError for a short or malformed wall record ("wall 7: ...", a thickness not above
/// zero included) or hole record, naming the hole by its 1-based position
/// ("wall 7 hole 2: ...", a width or height not above zero, a non-finite field included);
/// and what buildHolesInWall throws.
Elements CreateHolesInWall(ifc::File& ifcfile, const Record& wall,
                           const std::vector<Record>& wallHoles);

}  // namespace structifc

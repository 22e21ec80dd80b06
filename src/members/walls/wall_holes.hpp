#pragma once
// The rectangular openings of a straight wall.

#include <vector>

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// One IfcOpeningElement "Wall_Hole" per hole record (placement code, bottom elevation,
/// width, height), in record order: a box `width` along the wall's recorded axis and
/// `height` high, through the wall's thickness with 20 to spare on each face. Placement
/// code 1 puts it flush with end 1, 0 centres it, -1 puts it flush with end 2, another
/// positive value starts it that far from end 1, another negative value ends it that far
/// before end 2. Relating the openings to the wall is the caller's business.
/// Throws IndexError / TypeError for a short or non-numeric record and ValueError for a
/// non-finite field (a NaN placement code places nothing) or a width, height or wall
/// thickness not above zero, naming the hole by its 1-based position ("wall 7 hole 2");
/// GeometryError for a wall whose ends coincide. Openings created before a
/// failure stay in the file.
Elements CreateHolesInWall(ifc::File& ifcfile, const Record& wall,
                           const std::vector<Record>& wallHoles);

}  // namespace structifc

#pragma once
// The opening records of a wall, decoded once.

#include <cstddef>
#include <string>
#include <vector>

#include "core/value.hpp"

namespace structifc {

struct WallHoleRecord {
  double placement = 0.0;  // 1, 0, -1: flush with end 1, centred, flush with end 2
  double hDiff = 0.0;      // bottom edge above the storey's base level
  double width = 0.0;
  double height = 0.0;
  Value widthText;  // width and height as written, for the section string
  Value heightText;
};

/// Reads every field of each hole record of the wall `wallId`, in order: IndexError for a
/// short record, TypeError / ValueError for a field of the wrong kind, ValueError for a
/// width or height not above zero, labelled with the hole's 1-based position
/// ("wall 7 hole 2").
std::vector<WallHoleRecord> decodeWallHoles(const Value& wallId, const std::vector<Record>& holes);

/// "wall 7 hole 2" for the hole at 0-based `index`.
std::string holeLabel(const Value& wallId, std::size_t index);

}  // namespace structifc

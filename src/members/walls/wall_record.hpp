#pragma once
// A wall record of a standard floor, decoded once, and the heights of its body.

#include <string>

#include "core/fields.hpp"
#include "core/floor_record.hpp"
#include "core/value.hpp"

namespace structifc {

/// The plan of a wall: what the end adjustments read, of the wall itself or of a wall
/// joined to it.
struct WallPlan {
  Value id;  // as written: the element is named Wall_<id>
  double ecc = 0.0;
  Value joint1;
  Value joint2;
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
  double width = 0.0;
};

struct WallRecord {
  WallPlan plan;
  Value width;  // as written, for the section string
  // The top offsets and the base elevation as written (checked to be numbers): the height
  // stays an integer when every term of it is one.
  Value hDiff1;
  Value hDiff2;
  Value hDiffB;
  Value zDiff1;
  Value zDiff2;
  double base = 0.0;  // hDiffB
  bool arc = false;   // an arc from end 1 to end 2 about (x0, y0)
  double x0 = 0.0;    // read for arc walls only
  double y0 = 0.0;
};

/// Reads the plan fields of a wall record; the width is only checked to be a number.
WallPlan readWallPlan(const Fields& wall);

/// Reads every field a wall uses (the arc's centre for an arc wall only), labelled "wall 7":
/// IndexError for a short record, TypeError / ValueError for a field of the wrong kind,
/// ValueError for a width not above zero.
WallRecord decodeWall(const Record& wall);

/// Heights of a wall from its bottom to its top at each end. `height` is the larger of the
/// two, kept as an integer when every term of it is one, so that section strings show it as
/// the model gives it (2950, not 2950.0).
struct WallHeights {
  double height1 = 0.0;
  double height2 = 0.0;
  Value height;
};

/// The heights above the base of the floor height plus each end's top offsets. GeometryError
/// (unlabelled: the caller names the wall) when the top lies at or below the base at either end.
WallHeights wallHeights(const WallRecord& wall, const FloorRecord& floor);

}  // namespace structifc

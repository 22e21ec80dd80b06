#pragma once
// Cantilever slab and floor slab records as the structural model writes them.

#include <string>
#include <vector>

#include "core/value.hpp"
#include "members/slabs/slab_messages.hpp"

namespace structifc::testing {

struct CantiInput {
  Value id = 7;
  double depth = 0.0;  // of the top below the storey top
  double ec = 1000.0;
  double side = 5.0;
  double length = 2000.0;
  Value width = 1500;
  Value thickness = 150;
  double x1 = 0.0, y1 = 0.0, x2 = 6000.0, y2 = 0.0;
  Value grid = "G3";
  double form = 0.0;  // below 0 for an arc edge
  double x0 = 0.0, y0 = 0.0;
  double zDiff1 = 0.0;
};

inline Record canti(const CantiInput& c) {
  return {0,    c.id, c.depth, c.ec,   c.side, c.length, c.width, c.thickness, c.x1,
          c.y1, c.x2, c.y2,    c.grid, c.form, c.x0,     c.y0,    c.zDiff1,    0.0};
}

/// An arc edge about the origin from end 1 to end 2.
inline CantiInput arcCanti(double x1, double y1, double x2, double y2) {
  return {.width = 1000, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .form = -1.0};
}

/// A floor slab record with its thickness code and the grids it lies on (field 7).
inline Record floorSlab(Value thickness, Value grids, Value id = 21) {
  return {0, "", "", "", thickness, 0, id, grids};
}

inline const Record kStorey3000{1, 3000.0};
inline const Value kFloorThickness = 120;

}  // namespace structifc::testing

#pragma once
// Where a column stands and how its section is turned, read from its record.

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "members/columns/column_record.hpp"

namespace structifc {

struct ColumnFrame {
  Vector base;    // plan node at the base height
  Vector offset;  // eccentricity along the turned local axes (z = 0)
  Vector vx;      // the section's local x axis in plan (unit)
  double length = 0.0;
};

/// The frame of a decoded column. No check on the length: a base above the top gives a
/// length <= 0.
ColumnFrame columnFrame(const ColumnRecord& column, const FloorRecord& floor);

/// The same from the positional records, decoded first, so that a short or malformed
/// record fails here before anything is created, named "column 7".
ColumnFrame columnFrame(const Record& column, const Record& stdFlr);

}  // namespace structifc

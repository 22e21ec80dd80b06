#pragma once
// Where a column stands and how its section is turned, read from its record.

#include "core/value.hpp"
#include "geometry/vector.hpp"

namespace structifc {

struct ColumnFrame {
  Vector base;    // plan node at the base height
  Vector offset;  // eccentricity along the turned local axes (z = 0)
  Vector vx;      // the section's local x axis in plan (unit)
  double length = 0.0;
};

/// The frame of a column record. Reads every field the column uses, so a short record
/// fails here (IndexError) before anything is created. No check on the length: a base
/// above the top gives a length <= 0.
ColumnFrame columnFrame(const Record& column, const Record& stdFlr);

}  // namespace structifc

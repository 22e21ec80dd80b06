#pragma once
// The standard-floor record, decoded once.

#include "core/value.hpp"

namespace structifc {

struct FloorRecord {
  Value height;  // as written, for heights shown in their text form
  double storeyHeight = 0.0;
};

/// TypeError / IndexError naming "standard floor", the field and the value.
FloorRecord decodeFloor(const Record& stdFlr);

}  // namespace structifc

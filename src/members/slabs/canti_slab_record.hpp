#pragma once
// A cantilever slab record, decoded once.

#include <string>

#include "core/value.hpp"

namespace structifc {

struct CantiSlabRecord {
  std::string label;    // "cantilever slab 7"
  Value id;             // as written, for the element name and messages
  double depth = 0.0;   // of the slab's top below the storey height
  double offset = 0.0;  // along a straight edge; negative: measured back from end 2
  double side = 0.0;    // by its sign only; never 0
  double length = 0.0;  // along a straight edge; 0 is the whole edge
  double width = 0.0;
  Value widthText;  // as written, the dimension of an arc slab's section string
  double thicknessCode = 0.0;
  Value thicknessText;  // the code as written: a plain thickness is passed on in its text form
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  Value grid;  // finds the floor panel a slab of thickness code 0 borrows from
  bool arc = false;
  double x0 = 0.0, y0 = 0.0;  // the arc's centre; read for arc edges only
  double zDiff1 = 0.0;
};

/// Reads every field of a cantilever slab record the library uses. IndexError for a record
/// shorter than 18 fields, TypeError / ValueError for a field that is not a finite number,
/// ZeroDivisionError for a side of 0; each names the slab and the field.
CantiSlabRecord decodeCantiSlab(const Record& cs);

}  // namespace structifc

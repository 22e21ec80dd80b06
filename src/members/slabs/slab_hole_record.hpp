#pragma once
// A slab hole record, decoded once.

#include <string_view>

#include "core/value.hpp"

namespace structifc {

/// A rectangular opening: the rectangle width x depth spanned from the reference point
/// (x0, y0) moved by (eccentricityX, eccentricityY) along the frame turned by `rotation`.
struct SlabHoleRecord {
  double eccentricityX = 0.0;
  double eccentricityY = 0.0;
  double rotation = 0.0;  // degrees
  double width = 0.0;     // sectionString field 1, along the turned x axis
  double depth = 0.0;     // sectionString field 2, along the turned y axis
  double x0 = 0.0;
  double y0 = 0.0;
};

/// Reads every field of a hole record of the panel labelled `slabLabel`. Errors name
/// "{slabLabel} hole {id}" and the field: IndexError / TypeError / ValueError for missing or
/// non-numeric fields, ValueError for a section string whose type field disagrees with
/// sectionType, a sectionType other than 1 (only a rectangle has a width and a depth) and a
/// width or depth that is not positive.
SlabHoleRecord decodeSlabHole(const Record& hole, std::string_view slabLabel);

}  // namespace structifc
